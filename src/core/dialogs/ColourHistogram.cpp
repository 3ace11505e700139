/*
 * Supplies the axis arithmetic, pixel drawing and drag tracking behind a histogram panel. A step
 * from ColourAxisStep feeds ColourAxisTicks, whose values can be turned into text by
 * ColourAxisLabel. The drawing functions write straight into scan lines and clip to the bitmap
 * first. TAxisDrag works from the view saved by Press, so Press has to come before Move.
 */
#include "dialogs/ColourHistogram.h"

#include "vcl/Format.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

constexpr double kAxisSpanMin = 64.0;
constexpr double kAxisSpanMax = 3e14;

uint32_t* ColourHistogramRow(vcl::TBitmap& bitmap, int32_t y)
{
    return reinterpret_cast<uint32_t*>(bitmap.ScanLine(y));
}

} // namespace

double ColourAxisStep(double x)
{
    const double l = std::log10(x);
    const double whole = std::trunc(l);
    // For x = 3000, L is 3.477 and the fraction 0.477 gives 2000. For x = 0.05, L is -1.301, and
    // the negative fraction leaves the step at 0.1.
    const double fraction = l - whole;
    const double step = std::pow(10.0, whole);
    if (fraction > 0.66) return 5.0 * step;
    if (fraction > 0.33) return 2.0 * step;
    return step;
}

std::string ColourAxisLabel(double v)
{
    if (v == 0.0) return "0";
    if (v < 1.0) return {};
    // The comparison is strict, so 1000 stays "1000" while 25000 becomes "25".
    while (v > 1000.0)
        v /= 1000.0;
    return vcl::Format("%.5g", {v});
}

std::vector<TAxisTick> ColourAxisTicks(double low, double span, double step, int32_t width)
{
    std::vector<TAxisTick> ticks;
    if (!(span > 0.0) || !(step > 0.0) || !std::isfinite(low)) return ticks;
    // Ticks left of the view are never drawn: start at the first one that
    // may be seen instead of counting up from 0 (the view may lie far out).
    const double first = std::max(0.0, std::floor(low / step) * step);
    // Width - 1 puts low + span on the last column rather than one past it.
    const double scale = (width - 1) / span;
    for (double k = 0;; ++k) {
        const double value = first + k * step;
        // The cap on k ends the loop even when the step is tiny compared with the span.
        if (value > low + span || k > 4.0 * width + 8.0) break;
        const double x = std::nearbyint(scale * (value - low));
        if (x > 0.0) ticks.push_back({static_cast<int32_t>(x), value});
    }
    return ticks;
}

void BitmapVLine(vcl::TBitmap& bitmap, int32_t x, int32_t top, int32_t bottom, uint32_t rgb)
{
    if (x < 0 || x >= bitmap.Width()) return;
    top = std::max(top, 0);
    bottom = std::min(bottom, bitmap.Height() - 1);
    for (int32_t y = top; y <= bottom; ++y)
        ColourHistogramRow(bitmap, y)[x] = rgb;
}

void BitmapHLine(vcl::TBitmap& bitmap, int32_t y, uint32_t rgb)
{
    if (y < 0 || y >= bitmap.Height()) return;
    std::fill_n(ColourHistogramRow(bitmap, y), bitmap.Width(), rgb);
}

void FillHistogramBands(vcl::TBitmap& bitmap, uint32_t base, uint32_t mask)
{
    const int32_t h = bitmap.Height();
    for (int32_t i = 0; i < 48; ++i) {
        const uint32_t colour = base - static_cast<uint32_t>(i) * mask;
        // Each band ends where the next begins, so rounding leaves no gaps; below 48 rows some
        // bands are empty.
        for (int32_t y = i * h / 48; y < (i + 1) * h / 48; ++y)
            BitmapHLine(bitmap, y, colour);
    }
    // The edges come after the bands, which would otherwise paint over them.
    BitmapVLine(bitmap, 0, 0, h - 1, 0);
    BitmapHLine(bitmap, 0, 0);
}

uint32_t ColorToPixel(uint32_t color)
{
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

void TAxisDrag::Press(int32_t x, int32_t y, double low, double span)
{
    Dragging = true;
    Mode = Undecided;
    X0 = x;
    Y0 = y;
    Low0 = low;
    Span0 = span;
}

bool TAxisDrag::Move(int32_t x, int32_t y, int32_t width, int32_t height, double& low, double& span,
                     double& shift)
{
    const int32_t dx = x - X0;
    const int32_t dy = Y0 - y;
    if (Mode == Undecided) {
        // With dx = 5 and dy = 2, 5 > 4 chooses Horizontal; the mode then holds until the next
        // Press.
        if (std::abs(dx) > std::abs(dy) + 2)
            Mode = Horizontal;
        else if (std::abs(dy) > std::abs(dx) + 2)
            Mode = Vertical;
        else
            return false;
    }
    shift = 0.0;
    if (Mode == Horizontal) {
        shift = static_cast<double>(dx) / std::max(width, 1) * Span0;
        low = Low0 - shift;
        span = Span0;
        return true;
    }
    // Dragging up by a quarter of the height multiplies the span by e, about 2.72.
    span = std::clamp(Span0 * std::exp(4.0 * dy / std::max(height, 1)), kAxisSpanMin, kAxisSpanMax);
    // Solves low + span/8 = Low0 + Span0/8, using the span after clamping so that the fixed point
    // holds at the limits too.
    low = Low0 + Span0 / 8.0 - span / 8.0;
    return true;
}

} // namespace ov
