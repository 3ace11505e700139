#pragma once

#include <cstdint>

namespace ov {

// The histogram window's shown interval: Range ADU wide from Low.
struct THistoChildView
{
    double Range;
    double Low;

    bool operator==(const THistoChildView&) const = default;
};

// The interval a new window starts with: integer values fall in the middle
// of the bins.
inline constexpr THistoChildView kInitialHistoChildView{256.5, -0.5};

// The interval for a newly followed document. An unpinned window keeps a
// view it was already using while the document's display fits it
// comfortably (high within the range, low not below the view's low, span at
// least a tenth of the range); otherwise twice the display high within
// [1 for real-valued data, else 255 .. the image maximum], low an eighth of
// it below the display low (at least 0).
THistoChildView HistoChildReRange(THistoChildView view, bool pinned, double displayLow, double displayHigh,
                                  bool realValued, double imageMaximum);
// The view a normalisation onto 0..V shows.
THistoChildView NormalizedHistoChildView(double v);
// Histogram bins for a panel Width pixels wide.
int32_t HistoChildBins(int32_t panelWidth);

// Display levels after a spin.
struct THistoChildLevels
{
    double Low;
    double High;
};
// LUM: both levels move by (high - low) / 150 + range / 200, down for Up.
THistoChildLevels HistoChildLumShift(double low, double high, double range, bool up);
// CNT: the half-span around the centre times 0.98 for Up (more contrast),
// divided by 0.98 for down.
THistoChildLevels HistoChildContrast(double low, double high, bool up);
// The count a colour histogram shows: the channels' mean.
uint32_t HistoChildColourCount(uint32_t main, uint32_t red, uint32_t blue);

// Where the window's parts go for a body BodyWidth x BodyHeight.
struct THistoChildLayout
{
    bool BottomShown;
    int32_t Width; // sliders and panel
    int32_t PanelTop;
    int32_t PanelHeight; // at least 0
    int32_t MinSliderTop;
    int32_t BottomTop;
};
THistoChildLayout LayoutHistoChild(int32_t bodyWidth, int32_t bodyHeight, int32_t captionHeight,
                                   int32_t sliderHeight, int32_t bottomHeight, int32_t left, int32_t maxWidth,
                                   int32_t maxHeight);

} // namespace ov
