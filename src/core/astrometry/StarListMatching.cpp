#include "astrometry/StarListMatching.h"

#include "astrometry/TStarList.h"
#include "base/ArrayMedians.h"
#include "base/NumericHelpers.h"
#include "base/geometry/PositionalAstronomy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace ov {

namespace {

// The determinant of the rows (a, b, 1), (c, d, 1), (e, f, 1).
double Det3(double a, double b, double c, double d, double e, double f)
{
    return a * (d - f) - b * (c - e) + (c * f - e * d);
}

// Below this twice the triangle's area in square pixels, three points count
// as collinear.
constexpr double kCollinearDet = 1e-9;

void TakeCatalogData(TStarItem& star, const TStarItem& catalogue)
{
    star.RA = catalogue.RA;
    star.Dec = catalogue.Dec;
    star.Mag = catalogue.Mag;
    star.BV = catalogue.BV;
    std::memcpy(star.Name, catalogue.Name, sizeof star.Name);
    star.HasRADec = true;
    star.HasMag = true;
    star.AstroRef = true;
    star.PhotoRef = true;
}

// The two shape ratios of an affine transform and whether it could map one
// star field onto another: a moderate scale, axes of similar length and at
// right angles (in either handedness).
struct TTripleShape
{
    double Axis;
    double Diagonal;

    bool Plausible(const double (&m)[6], double lo, double hi)
    {
        const double a = m[0], b = m[1], d = m[3], e = m[4];
        const double meanDiag = (std::fabs(a) + std::fabs(e)) / 2.0;
        const double meanOff = (std::fabs(b) + std::fabs(d)) / 2.0;
        const double scale = std::sqrt(meanDiag * meanDiag + meanOff * meanOff);
        if (!(scale >= 0.125 && scale <= 8.0)) return false;
        if (std::fabs(e * d) > 0.1) {
            const double r = -a * b / (e * d);
            if (!(r >= 0.8 && r <= 1.25)) return false;
        }
        Axis = std::sqrt(a * a + d * d) / std::sqrt(b * b + e * e + 1e-15);
        if (!(Axis >= lo && Axis <= hi)) return false;
        Diagonal = std::sqrt((a + b) * (a + b) + (d + e) * (d + e)) /
                   std::sqrt((a - b) * (a - b) + (d - e) * (d - e) + 1e-15);
        if (!(Diagonal >= lo && Diagonal <= hi)) return false;
        constexpr double kTwoPi = 2.0 * std::numbers::pi;
        double angle = std::fmod(std::atan2(d, a) - std::atan2(e, b), kTwoPi);
        if (angle < 0.0) angle += kTwoPi;
        if (angle > std::numbers::pi) angle = kTwoPi - angle;
        return std::sin(angle) >= 0.98;
    }

    // At most 1: each ratio inverted when above 1, the smaller kept.
    double Quality() const
    {
        const double axis = Axis > 1.0 ? 1.0 / Axis : Axis;
        const double diagonal = Diagonal > 1.0 ? 1.0 / Diagonal : Diagonal;
        return std::min(axis, diagonal);
    }
};

} // namespace

bool AffineFromThreePairs(const double (&sx)[3], const double (&sy)[3], const double (&dx)[3],
                          const double (&dy)[3], double (&m)[6])
{
    if (sy[1] == sy[2]) return false;
    const double det = Det3(sx[0], sy[0], sx[1], sy[1], sx[2], sy[2]);
    if (!(std::fabs(det) >= kCollinearDet)) return false;
    // Cramer's rule for each row: the column of x, of y or of 1 replaced by
    // the destination values.
    const double* targets[2] = {dx, dy};
    for (int32_t row = 0; row < 2; ++row) {
        const double* u = targets[row];
        m[3 * row] = Det3(u[0], sy[0], u[1], sy[1], u[2], sy[2]) / det;
        m[3 * row + 1] = Det3(sx[0], u[0], sx[1], u[1], sx[2], u[2]) / det;
        m[3 * row + 2] = (sx[0] * (sy[1] * u[2] - sy[2] * u[1]) - sy[0] * (sx[1] * u[2] - sx[2] * u[1]) +
                          u[0] * (sx[1] * sy[2] - sx[2] * sy[1])) /
                         det;
    }
    return true;
}

