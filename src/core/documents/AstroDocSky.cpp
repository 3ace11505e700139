#include "documents/uAstroDoc.h"

#include "astrometry/StarFieldSearch.h"
#include "base/options/TOVOptions.h"

namespace ov {

namespace {

// The file options' offset of the header's times, in days.
double TimeOffsetDays()
{
    return GlobalOptions.Files.FITSTimeOffset / 24.0;
}

} // namespace

bool TAstroDocument::PlateSolve(double ra, double dec, double sizeRA, double sizeDec, double minStars,
                                double field)
{
    const double arcmin = field > 0.0 ? field : GlobalOptions.PlateSolve.FieldX;
    float score;
    return FindStarField(*Image, this, PlateSolveSettings(arcmin / 60.0, ra, dec, sizeRA, sizeDec, minStars),
                         score);
}

bool TAstroDocument::GetObservationTime(double& jd) const
{
    jd = 0.0;
    const bool found = Image->ObservationJD(jd);
    jd += TimeOffsetDays();
    return found;
}

double TAstroDocument::ObservationDate() const
{
    double jd = 0.0;
    return GetObservationTime(jd) ? jd : 0.0;
}

double TAstroDocument::LocalObservationDate() const
{
    double jd = 0.0;
    if (!Image->LocalObservationDate(jd)) return 0.0;
    return jd + TimeOffsetDays();
}

} // namespace ov
