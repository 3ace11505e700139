#pragma once

namespace ov {

class TAImage;
class TBWImage;

// The adaptive median ("Median adaptive", "Hot pixels, groups"): a pixel is
// replaced by the median w4 of its 3 x 3 window (w0 <= ... <= w8, neighbours
// beyond the plane read mirrored) only where |w4 - c| > (w7 - w1) *
// RepairStrengthFactor(S), the difference in single precision and the
// comparison in double; every other pixel keeps its value. At strength 100
// it is a plain 3 x 3 median.

// Dest from Source over every column of the rows of Dest's mask rectangle,
// rows in parallel; then the mask blend, with Source copied outside the mask
// rows. BranchFree selects the vector form (the same values). No progress.
void MedianAdaptiveFilterBW(TBWImage& dest, const TBWImage& source, float s, bool branchFree);

// The wrapper (RepairPlanes): S <= 0 copies a distinct Source into Dest;
// Source may be Dest itself. Raises "Out of memory" when the work copy of an
// in-place run cannot be had.
void MedianAdaptiveFilter(TAImage& dest, const TAImage& source, float s);

} // namespace ov
