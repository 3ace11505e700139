#include "astrometry/StarListMatching.h"

#include "base/ArrayMedians.h"
#include "base/NumericHelpers.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/stars/TStarList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <vector>

namespace ov {

namespace {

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
// right angles (in either handedness). The limits are compared on squares;
// the ratios themselves are only taken for a transform that is kept.
struct TTripleShape
{
    double Axis2 = 1.0;     // squared axis ratio
    double Diagonal2 = 1.0; // squared diagonal ratio

    bool Plausible(const double (&m)[6], double lo, double hi)
    {
        const double a = m[0], b = m[1], d = m[3], e = m[4];
        const double meanDiag = (std::fabs(a) + std::fabs(e)) / 2.0;
        const double meanOff = (std::fabs(b) + std::fabs(d)) / 2.0;
        const double scale2 = meanDiag * meanDiag + meanOff * meanOff;
        if (!(scale2 >= 0.125 * 0.125 && scale2 <= 8.0 * 8.0)) return false;
        // -A B / (E D) within 0.8 .. 1.25, by products: this runs millions
        // of times per search.
        const double ed = e * d;
        if (std::fabs(ed) > 0.1) {
            const double ab = -a * b;
            const bool inside =
                ed > 0.0 ? ab >= 0.8 * ed && ab <= 1.25 * ed : ab <= 0.8 * ed && ab >= 1.25 * ed;
            if (!inside) return false;
        }
        const double lo2 = lo * lo, hi2 = hi * hi;
        const double axisNum = a * a + d * d, axisDen = b * b + e * e + 1e-15;
        if (!(axisNum >= lo2 * axisDen && axisNum <= hi2 * axisDen)) return false;
        const double diagNum = (a + b) * (a + b) + (d + e) * (d + e);
        const double diagDen = (a - b) * (a - b) + (d - e) * (d - e) + 1e-15;
        if (!(diagNum >= lo2 * diagDen && diagNum <= hi2 * diagDen)) return false;
        constexpr double kTwoPi = 2.0 * std::numbers::pi;
        double angle = std::fmod(std::atan2(d, a) - std::atan2(e, b), kTwoPi);
        if (angle < 0.0) angle += kTwoPi;
        if (angle > std::numbers::pi) angle = kTwoPi - angle;
        if (!(std::sin(angle) >= 0.98)) return false;
        Axis2 = axisNum / axisDen;
        Diagonal2 = diagNum / diagDen;
        return true;
    }

    // At most 1: each ratio inverted when above 1, the smaller kept.
    double Quality() const
    {
        const double axis = std::sqrt(Axis2 > 1.0 ? 1.0 / Axis2 : Axis2);
        const double diagonal = std::sqrt(Diagonal2 > 1.0 ? 1.0 / Diagonal2 : Diagonal2);
        return std::min(axis, diagonal);
    }
};

// How much the three side ratios of a triangle pair (catalogue side over
// image side) can differ under a transform that passes TTripleShape: at
// most the ratio of its singular values K, for which K + 1/K = (r + 1/r) /
// sin(angle) with r the axis ratio (at a limit) and sin(angle) >= 0.98. A
// pair outside it cannot pass, so it is refused before the transform is
// solved; a little margin keeps rounding from refusing a pair that would.
double SideRatioSpread(double lo, double hi)
{
    const double g = std::max(lo + 1.0 / lo, hi + 1.0 / hi) / 0.98;
    return (g + std::sqrt(g * g - 4.0)) / 2.0 * 1.001;
}

// TStarList::FindNearest over a fixed set of stars and radius, answered
// from a grid of cells at least the radius wide: the same star (the nearest
// strictly within the radius, the first of equals) from the 3 x 3 cells
// about the position instead of from every star.
class TNearestGrid
{
public:
    TNearestGrid(std::span<const TStarItem> stars, double radius) : stars_(stars), radius2_(radius * radius)
    {
        if (stars.empty() || !(radius > 0.0)) return;
        float minX = stars[0].Xc, maxX = minX, minY = stars[0].Yc, maxY = minY;
        for (const TStarItem& s : stars) {
            minX = std::min(minX, s.Xc), maxX = std::max(maxX, s.Xc);
            minY = std::min(minY, s.Yc), maxY = std::max(maxY, s.Yc);
        }
        constexpr double kMaxCells = 256.0;
        const double cell = std::max({radius, (maxX - minX) / kMaxCells, (maxY - minY) / kMaxCells});
        x0_ = minX;
        y0_ = minY;
        inverseCell_ = 1.0 / cell;
        nx_ = static_cast<int32_t>((maxX - minX) * inverseCell_) + 1;
        ny_ = static_cast<int32_t>((maxY - minY) * inverseCell_) + 1;
        first_.assign(static_cast<size_t>(nx_) * ny_ + 1, 0);
        for (const TStarItem& s : stars)
            ++first_[CellOf(s.Xc, s.Yc) + 1];
        for (size_t c = 1; c < first_.size(); ++c)
            first_[c] += first_[c - 1];
        members_.resize(stars.size());
        std::vector<int32_t> fill(first_.begin(), first_.end() - 1);
        // In list order within each cell.
        for (int32_t i = 0; i < static_cast<int32_t>(stars.size()); ++i)
            members_[fill[CellOf(stars[i].Xc, stars[i].Yc)]++] = i;
    }

