#include "documents/uAstroDoc.h"

#include "astrometry/StarFieldSearch.h"
#include "base/options/TOVOptions.h"

namespace ov {

// The document's plate solve is the star-field search on its image; it is
// defined beside the search so that the document model never includes it.
bool TAstroDocument::PlateSolve(double ra, double dec, double sizeRA, double sizeDec, double minStars,
                                double field)
{
    const double arcmin = field > 0.0 ? field : GlobalOptions.PlateSolve.FieldX;
    float score;
    return FindStarField(*Image, this, PlateSolveSettings(arcmin / 60.0, ra, dec, sizeRA, sizeDec, minStars),
                         score);
}

} // namespace ov
