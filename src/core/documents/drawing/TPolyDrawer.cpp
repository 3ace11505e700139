/*
 * Collects line segments as move-to and line-to entries and hands them to the target in batches.
 */
#include "documents/drawing/TPolyDrawer.h"

#include <cstddef>

namespace ov {

void TPolyDrawer::Append(int32_t x, int32_t y, uint8_t type)
{
    points_[static_cast<std::size_t>(count_)] = {x, y};
    types_[static_cast<std::size_t>(count_)] = type;
    ++count_;
}

void TPolyDrawer::AddSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const TPoint* last = count_ > 0 ? &points_[static_cast<std::size_t>(count_ - 1)] : nullptr;
    if (!last || last->x != x1 || last->y != y1) Append(x1, y1, PT_MOVETO);
    Append(x2, y2, PT_LINETO);
    // A segment adds at most two entries, so 1021 can grow to 1023, just filling the arrays. After
    // the reset the next segment begins with its own move-to.
    if (count_ > kFlushAbove) FlushAndReset();
}

void TPolyDrawer::Flush()
{
    if (count_ > 0) target_.PolyDraw(points_.data(), types_.data(), count_);
}

void TPolyDrawer::FlushAndReset()
{
    Flush();
    count_ = 0;
}

} // namespace ov
