#pragma once

#include "vcl/TRect.h"

#include <cstdint>

namespace ov {

// Where the star atlas's printout puts the chart on a page: a box of 90 % of
// the page, centred, and in it the chart rectangle with the on-screen chart's
// aspect ratio, centred too.
struct TChartPrintLayout
{
    // 2 on pages wider or higher than 4500 pixels, else 1.
    int32_t PenWidth = 1;
    TRect Box;
    // The chart (Right and Bottom excluded).
    TRect Chart;
    // The size unit of the printed symbols: box width div 750 + 1.
    int32_t Unit = 1;
    // Page pixels per on-screen chart pixel.
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
};

// The layout of a PageWidth x PageHeight page for a chart of ChartWidth x
// ChartHeight screen pixels (both at least 1).
TChartPrintLayout ChartPrintLayout(int32_t pageWidth, int32_t pageHeight, int32_t chartWidth,
                                   int32_t chartHeight);

} // namespace ov
