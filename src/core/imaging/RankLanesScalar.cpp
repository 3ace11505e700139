/*
 * Instantiates the row loops for one pixel at a time.
 */
#include "imaging/RankLanes.h"

#include "imaging/RankLines.h"

namespace ov::rank {

const TRankKernels& ScalarRankKernels()
{
    return KernelsOf<lanes::TOneLane>();
}

} // namespace ov::rank
