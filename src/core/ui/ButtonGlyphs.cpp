#include "ui/ButtonGlyphs.h"

#include "base/Colors.h"
#include "ui/LibBitmap.h"
#include "vcl/BitmapDraw.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ov {

namespace {

const vcl::TBitmap* lightStrip = nullptr;
const vcl::TBitmap* darkStrip = nullptr;

constexpr uint32_t kRgbMask = 0xFFFFFFu;
// The symbols of the built-in glyphs: white to the eye, but not the white
// of their transparent background.
constexpr uint32_t kSymbolWhite = 0xFEFEFEu;

uint32_t* GlyphRow(vcl::TBitmap& glyph, int32_t row)
{
    return reinterpret_cast<uint32_t*>(glyph.ScanLine(row));
}

// Calls Recolor(pixel) -> pixel for every pixel of a 32-bit glyph but those
// of its transparent colour.
template <typename F> void RecolorGlyph(vcl::TBitmap& glyph, F recolor)
{
    if (glyph.Width() < 1 || glyph.Height() < 1 || glyph.PixelFormat() != vcl::TPixelFormat::pf32bit) return;
    const uint32_t clear = GlyphTransparentColor(glyph);
    for (int32_t row = 0; row < glyph.Height(); ++row) {
        uint32_t* p = GlyphRow(glyph, row);
        for (int32_t x = 0; x < glyph.Width(); ++x)
            if ((p[x] & kRgbMask) != clear) p[x] = recolor(p[x] & kRgbMask) & kRgbMask;
    }
}

constexpr uint32_t GreyPixel(int32_t v)
{
    const auto g = static_cast<uint32_t>(v);
    return g << 16 | g << 8 | g;
}

constexpr int32_t GlyphGreen(uint32_t pixel)
{
    return static_cast<int32_t>((pixel >> 8) & 0xFFu);
}

bool UsableStrip(const vcl::TBitmap* strip)
{
    return strip && strip->Width() > 0 && strip->Height() > 0;
}

// The white symbols of the built-in glyphs, '#' for a white pixel.
struct TGlyphSymbol
{
    int32_t Left;
    int32_t Top;
    std::array<const char*, 9> Rows;
};

constexpr TGlyphSymbol kTick = {
    4,
    5,
    {".......#", "......##", "#....##.", "##..##..", ".####...", "..##....", nullptr, nullptr, nullptr}};
constexpr TGlyphSymbol kCross = {4,
                                 4,
                                 {"##....##", "###..###", ".######.", "..####..", "..####..", ".######.",
                                  "###..###", "##....##", nullptr}};
constexpr TGlyphSymbol kQuestion = {
    5, 3, {".####.", "##..##", "....##", "...##.", "..##..", "..##..", "......", "..##..", "..##.."}};

} // namespace

void SetButtonGlyphStrips(const vcl::TBitmap* light, const vcl::TBitmap* dark)
{
    lightStrip = light;
    darkStrip = dark;
}

const vcl::TBitmap* LightGlyphStrip()
{
    return lightStrip;
}

const vcl::TBitmap* DarkGlyphStrip()
{
    return darkStrip;
}

uint32_t GlyphTransparentColor(const vcl::TBitmap& glyph)
{
    if (glyph.Width() < 1 || glyph.Height() < 1) return 0;
    return vcl::GetBitmapColor(glyph, 0, 0);
}

vcl::TBitmap ToGlyph32(const vcl::TBitmap& bitmap)
{
    vcl::TBitmap glyph(bitmap.Width(), bitmap.Height(), vcl::TPixelFormat::pf32bit);
    for (int32_t row = 0; row < bitmap.Height(); ++row)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            vcl::SetBitmapColor(glyph, x, row, vcl::GetBitmapColor(bitmap, x, row));
    return glyph;
}

int32_t IconNumberOfName(std::string_view name)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.size() < 5 || !digit(name[0]) || !digit(name[1]) || name[2] != '_') return -1;
    return 10 * (name[0] - '0') + (name[1] - '0');
}

