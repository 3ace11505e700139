/*
 * Builds solutions with SIP distortion, changes the pixel grid under them by flip, rescale,
 * rotation or refit, and checks that the sky stays where it was. The central measure is
 * WorstPixelError: a new pixel is mapped to its old pixel, through the old solution to the sky,
 * and back through the changed solution, so an error in the linear part or in the polynomials
 * shows up as pixels. Tight limits of 1e-6 pixel mark operations with an exact algebraic form, and
 * looser ones mark those that fit the polynomials anew. Other tests compare coefficients exactly,
 * to tell a mirrored or untouched polynomial from a refitted one. The conversion from CD matrix to
 * scale and rotation, and the building of a solution from plate constants, are checked against
 * closed formulas.
 */
#include "base/geometry/TAlignMatrix.h"
#include "base/geometry/TPlateConstants.h"
#include "base/wcs/TWcsSolution.h"
#include "vcl/EOrvetica.h"

#include "core/base/wcs/WcsTestSolutions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace ov {
namespace {

using test::AddModerateSip;
using test::kRad;
using test::LinearSolution;

// The same 2000 x 1500 that LinearSolution passes to InitDefault; the two have to stay equal, or
// the grids would no longer cover the image of the solution.
constexpr int32_t kTransformW = 2000;
constexpr int32_t kTransformH = 1500;

// Each call builds the same solution afresh, so tests use a second call as the untouched original.
// The reference pixel (999.5, 749.5) is the image centre in 0-based pixels, (2000 - 1) / 2 and
// (1500 - 1) / 2, and the 25 degree turn keeps all four CD terms non-zero.
TWcsSolution SipSolution(bool order4)
{
    TWcsSolution w = LinearSolution(210.0, 52.0, 999.5, 749.5, 1.2, 25.0);
    AddModerateSip(w, order4);
    return w;
}

// Where the new solution puts the sky position that the old one gives to
// OldPixel(new pixel), compared with the new pixel, over a grid of the new
// image; the largest distance in pixels.
double WorstPixelError(const TWcsSolution& before, const TWcsSolution& after, int32_t width, int32_t height,
                       const std::function<void(double, double, double&, double&)>& oldPixel)
{
    double worst = 0.0;
    for (int32_t i = 0; i <= 12; ++i)
        for (int32_t j = 0; j <= 12; ++j) {
            // Thirteen steps from 0 to width - 1, so the corners, where the distortion is largest,
            // are on the grid: for width 2000, j = 1 gives 166.58 and j = 12 gives 1999.
            const double x = j * (width - 1) / 12.0;
            const double y = i * (height - 1) / 12.0;
            double ox = 0.0, oy = 0.0, ra = 0.0, dec = 0.0, nx = 0.0, ny = 0.0;
            oldPixel(x, y, ox, oy);
            before.PixelToSky(ox, oy, ra, dec);
            // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value
            // and do not compile in a function that returns double.
            EXPECT_TRUE(after.SkyToPixel(ra, dec, nx, ny));
            worst = std::fmax(worst, std::hypot(nx - x, ny - y));
        }
    return worst;
}

// Doubles are compared with ==, so 0.0 and -0.0 count as equal and a NaN makes the solutions
// differ. This matters after two flips, which may negate a zero term twice.
bool SameBits(const TWcsSolution& a, const TWcsSolution& b)
{
    for (int32_t i = 0; i < 8; ++i)
        if (*WcsFieldPtr(a, i) != *WcsFieldPtr(b, i)) return false;
    return a.A.Coef == b.A.Coef && a.B.Coef == b.B.Coef && a.HasSip == b.HasSip && a.A.Order4 == b.A.Order4 &&
           a.B.Order4 == b.B.Order4;
}

// The determinant of this matrix is -s^2 for every angle, and that negative sign is what the usual
// parity means. The scale sign has to land in cdelt1, with cdelt2 positive and the angle returned
// as it went in.
TEST(CDToScaleRotation, UsualParityGivesNegativeCdelt1)
{
    // CD = [-s cos r, -s sin r; -s sin r, s cos r].
    const double s = 3e-4;
    // The ends come close to a quarter turn, where CD11 and CD22 almost vanish: at 89.5 degrees
    // the cosine is 0.0087, so the angle rests nearly wholly on the sine terms.
    for (double rho : {-89.0, -60.0, -10.0, 0.0, 25.0, 70.0, 89.5}) {
        const double c = std::cos(rho * kRad);
        const double n = std::sin(rho * kRad);
        double cdelt1 = 0.0, cdelt2 = 0.0, rotation = 0.0;
        CDToScaleRotation(-s * c, -s * n, -s * n, s * c, cdelt1, cdelt2, rotation);
        // Doubles near 3e-4 are about 5e-20 apart, so 1e-18 leaves room for some twenty rounding
        // steps and no more.
        EXPECT_NEAR(cdelt1, -s, 1e-18) << rho;
        EXPECT_NEAR(cdelt2, s, 1e-18) << rho;
        EXPECT_NEAR(rotation, rho, 1e-10) << rho;
    }
}

TEST(CDToScaleRotation, MirroredImagesAndTurnsBeyondAQuarter)
{
    struct Case
    {
        std::string name;
        double cd11, cd12, cd21, cd22;
        double cdelt1, cdelt2, rotation;
    };
    const double s = 2e-4;
    // Unlike the test above, c and n already contain the scale s, so the cases can list them as
    // matrix terms directly.
    const double c = std::cos(40.0 * kRad) * s;
    const double n = std::sin(40.0 * kRad) * s;
    // Mirrored matrices have the form [s cos r, -s sin r; s sin r, s cos r] with determinant +s^2,
    // so both scales come out positive. The 130 degree case uses cos 130 = -sin 40 and sin 130 =
    // cos 40: CD11 = -s cos 130 becomes n, and CD12 = -s sin 130 becomes -c. The quarter turns
    // have zero diagonals, so neither parity nor angle can be read from CD11 and CD22 alone.
    for (const Case& k : {Case{"mirrored, 40 deg", c, -n, n, c, s, s, 40.0},
                          Case{"mirrored, -40 deg", c, n, -n, c, s, s, -40.0},
                          Case{"usual parity, 130 deg", n, -c, -c, -n, -s, s, 130.0},
                          Case{"usual parity, quarter turn", 0.0, s, s, 0.0, -s, s, -90.0},
                          Case{"mirrored, quarter turn", 0.0, -s, s, 0.0, s, s, 90.0}}) {
        double cdelt1 = 0.0, cdelt2 = 0.0, rotation = 0.0;
        CDToScaleRotation(k.cd11, k.cd12, k.cd21, k.cd22, cdelt1, cdelt2, rotation);
        EXPECT_NEAR(cdelt1, k.cdelt1, 1e-18) << k.name;
        EXPECT_NEAR(cdelt2, k.cdelt2, 1e-18) << k.name;
        EXPECT_NEAR(rotation, k.rotation, 1e-10) << k.name;
    }
    // A half turn of the usual parity: +180 and -180 are the same.
    double cdelt1 = 0.0, cdelt2 = 0.0, rotation = 0.0;
    CDToScaleRotation(s, 0.0, 0.0, -s, cdelt1, cdelt2, rotation);
    EXPECT_EQ(cdelt1, -s);
    EXPECT_EQ(cdelt2, s);
    EXPECT_NEAR(std::fabs(rotation), 180.0, 1e-12);
}

// The plate constants give xi = a x + b y + c and eta = d x + e y + f, and the reference pixel is
// where both are zero. Here a e - b d = -3.15e-11, which puts it at x = -2.6e-8 / -3.15e-11 =
// 825.4 and y = -4e-9 / -3.15e-11 = 127.0.
TEST(TWcsSolution, SetFromAffinePutsTheReferencePixelWhereXiAndEtaVanish)
{
    TPlateConstants plate;
    plate.RA0 = 1.2;
    plate.Dec0 = -0.4;
    plate.a = -5e-6;
    plate.b = 1e-6;
    plate.c = 4e-3;
    plate.d = 1.5e-6;
    plate.e = 6e-6;
    plate.f = -2e-3;
    // Starts from a solution with SIP terms, so the checks below show that the old distortion is
    // dropped along with its coefficients; A.Coef[4] was 2e-6 before the call.
    TWcsSolution w = SipSolution(true);
    ASSERT_TRUE(w.SetFromAffine(plate));
    EXPECT_EQ(w.CRVAL1, 1.2);
    EXPECT_EQ(w.CRVAL2, -0.4);
    EXPECT_NEAR(plate.a * w.CRPIX1 + plate.b * w.CRPIX2 + plate.c, 0.0, 1e-18);
    EXPECT_NEAR(plate.d * w.CRPIX1 + plate.e * w.CRPIX2 + plate.f, 0.0, 1e-18);
    EXPECT_EQ(w.CD11, plate.a);
    EXPECT_EQ(w.CD12, plate.b);
    EXPECT_EQ(w.CD21, plate.d);
    EXPECT_EQ(w.CD22, plate.e);
    EXPECT_FALSE(w.HasSip);
    EXPECT_EQ(w.A.Coef[4], 0.0);
    EXPECT_NEAR(w.sinDec0, std::sin(-0.4), 1e-15);
    // One element of the inverse times the CD matrix: the derived fields have to follow the new
    // matrix without a separate UpdateDerived call here.
    EXPECT_NEAR(w.iCD11 * w.CD11 + w.iCD12 * w.CD21, 1.0, 1e-12);

    // Singular constants: refused, the reference pixel from a determinant of
    // 1e-9.
    plate.d = 2.0 * plate.a;
    // The second row is now exactly twice the first, so a e - b d is zero and the two lines xi = 0
    // and eta = 0 have no single crossing point.
    plate.e = 2.0 * plate.b;
    EXPECT_FALSE(w.SetFromAffine(plate));
    // A refused call still writes the reference pixel: (1e-6 * -2e-3 - 4e-3 * 2e-6) / 1e-9 = -10.
    // Callers have to look at the return value and cannot count on an unchanged solution.
    EXPECT_NEAR(w.CRPIX1, (plate.b * plate.f - plate.c * plate.e) / 1e-9, 1e-6);
}

TEST(TWcsSolution, FlipKeepsEverySkyPosition)
{
    for (bool vertical : {false, true}) {
        const TWcsSolution before = SipSolution(true);
        TWcsSolution after = before;
        // Pixel centres are 0-based, so a horizontal flip takes column 0 to column 1999, as W - 1
        // - x; using W - x would show here as an error of one pixel.
        after.Flip(kTransformW, kTransformH, vertical);
        EXPECT_TRUE(after.HasSip);
        const double error = WorstPixelError(before, after, kTransformW, kTransformH,
                                             [vertical](double x, double y, double& ox, double& oy) {
                                                 ox = vertical ? x : kTransformW - 1 - x;
                                                 oy = vertical ? kTransformH - 1 - y : y;
                                             });
        EXPECT_LT(error, 1e-6) << vertical;

        // A second flip restores the solution bit for bit.
        after.Flip(kTransformW, kTransformH, vertical);
        // Exact equality is possible because the reference pixel survives the subtraction without
        // rounding, 1999 - 999.5 = 999.5, and the polynomial terms change sign at most.
        EXPECT_TRUE(SameBits(after, before)) << vertical;
    }
}

// With new = 2 * old, the offsets from the reference pixel double and so must the distortion in
// pixels. A term of degree n therefore shrinks by 2^(n-1): A.Coef[4] goes from 2e-6 to 1e-6 and
// B.Coef[8] from 1e-10 to 2.5e-11. Dividing by powers of two is exact in binary, hence EXPECT_EQ.
TEST(TWcsSolution, RescaleByTwoIsAnalytic)
{
    const TWcsSolution before = SipSolution(true);
    TWcsSolution after = before;
    after.Rescale(2 * kTransformW, 2 * kTransformH, 2.0, 2.0, 0.0, 0.0);
    EXPECT_EQ(after.CD11, before.CD11 / 2.0);
    EXPECT_EQ(after.CD12, before.CD12 / 2.0);
    EXPECT_EQ(after.CD21, before.CD21 / 2.0);
    EXPECT_EQ(after.CD22, before.CD22 / 2.0);
    // Pixel 0 stays at 0, with no half-pixel shift: 999.5 becomes 1999, which agrees with the ox =
    // x / 2 map below.
    EXPECT_EQ(after.CRPIX1, 2.0 * before.CRPIX1);
    EXPECT_EQ(after.CRPIX2, 2.0 * before.CRPIX2);
    EXPECT_TRUE(after.HasSip);
    EXPECT_EQ(after.A.Coef[4], before.A.Coef[4] / 2.0); // quadratic / s
    EXPECT_EQ(after.B.Coef[8], before.B.Coef[8] / 4.0); // cubic / s^2
    const double error = WorstPixelError(before, after, 2 * kTransformW, 2 * kTransformH,
                                         [](double x, double y, double& ox, double& oy) {
                                             ox = x / 2.0;
                                             oy = y / 2.0;
                                         });
    EXPECT_LT(error, 1e-6);
}

TEST(TWcsSolution, RescaleCropsAndResizes)
{
    struct Case
    {
        std::string name;
        double sx, sy, ox, oy;
        int32_t width, height;
        double tolerance; // pixels of the new grid
    };
    // The offset is in old pixels and applies before the scale: old = new / s + o. In the half
    // size case the last column 949 comes from 949 / 0.5 + 100 = 1998. The crop has a negative
    // offset, so its first 120 rows lie outside the old image and the solution has to hold there
    // too. Equal factors get the tight limit; unequal ones go through a fit and are allowed
    // hundredths of a pixel.
    for (const Case& c : {Case{"crop", 1.0, 1.0, 300.0, -120.0, 1200, 900, 1e-6},
                          Case{"half size with offset", 0.5, 0.5, 100.0, 50.0, 950, 725, 1e-6},
                          Case{"unequal factors refit", 2.0, 1.5, 0.0, 0.0, 2 * kTransformW, 2250, 0.01},
                          // The ridge of the fit pulls the higher terms slightly
                          // more on a smaller grid.
                          Case{"unequal shrink refit", 0.75, 0.5, 40.0, 0.0, 1470, 750, 0.03}}) {
        const TWcsSolution before = SipSolution(false);
        TWcsSolution after = before;
        after.Rescale(c.width, c.height, c.sx, c.sy, c.ox, c.oy);
        EXPECT_TRUE(after.HasSip) << c.name;
        const double error = WorstPixelError(before, after, c.width, c.height,
                                             [&c](double x, double y, double& ox, double& oy) {
                                                 ox = x / c.sx + c.ox;
                                                 oy = y / c.sy + c.oy;
                                             });
        EXPECT_LT(error, c.tolerance) << c.name;
    }
    // A crop leaves the polynomials alone.
    TWcsSolution crop = SipSolution(true);
    crop.Rescale(100, 100, 1.0, 1.0, 5.0, 6.0);
    EXPECT_EQ(crop.A.Coef, SipSolution(true).A.Coef);
    EXPECT_EQ(crop.CRPIX1, 999.5 - 5.0);

    // A zero factor changes nothing.
    TWcsSolution zero = SipSolution(true);
    // One zero factor is enough to cancel the whole call; the valid second factor and the offset
    // of 10 pixels must not be applied either.
    zero.Rescale(kTransformW, kTransformH, 0.0, 2.0, 10.0, 10.0);
    EXPECT_TRUE(SameBits(zero, SipSolution(true)));
}

// std::sin(std::numbers::pi) is about 1.2e-16 rather than zero, so the half turn has to be
// recognised with a tolerance. A test for exactly zero would send it to the fit and change the
// magnitudes.
TEST(TWcsSolution, RotateByHalfTurnMirrorsWithoutRefit)
{
    const TWcsSolution before = SipSolution(true);
    TWcsSolution after = before;
    // New (x, y) comes from old (W - 1 - x, H - 1 - y).
    after.Rotate(kTransformW, kTransformH, kTransformW - 1, kTransformH - 1, std::sin(std::numbers::pi),
                 std::cos(std::numbers::pi));
    EXPECT_TRUE(after.HasSip);
    EXPECT_TRUE(after.HasOrder4());
    // Mirrored, not refitted: every coefficient keeps its magnitude.
    for (int32_t k = 0; k < kSipTerms; ++k) {
        EXPECT_EQ(std::fabs(after.A.Coef[k]), std::fabs(before.A.Coef[k])) << k;
        EXPECT_EQ(std::fabs(after.B.Coef[k]), std::fabs(before.B.Coef[k])) << k;
    }
    const double error = WorstPixelError(before, after, kTransformW, kTransformH,
                                         [](double x, double y, double& ox, double& oy) {
                                             ox = kTransformW - 1 - x;
                                             oy = kTransformH - 1 - y;
                                         });
    EXPECT_LT(error, 1e-6);

    // The other way round (-180 deg) is a half turn too.
    TWcsSolution other = before;
    // The sine now has the opposite tiny sign, yet the coefficients must come out identical, not
    // merely close.
    other.Rotate(kTransformW, kTransformH, kTransformW - 1, kTransformH - 1, -std::sin(std::numbers::pi),
                 -1.0);
    EXPECT_EQ(other.A.Coef, after.A.Coef);
}

TEST(TWcsSolution, RotateByQuarterTurnRefits)
{
    for (bool order4 : {false, true}) {
        const TWcsSolution before = SipSolution(order4);
        TWcsSolution after = before;
        // A quarter turn: the new image is H x W, new (x, y) from old (y, H - 1 - x).
        after.Rotate(kTransformH, kTransformW, 0.0, kTransformH - 1, 1.0, 0.0);
        EXPECT_TRUE(after.HasSip) << order4;
        EXPECT_EQ(after.HasOrder4(), order4);
        // A quarter turn swaps the axes, so the new A takes its terms from the old B; keeping the
        // old magnitudes in A would be wrong.
        EXPECT_NE(std::fabs(after.A.Coef[4]), std::fabs(before.A.Coef[4])) << "refitted, not mirrored";
        const double error = WorstPixelError(before, after, kTransformH, kTransformW,
                                             [](double x, double y, double& ox, double& oy) {
                                                 ox = y;
                                                 oy = kTransformH - 1 - x;
                                             });
        EXPECT_LT(error, 0.01) << order4;
    }
}

TEST(TWcsSolution, RotateBySmallAnglesAndShifts)
{
    // No turn with a shift keeps the polynomials; 30 deg refits.
    struct Case
    {
        double angle, tx, ty;
        bool sameCoefficients;
    };
    // The limit for leaving the polynomials alone lies between 0.004 and 0.006 degrees. At 0.004
    // degrees the sine is 7e-5, so a distortion of a few pixels is misdirected by only some 1e-4
    // pixel, far inside the 0.01 checked below, while the CD matrix still has to take up the turn.
    for (const Case& c : {Case{0.0, 12.0, -7.0, true}, Case{30.0, 400.0, -300.0, false},
                          Case{-0.004, 0.0, 0.0, true}, Case{0.006, 0.0, 0.0, false}}) {
        const TWcsSolution before = SipSolution(false);
        TWcsSolution after = before;
        const double s = std::sin(c.angle * kRad);
        const double co = std::cos(c.angle * kRad);
        after.Rotate(kTransformW, kTransformH, c.tx, c.ty, s, co);
        EXPECT_TRUE(after.HasSip) << c.angle;
        EXPECT_EQ(after.A.Coef == before.A.Coef, c.sameCoefficients) << c.angle;
        const double error = WorstPixelError(before, after, kTransformW, kTransformH,
                                             [&](double x, double y, double& ox, double& oy) {
                                                 // The pixel map that Rotate stands for, from new to
                                                 // old; the sign of the sine terms here fixes which
                                                 // way a positive angle turns.
                                                 ox = co * x + s * y + c.tx;
                                                 oy = -s * x + co * y + c.ty;
                                             });
        EXPECT_LT(error, 0.01) << c.angle;
    }
}

// Zero sine and cosine would send every new pixel to the one old point (1, 2), which has no
// inverse. The exception has to come before the first field is written.
TEST(TWcsSolution, RotateRefusesADegenerateMapUnchanged)
{
    TWcsSolution w = SipSolution(true);
    EXPECT_THROW(w.Rotate(kTransformW, kTransformH, 1.0, 2.0, 0.0, 0.0), EOrvetica);
    EXPECT_TRUE(SameBits(w, SipSolution(true)));
}

TEST(TWcsSolution, RefitSipWithTheIdentityReproducesThePolynomials)
{
    for (bool order4 : {false, true}) {
        TWcsSolution w = SipSolution(order4);
        // A default-constructed TAlignMatrix has to be the identity, otherwise the refit would
        // describe another grid.
        TAlignMatrix identity;
        w.RefitSip(kTransformW, kTransformH, identity);
        EXPECT_TRUE(w.HasSip);
        const TWcsSolution original = SipSolution(order4);
        for (const auto& [u, v] : {std::pair{-1000.0, -750.0}, std::pair{0.0, 0.0}, std::pair{700.0, -300.0},
                                   std::pair{1000.0, 750.0}}) {
            // Values of the polynomials are compared, not coefficients, since a fit may trade
            // small amounts between terms and still describe the same distortion. u and v are
            // offsets from the reference pixel, and (0, 0) also catches a constant term creeping
            // in.
            EXPECT_NEAR(w.A.Evaluate(u, v), original.A.Evaluate(u, v), 1e-3) << order4;
            EXPECT_NEAR(w.B.Evaluate(u, v), original.B.Evaluate(u, v), 1e-3) << order4;
        }
    }
}

// The diagonal magnitudes average to (3e-6 + 5e-6) / 2 = 4e-6 and the others to (1e-6 + 0) / 2 =
// 0.5e-6, each put back with the sign its term had. CD21 has no sign to keep, so it stays 0
// instead of taking the average.
TEST(TWcsSolution, MakeSquareCDAveragesMagnitudesKeepingSigns)
{
    TWcsSolution w = LinearSolution(10.0, 20.0, 5.0, 6.0, 1.0, 0.0);
    w.CD11 = -3e-6;
    w.CD12 = 1e-6;
    w.CD21 = 0.0;
    w.CD22 = 5e-6;
    w.MakeSquareCD();
    EXPECT_DOUBLE_EQ(w.CD11, -4e-6);
    EXPECT_DOUBLE_EQ(w.CD22, 4e-6);
    EXPECT_DOUBLE_EQ(w.CD12, 0.5e-6);
    EXPECT_EQ(w.CD21, 0.0);
    // The CD terms were set by hand without UpdateDerived, so this passes only if MakeSquareCD
    // renews the inverse: 4e-6 / (-4e-6 * 4e-6) = -250000.
    EXPECT_NEAR(w.iCD11, -1.0 / 4e-6, 1e-3);
}

} // namespace
} // namespace ov
