/*
 * Holds the arithmetic of a histogram window as functions without state: which interval to show,
 * how many bins to count, how a spin moves the display levels and where the parts of the window
 * lie. The caller passes in the current values and keeps the results.
 */
#include "tools/HistoChildRules.h"

#include "tools/HistoStretchView.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kHistoChildMinBins = 10;
constexpr int32_t kHistoChildMaxBins = 2048;
constexpr double kHistoChildMaxLow = 1e25;
constexpr double kHistoChildContrastStep = 0.98;

double HistoChildClampRange(double range)
{
    return std::clamp(range, THistoStretchView::kMinViewRange, THistoStretchView::kMaxViewRange);
}

} // namespace

THistoChildView HistoChildReRange(THistoChildView view, bool pinned, double displayLow, double displayHigh,
                                  bool realValued, double imageMaximum)
{
    // Equality with the initial view stands for a window that has shown nothing else yet. A range
    // of 1000 from 0 is kept for a display of 100..300 but not for 100..150, whose span is below
    // 100.
    const bool keep = !pinned && view != kInitialHistoChildView && displayHigh <= view.Range &&
                      view.Low <= displayLow && displayHigh - displayLow >= view.Range / 10;
    if (keep) return view;
    // The upper bound first, so that a dim image still gets the lower one.
    const double range = std::max(std::min(2 * displayHigh, imageMaximum), realValued ? 1.0 : 255.0);
    // A display of 100..300 under a large image maximum gives a range of 600 and a low of 100 - 75
    // = 25.
    const double clamped = HistoChildClampRange(range);
    return {clamped, std::clamp(displayLow - clamped / 8, 0.0, kHistoChildMaxLow)};
}

THistoChildView NormalizedHistoChildView(double v)
{
    // V = 1000 shows -100..1100, a tenth of V free on each side.
    return {HistoChildClampRange(1.2 * v), -0.1 * v};
}

int32_t HistoChildBins(int32_t panelWidth)
{
    return std::clamp(panelWidth - 2, kHistoChildMinBins, kHistoChildMaxBins);
}

THistoChildLevels HistoChildLumShift(double low, double high, double range, bool up)
{
    // Levels 100..400 in a range of 1000 give d = 2 + 5 = 7. The range part still moves the levels
    // when both are equal.
    const double d = (high - low) / 150 + range / 200;
    const double shift = up ? -d : d;
    return {low + shift, high + shift};
}

THistoChildLevels HistoChildContrast(double low, double high, bool up)
{
    const double centre = (high + low) / 2;
    const double half =
        up ? (high - centre) * kHistoChildContrastStep : (high - centre) / kHistoChildContrastStep;
    return {centre - half, centre + half};
}

uint32_t HistoChildColourCount(uint32_t main, uint32_t red, uint32_t blue)
{
    // The sum is taken in 64 bits, as three 32-bit counts can exceed 32 bits.
    return static_cast<uint32_t>((uint64_t{main} + red + blue) / 3);
}

THistoChildLayout LayoutHistoChild(int32_t bodyWidth, int32_t bodyHeight, int32_t captionHeight,
                                   int32_t sliderHeight, int32_t bottomHeight, int32_t left, int32_t maxWidth,
                                   int32_t maxHeight)
{
    THistoChildLayout layout{};
    layout.BottomShown = bodyHeight > 6 * captionHeight;
    layout.Width = std::max(std::min(bodyWidth, maxWidth) - 2 * left, 0);
    layout.PanelTop = sliderHeight;
    // A body of 300 with sliders of 12 and a bottom part of 30 leaves a panel of 242; one of the 4
    // spare pixels separates it from the lower slider.
    layout.PanelHeight = std::max(
        std::min(bodyHeight, maxHeight) - 2 * sliderHeight - (layout.BottomShown ? bottomHeight : 0) - 4, 0);
    layout.MinSliderTop = layout.PanelTop + layout.PanelHeight + 1;
    layout.BottomTop = layout.MinSliderTop + sliderHeight;
    return layout;
}

} // namespace ov
