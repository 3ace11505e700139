#pragma once

#include "vcl/TRect.h"

#include <cstdint>
#include <string>

namespace ov {

// A selection: two corners of a rectangle (image selections, drag rectangles)
// or the two ends of a line (line selections, profiles); the operations treat
// both alike. All four fields -1 means no selection.
struct TSelRect
{
    int32_t X1 = 0;
    int32_t X2 = 0;
    int32_t Y1 = 0;
    int32_t Y2 = 0;

    // The inverse of SelRectFromRect: Left = X1, Right = X2, Bottom = Y1, Top = Y2.
    TRect ToRect() const;
    void GetCoords(int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2) const;
    // Puts the smaller x into X1 and the smaller y into Y1.
    void Normalize();
    // "[X1,Y1] [X2,Y2]".
    std::string ToText() const;
    // |X2 - X1| + 1 and |Y2 - Y1| + 1.
    int32_t Width() const;
    int32_t Height() const;
    // Distance between the two ends.
    double Length() const;
    void Inflate(int32_t dx, int32_t dy);
    void Offset(int32_t dx, int32_t dy);
    // Midpoints, truncated toward zero.
    int32_t CenterX() const;
    int32_t CenterY() const;
    bool IsEmpty() const;
    void Clear();
};

// Sets the fields in field order.
void SelRectSet(TSelRect& r, int32_t x1, int32_t x2, int32_t y1, int32_t y2);
// X from A then B; Y1 from B and Y2 from A.
void SelRectFromPoints(TSelRect& r, TPoint a, TPoint b);
// From a window rectangle: Y1 is its bottom edge and Y2 its top edge.
void SelRectFromRect(TSelRect& r, const TRect& rect);

} // namespace ov
