#include "ui/LibBitmap.h"

#include "base/Colors.h"
#include "vcl/BitmapDraw.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace ov {

namespace {

uint32_t RedOf(uint32_t pixel)
{
    return pixel >> 16 & 0xFFu;
}
uint32_t GreenOf(uint32_t pixel)
{
    return pixel >> 8 & 0xFFu;
}
uint32_t Blue(uint32_t pixel)
{
    return pixel & 0xFFu;
}
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r << 16 | g << 8 | b;
}

// Calls F(colour) -> colour for every pixel of a 24- or 32-bit bitmap, or for
// every colour-table entry of an 8-bit one.
template <class F> void RecolorPixels(vcl::TBitmap& bitmap, F f)
{
    if (bitmap.PixelFormat() == vcl::TPixelFormat::pf8bit) {
        for (uint32_t& entry : bitmap.ColorTable)
            entry = f(entry & 0xFFFFFFu);
        return;
    }
    for (int32_t row = 0; row < bitmap.Height(); ++row)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            vcl::SetBitmapColor(bitmap, x, row, f(vcl::GetBitmapColor(bitmap, x, row)));
}

uint32_t BlendChannel(uint32_t value, uint32_t face, double weight)
{
    return static_cast<uint32_t>(std::clamp(RoundClamped(value * weight + face * (1.0 - weight)), 0, 255));
}

} // namespace

uint8_t* BitmapBottomRow(vcl::TBitmap& bitmap)
{
    return bitmap.RowFromBottom(0);
}

void AttachBitmap32(TBitmap32View& view, vcl::TBitmap& bitmap)
{
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit) throw EOrvetica("BMP not 32 bit");
    view.Bitmap = &bitmap;
    view.Width = bitmap.Width();
    view.Height = bitmap.Height();
    view.Count = view.Width * view.Height;
    view.Pixels = view.Count > 0 ? bitmap.Pixels32FromBottom(0) : nullptr;
}

uint32_t Bitmap32GetPixel(const TBitmap32View& view, int32_t x, int32_t y)
{
    if (!view.Bitmap || x < 0 || y < 0 || x >= view.Width || y >= view.Height) return 0;
    return view.Bitmap->Pixels32FromBottom(y)[x];
}

void Bitmap32SetPixel(const TBitmap32View& view, int32_t x, int32_t y, uint32_t color)
{
    if (!view.Bitmap || x < 0 || y < 0 || x >= view.Width || y >= view.Height) return;
    view.Bitmap->Pixels32FromBottom(y)[x] = color;
}

bool IsColorBitmap(vcl::TBitmap& bitmap, bool convert)
{
    if (bitmap.PixelFormat() == vcl::TPixelFormat::pf8bit) {
        if (!convert) return true;
        bitmap.ConvertTo24Bit();
    }
    const int32_t step = bitmap.BytesPerPixel();
    for (int32_t row = 0; row < bitmap.Height(); ++row) {
        const uint8_t* p = bitmap.ScanLine(row);
        for (int32_t x = 0; x < bitmap.Width(); ++x, p += step)
            if (p[0] != p[1] || p[1] != p[2]) return true;
    }
    return false;
}

void MakeDisabledGlyph(const vcl::TBitmap& source, vcl::TBitmap& target, vcl::TColor transparent, bool grey)
{
    if (source.Width() < 1 || source.Height() < 1 || target.Width() < 1 || target.Height() < 1) return;
    const uint32_t clear = SwapRB(vcl::SysColor(transparent));
    const uint32_t face = SwapRB(vcl::SysColor(vcl::clBtnFace));
    const double weight = grey ? 0.312 : (GreenOf(face) < 104 ? 0.82 : 0.8);
    vcl::SetBitmapColor(target, 0, 0, vcl::GetBitmapColor(source, 0, 0));
    const int32_t w = std::min(source.Width(), target.Width());
    const int32_t h = std::min(source.Height(), target.Height());
    for (int32_t row = 0; row < h; ++row)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t c = vcl::GetBitmapColor(source, x, row);
            if (c == clear) continue;
            if (grey) {
                const uint32_t g = (RedOf(c) + 5 * GreenOf(c) + 2 * Blue(c)) >> 3;
                c = Rgb(g, g, g);
            }
            vcl::SetBitmapColor(target, x, row,
                                Rgb(BlendChannel(RedOf(c), RedOf(face), weight),
                                    BlendChannel(GreenOf(c), GreenOf(face), weight),
                                    BlendChannel(Blue(c), Blue(face), weight)));
        }
}