void NextStarTriple(int32_t n, int32_t& i, int32_t& j, int32_t& k)
{
    if (j < k) {
        std::swap(j, k);
    } else if (i < j && i < k) {
        const int32_t oi = i, oj = j, ok = k;
        i = ok;
        j = oi;
        k = oj;
    } else if (k < i && i < j) {
        const int32_t oi = i, oj = j, ok = k;
        i = oj;
        j = ok;
        k = oi;
    } else {
        // The last order of a combination: i > j > k. Next combination.
        const int32_t oi = i;
        i = k;
        k = oi + 1;
        if (k > n - 1) {
            ++j;
            if (j > n - 2) {
                ++i;
                j = i + 1;
            }
            k = j + 1;
        }
        if (i > n - 3) i = j = k = 0;
    }
}

bool TStarList::MatchCatalogByTriples(const TStarList& catalogue, const TStarList& full, double tolerance,
                                      bool wide)
{
    std::fill(std::begin(Transform), std::end(Transform), 0.0);
    const double lo = wide ? 0.48 : 0.75;
    const double hi = wide ? 2.1 : 1.333;
    const int32_t count = Count();
    if (count < 5) return false;
    ClearReferenceFlags();

    const int32_t required = ClampInt(count / 10 + 3, 5, 7);
    double best = required - 0.5;
    const int32_t tripleStars = std::min(count, ClampInt(25 - count / 11, 14, 20) + (wide ? 0 : 1));
    const int32_t tested = std::min(count, 200);
    const int32_t catalogueStars = std::min(3 * tripleStars, catalogue.Count());
    const std::span<const TStarItem> cat = catalogue.Items();
    bool found = false;

    for (int32_t s = 0; s + 2 < tripleStars && catalogueStars >= 3; ++s) {
        const double sx[3] = {items_[s].Xc, items_[s + 1].Xc, items_[s + 2].Xc};
        const double sy[3] = {items_[s].Yc, items_[s + 1].Yc, items_[s + 2].Yc};
        int32_t i = 0, j = 1, k = 2;
        do {
            const double dx[3] = {cat[i].Xc, cat[j].Xc, cat[k].Xc};
            const double dy[3] = {cat[i].Yc, cat[j].Yc, cat[k].Yc};
            double m[6];
            TTripleShape shape;
            if (AffineFromThreePairs(sx, sy, dx, dy, m) && shape.Plausible(m, lo, hi)) {
                int32_t matches = 0;
                double penalty = 0.0;
                for (int32_t idx = 0; idx < tested; ++idx) {
                    const double x = m[0] * items_[idx].Xc + m[1] * items_[idx].Yc + m[2];
                    const double y = m[3] * items_[idx].Xc + m[4] * items_[idx].Yc + m[5];
                    const int32_t near = catalogue.FindNearest(x, y, tolerance, 2 * tested);
                    if (near >= 0) {
                        ++matches;
                        const double d = std::hypot(cat[near].Xc - x, cat[near].Yc - y);
                        penalty += (d / tolerance) * (d / tolerance);
                    }
                    if (best > matches + tested - idx) break;
                }
                const double score = matches - 0.01 * penalty;
                if (score > best) {
                    best = score;
                    std::copy(std::begin(m), std::end(m), std::begin(Transform));
                    MatchQuality = shape.Quality();
                    found = true;
                }
            }
            NextStarTriple(catalogueStars, i, j, k);
        } while (i != 0 || j != 0 || k != 0);
    }
    if (!found) return false;
    CopyCatalogDataByTransform(full, Transform[0], Transform[1], Transform[2], Transform[3], Transform[4],
                               Transform[5], tolerance);
    return true;
}

