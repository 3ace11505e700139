#pragma once

#include "vcl/TRect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
    // outside); a position that is not a number lies outside. Sse blends
    // with BilinearPixelSse, else BilinearPixel128.
    uint32_t SampleBilinear(float x, float y, bool clampOutside, bool sse) const;
    // Draws this surface scaled by Scale (target pixels per source pixel) and
    // centred on (Cx, Cy) of the target, blended with Opacity and each
    // pixel's transparency; the last row and column of the footprint are left
    // out. Sse chooses the SSE sampling and blending.
    void DrawScaledTo(TImg32& target, int32_t cx, int32_t cy, float opacity, float scale, bool sse) const;
    // The same unscaled; the source's last row and column are not drawn.
    void DrawCenteredTo(TImg32& target, int32_t cx, int32_t cy, float opacity, bool sse) const;
    // Fills the whole target (another surface) with this one rotated by Angle
    // (radians) about the centres of both, Scale source pixels per target
    // pixel; positions beyond the edges take the edge pixels.
    void RotateScaleTo(TImg32& target, float angle, float scale, bool sse) const;
    // Target pixel (j, i) := the sample at (a j + b i + e, c j + d i + f),
    // 0 outside this surface. The target must be another surface.
    void AffineTo(TImg32& target, float a, float b, float c, float d, float e, float f, bool sse) const;
    // Moves the contents by whole pixels in place: new (j, i) := old
    // (j - Dx, i - Dy), 0 where that lies outside.
    void ShiftInt(int32_t dx, int32_t dy);
    // Moves the contents by a fractional offset in place: nothing below 0.15
    // pixel in both directions, ShiftInt when both fractions lie within 0.15
    // of a whole pixel, else bilinear samples of the old contents (0 outside).
    void ShiftSubPixel(double dx, double dy, bool sse);

    // ---- Linear light: dots, stars, disks, halving (Img32Linear.cpp) ----
    // Colours go through the gamma tables (Img32Linear.h); what they write is
    // opaque. Positions outside the surface draw nothing.

    // AddLightPixel with the amount Round(Amount * 4096).
    void AddPixelLinear(int32_t x, int32_t y, uint32_t color, float amount);
    // Blends the colour over the pixel in linear light with Opacity (0..1);
    // at full opacity the pixel becomes the colour itself.
    void BlendPixelLinear(int32_t x, int32_t y, uint32_t color, float opacity);
    // An additive glow in gamma-encoded values, Strength 1 adding the colour
    // once; a pixel left without red gets its blue lifted by three quarters.
    void AddGlowPixel(int32_t x, int32_t y, uint32_t color, float strength);
    // A dot at a sub-pixel position (1/512 pixel) spread over the 2 x 2 block
    // around it, added or blended in linear light; nothing unless the whole
    // block lies inside.
    void AddSoftDot(float x, float y, float amount, uint32_t color);
    void BlendSoftDot(float x, float y, float amount, uint32_t color);
    // A line as a chain of soft dots one pixel apart (four with Sparse),
    // added or blended. Fade above 0.001 blends dots that fade away toward
    // the middle of the surface.
    void DrawLineDots(double x1, double y1, double x2, double y2, uint32_t color, float strength, bool add,
                      bool sparse, float fade);
    // A circle of soft dots about one pixel apart, or with Flattening below 1
    // an ellipse of that axis ratio turned by Rotation (radians), its crowded
    // dots dimmed; Dashed draws 4 on, 4 off (2 and 2 for radii up to 6.5).
    void DrawEllipseDots(int32_t cx, int32_t cy, double radius, double flattening, double rotation,
                         uint32_t color, float strength, bool dashed);
    // BlendPixelLinear over the 2 x 2 block around (X, Y) with bilinear shares
    // of Opacity.
    void BlendDotBilinear(float x, float y, uint32_t color, float opacity);
    // A line of bilinear dots about 0.7 pixel apart, its two end dots at half
    // opacity.
    void DrawLineDotsLinear(float x1, float y1, float x2, float y2, uint32_t color, float opacity);
    // A star of apparent size Size: below 2.2 a spread point, else a disk
    // with Glow percent of glow.
    void DrawStar(int32_t cx, int32_t cy, uint32_t color, double size, int32_t glow);
    // A star smaller than a pixel: the centre and its 8 neighbours, added.
    void DrawStarSmall(int32_t cx, int32_t cy, uint32_t color, float amount);
    // An anti-aliased disk of radius Size * 0.9 - 0.1 (at most 6.75).
    void DrawStarDisk(int32_t cx, int32_t cy, uint32_t color, float size, int32_t glow);
    // A round additive glow (radius at most 12.75) of the colour less $A0.
    void DrawGlow(int32_t cx, int32_t cy, uint32_t color, float size, float strength);
    // DrawStar in the colour of the colour index (-0.3 blue-white .. 2.0
    // orange), desaturated by a tint below 128, saturated above.
    void DrawStarByColorIndex(int32_t cx, int32_t cy, double colorIndex, double size, int32_t tint,
                              int32_t glow);
    // An additive disk whose strength falls linearly from the centre to the
    // rim.
    void FillDiskSoft(int32_t cx, int32_t cy, int32_t radius, uint32_t color, float strength);
    // An anti-aliased filled disk; radius 2..10000, else nothing.
    void DrawDisk(int32_t cx, int32_t cy, uint32_t color, int32_t radius);
    // A grey disk lit by a lunation Phase (0 new, 0.5 full, 1 new again)
    // from the position angle Angle (radians); radius 2..10000.
    void DrawPhaseDisk(int32_t cx, int32_t cy, int32_t radius, double phase, double angle);
    // The same brighter, with 17 samples a pixel.
    void DrawPhaseDiskBright(int32_t cx, int32_t cy, int32_t radius, double phase, double angle);
    // The Sun: a yellowish-white star of eight spikes, a disk when large;
    // size 2..10000.
    void DrawBodyDisk(int32_t cx, int32_t cy, float size);
    // The 2 x 2 block at x..x + 1, y..y + 1 averaged per colour channel,
    // opaque (pixels outside count as 0).
    uint32_t Average2x2(int32_t x, int32_t y) const;
    // The same in linear light, the transparency averaged too.
    uint32_t Average2x2Linear(int32_t x, int32_t y) const;
    // Target pixel (j, i) := Average2x2(2j, 2i); nothing unless this surface
    // is at least 2 pixels and twice the target in each direction.
    void HalveTo(TImg32& target) const;
    void HalveLinearTo(TImg32& target) const;

    // ---- Anti-aliased figures and marks (Img32Shapes.cpp) ----

    // Blends the colour into the rectangle grown by Margin with Weight / 256
    // (0..256), its corners rounded over three rows.
    void FillRoundBox(int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint32_t color, int32_t weight,
                      int32_t margin);
    // BlendPixel256 with the weight Round(Opacity * 256); nothing outside.
    void BlendPixel(int32_t x, int32_t y, uint32_t color, float opacity);
    // The grey frame with both diagonals that stands for a logo not loaded.
    void DrawLogoPlaceholder(int32_t x1, int32_t x2, int32_t y1, int32_t y2, float opacity);
    // Marks the pixels under a square (or, with Round, disk) brush of Size
    // centred on (Cx, Cy) for the mask-brush preview; a pixel is marked once.
    void MarkBrushArea(int32_t cx, int32_t cy, int32_t size, bool round);
    // MarkBrushArea at every point of the line.
    void MarkBrushLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t size, bool round);
    // The image window's measuring figure: arrows from Start to A and B, a bar
    // to C ending in a disk (WithBar) and a square on Start (WithSquare). The
    // points count y from the top; the colours are TColor values.
    void DrawMeasureArrow(int32_t scale, TPoint start, TPoint a, TPoint b, TPoint c, bool withBar,
                          bool withSquare, uint32_t color, uint32_t diskColor);

    // ---- Widget faces (Img32Faces.cpp) ----

    // A one-pixel frame: right and bottom in Color1, left and top in Color2,
    // the two corners where they meet in the mean of both.
    void BevelRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color1, uint32_t color2);
    // Pixels (X + S i, Y + i) for i = 0..2.
    void DiagonalDots(int32_t x, int32_t y, uint32_t color, int32_t s);
    // A raised button with an arrow on its right (Arrow 0) or left (1) side.
    void DrawButtonFace(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color, int32_t arrow);
    // The aperture preview: grey bevelled tiles of T pixels (T div 2 for
    // large apertures) darkening away from the middle, and the two rings of
    // the aperture A and the annulus gap B and width C, in tiles.
    void DrawTileBackground(int32_t a, int32_t b, int32_t c, int32_t t);
    // A graph background with four horizontal divisions.
    void DrawStripes(uint32_t color);
    // Bar Position of Count bars at Level (0..1), coloured from Bottom to
    // Top, or only the dotted marker over it.
    void DrawBarMeter(double position, int32_t count, uint32_t top, uint32_t bottom, double level,
                      bool markerOnly);
    // The rotator dial turned by Angle degrees.
    void DrawDialFace(uint32_t background, double angle, bool active);
    // A Size x Size marker at (X, Y), kept inside the surface.
    void DrawCursorMarker(int32_t x, int32_t y, int32_t size, bool useColor, uint32_t color);
    // A square target with a cross at (X, Y) and a glowing point at the
    // offset (clamped to the square's edge) unless NoPoint.
    void DrawCrossTarget(int32_t ox, int32_t oy, int32_t x, int32_t y, int32_t size, bool alternate,
                         bool noPoint);
    // An orange arrow head 34 pixels from the centre toward the side of the
    // letter "E", "N", "S" or "W", pointing inward; other letters draw
    // nothing.
    void DrawDirectionArrow(std::string_view letter);
    // A colour swatch (or, Filled, a plain panel) with a three-level bevel in
    // shades of the system colour of Index.
    void DrawPanelBackground(uint32_t color, int32_t index, bool filled);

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

// TImg32::TintChannel on Count pixels.
void TintChannelPixels(uint32_t* pixels, int32_t count, int32_t which);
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
