/*
 * Converts between the numbers the geometry dialogs show and those their operations take: sizes
 * and percents, margins and sizes, parameter structs and arrays of six doubles. Each Get function
 * and its Set partner must agree on the order and offsets of the array, where kUnsetParam marks a
 * value that does not apply. The flip and new image structs also carry choices over from one image
 * to the next. All state is in the caller's structs.
 */
#include "dialogs/GeometryParams.h"

#include "base/Sentinels.h"
#include "vcl/Rounding.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kBorderMarginLimit = 10000;
constexpr int32_t kResizeLanczosKernels = 5;

bool IsSetValue(double value)
{
    // The comparison is exact, so the marker must arrive without any arithmetic done on it.
    return value != kUnsetParam;
}

} // namespace

int32_t PolarRadius(int32_t w, int32_t h, int32_t x, int32_t y)
{
    // The last pixel is w - 1, so for 100 x 50 and the point (30, 10) the distances are 69, 30, 39
    // and 10, giving 69. They run along the axes; a corner can lie farther away.
    return std::max({w - x - 1, x, h - y - 1, y});
}

TPolarParams PolarParamsFor(int32_t w, int32_t h, bool hasPoint, int32_t pointX, int32_t pointY,
                            double pixelsPerDegree)
{
    TPolarParams p;
    p.X = hasPoint ? pointX : w / 2;
    p.Y = hasPoint ? pointY : h / 2;
    p.Radius = PolarRadius(w, h, p.X, p.Y);
    p.PixelsPerDegree = pixelsPerDegree;
    return p;
}

int32_t ResizeSizeFromPercent(double percent, int32_t current)
{
    return RoundClamped(percent / 100.0 * current);
}

double ResizePercentFromSize(int32_t size, int32_t current)
{
    if (current <= 0) return 0.0;
    // Rounding to a tenth loses detail: 1234 of 5000 gives 24.7, and ResizeSizeFromPercent turns
    // that into 1235.
    return RoundClamped(size * 1000.0 / current) / 10.0;
}

int32_t ResizeKeptSide(int32_t size, int32_t current, int32_t otherCurrent)
{
    if (current <= 0) return otherCurrent;
    // The cast prevents an integer division: 400 from 800 with the other side 600 gives 300, not
    // 0.
    return RoundClamped(static_cast<double>(size) / current * otherCurrent);
}

int32_t TResizeParams::GammaMode() const
{
    if (!GammaEnabled) return 0;
    if (GammaFree) return 3;
    if (Gamma16) return 2;
    if (Gamma8) return 1;
    return 0;
}

std::array<double, 6> GetResizeParameters(const TResizeParams& p)
{
    std::array<double, 6> v = {static_cast<double>(p.Width),
                               static_cast<double>(p.Height),
                               static_cast<double>(p.Interpolation),
                               kUnsetParam,
                               kUnsetParam,
                               kUnsetParam};
    if (p.Lanczos()) {
        // List index 0 is stored as kernel 2; SetResizeParameters takes the 2 off again.
        v[3] = p.LanczosIndex + 2;
        v[4] = p.LanczosClamp ? 1.0 : 0.0;
    }
    if (const int32_t gamma = p.GammaMode(); gamma >= 1) {
        // The filler 0 is below the smallest kernel, 2, so SetResizeParameters does not take it
        // for a Lanczos choice.
        if (!IsSetValue(v[3])) v[3] = 0.0;
        if (!IsSetValue(v[4])) v[4] = 0.0;
        v[5] = gamma;
    }
    return v;
}

