#include "atlas/PlateCacheQuery.h"

#include "base/NumericHelpers.h"
#include "base/Rounding.h"

#include <algorithm>
#include <numbers>

namespace ov {

float BoxRAFactor(double dec, double field)
{
    const double edge = std::min(std::fabs(dec) + field, 90.0);
    return static_cast<float>(std::cos(edge * std::numbers::pi / 180.0));
}

TPlateQueryBox MakePlateQueryBox(const TSkyProvider& provider, double ra, double dec, double field,
                                 double magBright, double magFaint, double decUnit, double magUnit)
{
    TPlateQueryBox box;
    box.RA = FloorModReal(ra, 360.0);
    box.Field = field;
    box.K = BoxRAFactor(dec, field) + 0.000001f;
    box.DecLo = RoundClamped((dec - field) * decUnit);
    box.DecHi = RoundClamped((dec + field) * decUnit);
    box.MagLo = TruncSafe(std::max(magBright, provider.MinMag) * magUnit);
    box.MagHi = TruncSafe(std::min(magFaint, provider.MaxMag) * magUnit);
    return box;
}

TRefWriter::TRefWriter(TSkyProvider* provider, std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                       int32_t maxCount)
    : provider_(provider), refs_(refs), start_(start)
{
    const int64_t end =
        std::min<int64_t>(static_cast<int64_t>(refs.size()), static_cast<int64_t>(lastIndex) + 1);
    if (start < 0 || maxCount <= 0 || start >= end) return;
    limit_ = static_cast<int32_t>(std::min<int64_t>(maxCount, end - start));
}

} // namespace ov
