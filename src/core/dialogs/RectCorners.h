#pragma once

#include "vcl/TRect.h"

#include <cstdint>
#include <string>

namespace ov {

// The corners (X1, Y1, X2, Y2) of the rectangle dialog, kept in a TRect as
// Left, Top, Right, Bottom in that order, and their centre-and-size form.
struct TRectSize
{
    int32_t CentreX = 0;
    int32_t CentreY = 0;
    int32_t Width = 1;
    int32_t Height = 1;
};

TRectSize SizeOfCorners(const TRect& corners);
// The corners of Size, each axis in the direction Previous had (X1 > X2
// stays so).
TRect CornersOfSize(const TRectSize& size, const TRect& previous);

// The corners the dialog starts from on an image of MaxX + 1 x MaxY + 1
// pixels: Given when it is not all zero and lies on the image, else the
// rectangle a quarter in from each side.
TRect StartCorners(const TRect& given, int32_t maxX, int32_t maxY);

// A line of the recent list, and the corners read back from one; false
// unless the line holds exactly four numbers.
std::string RecentRectLine(const TRect& corners);
bool ParseRecentRectLine(const std::string& line, TRect& corners);

} // namespace ov
