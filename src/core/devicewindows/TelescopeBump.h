#pragma once

#include <cstdint>

namespace ov {

class TGuideOptions;

// Bumps: when the tip-tilt of an active-optics unit nears the end of its
// travel, the mount is moved a little so the unit can come back towards its
// centre. The direction comes from the tip-tilt position turned through the
// guide calibration (set 1) into the mount's axes (set 2, measured through
// the bump's own connection).

// True when the tip-tilt at (X, Y) (fractions of the travel) has gone
// Percent of the travel or further on either axis.
bool BumpNeeded(double x, double y, double percent);

// The length of a bump: the mean dead band x 0.4 at the mean set-2 rate, in
// ms, clamped to 5..1000.
int32_t BumpPulseMs(const TGuideOptions& options);

// The bump for a tip-tilt at (X, Y): its direction letter ('N', 'S', 'E',
// 'W') and length; false when the unit sits within 0.05 of its centre.
// InvertRA turns an east-west bump round.
bool BumpDirection(const TGuideOptions& options, double x, double y, bool invertRA, char& direction,
                   int32_t& ms);

} // namespace ov
