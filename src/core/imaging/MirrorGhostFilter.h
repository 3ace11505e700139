#pragma once

#include <cstdint>

namespace ov {

class TAImage;

// The mirror-ghost repair of some camera frames: a faint copy of the frame
// mirrored left-right, and a floor per Bayer phase. Setting X (-20 .. 10;
// anything else does nothing) gives the ghost weight b = single(X / 1000 +
// 0.007), 0 at X = -7. On the main plane, in place:
// 1. In reading order, so later pixels see the ones already changed, every
//    pixel (j, i) becomes p (1 - b) + g b / 4, g the sum of the pixels at
//    columns w - j - 5 and w - j - 4 of rows i and i - 1 (mirrored reads),
//    the sum and the last product in double.
// 2. Each of the four Bayer phases (column and row parity) gets the 0.2 %
//    quantile of up to 40000 samples on a 32-pixel grid (kept 32 pixels off
//    the right and lower edges); every 2 x 2 cell's pixels below their
//    phase's level are raised to it. A phase without samples (planes under
//    65 pixels a side) keeps no floor; a last odd column or row is left out.
// Recorded operations reach it through the values of "Add pedestal" above
// 65535 and "Repair row" or "Repair column" above 65535 (but not 90000),
// which stand for the setting kMirrorGhostBase + X.
void MirrorGhostFilter(TAImage& image, int32_t x);

inline constexpr int32_t kMirrorGhostBase = 111111;

} // namespace ov
