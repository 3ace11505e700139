#pragma once

#include <cstdint>

namespace ov {

class TGuideOptions;
class TQBuffer;
class TTelescope;

// The guide pulses of the telescope window: the guide windows measure an
// error in pixels on each axis, and these turn it into one timed move of the
// guide-port driver, or none. Positive RA errors move west, positive Dec
// errors north. Each call blocks for the length of its pulse (the driver
// moves, waits and stops).
//
// Buffer holds the axis's last two errors (a two-cell TQBuffer), StarLost
// the axis's star-lost flag; CameraWaiting tells that the camera window's
// status line reads "Waiting" (bad seeing smooths only while it does not).
// Wait receives the pulse plus the pause after it, 0 without a pulse.

// The RA pulse at declination Dec (degrees); true when a pulse was sent.
bool GuidePulseRA(TTelescope& driver, const TGuideOptions& options, bool cameraWaiting, TQBuffer& buffer,
                  bool& starLost, double error, double dec, int32_t& wait);

// The Dec pulse. LastDecPulse is the signed first pulse (ms, north positive)
// of the current run in one direction, 0 before any: a pulse that reverses
// it gets the backlash added.
bool GuidePulseDec(TTelescope& driver, const TGuideOptions& options, bool cameraWaiting, TQBuffer& buffer,
                   bool& starLost, int32_t& lastDecPulse, double error, int32_t& wait);

// The backlash added to a reversed Dec pulse: half the dead band at the
// measured rate when adaptive, else the set backlash time.
int32_t DecBacklashMs(const TGuideOptions& options);

} // namespace ov
