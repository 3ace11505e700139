#include "tools/ToolWindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace ov {

namespace tool_window_placement {

bool IsEmpty(const TRect& r)
{
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

int64_t CoveredArea(const TRect& a, const TRect& b)
{
    const int64_t w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    const int64_t h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    return w > 0 && h > 0 ? w * h : 0;
}

TRect Shifted(const TRect& r, int32_t dx, int32_t dy)
{
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

bool LiesWithin(const TRect& r, const TRect& area)
{
    return IsEmpty(area) ||
           (r.Left >= area.Left && r.Top >= area.Top && r.Right <= area.Right && r.Bottom <= area.Bottom);
}

} // namespace tool_window_placement

TPoint ClearOfOtherToolWindows(const TRect& wanted, int32_t reach, std::span<const TRect> others,
                               const TRect& area)
{
    using namespace tool_window_placement;
    const TRect strip{wanted.Left, wanted.Top, wanted.Right + std::max(reach, 0), wanted.Bottom};
    const auto covered = [&](const TRect& r) {
        int64_t sum = 0;
        for (const TRect& other : others)
            if (!IsEmpty(other)) sum += CoveredArea(r, other);
        return sum;
    };
    if (covered(strip) == 0) return {};

    // Beside or under each other window, or against the area's edges, on
    // one axis or on both. Never higher than the kind's place, which lies
    // just under the main window's menus and toolbars.
    std::vector<int32_t> xs{0};
    std::vector<int32_t> ys{0};
    if (!IsEmpty(area)) {
        xs.insert(xs.end(), {area.Left - strip.Left, area.Right - strip.Right});
        ys.insert(ys.end(), {area.Top - strip.Top, area.Bottom - strip.Bottom});
    }
    for (const TRect& other : others) {
        if (IsEmpty(other)) continue;
        xs.push_back(other.Right - strip.Left);
        xs.push_back(other.Left - strip.Right);
        ys.push_back(other.Bottom - strip.Top);
        ys.push_back(other.Top - strip.Bottom);
    }
    std::erase_if(ys, [](int32_t dy) { return dy < 0; });
    // A place beside another window, then one against the area's edge,
    // leaves the most room for the kinds that open after this one: 0 for
    // the first, 1 for the second, 2 for any other place.
    const auto looseness = [&](const TRect& r) {
        if (std::any_of(others.begin(), others.end(), [&](const TRect& other) {
                return !IsEmpty(other) && (other.Right == r.Left || other.Left == r.Right) &&
                       other.Top < r.Bottom && r.Top < other.Bottom;
            }))
            return 0;
        return !IsEmpty(area) && (r.Left == area.Left || r.Right == area.Right) ? 1 : 2;
    };
    TPoint best{};
    int64_t bestCovered = std::numeric_limits<int64_t>::max();
    int32_t bestLooseness = 3;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (const int32_t dy : ys)
        for (const int32_t dx : xs) {
            const TRect moved = Shifted(strip, dx, dy);
            if (!LiesWithin(moved, area)) continue;
            const int64_t left = covered(moved);
            const int32_t loose = looseness(moved);
            const int64_t distance = int64_t{dx} * dx + int64_t{dy} * dy;
            const bool better = left != bestCovered      ? left < bestCovered
                                : loose != bestLooseness ? loose < bestLooseness
                                                         : distance < bestDistance;
            if (better) {
                best = {dx, dy};
                bestCovered = left;
                bestLooseness = loose;
                bestDistance = distance;
            }
        }
    return best;
}

} // namespace ov