void TStarList::ClearReferenceFlags()
{
    for (TStarItem& s : items_) {
        s.AstroRef = false;
        s.PhotoRef = false;
    }
}

void TStarList::CopyCatalogDataByTransform(const TStarList& catalogue, double a, double b, double c, double d,
                                           double e, double f, double tolerance)
{
    for (TStarItem& s : items_) {
        const double x = a * s.Xc + b * s.Yc + c;
        const double y = d * s.Xc + e * s.Yc + f;
        const int32_t near = catalogue.FindNearest(x, y, tolerance, 0);
        if (near >= 0) TakeCatalogData(s, catalogue.items_[near]);
    }
}

int32_t TStarList::FindNearestRaDec(double ra, double dec, double radius) const
{
    int32_t found = -1;
    double best = radius;
    for (int32_t i = 0; i < Count(); ++i) {
        const TStarItem& s = items_[i];
        if (!(std::fabs(s.Dec - dec) <= 0.001)) continue;
        const double d = FlatSkyDistanceDeg(s.RA, ra, s.Dec, dec);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

bool TStarList::CopyCatalogDataByRaDec(const TStarList& catalogue, double radius)
{
    bool any = false;
    for (TStarItem& s : items_) {
        const int32_t near = catalogue.FindNearestRaDec(s.RA, s.Dec, radius);
        if (near < 0) continue;
        TakeCatalogData(s, catalogue.items_[near]);
        any = true;
    }
    return any;
}

double TStarList::MinDistanceTo(double x, double y) const
{
    double best2 = 1e24;
    for (const TStarItem& s : items_)
        best2 = std::min(best2, SqrFloat(s.Xc - x) + SqrFloat(s.Yc - y));
    return std::sqrt(best2);
}

void TStarList::FindBestShift(const TStarList& other, double maxDistance, double& dx, double& dy,
                              double& score, int32_t& indexThis, int32_t& indexOther) const
{
    dx = dy = score = 0.0;
    indexThis = Count() - 1;
    indexOther = other.Count() - 1;
    if (Count() == 0 || other.Count() == 0) return;
    double best = 0.999;
    for (int32_t i = 0; i < other.Count(); ++i) {
        const TStarItem& from = other.items_[i];
        for (int32_t j = 0; j < Count(); ++j) {
            const TStarItem& to = items_[j];
            const double sx = static_cast<double>(to.Xc) - from.Xc;
            const double sy = static_cast<double>(to.Yc) - from.Yc;
            const double d = std::sqrt(sx * sx + sy * sy);
            if (!(d <= maxDistance)) continue;
            double candidate = (static_cast<double>(to.SN) + from.SN - 2.0 * d + 50.0) * 0.001;
            for (const TStarItem& s : other.items_)
                if (MinDistanceTo(s.Xc + sx, s.Yc + sy) <= 1.0) candidate += 1.0;
            if (candidate > best) {
                best = candidate;
                dx = sx;
                dy = sy;
                score = candidate;
                indexThis = j;
                indexOther = i;
            }
        }
    }
}

double TStarList::MedianRefValue() const
{
    std::vector<float> values;
    for (const TStarItem& s : items_)
        if (s.AstroRef) values.push_back(s.EPos);
    if (values.size() < 2) return 1.0;
    return MedianBySort(values.data(), static_cast<int32_t>(values.size()));
}

double TStarList::InterpolateRefValue(double x, double y) const
{
    double sum = 0.0;
    double weights = 0.0;
    bool any = false;
    for (const TStarItem& s : items_) {
        if (!s.AstroRef) continue;
        const double w = 1.0 / (SqrFloat(s.Xc - x) + SqrFloat(s.Yc - y) + 0.01);
        sum += w * s.EPos;
        weights += w;
        any = true;
    }
    return any ? sum / (1e-9 + weights) : 0.0;
}

} // namespace ov
