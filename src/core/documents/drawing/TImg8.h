#pragma once

#include <cstdint>
#include <memory>

namespace ov {

namespace vcl {
class TBitmap;
}

// A rectangle of 8-bit grey values for the pictures the star atlas maps onto
// the sky: the Milky Way background from an 8-bit bitmap, and images added to
// the chart turned into grey from 32-bit pixels, at full or half size. Like a
// plain-memory TImg32 with one byte per pixel: pixel (x, y) is the byte at
// x + y * Width from Pixels, row 0 the bottom row, no padding.
class TImg8
{
public:
    // The block in which Pixels lies (Width * Height + 64 bytes).
    std::unique_ptr<uint8_t[]> Memory;
    int32_t Width = 0;
    int32_t Height = 0;
    // Width * Height.
    int32_t Count = 0;
    // Pixel (0, 0); null when empty.
    uint8_t* Pixels = nullptr;

    // Empty (0 x 0).
    TImg8() = default;
    TImg8(const TImg8&) = delete;
    TImg8& operator=(const TImg8&) = delete;

    // Frees the pixels; the surface becomes 0 x 0.
    void Clear();
    // W x H pixels, contents not initialised; nothing when the surface has
    // pixels of that size already. Sides below 1 leave it empty. Raises "Out
    // of memory" when the pixels cannot be had.
    void SetSize(int32_t w, int32_t h);
    bool HasPixels() const { return Pixels != nullptr; }
    // Copies an 8-bit bitmap of the surface's size, its bottom row into row
    // 0; false, with nothing copied, for another size or format or an empty
    // surface.
    bool LoadFromBitmap(const vcl::TBitmap& bitmap);

    // The pixel; 0 outside the surface.
    uint8_t GetPixel(int32_t x, int32_t y) const { return Inside(x, y) ? Pixels[Index(x, y)] : 0; }
    // The pixel nearest to (X, Y) inside the surface; 0 for an empty one.
    uint8_t GetPixelClamped(int32_t x, int32_t y) const;
    // Writes the pixel; nothing outside the surface.
    void SetPixel(int32_t x, int32_t y, uint8_t value)
    {
        if (Inside(x, y)) Pixels[Index(x, y)] = value;
    }

    // The grey of Width * Height 32-bit pixels $TTRRGGBB of the surface's
    // size (rows from the bottom, no padding), each at least 20 so that the
    // picture never turns fully black on the chart.
    void FromRGB32(const uint32_t* source);
    // The same from pixels of twice the size, SourceWidth pixels a row: each
    // pixel the grey of a 2 x 2 block, 20 where that is below 20.
    void FromRGB32Half(const uint32_t* source, int32_t sourceWidth);
    // The picture at (X, Y) in pixels, bilinear between the four pixels
    // around, in steps of 1/256 pixel; pixels outside count as 0.
    uint8_t SampleBilinear(float x, float y) const;

private:
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    ptrdiff_t Index(int32_t x, int32_t y) const { return static_cast<ptrdiff_t>(y) * Width + x; }
};

// (28 blue + 151 green + 77 red) shr 8 of a pixel $TTRRGGBB.
uint32_t GreyOfRGB32(uint32_t pixel);
// The same for two adjacent pixels together, halved: (28 (blue0 + blue1) +
// 151 (green0 + green1) + 77 (red0 + red1)) shr 9.
uint32_t GreyOfRGB32Pair(const uint32_t* pair);
// Bilinear blend of a 2 x 2 block with weights 0..255: P0, P1 the lower pair,
// Q0, Q1 the upper; WX the weight of the right pixels, WY that of the upper.
uint32_t BilinearByte(uint32_t wx, uint32_t wy, uint32_t p0, uint32_t p1, uint32_t q0, uint32_t q1);

} // namespace ov