    int32_t FindNearest(double x, double y) const
    {
        if (members_.empty()) return -1;
        const double fx = (x - x0_) * inverseCell_;
        const double fy = (y - y0_) * inverseCell_;
        if (!(fx > -1.0 && fy > -1.0 && fx < nx_ + 1.0 && fy < ny_ + 1.0)) return -1;
        const int32_t cx = static_cast<int32_t>(std::floor(fx));
        const int32_t cy = static_cast<int32_t>(std::floor(fy));
        double best = radius2_;
        int32_t found = -1;
        for (int32_t j = std::max(cy - 1, 0); j <= std::min(cy + 1, ny_ - 1); ++j)
            for (int32_t i = std::max(cx - 1, 0); i <= std::min(cx + 1, nx_ - 1); ++i) {
                const int32_t cell = j * nx_ + i;
                for (int32_t m = first_[cell]; m < first_[cell + 1]; ++m) {
                    const int32_t k = members_[m];
                    const double d = SqrFloat(stars_[k].Xc - x) + SqrFloat(stars_[k].Yc - y);
                    if (d < best || (d == best && found >= 0 && k < found)) {
                        best = d;
                        found = k;
                    }
                }
            }
        return found;
    }

private:
    int32_t CellOf(float x, float y) const
    {
        const int32_t i = std::min(static_cast<int32_t>((x - x0_) * inverseCell_), nx_ - 1);
        const int32_t j = std::min(static_cast<int32_t>((y - y0_) * inverseCell_), ny_ - 1);
        return j * nx_ + i;
    }

    std::span<const TStarItem> stars_;
    double radius2_;
    double x0_ = 0.0, y0_ = 0.0, inverseCell_ = 0.0;
    int32_t nx_ = 0, ny_ = 0;
    // Members of cell c: members_[first_[c] .. first_[c + 1] - 1].
    std::vector<int32_t> first_;
    std::vector<int32_t> members_;
};

// The stars of a list in cells at least Reach wide (a little more, so that
// rounding cannot put a star within Reach two cells away): ForEachNear visits
// every star of the 3 x 3 cells about a position, which holds every star
// within Reach of it, and some further ones.
class TStarGrid
{
public:
    TStarGrid(std::span<const TStarItem> stars, double reach)
    {
        if (stars.empty()) return;
        double minX = stars[0].Xc, maxX = minX, minY = stars[0].Yc, maxY = minY;
        for (const TStarItem& s : stars) {
            minX = std::min<double>(minX, s.Xc), maxX = std::max<double>(maxX, s.Xc);
            minY = std::min<double>(minY, s.Yc), maxY = std::max<double>(maxY, s.Yc);
        }
        constexpr double kMaxCells = 512.0;
        const double cell =
            std::max({reach * 1.001 + 1e-6, (maxX - minX) / kMaxCells, (maxY - minY) / kMaxCells});
        if (!std::isfinite(cell) || !std::isfinite(maxX - minX) || !std::isfinite(maxY - minY)) {
            // One cell that everything shares.
            nx_ = ny_ = 1;
            inverseCell_ = 0.0;
        } else {
            inverseCell_ = 1.0 / cell;
            nx_ = static_cast<int32_t>((maxX - minX) * inverseCell_) + 1;
            ny_ = static_cast<int32_t>((maxY - minY) * inverseCell_) + 1;
        }
        x0_ = minX;
        y0_ = minY;
        first_.assign(static_cast<size_t>(nx_) * ny_ + 1, 0);
        for (const TStarItem& s : stars)
            ++first_[CellOf(s.Xc, s.Yc) + 1];
        for (size_t c = 1; c < first_.size(); ++c)
            first_[c] += first_[c - 1];
        members_.resize(stars.size());
        std::vector<int32_t> fill(first_.begin(), first_.end() - 1);
        for (int32_t i = 0; i < static_cast<int32_t>(stars.size()); ++i)
            members_[fill[CellOf(stars[i].Xc, stars[i].Yc)]++] = i;
    }

