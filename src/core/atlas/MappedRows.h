#pragma once

#include <cstdint>

namespace ov::mapped_rows {

// The row loops of the texture-mapped triangles (MappedTriangles.h) for
// processors with AVX2, eight grey or four colour pixels at a time. They
// take a span whose 2 x 2 texture blocks all lie inside a plain-memory
// texture of at most 65535 pixels a side and fewer than 2^31 pixels, and
// write exactly what the pixel-by-pixel loops write; each returns how many
// pixels from Left it did, leaving the rest of the span to the caller.

// A span's texture positions, fixed point with 15 fraction bits: the first
// pixel's, the step along the row and the step to the next chart row.
struct TSpanSteps
{
    int64_t U, V, DU, DV, RowU, RowV;
};

// Grey samples above 4 written as Mark and Red, Green, Blue (0..256) times
// the sample / 256; pixels holding Mark are left.
int32_t GreyRowAvx2(const uint8_t* pixels, int64_t width, int64_t height, const TSpanSteps& steps,
                    uint32_t* row, int32_t left, int32_t right, uint32_t red, uint32_t green, uint32_t blue,
                    uint32_t mark);
// Colour samples with 8-bit weights scaled by Scale (0..256) and written with
// Mark; pixels holding Mark are left.
int32_t ColourRowAvx2(const uint32_t* pixels, int64_t width, int64_t height, const TSpanSteps& steps,
                      uint32_t* row, int32_t left, int32_t right, uint32_t scale, uint32_t mark);

} // namespace ov::mapped_rows