bool LoadIconGlyph(std::string_view name, vcl::TBitmap& glyph)
{
    if (glyph.Width() < 1 || glyph.Height() < 1 || !UsableStrip(lightStrip) || !UsableStrip(darkStrip))
        return false;
    const int32_t index = IconNumberOfName(name);
    const vcl::TBitmap& strip = IsDarkSkin() ? *darkStrip : *lightStrip;
    const int32_t side = strip.Height();
    if (index < 0 || index >= strip.Width() / side) return false;
    vcl::TBitmap icon(side, side, vcl::TPixelFormat::pf32bit);
    for (int32_t row = 0; row < side; ++row)
        for (int32_t x = 0; x < side; ++x)
            vcl::SetBitmapColor(icon, x, row, vcl::GetBitmapColor(strip, index * side + x, row));
    glyph = std::move(icon);
    return true;
}

bool IsDarkGlyphFace(vcl::TColor face)
{
    return GlyphGreen(vcl::SysColor(face)) < 0x68;
}

void AdaptGlyphToFace(vcl::TColor oldFace, vcl::TColor newFace, vcl::TBitmap& glyph, bool gamma)
{
    const bool dark = IsDarkGlyphFace(newFace);
    if (IsDarkGlyphFace(oldFace) != dark) AdaptGlyphColors(glyph, dark, gamma);
}

void AdaptGlyphColors(vcl::TBitmap& glyph, bool dark, bool gamma)
{
    if (gamma) {
        AdjustGlyphGamma(glyph, dark);
        return;
    }
    InvertGlyphGrey(glyph);
}

void AdjustGlyphGamma(vcl::TBitmap& glyph, bool dark)
{
    RecolorGlyph(glyph, [dark](uint32_t pixel) {
        const double g = GlyphGreen(pixel);
        const int32_t v = dark ? RoundClamped(std::pow((255.0 - g) * 255.0, 1.0 / 2.2))
                               : 255 - RoundClamped(std::pow(g, 2.2) / 255.0);
        return GreyPixel(std::clamp(v, 0, 255));
    });
}

void MakeGreyGlyph(vcl::TBitmap& glyph)
{
    TColor face = vcl::SysColor(vcl::clBtnFace);
    if (IsDarkColorOrSys(face)) face = ColorAdd(face, 0x101010);
    const uint32_t facePixel = SwapRB(face);
    RecolorGlyph(glyph, [facePixel](uint32_t pixel) {
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t p = (pixel >> shift) & 0xFFu;
            const uint32_t f = (facePixel >> shift) & 0xFFu;
            out |= ((p + 3 * f) / 4) << shift;
        }
        return out;
    });
}

void LoadGlyph16(TBitmapKind kind, vcl::TBitmap& glyph)
{
    uint32_t disc = 0;
    const TGlyphSymbol* symbol = nullptr;
    switch (kind) {
    case TBitmapKind::bkOk:
        disc = 0x28A03C;
        symbol = &kTick;
        break;
    case TBitmapKind::bkCancel:
        disc = 0xC83228;
        symbol = &kCross;
        break;
    case TBitmapKind::bkHelp:
        disc = 0x2864C8;
        symbol = &kQuestion;
        break;
    case TBitmapKind::bkNone:
    case TBitmapKind::bkCustom:
        glyph = vcl::TBitmap();
        return;
    }
    constexpr int32_t kSide = 16;
    constexpr double kRadius = 7.0;
    vcl::TBitmap out(kSide, kSide, vcl::TPixelFormat::pf32bit);
    for (int32_t row = 0; row < kSide; ++row) {
        uint32_t* p = GlyphRow(out, row);
        for (int32_t x = 0; x < kSide; ++x) {
            const double dx = x + 0.5 - 8.0;
            const double dy = row + 0.5 - 8.0;
            if (std::hypot(dx, dy) > kRadius) {
                p[x] = kRgbMask;
                continue;
            }
            // Lit from the upper left: lighter there, darker toward the
            // lower right.
            const double light = std::hypot(x - 4.5, row - 4.5) / 14.0;
            const int32_t lift = RoundClamped(60.0 * (1.0 - 2.0 * light));
            p[x] = lift >= 0 ? ColorShadeAdd(disc, lift) : ColorShadeSub(disc, -lift);
        }
    }
    for (int32_t r = 0; r < static_cast<int32_t>(symbol->Rows.size()) && symbol->Rows[r]; ++r)
        for (int32_t c = 0; symbol->Rows[r][c] != '\0'; ++c)
            if (symbol->Rows[r][c] == '#') GlyphRow(out, symbol->Top + r)[symbol->Left + c] = kSymbolWhite;
    glyph = std::move(out);
}

} // namespace ov
