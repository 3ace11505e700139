#pragma once

namespace ov {

// How much faster the sky moves in RA at declination Dec than at the
// declination CalibrationDec the guide rates were measured at:
// cos(|CalibrationDec|) / cos(|Dec|), each angle limited to 1.5 rad (86°),
// the result clamped to 0.5..10. Degrees in.
double DecSpeedFactor(double dec, double calibrationDec);

} // namespace ov
