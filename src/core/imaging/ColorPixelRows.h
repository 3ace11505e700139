#pragma once

#include "base/image/TAImage.h"
#include "imaging/OperationFrame.h"

#include <cstdint>

namespace ov {

// The frame of the per-pixel colour filters: Row(y) computes whole rows (every
// column) of the rows of Dest's mask rectangle on all threads, reading Source
// (which may be Dest itself); then the mask blend against Source, the rows
// outside the rectangle taking Source's values. No progress, no cancel.
template <class RowFn> void RunColorPixelRows(TAImage& dest, const TAImage& source, RowFn&& row)
{
    struct TNoScratch
    {
    };
    RunRowWorkers(
        *dest.Main, false, [] { return TNoScratch{}; },
        [&](TNoScratch&, int32_t y, int32_t, int32_t) { row(y); });
    dest.MaskBlendRows(source, 0, true);
}

} // namespace ov
