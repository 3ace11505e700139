#pragma once

#include "vcl/TRect.h"

#include <cstdint>

namespace ov {

// The helpers of mask painting that are not mask methods (the painting
// itself is in TAMask.h).

// Even-odd test of (X, Y) against the polygon Points[0..N-1]; false for N < 3.
// An edge counts when exactly one end lies left of X and it passes above the
// point at column X.
bool PointInPolygon(int32_t x, int32_t y, const TPoint* points, int32_t n);

// Each of the four bytes of A and B mixed as (a (256 - W) + b W) >> 8, for
// W in 0..255.
uint32_t BlendPixel8(uint32_t a, uint32_t b, uint32_t w);

// Columns X0 .. X1 of one row of TAMask::DrawOverBitmap2: with the row's mask
// values M, pixel P stays where the mask selects it fully, becomes the
// source's S where it selects nothing, and is blended between.
void DrawOverRow2(uint32_t* p, const uint32_t* s, const uint16_t* m, int32_t x0, int32_t x1);

} // namespace ov
