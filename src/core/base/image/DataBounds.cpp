/*
 * Searches an image plane for the largest rectangle whose first and last rows both hold data at
 * its left and right ends. FindDataBounds tries pairs of rows in a coarse grid, then tries every
 * pair near the best one, and both passes share one lambda that keeps the best rectangle so far.
 * The row scans go through a RowScanCache, since the same rows return in many pairs. Only the two
 * edge rows of a pair are read, not the rows between them. For colour, the rectangles of red and
 * blue are intersected.
 */
#include "base/image/DataBounds.h"

#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cstring>

namespace ov {

namespace {

// Rows between the candidate edge rows of the coarse pass, and how far the
// fine pass looks around the best of them.
constexpr int32_t kCoarseStep = 20;

// Tests the bits, not the value: only +0.0 counts as empty, while -0.0 and NaN count as data.
bool HasData(const float* p)
{
    uint32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return bits != 0;
}

} // namespace

int32_t TBWImage::FirstNonZero(int32_t row, int32_t limit) const
{
    if (Data == nullptr || row < 0 || row >= Height) return -1;
    const float* p = PixelPtr(0, row);
    const int32_t end = std::min(limit, Width);
    for (int32_t c = 0; c < end; ++c)
        if (HasData(p + c)) return c;
    return -1;
}

int32_t TBWImage::LastNonZero(int32_t row, int32_t limit) const
{
    if (Data == nullptr || row < 0 || row >= Height) return -1;
    const float* p = PixelPtr(0, row);
    // The scan covers the last limit columns: width 100 and limit 31 give stop 68, so columns 99
    // down to 69 are read. The -1 keeps a limit wider than the row from running past column 0.
    const int32_t stop = std::max(Width - limit - 1, -1);
    for (int32_t c = Width - 1; c > stop; --c)
        if (HasData(p + c)) return c;
    return -1;
}

void RowScanCache::Init(const TBWImage& plane, int32_t limit)
{
    plane_ = &plane;
    limit_ = limit;
    slots_.fill(TSlot{});
}

const RowScanCache::TSlot& RowScanCache::Scan(int32_t row)
{
    // Rows 256 apart share a slot, so the stored row number decides whether the slot's values
    // still apply.
    TSlot& slot = slots_[static_cast<uint32_t>(row) % slots_.size()];
    if (slot.Row != row) {
        slot.Row = row;
        slot.First = plane_->FirstNonZero(row, limit_);
        slot.Last = plane_->LastNonZero(row, limit_);
    }
    return slot;
}

int32_t RowScanCache::FirstNonZero(int32_t row)
{
    return Scan(row).First;
}

int32_t RowScanCache::LastNonZero(int32_t row)
{
    return Scan(row).Last;
}

bool TBWImage::FindDataBounds(TRect& out) const
{
    const int32_t w = Width;
    const int32_t h = Height;
    // For 1000 x 800 pixels b is 241: the edges are looked for in the outer 241 columns of each
    // side, and the first row of the coarse pass runs 0, 20 and so on to 260, the first step at or
    // past b.
    const int32_t b = RoundClamped(0.3 * std::min(w, h)) + 1;
    RowScanCache cache;
    cache.Init(*this, b);
    // A candidate has to beat the area left after cutting b from every side, here 518 * 318 =
    // 164724. If none does, the result is false with the whole image as rectangle.
    int64_t bestArea = static_cast<int64_t>(w - 2 * b) * (h - 2 * b);
    int32_t left = 0, right = w - 1, first = 0, last = h - 1;
    bool found = false;
    auto tryPair = [&](int32_t f, int32_t l) {
        // Crossed rows or columns are no rectangle, whatever their "area".
        if (l < f) return;
        const int32_t f0 = cache.FirstNonZero(f), f1 = cache.FirstNonZero(l);
        const int32_t l0 = cache.LastNonZero(f), l1 = cache.LastNonZero(l);
        if (f0 < 0 || f1 < 0 || l0 < 0 || l1 < 0) return;
        // The narrower end of the two rows wins on each side, so that both rows have data from lo
        // to hi at their ends.
        const int32_t lo = std::max(f0, f1);
        const int32_t hi = std::min(l0, l1);
        if (hi < lo) return;
        const int64_t area = static_cast<int64_t>(hi - lo + 1) * (l - f + 1);
        if (area > bestArea) {
            bestArea = area;
            left = lo;
            right = hi;
            first = f;
            last = l;
            found = true;
        }
    };
    for (int32_t f = 0;; f += kCoarseStep) {
        for (int32_t l = h - 1;; l -= kCoarseStep) {
            tryPair(f, l);
            if (l <= h - b - 1) break;
        }
        if (f >= b) break;
    }
    // Fixed copies, because tryPair moves first and last while the fine pass is still looping
    // around them.
    const int32_t bestFirst = first, bestLast = last;
    for (int32_t f = ClampInt(bestFirst - kCoarseStep, 0, h - 1);
         f <= ClampInt(bestFirst + kCoarseStep, 0, h - 1); ++f)
        for (int32_t l = ClampInt(bestLast + kCoarseStep, 0, h - 1);
             l >= ClampInt(bestLast - kCoarseStep, 0, h - 1); --l)
            tryPair(f, l);
    out.Left = left;
    // Top is the higher row number and Bottom the lower one.
    out.Top = last;
    out.Right = right;
    out.Bottom = first;
    return found;
}

bool FindImageDataBounds(const TAImage& image, TRect& out)
{
    if (!image.IsColor()) return image.Main->FindDataBounds(out);
    TRect red, blue;
    if (!image.Red->FindDataBounds(red)) {
        out = red;
        return false;
    }
    if (!image.Blue->FindDataBounds(blue)) {
        out = blue;
        return false;
    }
    out.Left = std::max(red.Left, blue.Left);
    out.Bottom = std::max(red.Bottom, blue.Bottom);
    out.Right = std::min(red.Right, blue.Right);
    out.Top = std::min(red.Top, blue.Top);
    return true;
}

} // namespace ov
