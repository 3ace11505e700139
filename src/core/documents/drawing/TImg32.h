#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

namespace vcl {
class TBitmap;
}

// The program's 32-bit drawing surface: Width x Height pixels $TTRRGGBB
// (TT the transparency, 0 opaque, 255 fully transparent), row 0 the bottom
// row of the picture. It owns plain memory, owns a 32-bit bitmap, or shows the
// pixels of a 32-bit bitmap that belongs to someone else (AttachBitmap), so
// that drawing goes straight into a bitmap another part of the program shows.
// Colours handed to it are pixel values $00RRGGBB, not TColor values (SwapRB
// converts).
//
// Plain memory holds the rows one after the other from the bottom, 16-byte
// aligned. A bitmap keeps its rows top-down, so there surface row y is the
// bitmap's row y from the bottom: code reaches pixels through PixelPtr,
// GetPixel and SetPixel row by row, never by stepping a pointer from one row
// into the next.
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
    // attached bitmap alone). Sides below 1 leave it empty. Raises "Out of
    // memory" when the pixels cannot be had.
    void SetSize(int32_t w, int32_t h);
    // Shows the 32-bit bitmap's pixels without owning them (the bitmap must
    // outlive the surface or be let go first); returns Pixels. Raises "BMP
    // not 32 bit" for any other bitmap, leaving the surface as it was.
    uint32_t* AttachBitmap(vcl::TBitmap& bitmap);

    bool HasPixels() const { return Pixels != nullptr; }
    bool HasBitmap() const { return Bitmap != nullptr; }
    bool SameSize(const TImg32& other) const { return Width == other.Width && Height == other.Height; }

    // The address of pixel (X, Y); no range check. Pixels X + 1 .. Width - 1
    // of the row follow it.
    uint32_t* PixelPtr(int32_t x, int32_t y);
    const uint32_t* PixelPtr(int32_t x, int32_t y) const;
    // The pixel; 0 outside the surface.
    uint32_t GetPixel(int32_t x, int32_t y) const { return Inside(x, y) ? *PixelPtr(x, y) : 0; }
    // The pixel nearest to (X, Y) inside the surface; 0 for an empty one.
    uint32_t GetPixelClamped(int32_t x, int32_t y) const;
    // The pixel at X modulo Width and Y modulo Height, negative values
    // counting back from the far edge (a tiling); 0 for an empty surface.
    uint32_t GetPixelWrapped(int32_t x, int32_t y) const;
    // Writes the pixel; nothing outside the surface.
    void SetPixel(int32_t x, int32_t y, uint32_t color)
    {
        if (Inside(x, y)) *PixelPtr(x, y) = color;
    }
    // Moves the point to the nearest pixel of the surface (to 0, 0 when empty).
    void ClampPoint(int32_t& x, int32_t& y) const;
    // GetPixel(Width div 2, Height div 2).
    uint32_t CenterPixel() const { return GetPixel(Width / 2, Height / 2); }

    // Fills and lines: bounds inclusive, clipped to the surface.
    void Fill(uint32_t color);
    // The rectangle between two corners given in any order.
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
    // Pixels X1..X2 of row Y; nothing when X2 < X1.
    void HLine(int32_t x1, int32_t x2, int32_t y, uint32_t color);
    // Pixels Y1..Y2 of column X; nothing when Y2 < Y1.
    void VLine(int32_t x, int32_t y1, int32_t y2, uint32_t color);
    // The outline of a rectangle: both x first, then both y. Sides given the
    // wrong way round draw only the other two sides.
    void FrameRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint32_t color);

    // Another surface of the same size is copied whole. Otherwise pixel (x, y)
    // takes the source's (x + dx, y + dy), 0 where that lies outside the
    // source, with dx = (source.Width - Width) div 2 and dy the same for the
    // heights when Centred, else both 0.
    void CopyFrom(const TImg32& source, bool centred);
    // Count words, rows from the bottom without padding. With
    // AlphaToTransparency the fourth byte is inverted (an alpha byte becomes
    // the transparency 255 - alpha).
    void LoadPixels(const uint32_t* source, bool alphaToTransparency);
    // Rows of blue, green and red bytes from the bottom, each pixel opaque.
    // With AlignRows every row starts at the next address after the previous
    // row that is a multiple of 4 (the rows of a 24-bit device-independent
    // bitmap whose first row is so aligned); without, rows follow each other.
    void LoadRGB24(const uint8_t* source, bool alignRows);

    // Tints of every pixel for the blink and trichromy previews, each sum
    // limited to 255: Which 0 adds 16 to blue, 1 adds 20 to red, any other
    // value 6 to green.
    void TintChannel(int32_t which);
    // Blue and green become red div 2.
    void TintFromRed();
    // Green and red become blue div 2.
    void TintFromBlue();
    // Blue and red become green div 4.
    void TintFromGreen();

    // Fills the surface from a picture file of any format FreeImage reads,
    // the format taken from the file's content before its name; a picture
    // with alpha gets the transparency 255 - alpha. False, with the surface
    // unchanged, when the file cannot be read or converted.
    bool LoadFromFile(const std::string& fileName);
    // Writes the surface as an uncompressed BMP file: 8-bit grey with a
    // 256-entry grey palette ((77 red + 151 green + 28 blue) shr 8) when
    // Grey, else 24-bit colour; rows from the bottom, padded to 4 bytes, the
    // transparency byte left out. The file replaces an older one only once
    // written completely; false when it cannot be written or would not fit
    // the format's 32-bit sizes (4 GiB or more).
    bool SaveBmp(const std::string& fileName, bool grey) const;
    // Fills the surface from the program's own picture container (the world
    // map, Img32UBP.h). False, with the surface unchanged, for a missing,
    // foreign or damaged file.
    bool LoadScrambledBitmap(const std::string& fileName);

private:
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    // Fills pixels X1..X2 of row Y, already inside the surface.
    void FillRow(int32_t x1, int32_t x2, int32_t y, uint32_t color);
    // Applies F to every pixel, row by row.
    template <class F> void ForEachPixel(F f);

    std::unique_ptr<vcl::TBitmap> ownBitmap_;
};

// Colour functions on pixel values $TTRRGGBB; each result is opaque (TT 0).

// The system colour of Index (its low byte) as a pixel value.
uint32_t SysColorToPixel(int32_t index);
// Per channel Pixel + Color, limited to 255.
void AddColorSat(uint32_t& pixel, uint32_t color);
// Per channel Pixel - Color, not below 0.
void SubColorSat(uint32_t& pixel, uint32_t color);
// Per channel (Pixel * (256 - W) + Color * W) div 256, W in 0..256.
void BlendColor256(uint32_t& pixel, uint32_t color, int32_t w);
// A pixel value to a TColor and back is SwapRB (base/Colors.h); this is it on
// a variable.
void SwapRedBlueInPlace(uint32_t& color);

// The first pixel of the bottom row of a 32-bit bitmap.
uint32_t* Bitmap32BottomRow(vcl::TBitmap& bitmap);
// Advances P to the next address that is a multiple of 16 (none when it is
// one already).
void AlignPointer16(uint8_t*& p);

} // namespace ov
