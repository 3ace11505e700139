/*
 * Calibrates magnitude against the logarithm of flux from the reference stars of a list. One route
 * gathers the points, has LineFitSums build the normal equations and solves for intercept and
 * slope together; the other keeps the slope fixed and only averages the offset.
 */
#include "base/geometry/MagnitudeFits.h"

#include "base/geometry/LineFit.h"
#include "base/stars/TStarList.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace ov {

namespace {

// Magnitudes per unit of ln(flux): -2.5 / ln 10.
const double kStandardSlope = -2.5 / std::numbers::ln10;

// The flux test keeps the logarithms below defined; a NaN flux fails it too.
bool IsMeasuredReference(const TStarItem& star)
{
    return star.PhotoRef && star.Flux > 0.0;
}

} // namespace

int32_t StarListMagFitSums(const TStarList& stars, TGaussMatrix2& matrix, TGaussRhs2& rhs)
{
    std::vector<double> x;
    std::vector<double> y;
    const TStarItem* last = nullptr;
    for (int32_t i = 0; i < stars.Count(); ++i) {
        const TStarItem& star = *stars.GetItem(i);
        if (!IsMeasuredReference(star)) continue;
        x.push_back(std::log(star.Flux));
        y.push_back(star.Mag);
        last = &star;
    }
    // A lone point would leave the matrix singular. With flux 1000 and magnitude 12, the added
    // point has flux about 2512 and magnitude 11.
    if (x.size() == 1) {
        // One magnitude brighter is 100^0.2 times the flux.
        x.push_back(std::log(last->Flux * std::pow(100.0, 0.2)));
        y.push_back(last->Mag - 1.0);
    }
    const int32_t n = static_cast<int32_t>(x.size());
    LineFitSums(x.data(), y.data(), n, matrix, rhs);
    return n;
}

bool FitMagnitudeScale(const TStarList& stars, double& a, double& b)
{
    a = 0.0;
    b = 0.0;
    TGaussMatrix2 matrix{};
    TGaussRhs2 rhs{};
    // Two references are enough here, while FitLine wants three points.
    if (StarListMagFitSums(stars, matrix, rhs) == 0) return false;
    if (!GaussJordan2(matrix, rhs)) return false;
    a = rhs[0];
    b = rhs[1];
    return true;
}

bool FitMagnitudeZeroPoint(const TStarList& stars, double& zeroPoint, double& slope)
{
    zeroPoint = 0.0;
    slope = 0.0;
    double sum = 0.0;
    int32_t n = 0;
    for (int32_t i = 0; i < stars.Count(); ++i) {
        const TStarItem& star = *stars.GetItem(i);
        if (!IsMeasuredReference(star)) continue;
        // Flux 1000 at magnitude 12 contributes 12 + 7.5 = 19.5.
        sum += star.Mag + 2.5 * std::log10(star.Flux);
        ++n;
    }
    if (n == 0) return false;
    zeroPoint = sum / n;
    slope = kStandardSlope;
    return true;
}

} // namespace ov
