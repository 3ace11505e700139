/*
 * Applies the adaptive 3 x 3 median to one plane by rows, or to an image through RepairPlanes. The
 * strength is turned into a factor once, before the rows run, and they only read it.
 */
#include "imaging/MedianAdaptiveFilter.h"

#include "imaging/RankLanes.h"
#include "imaging/RepairDrivers.h"

namespace ov {

void MedianAdaptiveFilterBW(TBWImage& dest, const TBWImage& source, float s, bool branchFree)
{
    const float factor = RepairStrengthFactor(s);
    const rank::TRankKernels& kernels = rank::RankKernels(branchFree);
    RunRepairRows(dest, source, 1, true, [&](const float* const* rows, float* out, int32_t n) {
        kernels.AdaptiveMedian(rows, out, n, factor);
    });
}

void MedianAdaptiveFilter(TAImage& dest, const TAImage& source, float s)
{
    RepairPlanes(dest, source, s, &MedianAdaptiveFilterBW);
}

} // namespace ov
