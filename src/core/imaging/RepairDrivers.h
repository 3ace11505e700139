#pragma once

#include "base/image/TBWImage.h"
#include "imaging/OperationFrame.h"
#include "imaging/WindowRows.h"

#include <cstdint>

namespace ov {

class TAImage;

// What the small-window repair filters share (adaptive median, plain and
// Bayer hot-pixel repair): the strength scale, the row run of their drivers
// and their colour wrapper.

// How far a pixel must stand out to count as a defect, for a strength S of
// 0 .. 100 (clamped): with t = S / 100, single(single(8 / (8 t^(1/4) + 1) -
// t + 1/9) * 3.5), the inner sum in double. 28.39 at 0, 2.26 at 50, 0.86 at
// 80, about 0 at 100: a larger strength repairs more pixels.
float RepairStrengthFactor(float s);

// The rows of a repair driver: Row(rows, out, n) over every column of each
// row of Dest's mask rectangle, Rows as TWindowRows gives them for a window
// of Half pixels either side, on all threads; then the mask blend with the
// source copied outside the mask rows. Without Run only the blend happens.
// Nothing when the planes differ in size.
template <class RowFn>
void RunRepairRows(TBWImage& dest, const TBWImage& source, int32_t half, bool run, RowFn&& row)
{
    if (!dest.SameSize(source)) return;
    if (run) {
        RunRowWorkers(
            dest, false, [half] { return TWindowRows(half, half); },
            [&](TWindowRows& window, int32_t y, int32_t, int32_t) {
                window.ForSpans(source, y, 0, source.Width - 1,
                                [&](const float* const* rows, int32_t x0, int32_t n) {
                                    row(rows, dest.PixelPtr(x0, y), n);
                                });
            });
    }
    dest.MaskBlendRows(source, 0, true);
}

// A repair driver: Dest from Source with strength S; BranchFree takes the
// vector form (the same values).
using TRepairDriver = void (*)(TBWImage& dest, const TBWImage& source, float s, bool branchFree);

// The colour wrapper of the repair filters. S <= 0: Source's pixels into a
// distinct Dest, else nothing. Distinct images: Driver on the main planes,
// then on red and blue when both images are colour. The same image: each
// plane filtered from one work copy; raises "Out of memory" (nothing changed)
// when the copy cannot be had. BranchFree = UseFourLanes(Dest).
void RepairPlanes(TAImage& dest, const TAImage& source, float s, TRepairDriver driver);

} // namespace ov