    template <typename Visit> void ForEachNear(double x, double y, Visit visit) const
    {
        if (members_.empty()) return;
        const double fx = (x - x0_) * inverseCell_;
        const double fy = (y - y0_) * inverseCell_;
        if (!(fx > -2.0 && fy > -2.0 && fx < nx_ + 1.0 && fy < ny_ + 1.0)) return;
        const int32_t cx = static_cast<int32_t>(std::floor(fx));
        const int32_t cy = static_cast<int32_t>(std::floor(fy));
        for (int32_t j = std::max(cy - 1, 0); j <= std::min(cy + 1, ny_ - 1); ++j)
            for (int32_t i = std::max(cx - 1, 0); i <= std::min(cx + 1, nx_ - 1); ++i) {
                const int32_t cell = j * nx_ + i;
                for (int32_t m = first_[cell]; m < first_[cell + 1]; ++m)
                    visit(members_[m]);
            }
    }

private:
    // A coordinate that is no number lands in the first cell.
    static int32_t Index(double f, int32_t n)
    {
        if (f >= n) return n - 1;
        return f > 0.0 ? static_cast<int32_t>(f) : 0;
    }
    int32_t CellOf(double x, double y) const
    {
        return Index((y - y0_) * inverseCell_, ny_) * nx_ + Index((x - x0_) * inverseCell_, nx_);
    }

    double x0_ = 0.0, y0_ = 0.0, inverseCell_ = 0.0;
    int32_t nx_ = 0, ny_ = 0;
    std::vector<int32_t> first_;
    std::vector<int32_t> members_;
};

} // namespace

bool TThreePointAffine::SetSource(const double (&sx)[3], const double (&sy)[3])
{
    if (sy[1] == sy[2]) return false;
    const double det = sx[0] * (sy[1] - sy[2]) + sx[1] * (sy[2] - sy[0]) + sx[2] * (sy[0] - sy[1]);
    if (!(std::fabs(det) >= kCollinearDet)) return false;
    // The adjugate of the rows (x, y, 1) over the determinant.
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t j = (i + 1) % 3, k = (i + 2) % 3;
        inverse_[0][i] = (sy[j] - sy[k]) / det;
        inverse_[1][i] = (sx[k] - sx[j]) / det;
        inverse_[2][i] = (sx[j] * sy[k] - sx[k] * sy[j]) / det;
    }
    return true;
}

void TThreePointAffine::Solve(const double (&dx)[3], const double (&dy)[3], double (&m)[6]) const
{
    for (int32_t r = 0; r < 3; ++r) {
        m[r] = inverse_[r][0] * dx[0] + inverse_[r][1] * dx[1] + inverse_[r][2] * dx[2];
        m[3 + r] = inverse_[r][0] * dy[0] + inverse_[r][1] * dy[1] + inverse_[r][2] * dy[2];
    }
}

