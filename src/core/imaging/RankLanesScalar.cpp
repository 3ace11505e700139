#include "imaging/RankLanes.h"

#include "imaging/RankLines.h"

namespace ov::rank {

const TRankKernels& ScalarRankKernels()
{
    return KernelsOf<TScalarLane>();
}

} // namespace ov::rank
