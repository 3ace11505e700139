#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace ov {

// The positions of the objects a deep-sky query listed so far, so that a
// later table's record for the same object (the galaxy NGC 224 is also UGC
// 454 and PGC 2557) is left out and the chart draws and labels it once.
// The tables carry no cross-identifications: two records are one object
// when their positions agree to within kSameObjectArcsec.
//
//   filter.Clear();
//   filter.Add(ra, dec);          // each NGC/IC object listed
//   filter.Seal();
//   if (!filter.Near(ugcRA, ugcDec)) ...
class TSameObjectFilter
{
public:
    // Catalogue positions of one object differ by a few arcseconds; two
    // objects this close would be drawn as one anyway.
    static constexpr double kSameObjectArcsec = 20.0;

    void Clear() { points_.clear(); }
    // Degrees.
    void Add(double ra, double dec) { points_.emplace_back(dec, ra); }
    // Call after the Adds and before Near.
    void Seal() { std::sort(points_.begin(), points_.end()); }
    bool Near(double ra, double dec) const
    {
        constexpr double tolerance = kSameObjectArcsec / 3600.0;
        const double c = std::cos(dec * std::numbers::pi / 180.0);
        auto it = std::lower_bound(points_.begin(), points_.end(), std::pair(dec - tolerance, -1.0));
        for (; it != points_.end() && it->first <= dec + tolerance; ++it) {
            double d = std::fabs(it->second - ra);
            if (d > 180.0) d = 360.0 - d;
            const double dd = it->first - dec;
            if (d * c * d * c + dd * dd <= tolerance * tolerance) return true;
        }
        return false;
    }

private:
    // (Dec, RA), sorted by Dec once sealed.
    std::vector<std::pair<double, double>> points_;
};

} // namespace ov