void SetResizeParameters(TResizeParams& p, const std::array<double, 6>& v)
{
    p.Width = RoundClamped(v[0]);
    p.Height = RoundClamped(v[1]);
    p.Interpolation = std::clamp(RoundClamped(v[2]), 1, 5);
    // An unset or filler kernel leaves both Lanczos fields as they were. A kernel of 9 becomes
    // index 7 and is clamped to 4.
    if (IsSetValue(v[3]) && v[3] >= 2.0) {
        p.LanczosIndex = std::clamp(RoundClamped(v[3]) - 2, 0, kResizeLanczosKernels - 1);
        if (IsSetValue(v[4])) p.LanczosClamp = v[4] > 0.5;
    }
    if (IsSetValue(v[5])) {
        const int32_t m = RoundClamped(v[5]);
        p.GammaEnabled = m > 0;
        p.Gamma8 = m == 1;
        p.Gamma16 = m == 2;
        p.GammaFree = m == 3;
    } else {
        // Only the switch goes off; the three mode flags keep their earlier choice.
        p.GammaEnabled = false;
    }
}

int32_t BorderNewSize(int32_t base, int32_t a, int32_t b, int32_t method)
{
    switch (method) {
    case kBorderCut:
        return base - a - b;
    case kBorderAdd:
        return base + a + b;
    default:
        return base;
    }
}

void BorderMarginsFromSize(int32_t newSize, int32_t base, int32_t diff, int32_t method, int32_t& first,
                           int32_t& second)
{
    if (method == kBorderOverwrite) return;
    const int32_t c = newSize - base;
    if (method == kBorderAdd) {
        // Growing 100 to 111 with diff 0 gives 5.5, truncated to 5, and first takes the remaining
        // 6, so the sum stays exact.
        second = TruncSafe(c / 2.0 + diff / 2.0);
        first = c - second;
    } else {
        // For a cut c is negative: 100 to 90 with diff 4 gives second 5 + 2 = 7 and first 10 - 7 =
        // 3.
        second = TruncSafe(-c / 2.0 + diff / 2.0);
        first = -c - second;
    }
    // Each margin is limited on its own, so beyond the limit the two need not add up to the
    // requested size.
    first = std::clamp(first, -kBorderMarginLimit, kBorderMarginLimit);
    second = std::clamp(second, -kBorderMarginLimit, kBorderMarginLimit);
}

std::array<double, 6> GetBorderParameters(const TBorderParams& p)
{
    // Left and right come first here, unlike in the struct, and the method counts from 1, so cut
    // is stored as 1.
    return {static_cast<double>(p.Left),   static_cast<double>(p.Right),      static_cast<double>(p.Top),
            static_cast<double>(p.Bottom), static_cast<double>(p.Method + 1), p.FillValue};
}

void SetBorderParameters(TBorderParams& p, const std::array<double, 6>& v)
{
    p.Left = RoundClamped(v[0]);
    p.Right = RoundClamped(v[1]);
    p.Top = RoundClamped(v[2]);
    p.Bottom = RoundClamped(v[3]);
    p.Method = std::clamp(RoundClamped(v[4]) - 1, 0, 2);
    p.FillValue = v[5];
}

void TFlipParams::SetAvailability(bool mask, bool astrometry, bool stars)
{
    MaskAvailable = mask;
    AstrometryAvailable = astrometry;
    StarsAvailable = stars;
    // A part the image lacks is unchecked, but its Want flag stays untouched and restores the
    // check on a later image.
    Mask = mask && WantMask;
    Astrometry = astrometry && WantAstrometry;
    Stars = stars && WantStars;
}

bool TFlipParams::OkEnabled() const
{
    return (Horizontal || Vertical) && (Mask || Astrometry || Image || Stars);
}

void TFlipParams::Confirm()
{
    // Without the test, confirming on an image with no mask would record the forced unchecked
    // state as the user's wish.
    if (MaskAvailable) WantMask = Mask;
    if (StarsAvailable) WantStars = Stars;
    if (AstrometryAvailable) WantAstrometry = Astrometry;
}

void TNewImageParams::InitFromImage(int32_t width, int32_t height, bool colour)
{
    // Later calls change nothing, so sizes entered since then are kept.
    if (!FirstUse) return;
    FirstUse = false;
    Width = width;
    Height = height;
    Colour = colour;
}

} // namespace ov
