#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace ov {

// Where printed text lines go on a page: 80 fixed-pitch characters across
// the page between margins of a twentieth of its width (left) and height
// (top and bottom), lines 8/7 of the character height apart.
struct TTextPrintLayout
{
    int32_t Left = 0;
    int32_t Top = 0;
    // No line starts below this.
    int32_t Bottom = 0;
    // The font's pixel height and the distance from one line to the next.
    int32_t FontHeight = 0;
    int32_t LineStep = 0;
};

// The width in pixels of the 80-character ruler at a font pixel height.
using TRulerWidth = std::function<double(int32_t fontHeight)>;

// The layout for a page of PageWidth x PageHeight pixels: the font height
// is first scaled so that the ruler fills the width between the margins,
// then lowered one pixel at a time until it fits; a SizeChange above 0
// multiplies it by (SizeChange + 10) / 10.
TTextPrintLayout LayoutTextPrint(int32_t pageWidth, int32_t pageHeight, int32_t sizeChange,
                                 const TRulerWidth& rulerWidth);

// The top of each line (Y) and the page it prints on, pages from 0.
struct TTextPrintPlace
{
    int32_t Page = 0;
    int32_t Y = 0;
};
std::vector<TTextPrintPlace> PlaceTextLines(int32_t lineCount, const TTextPrintLayout& layout);

} // namespace ov
