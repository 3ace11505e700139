#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>
#include <string_view>

namespace ov {

namespace vcl {
class TBitmap;
}

// The glyphs of the drawn buttons: 32-bit bitmaps whose transparent colour
// is that of their top-left pixel. Glyphs come from the form or, by icon
// name, from the glyph strips of the data module (a light and a dark strip of
// square icons side by side), and are re-themed when the button face turns
// from light to dark or back. Pixels are 0x00RRGGBB; face colours $00BBGGRR.

// The built-in glyphs of the push buttons.
enum class TBitmapKind : uint8_t
{
    bkNone,
    bkCustom,
    bkOk,
    bkCancel,
    bkHelp
};

// The strips the icon names refer to, owned by the data module; null or
// empty strips leave the stored glyphs as they are.
void SetButtonGlyphStrips(const vcl::TBitmap* light, const vcl::TBitmap* dark);
const vcl::TBitmap* LightGlyphStrip();
const vcl::TBitmap* DarkGlyphStrip();

// The transparent colour of a glyph (its top-left pixel); 0 when empty.
uint32_t GlyphTransparentColor(const vcl::TBitmap& glyph);
// A copy of a bitmap of any pixel format as a 32-bit glyph.
vcl::TBitmap ToGlyph32(const vcl::TBitmap& bitmap);

// The icon number of a name such as "01_Help": two digits, "_" and at least
// one more character give 10 x first digit + second digit; -1 otherwise.
int32_t IconNumberOfName(std::string_view name);

// Replaces a non-empty Glyph by the icon of Name from the dark strip when the
// window is dark (IsDarkSkin), else from the light one: a square as high as
// the strip. Nothing when a strip is missing or empty, or the name gives no
// icon within the strip; true when the glyph was replaced.
bool LoadIconGlyph(std::string_view name, vcl::TBitmap& glyph);

// A face counts as dark for its glyphs when its green byte is below $68.
bool IsDarkGlyphFace(vcl::TColor face);
// When OldFace and NewFace differ in darkness, AdaptGlyphColors toward the
// new one; otherwise nothing.
void AdaptGlyphToFace(vcl::TColor oldFace, vcl::TColor newFace, vcl::TBitmap& glyph, bool gamma);
// Gamma mode: AdjustGlyphGamma. Otherwise every pixel but the transparent ones
// becomes the grey 305 - green when green >= 50, else white: a brightness
// inversion that undoes itself (for greens of 50 and more).
void AdaptGlyphColors(vcl::TBitmap& glyph, bool dark, bool gamma);
// Every pixel but the transparent ones becomes the grey V from its green G:
// toward dark V = round(((255 - G) x 255)^(1/2.2)), toward light
// V = 255 - round(G^2.2 / 255); the two undo each other within 1.
void AdjustGlyphGamma(vcl::TBitmap& glyph, bool dark);
// The disabled look of a glyph copy: every pixel but the transparent ones
// becomes (pixel + 3 x face) div 4 per channel, the face being the system
// button face, $101010 lighter when it is dark (red below 104).
void MakeGreyGlyph(vcl::TBitmap& glyph);

// The 16 x 16 built-in glyph of Kind (TBitmapKind::bkOk, TBitmapKind::bkCancel, TBitmapKind::bkHelp): a shaded disc
// 14 pixels across in green, red or blue with a white tick, cross or question
// mark, on white, the transparent colour. Other kinds give an empty bitmap.
void LoadGlyph16(TBitmapKind kind, vcl::TBitmap& glyph);

} // namespace ov
