/*
 * Converts the rectangle dialog's corners to centre and size and back, picks its starting corners,
 * and writes and reads the lines of its recent list. Both corners belong to the rectangle, so a
 * size is one more than the distance between them. The functions share no state.
 */
#include "dialogs/RectCorners.h"

#include "base/TextParsers.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace ov {

namespace {

// One axis: the two ends of Size about Centre, in Previous's direction.
void RectAxisOfSize(int32_t centre, int32_t size, bool reversed, int32_t& a, int32_t& b)
{
    // Centre 10 and size 4 give 8 and 11, and SizeOfCorners turns these back into (8 + 11 + 1) / 2
    // = 10 and 4. Size 5 gives 8 and 12, again with centre 10.
    a = centre - size / 2;
    b = a + size - 1;
    if (reversed) std::swap(a, b);
}

} // namespace

TRectSize SizeOfCorners(const TRect& c)
{
    return {(c.Left + c.Right + 1) / 2, (c.Top + c.Bottom + 1) / 2, std::abs(c.Left - c.Right) + 1,
            std::abs(c.Top - c.Bottom) + 1};
}

TRect CornersOfSize(const TRectSize& size, const TRect& previous)
{
    TRect c;
    RectAxisOfSize(size.CentreX, size.Width, previous.Left > previous.Right, c.Left, c.Right);
    RectAxisOfSize(size.CentreY, size.Height, previous.Top > previous.Bottom, c.Top, c.Bottom);
    return c;
}

TRect StartCorners(const TRect& g, int32_t maxX, int32_t maxY)
{
    const bool allZero = g.Left == 0 && g.Top == 0 && g.Right == 0 && g.Bottom == 0;
    const auto onX = [maxX](int32_t v) { return v >= 0 && v <= maxX; };
    const auto onY = [maxY](int32_t v) { return v >= 0 && v <= maxY; };
    if (!allZero && onX(g.Left) && onX(g.Right) && onY(g.Top) && onY(g.Bottom)) return g;
    // With maxX = 99 the rectangle runs from 24 to 74, as the divisions drop the fraction.
    return {maxX / 4, maxY / 4, 3 * maxX / 4, 3 * maxY / 4};
}

std::string RecentRectLine(const TRect& c)
{
    return vcl::Format(" %d , %d     %d , %d", {c.Left, c.Top, c.Right, c.Bottom});
}

bool ParseRecentRectLine(const std::string& line, TRect& corners)
{
    std::string text = line;
    std::replace(text.begin(), text.end(), ',', ' ');
    // One more slot than needed tells a fifth number from none.
    std::array<double, 5> v{};
    // The corners are written only once the count is right, so a rejected line leaves the caller's
    // rectangle as it was.
    if (ParseNumbers(text, v, false, false) != 4) return false;
    corners = {RoundClamped(v[0]), RoundClamped(v[1]), RoundClamped(v[2]), RoundClamped(v[3])};
    return true;
}

} // namespace ov
