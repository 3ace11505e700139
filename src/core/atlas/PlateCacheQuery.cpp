#include "atlas/PlateCacheQuery.h"

#include "base/NumericHelpers.h"
#include "base/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

void TRAWindow::Set(int32_t range, int64_t lo, int64_t hi)
{
    int64_t& start = range == 0 ? Lo0 : Lo1;
    uint64_t& span = range == 0 ? Span0 : Span1;
    if (hi < lo) {
        // A start no 32-bit value reaches.
        start = std::numeric_limits<int64_t>::min();
        span = 0;
    } else {
        start = lo;
        span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
    }
}

TRAWindow TPlateQueryBox::RAWindow(double unitsPerDegree, double origin) const
{
    TRAWindow window;
    const double halfWidth = Field / K;
    if (!(halfWidth < 180.0)) {
        window.Set(0, std::numeric_limits<int64_t>::min() / 2, std::numeric_limits<int64_t>::max() / 2);
        return window;
    }
    if (!std::isfinite(RA) || !std::isfinite(origin)) return window;
    const auto set = [&](int32_t range, double from, double to) {
        window.Set(range, static_cast<int64_t>(std::ceil((from - origin) * unitsPerDegree)),
                   static_cast<int64_t>(std::floor((to - origin) * unitsPerDegree)));
    };
    const double from = RA - halfWidth, to = RA + halfWidth;
    set(0, from, to);
    // The part beyond RA 0 or 360 counts from the other side.
    if (from < 0.0) set(1, from + 360.0, to + 360.0);
    if (to >= 360.0) set(1, from - 360.0, to - 360.0);
    return window;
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
