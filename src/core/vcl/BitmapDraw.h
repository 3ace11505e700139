#pragma once

#include <cstdint>

namespace ov::vcl {

class TBitmap;

// Pixel reads and copies between bitmaps of any pixel format, in the
// bitmaps' own top-down rows (Row 0 is the top row), as a canvas draws.

// The colour 0x00RRGGBB of pixel X of row Row (an 8-bit pixel through the
// colour table); no range check.
uint32_t GetBitmapColor(const TBitmap& bitmap, int32_t x, int32_t row);
// Writes the colour into a 24- or 32-bit pixel (the fourth byte 0); 8-bit
// bitmaps are left alone. No range check.
void SetBitmapColor(TBitmap& bitmap, int32_t x, int32_t row, uint32_t color);
// Copies Source with its top-left pixel at (X, Row) of Target, clipped to
// Target.
void DrawBitmap(TBitmap& target, int32_t x, int32_t row, const TBitmap& source);

} // namespace ov::vcl
