#include "astrometry/StarFieldVerification.h"

#include "base/geometry/AngleUnits.h"
#include "base/geometry/PlateFits.h"
#include "base/geometry/StandardCoordinates.h"
#include "base/stars/TStarList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace ov {

namespace {

// Residuals below this are measurement noise of any image: a fit of
// catalogue positions never supports a tighter standard deviation.
constexpr double kMinSigma = 0.1;
// Unknowns of a linear plate fit per axis: two coefficients and an offset.
constexpr int32_t kFitUnknowns = 3;
// Rounds of pairing every given star again; the pairs settle within two or
// three.
constexpr int32_t kMaxRepairings = 10;
// How far off, in standard deviations of one coordinate, a pair may lie from
// a fit and still be taken: three in each coordinate. The distance of a pair
// spans two coordinates, so a true pair lies beyond 3 sigma with a chance of
// exp(-4.5), about one in ninety: among forty pairs that drops a true pair
// or two, each drop narrows sigma and the radius with it, and the pairs
// left settle well inside the noise (a sigma of 0.18 pixel from positions
// of 0.3), the fit resting on the closest pairs alone. Beyond 3 sqrt(2)
// sigma lies one true pair in eight thousand.
constexpr double kOffTheFit = 3.0 * std::numbers::sqrt2;

// Pixels of sky position (RA, Dec, degrees) through Plate; false behind it
// or for singular constants.
bool SkyToPixel(const TPlateConstants& plate, double ra, double dec, double& x, double& y)
{
    double xi, eta;
    EquatorialToStandard(ra * kRadPerDeg, dec * kRadPerDeg, plate.RA0, plate.Dec0, xi, eta);
    const double det = plate.a * plate.e - plate.b * plate.d;
    if (!(std::fabs(det) > 0.0)) return false;
    const double u = xi - plate.c;
    const double v = eta - plate.f;
    x = (plate.e * u - plate.b * v) / det;
    y = (plate.a * v - plate.d * u) / det;
    return std::isfinite(x) && std::isfinite(y);
}

// Distance in pixels of each reference star of Stars from its catalogue
// position through Plate (infinite when it cannot be projected); other
// stars give -1.
std::vector<double> Residuals(const TPlateConstants& plate, const TStarList& stars)
{
    std::vector<double> r(static_cast<size_t>(stars.Count()), -1.0);
    for (int32_t i = 0; i < stars.Count(); ++i) {
        const TStarItem& s = *stars.GetItem(i);
        if (!s.AstroRef) continue;
        double x, y;
        r[static_cast<size_t>(i)] = SkyToPixel(plate, s.RA, s.Dec, x, y)
                                        ? std::hypot(x - s.Xc, y - s.Yc)
                                        : std::numeric_limits<double>::infinity();
    }
    return r;
}

// The standard deviation of one coordinate of M pairs whose squared
// residuals sum to Sum2, after the fit's unknowns; 0 without freedom left.
double FitSigma(double sum2, int32_t m)
{
    const int32_t freedom = 2 * (m - kFitUnknowns);
    return freedom > 0 ? std::sqrt(sum2 / freedom) : 0.0;
}

// Squared residuals of the reference stars of Stars through Plate, summed,
// and how many there are.
double SumOfSquares(const TPlateConstants& plate, const TStarList& stars, int32_t& m)
{
    const std::vector<double> r = Residuals(plate, stars);
    double sum2 = 0.0;
    m = 0;
    for (const double d : r) {
        if (d < 0.0) continue;
        sum2 += d * d;
        ++m;
    }
    return sum2;
}

// How much farther than the scatter of the pairs themselves a position
// predicted by a fit of Pairs may lie, squared less one: v' (sum of v v')^-1 v
// with v = (x - cx, y - cy, 1), the leverage of a position on the fit.
// Positions far from the pairs, at the edge of the image, are predicted less
// surely. Infinite when the pairs lie on a line.
double Leverage(const TStarList& pairs, double cx, double cy, double x, double y)
{
    double sxx = 0.0, sxy = 0.0, syy = 0.0, sx = 0.0, sy = 0.0, n = 0.0;
    for (const TStarItem& s : pairs.Items()) {
        if (!s.AstroRef) continue;
        const double u = s.Xc - cx, w = s.Yc - cy;
        sxx += u * u;
        sxy += u * w;
        syy += w * w;
        sx += u;
        sy += w;
        n += 1.0;
    }
    // The inverse of the symmetric matrix [sxx sxy sx; sxy syy sy; sx sy n]
    // by its cofactors.
    const double c00 = syy * n - sy * sy, c01 = sx * sy - sxy * n, c02 = sxy * sy - syy * sx;
    const double c11 = sxx * n - sx * sx, c12 = sxy * sx - sxx * sy, c22 = sxx * syy - sxy * sxy;
    const double det = sxx * c00 + sxy * c01 + sx * c02;
    if (!(std::fabs(det) > 0.0)) return std::numeric_limits<double>::infinity();
    const double u = x - cx, w = y - cy;
    return (c00 * u * u + c11 * w * w + c22 + 2.0 * (c01 * u * w + c02 * u + c12 * w)) / det;
}

// The pair that lies farthest off the fit of the others, in standard
// deviations of where that fit puts it, and whether that is more than
// kOffTheFit. An outlier bends a fit that includes it towards itself, so each
// pair is measured against a fit without it.
bool FarthestOutlier(TStarList& pairs, double cx, double cy, int32_t& outlier)
{
    outlier = -1;
    double farthest = 0.0;
    for (int32_t i = 0; i < pairs.Count(); ++i) {
        TStarItem& star = *pairs.GetItem(i);
        if (!star.AstroRef) continue;
        star.AstroRef = false;
        TPlateConstants others;
        const bool fitted = FitPlateConstants(cx, cy, pairs, others);
        int32_t m = 0;
        const double sum2 = fitted ? SumOfSquares(others, pairs, m) : 0.0;
        const double leverage = Leverage(pairs, cx, cy, star.Xc, star.Yc);
        star.AstroRef = true;
        double x, y;
        if (!fitted || !SkyToPixel(others, star.RA, star.Dec, x, y)) continue;
        const double spread = std::max(FitSigma(sum2, m), kMinSigma) * std::sqrt(1.0 + leverage);
        const double off = std::hypot(x - star.Xc, y - star.Yc) / spread;
        if (off > farthest) {
            farthest = off;
            outlier = i;
        }
    }
    return outlier >= 0 && farthest > kOffTheFit;
}

// Drops the pair farthest off the fit of the others while it lies beyond
// kOffTheFit standard deviations of that fit, keeping at least Keep pairs.
bool FitWithoutOutliers(TStarList& pairs, double cx, double cy, int32_t keep, TPlateConstants& plate,
                        double& sigma)
{
    int32_t m = pairs.CountAstrometricRefs();
    int32_t outlier = -1;
    while (m - 1 >= keep && FarthestOutlier(pairs, cx, cy, outlier)) {
        pairs.GetItem(outlier)->AstroRef = false;
        --m;
    }
    if (!FitPlateConstants(cx, cy, pairs, plate)) return false;
    sigma = FitSigma(SumOfSquares(plate, pairs, m), m);
    return true;
}

// The catalogue stars of Field projected through Plate, with their index in
// Field, where they fall within Margin pixels of the image.
struct TProjected
{
    double X, Y;
    int32_t Index;
};
std::vector<TProjected> ProjectField(const TPlateConstants& plate, const TStarList& field,
                                     const TFieldCheck& check, double margin)
{
    std::vector<TProjected> projected;
    for (int32_t j = 0; j < field.Count(); ++j) {
        const TStarItem& s = *field.GetItem(j);
        double x, y;
        if (!SkyToPixel(plate, s.RA, s.Dec, x, y)) continue;
        if (x < -margin || y < -margin || x > check.Width + margin || y > check.Height + margin) continue;
        projected.push_back({x, y, j});
    }
    return projected;
}

// Given stars and projected catalogue stars paired one to one within Radius,
// the closest pairs first, as (given star, catalogue star of the field),
// ordered by given star.
std::vector<std::pair<int32_t, int32_t>> NearestPairs(const TStarList& imageStars,
                                                      const std::vector<TProjected>& catalogue, double radius)
{
    struct TCandidate
    {
        double D;
        int32_t Star, Cat;
    };
    std::vector<TCandidate> candidates;
    for (int32_t i = 0; i < imageStars.Count(); ++i) {
        const TStarItem& s = *imageStars.GetItem(i);
        for (int32_t k = 0; k < static_cast<int32_t>(catalogue.size()); ++k) {
            const TProjected& c = catalogue[static_cast<size_t>(k)];
            const double d = std::hypot(c.X - s.Xc, c.Y - s.Yc);
            if (d <= radius) candidates.push_back({d, i, k});
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
        return a.D < b.D || (a.D == b.D && (a.Star < b.Star || (a.Star == b.Star && a.Cat < b.Cat)));
    });
    std::vector<bool> starTaken(static_cast<size_t>(imageStars.Count()), false);
    std::vector<bool> catTaken(catalogue.size(), false);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const TCandidate& c : candidates) {
        if (starTaken[static_cast<size_t>(c.Star)] || catTaken[static_cast<size_t>(c.Cat)]) continue;
        starTaken[static_cast<size_t>(c.Star)] = true;
        catTaken[static_cast<size_t>(c.Cat)] = true;
        pairs.emplace_back(c.Star, catalogue[static_cast<size_t>(c.Cat)].Index);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// The radius a fit of that standard deviation supports. Without freedom
// left the fit supports nothing tighter than the finder.
double MatchRadius(double sigma, double tolerance)
{
    return sigma > 0.0 ? std::min(std::max(kOffTheFit * sigma, kMinMatchRadius), tolerance) : tolerance;
}

// Given stars matched one to one to the nearest projected catalogue star
// within Radius.
int32_t CountMatches(const TStarList& imageStars, const std::vector<double>& catX,
                     const std::vector<double>& catY, double radius)
{
    std::vector<bool> taken(catX.size(), false);
    int32_t matched = 0;
    for (const TStarItem& s : imageStars.Items()) {
        int32_t best = -1;
        double bestD = radius;
        for (size_t j = 0; j < catX.size(); ++j) {
            if (taken[j]) continue;
            const double d = std::hypot(catX[j] - s.Xc, catY[j] - s.Yc);
            if (d <= bestD) {
                bestD = d;
                best = static_cast<int32_t>(j);
            }
        }
        if (best < 0) continue;
        taken[static_cast<size_t>(best)] = true;
        ++matched;
    }
    return matched;
}

} // namespace

double LogBinomialTail(int32_t n, int32_t k, double p)
{
    if (k <= 0) return 0.0;
    if (k > n || p <= 0.0) return -std::numeric_limits<double>::infinity();
    if (p >= 1.0) return 0.0;
    // Terms from K up, in logs, summed about the largest.
    std::vector<double> terms;
    for (int32_t j = k; j <= n; ++j)
        terms.push_back(std::lgamma(n + 1.0) - std::lgamma(j + 1.0) - std::lgamma(n - j + 1.0) +
                        j * std::log(p) + (n - j) * std::log1p(-p));
    const double top = *std::max_element(terms.begin(), terms.end());
    double sum = 0.0;
    for (const double t : terms)
        sum += std::exp(t - top);
    return (top + std::log(sum)) / std::numbers::ln10;
}

TFieldVerdict VerifyStarField(const TStarList& pairs, const TStarList& imageStars, const TStarList& field,
                              const TFieldCheck& check)
{
    TFieldVerdict v;
    TStarList fitted;
    pairs.CopyTo(fitted);
    const double cx = check.Width / 2.0, cy = check.Height / 2.0;
    const int32_t keep = std::max(check.MinStars, kFitUnknowns + 1);
    double sigma = 0.0;
    if (!FitWithoutOutliers(fitted, cx, cy, keep, v.Plate, sigma)) return v;
    v.Radius = MatchRadius(sigma, check.Tolerance);

    // The finder's pairs are those of a few patterns, and among so few a
    // faint star paired with a bright neighbour's position need not stand
    // out. Every given star is paired again with the nearest catalogue star
    // the fit puts within its radius, and fitted again, until the pairs
    // stay as they are.
    std::vector<std::pair<int32_t, int32_t>> previous;
    for (int32_t round = 0; round < kMaxRepairings; ++round) {
        const std::vector<std::pair<int32_t, int32_t>> matches =
            NearestPairs(imageStars, ProjectField(v.Plate, field, check, v.Radius), v.Radius);
        if (matches == previous || static_cast<int32_t>(matches.size()) < keep) break;
        previous = matches;
        TStarList repaired;
        for (const auto& [star, cat] : matches) {
            const TStarItem& s = *imageStars.GetItem(star);
            const TStarItem& c = *field.GetItem(cat);
            repaired.AddStarRaDec(s.Xc, s.Yc, c.RA, c.Dec);
        }
        TPlateConstants plate;
        double repairedSigma = 0.0;
        if (!FitWithoutOutliers(repaired, cx, cy, keep, plate, repairedSigma)) break;
        v.Plate = plate;
        sigma = repairedSigma;
        v.Radius = MatchRadius(sigma, check.Tolerance);
        repaired.CopyTo(fitted);
    }
    v.Pairs = fitted.CountAstrometricRefs();
    v.Sigma = sigma;

    std::vector<double> catX, catY;
    for (const TStarItem& s : field.Items()) {
        double x, y;
        if (!SkyToPixel(v.Plate, s.RA, s.Dec, x, y)) continue;
        if (x < 0.0 || y < 0.0 || x > check.Width || y > check.Height) continue;
        catX.push_back(x);
        catY.push_back(y);
    }
    v.Catalogue = static_cast<int32_t>(catX.size());
    v.Matched = CountMatches(imageStars, catX, catY, v.Radius);
    const double area = static_cast<double>(check.Width) * check.Height;
    // The share of the image within the radius of a catalogue star.
    const double p =
        area > 0.0 ? 1.0 - std::exp(-v.Catalogue * std::numbers::pi * v.Radius * v.Radius / area) : 1.0;
    // Any three pairs fit the six plate constants exactly: they are no
    // evidence, and the chance is that of the other matches among the other
    // stars.
    v.LogChance = LogBinomialTail(imageStars.Count() - kFitUnknowns, v.Matched - kFitUnknowns, p);
    v.Accepted = v.Matched >= check.MinStars && v.LogChance <= kMaxLogChance;
    return v;
}

} // namespace ov
