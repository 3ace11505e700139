#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The dome's shutter state 0 to 4 (clamped): "Open", "Closed", "Opening ..",
// "Closing ..", and "-" for an error.
std::string ShutterText(int32_t state);
// The cover's state 0 to 5 (clamped): "NotPresent", "Closed", "Moving ...",
// "Open", "Unknown", "Error".
std::string CoverText(int32_t state);
// A calibrator brightness (a fraction of its maximum): "OFF" at 0 or less,
// else the rounded percentage and " %".
std::string BrightnessText(double fraction);

} // namespace ov
