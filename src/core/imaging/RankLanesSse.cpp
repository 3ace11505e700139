/*
 * Instantiates the row loops for four-lane vectors plus scalar leftovers.
 */
#include "imaging/RankLanes.h"

#include "imaging/FloatLanes.h"
#include "imaging/RankLines.h"

namespace ov::rank {

const TRankKernels& SseRankKernels()
{
    return KernelsOf<lanes::TFourLanes>();
}

} // namespace ov::rank
