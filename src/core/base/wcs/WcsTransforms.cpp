// The solution from a plate fit, and its updates when the pixels of its image
// are flipped, scaled, cropped or rotated.

#include "base/NumericHelpers.h"
#include "base/geometry/TAlignMatrix.h"
#include "base/geometry/TPlateConstants.h"
#include "base/geometry/TPointPairList.h"
#include "base/wcs/TWcsSolution.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace ov {

namespace {

// The refit samples this many points across each axis, both edges included.
constexpr int32_t kRefitGrid = 15;

} // namespace

// CRPIX is the pixel where both plate equations give zero, solved by Cramer's rule. With a = e =
// 2, b = d = 0, c = -10 and f = -6, det is 4 and CRPIX becomes (5, 3).
bool TWcsSolution::SetFromAffine(const TPlateConstants& plate)
{
    CRVAL1 = plate.RA0;
    CRVAL2 = plate.Dec0;
    double det = plate.a * plate.e - plate.b * plate.d;
    // Keeps the divisions below finite for a degenerate plate.
    if (det == 0.0) det = 1e-9;
    CRPIX1 = (plate.b * plate.f - plate.c * plate.e) / det;
    CRPIX2 = (plate.c * plate.d - plate.a * plate.f) / det;
    CD11 = plate.a;
    CD12 = plate.b;
    CD21 = plate.d;
    CD22 = plate.e;
    ClearSip();
    UpdateDerived();
    return HasInvertibleCD();
}

void TWcsSolution::Flip(int32_t width, int32_t height, bool vertical)
{
    if (vertical) {
        CD12 = -CD12;
        CD22 = -CD22;
        // Pixel centres run from 0 to height - 1, so with a height of 100 a reference at 30 moves
        // to 69.
        CRPIX2 = height - 1 - CRPIX2;
        if (HasSip) {
            A.MirrorV();
            // The v part of the correction changes sign along with the axis, the u part does not.
            B.MirrorVNegate();
        }
    } else {
        CD11 = -CD11;
        CD21 = -CD21;
        CRPIX1 = width - 1 - CRPIX1;
        if (HasSip) {
            A.MirrorUNegate();
            B.MirrorU();
        }
    }
    UpdateDerived();
}

void TWcsSolution::Rescale(int32_t width, int32_t height, double sx, double sy, double ox, double oy)
{
    if (sx * sy == 0.0) return;
    CD11 /= sx;
    CD21 /= sx;
    CD12 /= sy;
    CD22 /= sy;
    // New pixel = (old pixel - offset) * scale: 100 with offset 20 and scale 0.5 becomes 40, while
    // the CD terms double.
    CRPIX1 = (CRPIX1 - ox) * sx;
    CRPIX2 = (CRPIX2 - oy) * sy;
    UpdateDerived();
    if (!HasSip || (IsOneEps(sx) && IsOneEps(sy))) return;
    if (SameFloatEps(sx, sy)) {
        A.Rescale(sx);
        B.Rescale(sy);
        return;
    }
    TAlignMatrix t;
    // The refit wants the map from new offsets to old ones, hence the reciprocals. It also reads
    // the CRPIX already updated above, so width and height count in new pixels.
    t.SetScaleXY(1.0 / sx, 1.0 / sy);
    RefitSip(width, height, t);
}

void TWcsSolution::Rotate(int32_t width, int32_t height, double tx, double ty, double sinA, double cosA)
{
    TAlignMatrix newToOld;
    newToOld.SetSimilarity(tx, ty, cosA, sinA);
    TAlignMatrix oldToNew = newToOld;
    oldToNew.Invert(); // raises before anything has changed

    // The first column is overwritten before the second is computed, which still needs the old
    // values.
    const double cd11 = CD11;
    const double cd21 = CD21;
    CD11 = cosA * cd11 - sinA * CD12;
    CD12 = sinA * cd11 + cosA * CD12;
    CD21 = cosA * cd21 - sinA * CD22;
    CD22 = sinA * cd21 + cosA * CD22;
    oldToNew.ApplyInPlace(CRPIX1, CRPIX2);
    UpdateDerived();
    if (!HasSip) return;

    // Stays off unless one of the closed forms or the refit below succeeds.
    HasSip = false;
    const double norm = std::sqrt(sinA * sinA + cosA * cosA);
    if (0.9999 < norm && norm < 1.0001) {
        // Whole hundredths of a degree: only no turn and the half turn keep
        // the polynomials in closed form.
        const int32_t hundredths = RoundClamped(std::atan2(sinA, cosA) * 180.0 / std::numbers::pi * 100.0);
        // 0.003 degrees gives 0.3 hundredths and counts as no turn.
        if (hundredths == 0) {
            HasSip = true;
            return;
        }
        // atan2 can report a half turn with either sign. Both offsets and both corrections then
        // change sign, so each polynomial is mirrored in u and v and negated once.
        if (hundredths == 18000 || hundredths == -18000) {
            A.MirrorUNegate();
            A.MirrorV();
            B.MirrorU();
            B.MirrorVNegate();
            HasSip = true;
            return;
        }
    }
    TAlignMatrix turn;
    turn.SetSimilarity(0.0, 0.0, cosA, sinA);
    RefitSip(width, height, turn);
}

void TWcsSolution::RefitSip(int32_t width, int32_t height, const TAlignMatrix& t)
{
    TAlignMatrix inverse = t;
    inverse.Invert();
    // Read before the coefficients are replaced at the end; until then A and B still hold the old
    // polynomials.
    const bool order4 = HasOrder4();
    // 1000 pairs are too many for the stack of a worker thread.
    auto pairs = std::make_unique<TPointPairList>();
    for (int32_t i = 0; i < kRefitGrid; ++i)
        for (int32_t j = 0; j < kRefitGrid; ++j) {
            // Runs from 0 to the full width: j = 7 of 14 is the middle.
            const double a = static_cast<double>(j) / (kRefitGrid - 1) * width - CRPIX1;
            const double b = static_cast<double>(i) / (kRefitGrid - 1) * height - CRPIX2;
            double u = 0.0;
            double v = 0.0;
            t.Apply(a, b, u, v);
            double da = A.Evaluate(u, v);
            double db = B.Evaluate(u, v);
            // The correction comes out in old pixels and is turned back into new ones. That holds
            // only for a map without a shift, as both callers pass.
            inverse.ApplyInPlace(da, db);
            pairs->Add(a, b, da, db);
        }
    TSipCoefficients x{};
    TSipCoefficients y{};
    // If the fit fails, the solution goes on as a purely linear one.
    HasSip = pairs->FitPolynomialClean(order4, x, y);
    if (!HasSip) return;
    A.FromCoefficients(order4, x);
    B.FromCoefficients(order4, y);
}

// Gives each diagonal the mean of its two magnitudes and leaves the signs: CD11 = -2 and CD22 = 4
// become -3 and 3.
void TWcsSolution::MakeSquareCD()
{
    const double e = (std::fabs(CD11) + std::fabs(CD22)) / 2.0;
    const double f = (std::fabs(CD12) + std::fabs(CD21)) / 2.0;
    CD11 = FloatSign(CD11) * e;
    CD22 = FloatSign(CD22) * e;
    CD12 = FloatSign(CD12) * f;
    CD21 = FloatSign(CD21) * f;
    UpdateDerived();
}

} // namespace ov
