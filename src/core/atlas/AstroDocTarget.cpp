#include "documents/uAstroDoc.h"

#include "atlas/DeepSkyLookup.h"

#include <string>

namespace ov {

// Without a solution the document's target is the deep-sky object its file
// is named after; the look-up lives with the catalogues, so this member is
// defined here rather than in the document model.
bool TAstroDocument::GetTargetCoordinates(double& ra, double& dec) const
{
    if (Image->CenterCoordinates(true, ra, dec)) return true;
    double mag = 0.0;
    int32_t item = 0;
    int32_t kind = 0;
    const std::string name = GetFileName();
    if (!name.empty() && FindDeepSkyObject(name, ra, dec, mag, item, kind)) return true;
    ra = -1.0;
    dec = -1.0;
    return false;
}

} // namespace ov
