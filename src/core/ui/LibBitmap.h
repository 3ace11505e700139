#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>

namespace ov {

namespace vcl {
class TBitmap;
}

// Small routines on bitmaps (vcl::TBitmap) rather than drawing surfaces:
// a plain 32-bit view, the 2 x 2 halving behind the image windows' half-size
// rendering, and the recolouring of button glyphs. Pixels of 32-bit bitmaps
// are $00RRGGBB; the colours the glyph routines take are window colours
// $00BBGGRR.

// A 32-bit bitmap seen as plain pixels, row 0 at the bottom as on a drawing
// surface. Pixels is the bottom row; other rows are reached through the
// bitmap (Bitmap32GetPixel), never by stepping from one row into the next.
struct TBitmap32View
{
    uint32_t* Pixels = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Count = 0;
    vcl::TBitmap* Bitmap = nullptr;
};

// The bitmap's bottom row.
uint8_t* BitmapBottomRow(vcl::TBitmap& bitmap);
// Fills View from a pf32bit bitmap; raises "BMP not 32 bit" for any other.
void AttachBitmap32(TBitmap32View& view, vcl::TBitmap& bitmap);
// Pixel (X, Y), row 0 at the bottom; 0 outside the bitmap.
uint32_t Bitmap32GetPixel(const TBitmap32View& view, int32_t x, int32_t y);
// Nothing outside the bitmap.
void Bitmap32SetPixel(const TBitmap32View& view, int32_t x, int32_t y, uint32_t color);

// Whether the picture has colour: for a 24- or 32-bit bitmap, true when some
// pixel's blue, green and red bytes are not all equal, false when every pixel
// is grey. Another pixel format gives true without Convert; with Convert the
// bitmap itself becomes 24-bit (TBitmap::ConvertTo24Bit) and is then tested.
bool IsColorBitmap(vcl::TBitmap& bitmap, bool convert);

// The disabled (Grey: the grey (red + 5 green + 2 blue) shr 3 kept at weight
// 0.312) or hot look (the colour kept at weight 0.82 on a dark button face,
// else 0.8) of a button glyph: every pixel of Target's size that is not the
// Transparent colour becomes Source's pixel blended toward the button face,
// channels rounded. Pixel (0, 0), the glyph's transparent colour, is copied
// as it is.
void MakeDisabledGlyph(const vcl::TBitmap& source, vcl::TBitmap& target, vcl::TColor transparent, bool grey);
// Doubles a bitmap of at most 48 x 24 pixels by repeating each pixel twice
// both ways (glyphs on screens at 175 % and more); larger ones are left alone.
void DoubleSmallBitmap(vcl::TBitmap& bitmap);
// Every channel minus $7C, not below 0.
void DarkenBitmap(vcl::TBitmap& bitmap);
// Every pixel other than the colour of pixel (0, 0) becomes the grey 305 -
// green when green >= 50, else white: a dark glyph made light.
void InvertGlyphGrey(vcl::TBitmap& bitmap);
// Pixels off the border and other than the colour of pixel (0, 0) whose red
// and blue differ, with blue < red unlike RedFirst, get red and blue
// exchanged; true when a pixel changed.
bool SwapGlyphRedBlue(vcl::TBitmap& bitmap, bool redFirst);

// One target row of HalveBitmap32: pixel x averages pixels 2x and 2x + 1 of
// the upper and the lower source row (see HalveBitmap32).
void HalveRow32(uint32_t* target, const uint32_t* upper, const uint32_t* lower, int32_t count);
// Target (exactly half of Source's width and height, both pf32bit) becomes
// Source averaged 2 x 2; nothing otherwise. Target row y comes from source
// rows 2y (lower) and 2y + 1 (upper), counted from the bottom, and each byte
// (transparency included) is avg(avg(upper left, upper right), avg(lower
// right, lower left)) with the rounding-up average (a + b + 1) shr 1.
void HalveBitmap32(vcl::TBitmap& target, const vcl::TBitmap& source);

} // namespace ov
