#pragma once

namespace ov {

class TBWImage;

// Drizzle onto a grid twice as fine (or any finer grid): each frame is
// dropped with its shift and rotation (TAImage::Drizzle) or spread onto the
// even places and shifted (TAImage::Upsample2x); the combined image is
// divided by the accumulated weights and its four places of each 2 x 2 cell
// are evened out (TAImage::BalanceQuadrants, with the coverage from
// DrizzleWeights).
//
//   float cells[4] = {};
//   for (each frame) {
//       frame.Drizzle(source, &weights, dx, dy, s, c, false);
//       DrizzleWeights(dx, dy, cells);
//       ... accumulate ...
//   }
//   combined.BalanceQuadrants(cells);

// Dest(x, y) from the source position X = DX + C r x + S r y,
// Y = DY - S r x + C r y (r = source width / destination width, single
// precision) by TBWImage::GetPixelTent: 16 p ex ey with weight ex ey for the
// nearest pixel p. A position outside Source gives 0 with weight 0 when
// Outside is set, else 0.25. The weights are added to Weights (Dest's size,
// or null). All threads; each writes its own rows.
void DrizzleNewBW(TBWImage& dest, const TBWImage& source, TBWImage* weights, float dx, float dy, float s,
                  float c, bool outside);

// Adds the coverage of the four places of a fine-grid cell, index
// (y mod 2) * 2 + (x mod 2), by a frame shifted by (DX, DY) source pixels:
// with e the distance of DX from the nearest whole pixel in fine pixels
// (0 .. 1, a negative shift taken 10 pixels further) and f likewise of DY,
// ((1 - e)(1 - f), e (1 - f), (1 - e) f, e f). Nothing for a shift that is
// not finite.
void DrizzleWeights(double dx, double dy, float (&accumulators)[4]);

} // namespace ov
