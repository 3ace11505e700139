#include "documents/uAstroDoc.h"

#include "base/options/TOVOptions.h"

namespace ov {

namespace {

// The file options' offset of the header's times, in days.
double TimeOffsetDays()
{
    return GlobalOptions.Files.FITSTimeOffset / 24.0;
}

} // namespace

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
