/*
 * Measures, converts and moves a selection whose two x and two y values may stand in either order.
 * Width, Height, Length and the centres go through 64-bit helpers, while the setters and
 * conversions copy fields as they are. Inflate relies on the order: it grows the rectangle for
 * positive amounts only after Normalize.
 */
#include "base/TSelRect.h"

#include "base/NumericHelpers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

// Differences and sums are formed in 64 bits so that no pair of 32-bit
// coordinates can overflow.
int64_t Diff(int32_t a, int32_t b)
{
    return static_cast<int64_t>(a) - b;
}

int32_t Extent(int32_t a, int32_t b)
{
    // Both ends count: 10 and 19 give 9 + 1 = 10, and equal coordinates give 1, so a cleared
    // selection measures 1 by 1, not 0.
    return static_cast<int32_t>(std::llabs(Diff(b, a)) + 1);
}

int32_t SelMiddle(int32_t a, int32_t b)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2);
}

void AppendInt(std::string& text, int32_t v)
{
    // The longest value, -2147483648, takes 11 characters, so the buffer suffices; to_chars writes
    // no terminator, hence the append up to res.ptr.
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof(buf), v);
    text.append(buf, res.ptr);
}

} // namespace

TRect TSelRect::ToRect() const
{
    TRect rect;
    rect.Left = X1;
    rect.Right = X2;
    rect.Bottom = Y1;
    rect.Top = Y2;
    return rect;
}

void TSelRect::GetCoords(int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2) const
{
    x1 = X1;
    x2 = X2;
    y1 = Y1;
    y2 = Y2;
}

// The axes are ordered separately, so a line from (0,10) to (10,0) turns into one from (0,0) to
// (10,10).
void TSelRect::Normalize()
{
    OrderInt(X1, X2);
    OrderInt(Y1, Y2);
}

std::string TSelRect::ToText() const
{
    std::string text = "[";
    AppendInt(text, X1);
    text += ',';
    AppendInt(text, Y1);
    text += "] [";
    AppendInt(text, X2);
    text += ',';
    AppendInt(text, Y2);
    text += ']';
    return text;
}

int32_t TSelRect::Width() const
{
    return Extent(X1, X2);
}

int32_t TSelRect::Height() const
{
    return Extent(Y1, Y2);
}

double TSelRect::Length() const
{
    const double dx = static_cast<double>(Diff(X2, X1));
    const double dy = static_cast<double>(Diff(Y2, Y1));
    return std::sqrt(dx * dx + dy * dy);
}

void TSelRect::Inflate(int32_t dx, int32_t dy)
{
    X1 -= dx;
    X2 += dx;
    Y1 -= dy;
    Y2 += dy;
}

void TSelRect::Offset(int32_t dx, int32_t dy)
{
    X1 += dx;
    X2 += dx;
    Y1 += dy;
    Y2 += dy;
}

int32_t TSelRect::CenterX() const
{
    return SelMiddle(X1, X2);
}

int32_t TSelRect::CenterY() const
{
    return SelMiddle(Y1, Y2);
}

// A default-constructed selection holds zeros and is therefore not empty until Clear is called.
bool TSelRect::IsEmpty() const
{
    return X1 == -1 && X2 == -1 && Y1 == -1 && Y2 == -1;
}

void TSelRect::Clear()
{
    X1 = X2 = Y1 = Y2 = -1;
}

void SelRectSet(TSelRect& r, int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
    r.X1 = x1;
    r.X2 = x2;
    r.Y1 = y1;
    r.Y2 = y2;
}

void SelRectFromPoints(TSelRect& r, TPoint a, TPoint b)
{
    SelRectSet(r, a.x, b.x, b.y, a.y);
}

void SelRectFromRect(TSelRect& r, const TRect& rect)
{
    SelRectSet(r, rect.Left, rect.Right, rect.Bottom, rect.Top);
}

} // namespace ov
