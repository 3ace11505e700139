/*
 * Turns the CenterRegion index into a size factor through a small table.
 */
#include "base/options/TTelescopeOptions.h"

#include "base/NumericHelpers.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TTelescopeOptions, OV_TELESCOPE_OPTIONS_FIELDS)

double TTelescopeOptions::CenterRegionFactor() const
{
    static constexpr int32_t kFactors[6] = {1, 2, 3, 4, 6, 10};
    // The default index 1 gives 2; an index of 9 is limited to 5 and gives 10.
    return kFactors[ClampInt(CenterRegion, 0, 5)];
}

} // namespace ov
