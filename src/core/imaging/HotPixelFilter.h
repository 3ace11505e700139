#pragma once

namespace ov {

class TAImage;
class TBWImage;

// Hot-pixel repair: pixels much brighter than their neighbours are lowered;
// dark pixels are left alone. The strength S (0 .. 100) scales the test
// through RepairStrengthFactor; differences are taken in single precision and
// compared in double. Neighbours beyond the plane read mirrored, except in
// the quick filter.

// Plain sensors ("Hot pixels, singles"). With the eight neighbours sorted
// q0 <= ... <= q7 and c = clamp((S - 95) / 5, 0, 1): a pixel p above q7 with
// p - q4 > (r - q1) * factor becomes r = q7 (1 - c) + q6 c. Every column of
// the rows of Dest's mask rectangle, rows in parallel, then the mask blend
// with Source copied outside the mask rows. No progress.
void HotPixelPlainFilterBW(TBWImage& dest, const TBWImage& source, float s, bool branchFree);
void HotPixelPlainFilter(TAImage& dest, const TAImage& source, float s);

// Raw Bayer frames ("Hot pixels, Bayer"): p is compared with its same-colour
// cross two pixels away, sorted a0 <= ... <= a3 (from S = 95 on a3 moves
// towards a2 and a1 towards a0), and d, the largest of the direct cross. A
// pixel above a3 and d with p - a1 > (a3 - a1) * factor is lowered to a3,
// then raised to d if d is larger. S <= 0 (and planes of different sizes)
// leaves Dest to the mask blend alone; S above 100 acts as 100.
void HotPixelBayerFilterBW(TBWImage& dest, const TBWImage& source, float s, bool branchFree);
void HotPixelBayerFilter(TAImage& dest, const TAImage& source, float s);

// The wrappers of both (RepairPlanes): S <= 0 copies a distinct Source into
// Dest; Source may be Dest itself; raise "Out of memory" when the work copy of
// an in-place run cannot be had.

// The focusing and guiding frames' filter: every plane in place on the
// calling thread, no mask, no progress, the strength taken as it is. Each
// pixel is judged on the values before the run: above q7 with p - q4 > (q7 -
// q1) * factor it becomes q7. Neighbours beyond the plane read the plane's
// background estimate.
void HotPixelQuickFilter(TAImage& image, float s);

} // namespace ov
