#include "imagefiles/Thumbnails.h"

#include "base/display/TRowJob.h"
#include "base/image/TAImage.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <cstdint>

namespace ov {

namespace {

constexpr int32_t kIconSide = 16;
// Grid positions of the icon run from -kIconLow to kIconSide - 1 - kIconLow
// about the image centre.
constexpr int32_t kIconLow = 7;
constexpr int32_t kIconBrighten = 40;
constexpr int32_t kBorderLight = 32;
constexpr int32_t kBorderShade = -16;

// Image row or column of thumbnail position I: Round(I * Step), kept inside
// the image (a small image in a larger bitmap would round past its last row).
int32_t ThumbnailSource(int32_t i, float step, int32_t side)
{
    return std::clamp(RoundClamped(static_cast<double>(i) * step), 0, side - 1);
}

} // namespace

void ClampByte(int32_t& value)
{
    value = std::clamp(value, 0, 255);
}

void AddToColorClamped(uint32_t& color, int32_t dRed, int32_t dGreen, int32_t dBlue)
{
    int32_t r = static_cast<int32_t>((color >> 16) & 0xFF) + dRed;
    int32_t g = static_cast<int32_t>((color >> 8) & 0xFF) + dGreen;
    int32_t b = static_cast<int32_t>(color & 0xFF) + dBlue;
    ClampByte(r);
    ClampByte(g);
    ClampByte(b);
    color = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

void TAImage::DrawThumbnail(vcl::TBitmap& bitmap) const
{
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit) return;
    int32_t bw = bitmap.Width();
    int32_t bh = bitmap.Height();
    if (bw < 1 || bh < 1) return;
    const int32_t iw = Width();
    const int32_t ih = Height();

    // Fit the bitmap to the image's aspect; a side never shrinks below one
    // pixel, however thin the image.
    float step;
    if (static_cast<int64_t>(iw) * bh > static_cast<int64_t>(bw) * ih) {
        bh = std::max<int32_t>(1, static_cast<int32_t>(static_cast<int64_t>(bw) * ih / iw));
        step = static_cast<float>(iw) / static_cast<float>(bw);
    } else {
        bw = std::max<int32_t>(1, static_cast<int32_t>(static_cast<int64_t>(bh) * iw / ih));
        step = static_cast<float>(ih) / static_cast<float>(bh);
    }
    bitmap.SetSize(bw, bh);
    const int32_t block = std::min(iw / bw, ih / bh);

    const float black = Visu.Black;
    const float white = Visu.White;
    const double range = static_cast<double>(white) - black;
    const float s = range > 1e-9 ? static_cast<float>(4095.0 / range) : 0.0f;
    const uint8_t* lut = Visu.ByteLut.data();
    const auto byteAt = [&](const TBWImage& plane, int32_t x, int32_t y) {
        return DisplayByteOf(plane.GetPixelAveraged(x, y, block), black, white, s, lut);
    };
    const bool inverted = PaletteIsKind1();

    for (int32_t i = 0; i < bh; ++i) {
        const int32_t y = ThumbnailSource(i, step, ih);
        uint32_t* row = bitmap.Pixels32FromBottom(i);
        for (int32_t j = 0; j < bw; ++j) {
            const int32_t x = ThumbnailSource(j, step, iw);
            if (!IsColor()) {
                row[j] = Visu.Palette.Packed[byteAt(*Main, x, y)];
                continue;
            }
            const uint32_t c = (byteAt(*Red, x, y) << 16) | (byteAt(*Main, x, y) << 8) | byteAt(*Blue, x, y);
            row[j] = inverted ? 0xFFFFFFu - c : c;
        }
    }
}

void TAImage::DrawIcon16(vcl::TBitmap& bitmap) const
{
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit || bitmap.Width() != kIconSide ||
        bitmap.Height() != kIconSide)
        return;
    const int32_t w = Width();
    const int32_t h = Height();
    const double b = std::max(w, h) / 16.1;
    if (b <= 2.0) return;
    const bool smooth = w >= 32 || h >= 32;

    // The extent of the grid points inside the image; it always holds the
    // centre point (0, 0).
    int32_t minI = 0;
    int32_t maxI = 0;
    int32_t minJ = 0;
    int32_t maxJ = 0;
    for (int32_t i = -kIconLow; i < kIconSide - kIconLow; ++i) {
        const int32_t y = TruncSafe((h / b / 2.0 + i) * b);
        uint32_t* row = bitmap.Pixels32FromBottom(i + kIconLow);
        for (int32_t j = -kIconLow; j < kIconSide - kIconLow; ++j) {
            const int32_t x = TruncSafe((w / b / 2.0 + j) * b);
            uint32_t c = kIconBackground;
            if (x >= 0 && y >= 0 && x < w && y < h) {
                c = DisplayColorAt(x, y, smooth);
                AddToColorClamped(c, kIconBrighten, kIconBrighten, kIconBrighten);
                if (c == kIconBackground) c = kIconBackgroundStandIn;
                minI = std::min(minI, i);
                maxI = std::max(maxI, i);
                minJ = std::min(minJ, j);
                maxJ = std::max(maxJ, j);
            }
            row[j + kIconLow] = c;
        }
    }

    // A raised border: light along the top and left, shade along the bottom
    // and right (a corner gets both of its sides).
    const auto shift = [&](int32_t i, int32_t j, int32_t d) {
        AddToColorClamped(bitmap.Pixels32FromBottom(i + kIconLow)[j + kIconLow], d, d, d);
    };
    for (int32_t j = minJ; j <= maxJ; ++j) {
        shift(maxI, j, kBorderLight);
        shift(minI, j, kBorderShade);
    }
    for (int32_t i = minI; i <= maxI; ++i) {
        shift(i, minJ, kBorderLight);
        shift(i, maxJ, kBorderShade);
    }
    bitmap.Pixels32FromBottom(0)[0] = kIconBackground;
}

} // namespace ov
