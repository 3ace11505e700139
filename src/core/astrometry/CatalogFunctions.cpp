/*
 * Tells whether a catalogue file is present and picks the size of a web download, smaller for
 * fainter limits.
 */
#include "astrometry/CatalogFunctions.h"

#include "platform/FolderListing.h"

namespace ov {

bool CatalogFileExists(const std::string& catalogDir, std::string_view subPath)
{
    return !platform::FindFolderSubPath(catalogDir, subPath).empty();
}

int32_t WebFieldSizeArcmin(double limitMag)
{
    struct TStep
    {
        double UpTo;
        int32_t Size;
    };
    static constexpr TStep kSteps[] = {{16.01, 50}, {17.01, 42}, {18.01, 35}, {19.01, 27}, {20.01, 24}};
    // The limits rise, so the first fit is the right one: 16.5 gives 42.
    for (const TStep& step : kSteps)
        if (limitMag <= step.UpTo) return step.Size;
    return 20;
}

} // namespace ov
