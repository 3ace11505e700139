/*
 * Computes the sizes, colours and positions of the marks drawn over an image, leaving the drawing
 * to the caller. Sizes depend on the zoom, and some also on the screen's DPI through ScaleByDpi.
 * The functions are independent of each other apart from the shared rounding in RoundOverlay.
 */
#include "documents/view/ChildOverlays.h"

#include "base/Colors.h"
#include "base/stars/TStarItem.h"
#include "ui/ScreenScale.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

int32_t RoundOverlay(double v)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

int32_t PointCrossHalfSize(int32_t zoomIndex, double zoomPercent)
{
    if (zoomIndex <= 0) return 5;
    // At 400 percent the root is 2, so the half size is 10.
    return RoundOverlay(5.0 * std::sqrt(zoomPercent / 100.0));
}

TStarMarkColors StarMarkColors(const TStarItem& star, bool photometryBound, bool astrometryBound,
                               bool negativePalette)
{
    const bool matched = (star.AstroRef && star.HasRADec && !photometryBound) ||
                         (star.PhotoRef && star.HasMag && !astrometryBound);
    TColor mark = star.Highlighted ? (matched ? 0xFFE8B0 : 0xB0D8FF) : (matched ? 0xFFA420 : 0x2090FF);
    if (star.Selected) mark = ColorAdd(mark, 0x505050);
    TColor ring = ColorSub(mark, 0x303030);
    if (negativePalette) {
        // Drops the green byte of both colours: 0xFFA420 becomes 0xFF0020.
        mark &= 0xFF00FF;
        ring &= 0xFF00FF;
    }
    return {mark, ring};
}

bool StarMarkVisible(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return x >= -50 && y >= -50 && x <= w + 30 && y <= h + 30;
}

TStarMarkSize StarMarkSize(int32_t largerSide, int32_t zoomIndex, double zoomPercent, bool ringsOnlyZoomed)
{
    TStarMarkSize size;
    size.G = ScaleByDpi(1) + 2;
    size.T = 2 * size.G;
    // The larger side as it appears on the screen; the ticks grow or shrink with this and not with
    // the image's own size.
    const int32_t m = RoundOverlay(largerSide * zoomPercent / 100.0);
    if (m > 960) ++size.T;
    if (zoomIndex < 0) {
        if (m < 500) {
            --size.T;
            --size.G;
        }
        if (m < 350) --size.T;
    }
    size.Rings = zoomIndex > 0 || (zoomIndex == 0 && !ringsOnlyZoomed);
    size.K = zoomIndex == 0 ? 3 : 2;
    return size;
}

int32_t CompassInset(int32_t h)
{
    // The middle part stops growing at 6: a height of 100 adds 3 + 0 and one of 1000 adds 6 + 1 to
    // the scaled 7.
    return ScaleByDpi(7) + std::min(6, RoundOverlay(h * 0.03)) + RoundOverlay(h * 0.001);
}

std::vector<int32_t> PixelGridLines(int32_t size, double parts)
{
    std::vector<int32_t> lines;
    if (parts <= 0.0) return lines;
    // The step is a single-precision value, as the lines have always been
    // placed.
    const float step = static_cast<float>(size) / static_cast<float>(parts);
    // Written as a negation so that NaN is refused too. A step of 0 would never move d, and the
    // loop would not end.
    if (!(step > 0.0f)) return lines;
    float d = 0.0f;
    for (;;) {
        const int32_t right = RoundOverlay(size / 2.0 + d);
        const int32_t left = RoundOverlay(size / 2.0 - d);
        if (right >= size - 1) break;
        lines.push_back(right);
        // At d = 0 both positions coincide, so the centre is added once. Size 100 in 4 parts gives
        // 50, then 75 and 25; the next right line, 100, ends the loop.
        if (d > 0.0f) lines.push_back(left);
        d += step;
    }
    return lines;
}

} // namespace ov
