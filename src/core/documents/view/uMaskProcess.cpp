/*
 * Collects the border pixels of a mask and turns them into the dashed outline drawn round it.
 * TEdgePoints::Collect lists the pixels once, and TEdgeTracer::Draw converts that list for one
 * pass, buffering short segments and emitting them in batches. Scale, Phase and Pass must be set
 * before Draw, since they decide which screen points are kept.
 */
#include "documents/view/uMaskProcess.h"

#include "base/image/TAMask.h"
#include "documents/drawing/TPolyDrawer.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cstdlib>

namespace ov {

void TEdgePoints::Reset()
{
    Items.assign(100, TBPoint{});
    Count = 0;
}

void TEdgePoints::Add(int32_t x, int32_t y, uint32_t flags)
{
    // Grows while one slot is still spare: with 100 entries, the point added at Count 99 first
    // resizes Items to 198. The floor of 2 covers an empty Items.
    if (Count >= static_cast<int32_t>(Items.size()) - 1)
        Items.resize(static_cast<size_t>(std::max(2 * Count, 2)));
    Items[static_cast<size_t>(Count)] = {flags, static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
    ++Count;
}

// The flags of TAMask::BorderFlags, row by row without a bounds check per
// neighbour: a mask of tens of millions of values is walked at every change.
void TEdgePoints::Collect(const TAMask& mask)
{
    Reset();
    const uint16_t* data = mask.Data();
    if (data == nullptr) return;
    const int32_t w = mask.Width();
    const int32_t h = mask.Height();
    for (int32_t y = 0; y < h; ++y) {
        const uint16_t* row = data + static_cast<int64_t>(y) * w;
        const uint16_t* below = y > 0 ? row - w : nullptr;
        const uint16_t* above = y + 1 < h ? row + w : nullptr;
        for (int32_t x = 0; x < w; ++x) {
            if (row[x] == 0) continue;
            uint32_t flags = 0;
            // The edge of the mask counts as unselected, so the pixel of a 1 by 1 mask gets all
            // four sides, 15.
            if (x == 0 || row[x - 1] == 0) flags += 1;
            if (x + 1 == w || row[x + 1] == 0) flags += 2;
            if (below == nullptr || below[x] == 0) flags += 8;
            if (above == nullptr || above[x] == 0) flags += 4;
            if (flags != 0) Add(x, y, flags);
        }
    }
}

uint8_t TEdgeTracer::PassOf(int32_t x, int32_t y, int32_t phase)
{
    // Floor modulo: a negative position must not leave the 8-pixel pattern.
    const auto mod8 = [](int64_t v) { return static_cast<int32_t>(((v % 8) + 8) % 8); };
    // At phase 0 point (3, 2) sums to 5 and is white; (1, 2) sums to 3 and is black.
    return (mod8(int64_t{x} + phase) + mod8(y)) % 8 >= 4 ? 0 : 1;
}

void TEdgeTracer::AddPoint(int32_t x, int32_t y)
{
    if (Count >= kSegments || PassOf(x, y, Phase) != Pass) return;
    // Provisional until Count goes up: a point that merges or repeats returns early, and the next
    // one overwrites this slot.
    Segments[static_cast<size_t>(Count)] = {x, y, kSinglePoint, kSinglePoint};
    for (int32_t i = Count - 1; i >= std::max(Count - 3, 0); --i) {
        TSegment& old = Segments[static_cast<size_t>(i)];
        if (old.Dx != kSinglePoint || std::abs(old.X - x) > 1 || std::abs(old.Y - y) > 1) continue;
        if (old.X != x || old.Y != y) {
            old.Dx = x - old.X;
            old.Dy = y - old.Y;
        }
        return;
    }
    ++Count;
}

void TEdgeTracer::AddPixel(const TBPoint& p)
{
    // Above 1.5 the rounded scale is at least 2, as WalkPixelEdges requires.
    if (Scale <= 1.5) {
        AddPoint(RoundClamped(p.X * Scale), RoundClamped(p.Y * Scale));
        return;
    }
    WalkPixelEdges(p, RoundClamped(Scale), [this](int32_t x, int32_t y) { AddPoint(x, y); });
}

void TEdgeTracer::Emit(TPolyDrawer& drawer, int32_t ox, int32_t oy, int32_t width) const
{
    for (int32_t i = 0; i < Count; ++i) {
        const TSegment& s = Segments[static_cast<size_t>(i)];
        int32_t x = ox + s.X;
        // The right side of the last column can land exactly on width, one past the last visible
        // column.
        if (x == width) --x;
        int32_t y = oy - s.Y;
        if (y == -1) y = 0;
        if (s.Dx == kSinglePoint)
            drawer.AddSegment(x, y, x + 1, y);
        else
            drawer.AddSegment(x, y, x + 2 * s.Dx, y - 2 * s.Dy);
    }
}

void TEdgeTracer::Draw(const TEdgePoints& points, TPolyDrawer& drawer, int32_t ox, int32_t oy, int32_t width)
{
    Clear();
    for (int32_t i = 0; i < points.Count; ++i) {
        AddPixel(points.Items[static_cast<size_t>(i)]);
        if (IsFull() || i == points.Count - 1) {
            Emit(drawer, ox, oy, width);
            Clear();
        }
    }
    // Each pass has its own pen: its batch goes out before the next begins.
    drawer.FlushAndReset();
}

} // namespace ov