void DoubleSmallBitmap(vcl::TBitmap& bitmap)
{
    const int32_t w = bitmap.Width();
    const int32_t h = bitmap.Height();
    if (w > 48 || h > 24) return;
    vcl::TBitmap doubled(2 * w, 2 * h, bitmap.PixelFormat());
    doubled.ColorTable = bitmap.ColorTable;
    const size_t bpp = static_cast<size_t>(bitmap.BytesPerPixel());
    for (int32_t row = 0; row < 2 * h; ++row) {
        const uint8_t* src = bitmap.ScanLine(row / 2);
        uint8_t* dst = doubled.ScanLine(row);
        for (int32_t x = 0; x < 2 * w; ++x)
            std::memcpy(dst + bpp * static_cast<size_t>(x), src + bpp * static_cast<size_t>(x / 2), bpp);
    }
    bitmap = std::move(doubled);
}

void DarkenBitmap(vcl::TBitmap& bitmap)
{
    RecolorPixels(bitmap, [](uint32_t c) { return ColorSub(c, 0x7C7C7C); });
}

void InvertGlyphGrey(vcl::TBitmap& bitmap)
{
    if (bitmap.Width() < 1 || bitmap.Height() < 1) return;
    const uint32_t clear = vcl::GetBitmapColor(bitmap, 0, 0);
    for (int32_t row = 0; row < bitmap.Height(); ++row)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint32_t c = vcl::GetBitmapColor(bitmap, x, row);
            if (c == clear) continue;
            const uint32_t g = GreenOf(c) >= 50 ? 305 - GreenOf(c) : 255;
            vcl::SetBitmapColor(bitmap, x, row, Rgb(g, g, g));
        }
}

bool SwapGlyphRedBlue(vcl::TBitmap& bitmap, bool redFirst)
{
    if (bitmap.Width() < 1 || bitmap.Height() < 1) return false;
    const uint32_t clear = vcl::GetBitmapColor(bitmap, 0, 0);
    bool changed = false;
    for (int32_t row = 1; row < bitmap.Height() - 1; ++row)
        for (int32_t x = 1; x < bitmap.Width() - 1; ++x) {
            const uint32_t c = vcl::GetBitmapColor(bitmap, x, row);
            if (c == clear || RedOf(c) == Blue(c) || (Blue(c) < RedOf(c)) == redFirst) continue;
            vcl::SetBitmapColor(bitmap, x, row, Rgb(Blue(c), GreenOf(c), RedOf(c)));
            changed = true;
        }
    return changed;
}

void HalveRow32(uint32_t* target, const uint32_t* upper, const uint32_t* lower, int32_t count)
{
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128 u0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 2 * x)));
        const __m128 u1 =
            _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 2 * x + 4)));
        const __m128 l0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 2 * x)));
        const __m128 l1 =
            _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 2 * x + 4)));
        const __m128i ul = _mm_castps_si128(_mm_shuffle_ps(u0, u1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i ur = _mm_castps_si128(_mm_shuffle_ps(u0, u1, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128i ll = _mm_castps_si128(_mm_shuffle_ps(l0, l1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i lr = _mm_castps_si128(_mm_shuffle_ps(l0, l1, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x),
                         _mm_avg_epu8(_mm_avg_epu8(ul, ur), _mm_avg_epu8(lr, ll)));
    }
    for (; x < count; ++x) {
        const __m128i ul = _mm_cvtsi32_si128(static_cast<int32_t>(upper[2 * x]));
        const __m128i ur = _mm_cvtsi32_si128(static_cast<int32_t>(upper[2 * x + 1]));
        const __m128i ll = _mm_cvtsi32_si128(static_cast<int32_t>(lower[2 * x]));
        const __m128i lr = _mm_cvtsi32_si128(static_cast<int32_t>(lower[2 * x + 1]));
        target[x] = static_cast<uint32_t>(
            _mm_cvtsi128_si32(_mm_avg_epu8(_mm_avg_epu8(ul, ur), _mm_avg_epu8(lr, ll))));
    }
}

void HalveBitmap32(vcl::TBitmap& target, const vcl::TBitmap& source)
{
    if (source.PixelFormat() != vcl::TPixelFormat::pf32bit ||
        target.PixelFormat() != vcl::TPixelFormat::pf32bit)
        return;
    if (target.Width() != source.Width() / 2 || target.Height() != source.Height() / 2) return;
    for (int32_t y = 0; y < target.Height(); ++y)
        HalveRow32(target.Pixels32FromBottom(y), source.Pixels32FromBottom(2 * y + 1),
                   source.Pixels32FromBottom(2 * y), target.Width());
}

} // namespace ov
