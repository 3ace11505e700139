#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

namespace vcl {
class TBitmap;
}

// The program's 32-bit drawing surface: Width x Height pixels $TTRRGGBB
// (TT the transparency, 0 opaque), row 0 the bottom row of the picture. It
// owns plain memory, owns a 32-bit bitmap, or shows the pixels of a 32-bit
// bitmap that belongs to someone else (AttachBitmap), so that drawing goes
// straight into a bitmap another part of the program shows.
//
// Plain memory holds the rows one after the other, 16-byte aligned. A
// bitmap keeps its rows top-down, so there surface row y is the bitmap's row
// y from the bottom: code reaches pixels through PixelPtr, GetPixel and
// SetPixel, never by stepping a pointer from one row into the next.
//
//   TImg32 surface(true);
//   surface.AttachBitmap(windowBitmap);      // raises "BMP not 32 bit" for others
//   surface.SetPixel(0, 0, 0xFF0000);        // the bitmap's bottom-left pixel
//   surface.SaveBmp(name, false);
class TImg32
{
public:
    int32_t Width = 0;
    int32_t Height = 0;
    // Width x Height.
    int32_t Count = 0;
    // The backing bitmap; null for a plain-memory surface.
    vcl::TBitmap* Bitmap = nullptr;
    // Pixel (0, 0); null when the surface is empty.
    uint32_t* Pixels = nullptr;
    // The block of a plain-memory surface, in which Pixels lies.
    std::unique_ptr<uint8_t[]> Memory;
    // SetSize gives the surface a bitmap of its own (set at creation, and by
    // attaching).
    bool UseBitmap = false;
    // The bitmap belongs to someone else and is never freed here.
    bool Attached = false;

    // An empty surface (0 x 0).
    explicit TImg32(bool useBitmap);
    ~TImg32();
    TImg32(const TImg32&) = delete;
    TImg32& operator=(const TImg32&) = delete;

    // ---- Sampling at fractional positions (Img32Frac.cpp) ----

    // The bilinear blend of the 2 x 2 block at (X, Y), weights in 1/256 pixel
    // (integer positions give the pixel itself). Blocks reaching beyond the
    // surface read GetPixelClamped with ClampOutside, else GetPixel (0
    // outside). Sse blends with BilinearPixelSse, else BilinearPixel128.
    uint32_t SampleBilinear(float x, float y, bool clampOutside, bool sse) const;

    // Frees the memory and an own bitmap (an attached one is only let go);
    // the surface becomes 0 x 0. UseBitmap and Attached keep their values.
    void Clear();
    // W x H pixels, contents not initialised; nothing when the surface
    // already has pixels of that size. An own bitmap is resized; otherwise
    // the surface is cleared and gets new plain memory or, with UseBitmap, a
    // new bitmap of its own (so resizing an attached surface leaves the
    // attached bitmap alone). Sides below 1 leave it empty.
    void SetSize(int32_t w, int32_t h);
    // Shows the 32-bit bitmap's pixels without owning them (the bitmap must
    // outlive the surface or be let go first); returns Pixels. Raises "BMP
    // not 32 bit" for any other bitmap, leaving the surface as it was.
    uint32_t* AttachBitmap(vcl::TBitmap& bitmap);

    // The address of pixel (X, Y); no range check.
    uint32_t* PixelPtr(int32_t x, int32_t y);
    const uint32_t* PixelPtr(int32_t x, int32_t y) const;
    // The pixel; 0 outside the surface.
    uint32_t GetPixel(int32_t x, int32_t y) const { return Inside(x, y) ? *PixelPtr(x, y) : 0; }
    // The pixel nearest to (X, Y) inside the surface; 0 for an empty one.
    uint32_t GetPixelClamped(int32_t x, int32_t y) const;
    // Writes the pixel; nothing outside the surface.
    void SetPixel(int32_t x, int32_t y, uint32_t color)
    {
        if (Inside(x, y)) *PixelPtr(x, y) = color;
    }

    // Writes the surface as an uncompressed BMP file: 8-bit grey with a
    // 256-entry grey palette ((77 red + 151 green + 28 blue) / 256) when
    // Grey, else 24-bit colour; rows from the bottom, padded to 4 bytes, the
    // transparency byte left out. The file replaces an older one only once
    // written completely; false when it cannot be written or would not fit
    // the format's 32-bit sizes.
    bool SaveBmp(const std::string& fileName, bool grey) const;

private:
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }

    std::unique_ptr<vcl::TBitmap> ownBitmap_;
};

} // namespace ov
