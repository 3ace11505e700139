/*
 * Checks the angles, scale bar, corner mapping and equatorial grid drawn from an image's sky
 * solution. Most tests use Solve to give an empty image a linear solution with a known centre,
 * scale and rotation, so the expected pixel positions and angles follow by hand. Pixel content
 * plays no part. The grid tests also depend on the global options, which they reset before use.
 */
#include "base/image/SkyMarks.h"
#include "core/support/TestNumbers.h"

#include "base/geometry/PositionalAstronomy.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcsTestSolutions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace ov {
namespace {

using test::kPi;

// A solved image of W x H pixels centred on (RA, Dec) with Scale arcseconds
// per pixel, RA growing to the left and Dec upwards, turned by Rotation.
void Solve(TAImage& img, int32_t w, int32_t h, double ra, double dec, double scale, double rotation)
{
    img.Resize(w, h, false);
    img.Wcs = test::LinearSolution(ra, dec, w / 2.0, h / 2.0, scale, rotation);
    img.HasWcs = true;
}

TEST(SkyMarks, FoldAngleAndTolerance)
{
    // Angles fold into the range 0 to pi: 7.0 loses a full turn and becomes about 0.717, while 4.0
    // is mirrored to about 2.283.
    EXPECT_NEAR(FoldAngle(7.0), 7.0 - 2 * kPi, 1e-12);
    EXPECT_NEAR(FoldAngle(4.0), 2 * kPi - 4.0, 1e-12);
    EXPECT_DOUBLE_EQ(FoldAngle(1.0), 1.0);
    // A difference equal to the tolerance still counts as within it.
    EXPECT_TRUE(WithinTolerance(1.0, 1.1, 0.1));
    EXPECT_FALSE(WithinTolerance(1.0, 1.2, 0.1));
}

TEST(SkyMarks, NorthAndEast)
{
    TAImage img;
    // Starting from 1 shows that an image without a solution has both angles set to zero rather
    // than left alone.
    double north = 1, east = 1;
    img.NorthEastAngles(north, east);
    EXPECT_EQ(north, 0.0);
    EXPECT_EQ(east, 0.0);

    // Dec growing towards smaller rows, RA towards smaller columns.
    Solve(img, 400, 300, 120.0, 30.0, 2.0, 0.0);
    // Changing the sign of CD22 makes Dec grow towards smaller rows; UpdateDerived must follow a
    // direct change to the matrix.
    img.Wcs.CD22 = -img.Wcs.CD22;
    img.Wcs.UpdateDerived();
    img.NorthEastAngles(north, east);
    EXPECT_NEAR(north, kPi / 2, 1e-12);
    EXPECT_NEAR(east, kPi, 1e-12);

    // Turned by 3 degrees: north snaps to a right angle from east.
    Solve(img, 400, 300, 120.0, 30.0, 2.0, 3.0);
    img.NorthEastAngles(north, east);
    EXPECT_NEAR(std::fabs(north - east), kPi / 2, 1e-12);
}

TEST(SkyMarks, SunDirection)
{
    const double jd = 2460000.5;
    double sunRA, sunDec;
    // The position comes back in radians, while Solve takes degrees, hence the conversion below.
    SunPositionLow(jd, sunRA, sunDec);
    TAImage img;
    EXPECT_EQ(img.AngleOfSkyDirection(jd), 0.0);
    // The Sun 5 degrees north of the centre: towards +y, where Dec grows.
    Solve(img, 400, 300, sunRA * 180 / kPi, sunDec * 180 / kPi - 5.0, 1.0, 0.0);
    EXPECT_NEAR(img.AngleOfSkyDirection(jd), kPi / 2, 1e-9);
}

TEST(SkyMarks, ScaleBar)
{
    TAImage img;
    Solve(img, 400, 300, 120.0, 30.0, 1.0, 0.0);
    std::string label;
    // MarkerSize 90 gives a minimum length of 50 pixels.
    const double len = ScaleBarLength(img, 100.0, 1000.0, 90.0, 0.0, label);
    // At 1 arcsecond per pixel, one arcminute is 60 pixels, which clears the minimum of 50.
    EXPECT_EQ(label, "1'");
    EXPECT_NEAR(len, 60.0, 0.1);
    EXPECT_NEAR(ScaleBarLength(img, 100.0, 20.0, 90.0, 0.0, label), 30.0, 0.1);
    EXPECT_EQ(label, "30\"");

    Solve(img, 400, 300, 120.0, 30.0, 100.0, 0.0);
    // At 100 arcseconds per pixel, one degree is 3600 / 100 = 36 pixels.
    EXPECT_NEAR(ScaleBarLength(img, 100.0, 1000.0, 90.0, 0.0, label), 36.0, 0.1);
    EXPECT_EQ(label, "1 \u00B0");

    // Burnt into a saved bitmap 4000 pixels wide at 150 %: at least 150 pixels.
    Solve(img, 4000, 3000, 120.0, -30.0, 1.0, 0.0);
    // Three arcminutes at 1 arcsecond per pixel make 180 pixels.
    EXPECT_NEAR(ScaleBarLength(img, 100.0, 1000.0, 90.0, 150.0, label), 180.0, 0.1);
    EXPECT_EQ(label, "3'");
}

TEST(SkyMarks, MapCornersOfTheSameImageIsItsFrame)
{
    TAImage img, other;
    Solve(img, 400, 300, 120.0, 30.0, 2.0, 10.0);
    // Two identical solutions must map the corners onto themselves, even when rotated: 0 to 399
    // and 0 to 299.
    Solve(other, 400, 300, 120.0, 30.0, 2.0, 10.0);
    double x0, x1, y0, y1;
    img.MapCorners(other, 100, 200, 100, 200, x0, x1, y0, y1);
    EXPECT_NEAR(x0, 0.0, 0.02);
    EXPECT_NEAR(x1, 399.0, 0.02);
    EXPECT_NEAR(y0, 0.0, 0.02);
    EXPECT_NEAR(y1, 299.0, 0.02);
    // Shifted by 100 pixels to the right in Other.
    Solve(other, 400, 300, 120.0 + 200.0 / 3600.0 / std::cos(30.0 * kPi / 180), 30.0, 2.0, 0.0);
    Solve(img, 400, 300, 120.0, 30.0, 2.0, 0.0);
    // The centres differ by 200 arcseconds on the sky, the division by cos(Dec) making up for the
    // narrowing of RA. At 2 arcseconds per pixel that is 100 pixels.
    img.MapCorners(other, 250, 250, 150, 150, x0, x1, y0, y1);
    EXPECT_NEAR(x0, 0.0 + 100.0, 0.5);
    EXPECT_NEAR(x1, 399.0 + 100.0, 0.5);
}

TEST(SkyMarks, GridLinesAndLabelsOnAPlainField)
{
    ResetGlobalOptions();
    TAImage img;
    Solve(img, 1000, 800, 150.0, 20.0, 3.6, 0.0);
    TGridLines grid;
    // The field is 1 degree wide, so the label tolerance below is 0.01 degrees.
    const double field = 1000 * 3.6 / 3600.0;
    EquatorialGrid(grid, img, 150.0, 20.0, field, -1, -1, 1000, 800);
    EXPECT_GT(grid.SegmentCount, 10);
    EXPECT_LE(grid.SegmentCount, TGridLines::kMaxSegments);
    int32_t ra = 0, dec = 0;
    const double raStep = RAGridStep(field * 4.0 / GlobalOptions.Image.GridEqu, std::cos(20.0 * kPi / 180));
    const double decStep = DecGridStep(field * 4.0 / GlobalOptions.Image.GridEqu);
    for (int32_t i = 0; i < grid.LabelCount; ++i) {
        const TGridLabel& l = grid.Labels[i];
        const double step = l.IsRA ? raStep : decStep;
        // A label's value must be a whole multiple of the grid step for its own axis.
        EXPECT_NEAR(l.Value / step, std::round(l.Value / step), 1e-6) << l.Value;
        double lra, ldec;
        // Converting the label's position back to the sky shows that it sits on the line it names.
        img.PixelToSkyDeg(l.X, l.Y, lra, ldec);
        EXPECT_NEAR(l.IsRA ? lra : ldec, l.Value, field * 0.01) << i;
        if (l.IsRA) {
            ++ra;
            // On the left (X1) or top (Y2) edge of the view.
            EXPECT_TRUE(std::fabs(l.X - 0.0) < 0.5 || std::fabs(l.Y - 799.0) < 0.5) << l.X << "," << l.Y;
        } else {
            ++dec;
            EXPECT_TRUE(std::fabs(l.X - 999.0) < 0.5 || std::fabs(l.Y - 0.0) < 0.5) << l.X << "," << l.Y;
        }
    }
    EXPECT_GE(ra, 2);
    EXPECT_GE(dec, 2);
}

TEST(SkyMarks, GridNearTheSouthPoleStaysBounded)
{
    ResetGlobalOptions();
    TAImage img;
    img.Resize(192, 192, false);
    ASSERT_TRUE(img.Wcs.ReadFromHeader(test::HeaderOfCards(test::FixtureCards("1904-66_TAN.hdr"))));
    img.HasWcs = true;
    double ra0, dec0;
    img.PixelToSkyDeg(96, 96, ra0, dec0);
    // Guards the premise of the test: the field must really lie far south, where RA lines crowd
    // together.
    ASSERT_LT(dec0, -60.0);
    const double field = std::max(img.FieldWidth(), img.FieldHeight()) * 180.0 / kPi;
    TGridLines grid;
    EquatorialGrid(grid, img, ra0, dec0, field, -1, -1, 192, 192);
    EXPECT_GT(grid.SegmentCount, 0);
    EXPECT_LE(grid.SegmentCount, TGridLines::kMaxSegments);
    EXPECT_LE(grid.LabelCount, TGridLines::kMaxLabels);

    // A dense grid stops at 600 segments without failing.
    GlobalOptions.Image.GridEqu = 400.0;
    EquatorialGrid(grid, img, ra0, dec0, field, -1, -1, 192, 192);
    EXPECT_EQ(grid.SegmentCount, TGridLines::kMaxSegments);
    EXPECT_LE(grid.LabelCount, TGridLines::kMaxLabels);
    // Restores the options, which are global and would otherwise carry the dense grid into later
    // tests.
    ResetGlobalOptions();
}

} // namespace
} // namespace ov
