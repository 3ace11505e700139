/*
 * Picks the table of rank-filter row loops: scalar, AVX2 where available, else SSE.
 */
#include "imaging/RankLanes.h"

#include "platform/Processor.h"

namespace ov::rank {

const TRankKernels& RankKernels(bool vector)
{
    if (!vector) return ScalarRankKernels();
    return platform::CPUHasAVX2() ? Avx2RankKernels() : SseRankKernels();
}

} // namespace ov::rank