bool AffineFromThreePairs(const double (&sx)[3], const double (&sy)[3], const double (&dx)[3],
                          const double (&dy)[3], double (&m)[6])
{
    TThreePointAffine solver;
    if (!solver.SetSource(sx, sy)) return false;
    solver.Solve(dx, dy, m);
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
    const TNearestGrid nearest(cat.first(std::min(2 * tested, catalogue.Count())), tolerance);
    const double spread = SideRatioSpread(lo, hi);
    // The sides of the catalogue triangles, each pair once.
    std::vector<double> side(static_cast<size_t>(catalogueStars) * catalogueStars);
    for (int32_t i = 0; i < catalogueStars; ++i)
        for (int32_t j = 0; j < catalogueStars; ++j)
            side[i * catalogueStars + j] = std::hypot(cat[i].Xc - cat[j].Xc, cat[i].Yc - cat[j].Yc);
    bool found = false;

    for (int32_t s = 0; s + 2 < tripleStars && catalogueStars >= 3; ++s) {
        const double sx[3] = {items_[s].Xc, items_[s + 1].Xc, items_[s + 2].Xc};
        const double sy[3] = {items_[s].Yc, items_[s + 1].Yc, items_[s + 2].Yc};
        TThreePointAffine solver;
        if (!solver.SetSource(sx, sy)) continue;
        // A triple that passes SetSource has three sides above 0.
        const double inv01 = 1.0 / std::hypot(sx[0] - sx[1], sy[0] - sy[1]);
        const double inv02 = 1.0 / std::hypot(sx[0] - sx[2], sy[0] - sy[2]);
        const double inv12 = 1.0 / std::hypot(sx[1] - sx[2], sy[1] - sy[2]);
        int32_t i = 0, j = 1, k = 2;
        do {
            const double r01 = side[i * catalogueStars + j] * inv01;
            const double r02 = side[i * catalogueStars + k] * inv02;
            const double r12 = side[j * catalogueStars + k] * inv12;
            if (std::max({r01, r02, r12}) > spread * std::min({r01, r02, r12})) {
                NextStarTriple(catalogueStars, i, j, k);
                continue;
            }
            const double dx[3] = {cat[i].Xc, cat[j].Xc, cat[k].Xc};
            const double dy[3] = {cat[i].Yc, cat[j].Yc, cat[k].Yc};
            double m[6];
            solver.Solve(dx, dy, m);
            TTripleShape shape;
            if (shape.Plausible(m, lo, hi)) {
                int32_t matches = 0;
                double penalty = 0.0;
                for (int32_t idx = 0; idx < tested; ++idx) {
                    const double x = m[0] * items_[idx].Xc + m[1] * items_[idx].Yc + m[2];
                    const double y = m[3] * items_[idx].Xc + m[4] * items_[idx].Yc + m[5];
                    const int32_t near = nearest.FindNearest(x, y);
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
    if (Count() == 0 || other.Count() == 0 || !(maxDistance >= 0.0)) return;
    // Every pair within the largest distance is tried, as in a loop over all
    // pairs and in its order, but the pairs and the stars within a pixel of
    // a shifted star are found through grids of this list's stars.
    const TStarGrid pairs(items_, maxDistance);
    const TStarGrid near(items_, 1.0);
    std::vector<int32_t> partners;
    double best = 0.999;
    for (int32_t i = 0; i < other.Count(); ++i) {
        const TStarItem& from = other.items_[i];
        partners.clear();
        pairs.ForEachNear(from.Xc, from.Yc, [&](int32_t j) { partners.push_back(j); });
        std::sort(partners.begin(), partners.end());
        for (const int32_t j : partners) {
            const TStarItem& to = items_[j];
            const double sx = static_cast<double>(to.Xc) - from.Xc;
            const double sy = static_cast<double>(to.Yc) - from.Yc;
            const double d = std::sqrt(sx * sx + sy * sy);
            if (!(d <= maxDistance)) continue;
            double candidate = (static_cast<double>(to.SN) + from.SN - 2.0 * d + 50.0) * 0.001;
            // No pair can win that would not beat the best with every star.
            if (candidate + other.Count() + 1e-6 < best) continue;
            for (const TStarItem& s : other.items_) {
                const double x = s.Xc + sx;
                const double y = s.Yc + sy;
                bool hit = false;
                near.ForEachNear(x, y, [&](int32_t k) {
                    if (!hit && std::sqrt(SqrFloat(items_[k].Xc - x) + SqrFloat(items_[k].Yc - y)) <= 1.0)
                        hit = true;
                });
                if (hit) candidate += 1.0;
            }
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
