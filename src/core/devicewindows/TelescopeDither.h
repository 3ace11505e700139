#pragma once

#include <cstdint>

namespace ov {

class TTelescope;
struct TDitherState;

// Blind dithering: without a guide camera the mount is moved by the next
// dither offset as two timed moves of the main driver.

// The moves of one dither of (Dx, Dy) ms: RA first, east when Dx > 0 (else
// west), then a 50 ms pause, then north when Dy > 0 (else south). An axis of
// 9 ms or less is skipped, its pause with it.
void DitherMoves(TTelescope& driver, double dx, double dy);

// The next offset of State for the packed request Packed ("OV_GENERIC" code
// 1: sizes in tens of milliseconds), moved at once.
void BlindDitherMoves(TTelescope& driver, TDitherState& state, int32_t packed);

} // namespace ov
