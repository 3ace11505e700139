#pragma once

#include "base/ParallelFor.h"
#include "imaging/OperationFrame.h"

#include <algorithm>
#include <cstdint>

namespace ov {

// Destination rows of the geometric operations, whose rows read source
// areas that overlap from one row to the next: a participant takes bands of
// Band consecutive rows from the shared counter and computes them in order,
// so the source it reads stays in its caches. Row(scratch, y) for every row
// 0 .. Height - 1, each participant with its own Scratch = MakeScratch().
// The results cannot depend on the banding: each row is computed alone.
template <class MakeScratch, class RowFn>
void ForEachRowInBands(int32_t height, int32_t band, MakeScratch&& makeScratch, RowFn&& row)
{
    const int32_t items = (height + band - 1) / band;
    ForEachItemWithScratch(items, ThreadCount(), makeScratch, [&](auto& scratch, int32_t item) {
        const int32_t last = std::min(height, (item + 1) * band);
        for (int32_t y = item * band; y < last; ++y)
            row(scratch, y);
    });
}

// The same for rows that need no scratch: Row(y).
template <class RowFn> void ForEachRowInBands(int32_t height, int32_t band, RowFn&& row)
{
    ForEachRowInBands(
        height, band, [] { return 0; }, [&](int, int32_t y) { row(y); });
}

// Rows per band where a row reads little beyond its own source rows.
inline constexpr int32_t kGeometryBandRows = 16;

} // namespace ov
