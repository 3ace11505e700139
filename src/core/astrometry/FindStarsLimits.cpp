/*
 * Small helpers of the star search dialog: they step and caption the count and store the final
 * choices in GlobalOptions, shared by the whole program.
 */
#include "astrometry/FindStarsLimits.h"

#include "base/options/TOVOptions.h"

namespace ov {

int32_t FindStarsCountStep(int32_t count)
{
    return count >= 10 && count % 2 == 0 ? 2 : 1;
}

std::string FindStarsCurrentCaption(const std::string& caption, int32_t count)
{
    return caption + " (" + std::to_string(count) + ")";
}

void StoreFindStarsChoices(int32_t count, bool distributed)
{
    GlobalOptions.Stars.FindCount = count;
    GlobalOptions.Stars.FindDistributed = distributed;
}

} // namespace ov
