/*
 * Fits a fixed-pitch font to the page and then deals text lines out over pages. LayoutTextPrint
 * measures through the caller's ruler callback, and its result is what PlaceTextLines steps
 * through.
 */
#include "astrometry/TextPrintLayout.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kPrintMarginDivisor = 20;
constexpr int32_t kStartFontHeight = 100;

} // namespace

TTextPrintLayout LayoutTextPrint(int32_t pageWidth, int32_t pageHeight, int32_t sizeChange,
                                 const TRulerWidth& rulerWidth)
{
    TTextPrintLayout layout;
    layout.Left = pageWidth / kPrintMarginDivisor;
    layout.Top = pageHeight / kPrintMarginDivisor;
    layout.Bottom = pageHeight - pageHeight / kPrintMarginDivisor;
    const double available = pageWidth - 2.0 * layout.Left;
    int32_t height = kStartFontHeight;
    const double width = rulerWidth(height);
    if (width > 0 && available > 0)
        height = std::max(1, static_cast<int32_t>(std::lround(height * available / width)));
    // Rounding or a font that does not scale evenly can leave the estimate too wide. The floor of
    // 1 ends the loop even when nothing fits.
    while (height > 1 && rulerWidth(height) > available)
        --height;
    // Applied after the fit, so an enlarged font can pass the right margin: a change of 5 makes
    // 100 into 150.
    if (sizeChange > 0) height = height * (sizeChange + 10) / 10;
    layout.FontHeight = height;
    // Whole pixels, rounded down: height 100 gives a step of 114.
    layout.LineStep = std::max(1, height * 8 / 7);
    return layout;
}

std::vector<TTextPrintPlace> PlaceTextLines(int32_t lineCount, const TTextPrintLayout& layout)
{
    std::vector<TTextPrintPlace> places;
    places.reserve(static_cast<size_t>(std::max(0, lineCount)));
    TTextPrintPlace place{0, layout.Top};
    for (int32_t i = 0; i < lineCount; ++i) {
        // A page takes at least one line, however tall the font.
        if (place.Y > layout.Bottom && place.Y != layout.Top) place = {place.Page + 1, layout.Top};
        places.push_back(place);
        place.Y += layout.LineStep;
    }
    return places;
}

} // namespace ov
