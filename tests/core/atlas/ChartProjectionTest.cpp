// The chart's projection both ways in every orientation, against wcslib's
// gnomonic projection, and its horizontal coordinates and obliquity against
// ERFA; the field, rotation, centre and label rules; dragging and the grid
// label finders.

#include "atlas/TAChart.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"

#include <gtest/gtest.h>

#if defined(ORVETICA_TEST_ERFA)
#include <erfa.h>
#endif
#if defined(ORVETICA_TEST_WCSLIB)
#include <wcslib/wcs.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace ov {
namespace chart_projection_test {

// Exercises the chart's geometry by setting up a view, converting positions through it and
// comparing the result with the starting point, with an independent library or with worked values.
// The fixture puts an observing site into the global options before a test creates its chart,
// because a new chart takes its site from there. Setup then gives the chart its size, date,
// orientation, field and centre. Sky positions passed to the conversions and returned by them are
// in radians, while the centre, the field and the label values are in degrees. Chart rows count
// upward from the bottom.
constexpr double kPi = std::numbers::pi;
// 2026 March 20, 21:30 UT.
constexpr double kChartTestJD = 2461120.395833333;

class ChartProjection : public ::testing::Test
{
protected:
    // Starting from reset options keeps settings left by another test out of these charts. The
    // site is in degrees, with east longitude positive.
    void SetUp() override
    {
        ResetGlobalOptions();
        GlobalOptions.Observatory.Lon = 6.9;
        GlobalOptions.Observatory.Lat = 46.2;
    }
    // The options are global, so the site would otherwise carry over into later tests of the same
    // program.
    void TearDown() override { ResetGlobalOptions(); }

    // An 800 x 600 chart on the date with the given field and orientation.
    static void Setup(TAChart& chart, double field, bool altAz, bool mirror, double rotationDeg, double ra,
                      double dec)
    {
        chart.SetSize(800, 600);
        chart.SetDate(kChartTestJD);
        chart.AltAzMode = altAz;
        chart.Mirror = mirror;
        chart.SetField(field);
        // SetRotation takes radians, unlike SetField and SetCentre, so this is the one argument
        // converted here.
        chart.SetRotation(rotationDeg * kRadPerDeg);
        chart.SetCentre(ra, dec);
    }
};

TEST_F(ChartProjection, PixelToSkyToPixelRoundTripsInEveryOrientation)
{
    struct Centre
    {
        double RA, Dec;
    };
    // Orion, near the north pole, a second off the south pole, across RA 0.
    const Centre centres[] = {{83.8, -5.4}, {10.0, 89.9}, {200.0, -89.99972}, {359.99, 0.01}};
    // The fields cover the different projections: the constant k is 0.45 at 45 degrees and 0.9 at
    // 60, and the narrow field of 20 stands for the gnomonic end.
    for (const bool altAz : {false, true})
        for (const double field : {20.0, 45.0, 60.0})
            for (const bool mirror : {false, true})
                for (const double rot : {0.0, 30.0})
                    for (const Centre& c : centres) {
                        TAChart chart;
                        Setup(chart, field, altAz, mirror, rot, c.RA, c.Dec);
                        std::vector<std::pair<double, double>> pixels;
                        // The fractions scale to the last pixel index, so 0 and 1 hit the
                        // outermost pixel centres and 0.5 gives 399.5, 299.5, the chart's centre.
                        for (double fx : {0.0, 0.13, 0.5, 0.77, 1.0})
                            for (double fy : {0.0, 0.41, 0.5, 1.0})
                                pixels.emplace_back(fx * 799.0, fy * 599.0);
                        // A point just inside the hidden limit x + k = 0.25.
                        const double k = chart.ProjectionConstant;
                        // A point at angular distance theta from the centre has x = cos theta, so
                        // this solves x + k = 0.2502, a hair above the limit. At k = 0 theta is
                        // about 75.5 degrees, at k = 0.9 about 130.5.
                        const double theta = std::acos(0.2502 - k);
                        double ra0, dec0;
                        chart.PixelToRaDec(chart.CentreX, chart.CentreY, ra0, dec0);
                        double lx, ly;
                        // Moving along the centre's own meridian makes the change in Dec equal to
                        // the angular distance. The sign leads away from the nearer pole, but the
                        // sum may still pass 90: from -5.4 at k = 0.9 it reaches about 125
                        // degrees, which names the point beyond the pole on the same great circle.
                        const double decNear = dec0 > 0 ? dec0 - theta : dec0 + theta;
                        ASSERT_TRUE(chart.RaDecToPixel(ra0, decNear, lx, ly)) << k;
                        // This pixel lies well outside the window at the narrow field, so the
                        // round trip is also held to its tolerance beyond the visible chart.
                        pixels.emplace_back(lx, ly);
                        for (const auto& [x, y] : pixels) {
                            double ra, dec, x2, y2;
                            chart.PixelToRaDec(x, y, ra, dec);
                            EXPECT_GE(ra, 0.0);
                            EXPECT_LT(ra, 2 * kPi);
                            ASSERT_TRUE(chart.RaDecToPixel(ra, dec, x2, y2));
                            EXPECT_NEAR(x2, x, 1e-6) << altAz << " " << field << " " << mirror << " " << rot;
                            EXPECT_NEAR(y2, y, 1e-6) << altAz << " " << field << " " << mirror << " " << rot;
                        }
                    }
}

TEST_F(ChartProjection, CentreProjectsToTheCentrePixelAndHiddenPointsFollowK)
{
    TAChart chart;
    Setup(chart, 30.0, false, false, 0.0, 120.0, 20.0);
    double x, y;
    ASSERT_TRUE(chart.RaDecToPixel(120.0 * kRadPerDeg, 20.0 * kRadPerDeg, x, y));
    EXPECT_NEAR(x, chart.CentreX, 1e-9);
    EXPECT_NEAR(y, chart.CentreY, 1e-9);
    // 90 degrees away: hidden at k = 0, visible at k = 0.9; the opposite
    // point is hidden at both.
    EXPECT_FALSE(chart.RaDecToPixel(120.0 * kRadPerDeg, -70.0 * kRadPerDeg, x, y));
    // A hidden point still writes both outputs, as 99, 99. That is also an ordinary pixel of this
    // chart, so callers have to go by the return value.
    EXPECT_EQ(x, 99.0);
    EXPECT_EQ(y, 99.0);
    // At 90 degrees from the centre x is 0, so x + k rises from 0 to 0.9 and passes the limit of
    // 0.25. The opposite point has x = -1 and reaches just -0.1.
    chart.SetField(60.0);
    EXPECT_TRUE(chart.RaDecToPixel(120.0 * kRadPerDeg, -70.0 * kRadPerDeg, x, y));
    EXPECT_FALSE(chart.RaDecToPixel(300.0 * kRadPerDeg, -20.0 * kRadPerDeg, x, y));
}

#if defined(ORVETICA_TEST_WCSLIB)
// wcslib's TAN projection of the same chart: CDELT from the chart's scale,
// the rotation as PC matrix, CRPIX the centre pixel (1-based).
TEST_F(ChartProjection, GnomonicChartMatchesWcslibTan)
{
    for (const double rotDeg : {0.0, 30.0}) {
        TAChart chart;
        Setup(chart, 12.0, false, false, rotDeg, 83.8, -5.4);
        ASSERT_EQ(chart.ProjectionConstant, 0.0);
        wcsprm wcs{};
        // wcslib needs the flag at -1 before the first wcsini, which otherwise takes the struct as
        // already initialised and may try to free its pointers.
        wcs.flag = -1;
        ASSERT_EQ(wcsini(1, 2, &wcs), 0);
        std::snprintf(wcs.ctype[0], 72, "RA---TAN");
        std::snprintf(wcs.ctype[1], 72, "DEC--TAN");
        wcs.crval[0] = 83.8;
        wcs.crval[1] = -5.4;
        wcs.crpix[0] = chart.CentreX + 1.0;
        wcs.crpix[1] = chart.CentreY + 1.0;
        // Scale is in pixels per radian at the centre, so its inverse times kDegPerRad is degrees
        // per pixel. The minus sign puts east on the left, with x growing as right ascension
        // falls.
        wcs.cdelt[0] = -kDegPerRad / chart.Scale;
        wcs.cdelt[1] = kDegPerRad / chart.Scale;
        const double r = chart.Rotation;
        // wcslib stores the matrix row by row: PC1_1, PC1_2, PC2_1, PC2_2. Swapping the two sine
        // terms would turn the reference the other way.
        wcs.pc[0] = std::cos(r);
        wcs.pc[1] = std::sin(r);
        wcs.pc[2] = -std::sin(r);
        wcs.pc[3] = std::cos(r);
        // wcsset derives the working values from the fields above, so it has to follow the last of
        // them.
        ASSERT_EQ(wcsset(&wcs), 0);
        for (double dra = -8.0; dra <= 8.0; dra += 2.0)
            for (double ddec = -6.0; ddec <= 6.0; ddec += 1.5) {
                double world[2] = {83.8 + dra, -5.4 + ddec};
                double imgcrd[2], phi, theta, pixcrd[2];
                int stat = 0;
                ASSERT_EQ(wcss2p(&wcs, 1, 2, world, &phi, &theta, imgcrd, pixcrd, &stat), 0);
                double x, y;
                ASSERT_TRUE(chart.RaDecToPixel(world[0] * kRadPerDeg, world[1] * kRadPerDeg, x, y));
                // The library's pixels count from 1 and the chart's from 0, hence the shift on
                // both axes.
                EXPECT_NEAR(x, pixcrd[0] - 1.0, 1e-6) << dra << " " << ddec << " rot " << rotDeg;
                EXPECT_NEAR(y, pixcrd[1] - 1.0, 1e-6) << dra << " " << ddec << " rot " << rotDeg;
            }
        // wcsini allocates arrays inside the struct, and a new struct is set up for the next
        // rotation, so they are released here.
        wcsfree(&wcs);
    }
}
#endif

#if defined(ORVETICA_TEST_ERFA)
TEST_F(ChartProjection, HorizontalCoordinatesMatchErfaBothWays)
{
    const double lon = 6.9, lat = 46.2;
    const double phi = lat * kRadPerDeg;
    for (double jd = kChartTestJD; jd < kChartTestJD + 1.0; jd += 0.173)
        for (double ra = 0.1; ra < 2 * kPi; ra += 0.7)
            for (double dec = -1.4; dec <= 1.4; dec += 0.35) {
                // Local sidereal time is the Greenwich value plus the east longitude, both in
                // degrees. ERFA works from the hour angle, which is this time minus the right
                // ascension.
                const double lst = (SiderealTimeGMST(jd) + lon) * kRadPerDeg;
                double az, alt, eaz, ealt;
                EquatorialToHorizontal(ra, dec, lon, lat, jd, az, alt);
                eraHd2ae(lst - ra, dec, phi, &eaz, &ealt);
                EXPECT_NEAR(alt, ealt, 1e-9);
                // Azimuths just either side of north may differ by a full turn, so the difference
                // is reduced to the nearest multiple before it is compared. The range checks below
                // pin down which turn is returned.
                EXPECT_NEAR(std::remainder(az - eaz, 2 * kPi), 0.0, 1e-9);
                EXPECT_GE(az, 0.0);
                EXPECT_LT(az, 2 * kPi);

                double ha, edec, ra2, dec2;
                eraAe2hd(az, alt, phi, &ha, &edec);
                // The way back starts from the azimuth and altitude just computed, and ERFA gets
                // the same pair, so both inverses are judged on equal input.
                HorizontalToEquatorial(az, alt, lon, lat, jd, ra2, dec2);
                EXPECT_NEAR(dec2, edec, 1e-9);
                EXPECT_NEAR(std::remainder(ra2 - (lst - ha), 2 * kPi), 0.0, 1e-9);
                EXPECT_GE(ra2, 0.0);
                EXPECT_LT(ra2, 2 * kPi);
            }
}

TEST_F(ChartProjection, MeanObliquityMatchesErfaFrom1800To2200)
{
    // Steps of seven Julian years cross the four centuries. ERFA takes the date in two parts, here
    // split at 2400000.5, and the tolerance is 0.02 arcseconds expressed in radians.
    for (double jd = 2378496.5; jd <= 2524593.5; jd += 365.25 * 7)
        EXPECT_NEAR(MeanObliquity(jd), eraObl80(2400000.5, jd - 2400000.5), 0.02 / 3600.0 * kRadPerDeg) << jd;
}

// North on a horizon chart at its centre points where north points on an
// equatorial chart of the same centre turned by minus the parallactic angle;
// the mirror changes neither (symbols mirror themselves).
TEST_F(ChartProjection, NorthAngleOfHorizonChartIsTheEquatorialRotation)
{
    for (const bool mirror : {false, true})
        for (const double ra : {30.0, 150.0, 260.0}) {
            TAChart horizon;
            Setup(horizon, 20.0, true, mirror, 0.0, ra, 25.0);
            double raC, decC;
            // The centre is read back because SetCentre rounds it, and the hour angle has to
            // belong to the centre the chart really uses.
            horizon.GetCentre(raC, decC);
            const double ha = horizon.LST - raC * kRadPerDeg;
            const double q = eraHd2pa(ha, decC * kRadPerDeg, horizon.SiteLat * kRadPerDeg);
            const double north = horizon.NorthAngleAt(horizon.CentreX, horizon.CentreY);
            EXPECT_NEAR(std::remainder(north + q, 2 * kPi), 0.0, 1e-9) << ra;

            TAChart equatorial;
            Setup(equatorial, 20.0, false, mirror, 0.0, raC, decC);
            // The equatorial chart is turned by the angle measured on the horizon chart, so both
            // should now show north in the same direction.
            equatorial.SetRotation(north);
            // On an equatorial chart the north angle is the rotation itself wherever it is asked
            // for, which is why a pixel away from the centre will do.
            EXPECT_NEAR(equatorial.NorthAngleAt(1.0, 2.0), north, 1e-12);
            // The point a degree north lies in the same screen direction.
            double hx, hy, ex, ey;
            ASSERT_TRUE(horizon.RaDecToPixel(raC * kRadPerDeg, (decC + 1) * kRadPerDeg, hx, hy));
            ASSERT_TRUE(equatorial.RaDecToPixel(raC * kRadPerDeg, (decC + 1) * kRadPerDeg, ex, ey));
            const double ah = std::atan2(hy - horizon.CentreY, hx - horizon.CentreX);
            const double ae = std::atan2(ey - equatorial.CentreY, ex - equatorial.CentreX);
            EXPECT_NEAR(std::remainder(ah - ae, 2 * kPi), 0.0, 1e-9) << ra << " mirror " << mirror;
        }
}
#endif

// At 1e20 neighbouring doubles are 16384 apart, so subtracting 360 changes nothing, and a loop
// that reduced the angle in such steps would not end.
TEST_F(ChartProjection, HorizontalToEquatorialReturnsForAnAbsurdLongitude)
{
    double ra = -1, dec = -1;
    HorizontalToEquatorial(1.0, 0.5, 1e20, 45.0, kChartTestJD, ra, dec);
    EXPECT_GE(ra, 0.0);
    EXPECT_LT(ra, 2 * kPi);
    EXPECT_TRUE(std::isfinite(dec));
    // The option has to be set before the chart is created, since the chart picks up its site at
    // that moment.
    GlobalOptions.Observatory.Lon = 1e20;
    TAChart chart;
    chart.AltAzMode = true;
    chart.SetCentre(10.0, 10.0);
    chart.SetCentreAltAz(1.0, 0.5);
    double raC, decC;
    chart.GetCentre(raC, decC);
    EXPECT_TRUE(std::isfinite(raC) && std::isfinite(decC));
}

TEST_F(ChartProjection, FieldRotationCentreAndSizeAreClamped)
{
    TAChart chart;
    chart.SetField(0.01);
    EXPECT_EQ(chart.Field, 0.05);
    // The limiting magnitude is capped at 30 for the narrowest field. The wider fields below get
    // smaller values.
    EXPECT_EQ(chart.LimitMag, 30.0f);
    chart.SetField(100.0);
    EXPECT_EQ(chart.Field, 60.0);
    EXPECT_EQ(chart.ProjectionConstant, 0.9);
    EXPECT_NEAR(chart.LimitMag, 4.855, 0.001);
    EXPECT_FLOAT_EQ(chart.StarMagOffset, static_cast<float>(1.76 * std::log(60.0) + 0.47));
    chart.SetField(45.0);
    // The constant follows 0.03 x (field - 30) at the values tested: 0.45 at 45 degrees, 0.6 at
    // the default 50 and 0.9 at 60.
    EXPECT_NEAR(chart.ProjectionConstant, 0.45, 1e-15);
    chart.SetField(1.0);
    EXPECT_FLOAT_EQ(chart.LimitMag, 15.5f);
    EXPECT_DOUBLE_EQ(chart.Scale, 60.0 * chart.Height);
    EXPECT_DOUBLE_EQ(chart.TrueFieldWidth(), 1.0);
    chart.SetField(60.0);
    // With k above 0 the chart's edges show more sky than the nominal field, so the true width
    // exceeds the 60 degrees that were set.
    EXPECT_GT(chart.TrueFieldWidth(), 60.0);

    struct RotationCase
    {
        double Deg;
        bool Rotated;
    };
    // Angles up to half a degree from a full turn count as no rotation: 359.6 is 0.4 short of one.
    // By contrast -359.4 equals 0.6 and is kept.
    for (const RotationCase rc : {RotationCase{0.4, false},
                                  {359.6, false},
                                  {-0.5, false},
                                  {0.6, true},
                                  {-359.4, true},
                                  {370.0, true},
                                  {725.0, false}}) {
        chart.SetRotation(rc.Deg * kRadPerDeg);
        EXPECT_EQ(chart.Rotated, rc.Rotated) << rc.Deg;
        // A rotation that is dropped must become exactly zero, not just small, so that the flag
        // and the angle agree. SinRot is stored separately and has to follow the same value.
        EXPECT_EQ(chart.Rotation != 0.0, rc.Rotated) << rc.Deg;
        EXPECT_DOUBLE_EQ(chart.SinRot, std::sin(chart.Rotation));
    }
    chart.SetRotation(0.0);

    // Right ascension 360 wraps to 0, and Dec stops one arcsecond short of the pole: 90 - 1/3600 =
    // 89.99972222.
    chart.SetCentre(360.0, 95.0);
    double ra, dec;
    chart.GetCentre(ra, dec);
    EXPECT_NEAR(ra, 0.0, 1e-6);
    EXPECT_NEAR(dec, 89.99972222, 1e-6);
    // The centre is rounded to a tenth of an arcsecond: 12.345678 degrees is 44444.44 arcseconds,
    // stored as 44444.4, or 12.3456667. The tiny negative right ascension rounds to 0 and does not
    // come back as nearly 360.
    chart.SetCentre(-0.00001, 12.345678);
    chart.GetCentre(ra, dec);
    EXPECT_NEAR(ra, 0.0, 1e-9);
    EXPECT_NEAR(dec, 12.3456667, 1e-7);
    chart.SetCentre(-10.0, 0.0);
    chart.GetCentre(ra, dec);
    EXPECT_NEAR(ra, 350.0, 1e-9);

    // Sizes are held between 1 and 8000. The centre is (size - 1) / 2, which gives 0 for a single
    // column and 3999.5 for 8000 rows.
    chart.SetSize(0, 9000);
    EXPECT_EQ(chart.Width, 1);
    EXPECT_EQ(chart.Height, 8000);
    EXPECT_EQ(chart.CentreX, 0.0);
    EXPECT_EQ(chart.CentreY, 3999.5);
}

TEST_F(ChartProjection, CreateSetsItsDefaults)
{
    TAChart chart;
    EXPECT_EQ(chart.Width, 500);
    EXPECT_EQ(chart.Height, 300);
    EXPECT_EQ(chart.CentreX, 249.5);
    EXPECT_EQ(chart.Field, 50.0);
    EXPECT_NEAR(chart.ProjectionConstant, 0.6, 1e-15);
    double ra, dec;
    chart.GetCentre(ra, dec);
    EXPECT_NEAR(ra, 90.0, 1e-9);
    EXPECT_NEAR(dec, 0.0, 1e-9);
    // Rounding a date that is already on a whole minute returns the same double, so equality shows
    // that the chart stored a rounded one.
    EXPECT_EQ(chart.JD, RoundJulianDateToMinute(chart.JD));
    // One array holds both sets of texts: the eight compass points at 0 to 7, then the planet
    // labels from 8 to 17.
    EXPECT_EQ(chart.Labels[0], "N");
    EXPECT_EQ(chart.Labels[7], "NW");
    EXPECT_EQ(chart.Labels[8], "MO");
    EXPECT_EQ(chart.Labels[17], "PL");
    EXPECT_EQ(chart.SiteLon, 6.9);
}

TEST_F(ChartProjection, LabelTextsSplitAtCommasAndStopAtLongPieces)
{
    TAChart chart;
    // When the text runs out, the remaining compass entries are blanked and do not keep their old
    // values.
    chart.SetCompassLabels("North,NE");
    EXPECT_EQ(chart.Labels[0], "North");
    EXPECT_EQ(chart.Labels[1], "NE");
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(chart.Labels[i], "") << i;
    chart.SetCompassLabels("A,B,C,D,E,F,G,H");
    // The ten-letter piece ends the parsing at once, so C, D and what follows stay as they were.
    // This differs from a text that simply ends early.
    chart.SetCompassLabels("x,y,TenLetters,z");
    EXPECT_EQ(chart.Labels[0], "x");
    EXPECT_EQ(chart.Labels[1], "y");
    EXPECT_EQ(chart.Labels[2], "C");
    EXPECT_EQ(chart.Labels[3], "D");
    chart.SetPlanetLabels("Mond,Merkur");
    EXPECT_EQ(chart.Labels[8], "Mond");
    EXPECT_EQ(chart.Labels[9], "Merkur");
    EXPECT_EQ(chart.Labels[10], "");
    // Setting the planet labels leaves the compass part alone, so the last compass entry is still
    // H.
    EXPECT_EQ(chart.Labels[7], "H");
}

TEST_F(ChartProjection, JulianDatesRoundToTheMinute)
{
    // 29 seconds go down to the minute and 31 go up to the next one.
    EXPECT_EQ(RoundJulianDateToMinute(2451545.0 + 29.0 / 86400.0), 2451545.0);
    EXPECT_DOUBLE_EQ(RoundJulianDateToMinute(2451545.0 + 31.0 / 86400.0), 2451545.0 + 1.0 / 1440.0);
    // A Julian date ending in .5 is midnight, so 31 seconds before it round back to 23:59 of the
    // previous day.
    EXPECT_DOUBLE_EQ(RoundJulianDateToMinute(2451544.5 - 31.0 / 86400.0), 2451544.5 - 1.0 / 1440.0);
    // The terms that grow with time vanish at this epoch, leaving the constant of the formula in
    // degrees.
    EXPECT_DOUBLE_EQ(SiderealTimeGMST(2451545.0), 280.46061837);
}

TEST_F(ChartProjection, DragMovesTheSkyWithThePointer)
{
    for (const bool altAz : {false, true})
        for (const bool mirror : {false, true})
            for (const double rot : {0.0, 40.0}) {
                TAChart chart;
                Setup(chart, 5.0, altAz, mirror, rot, 83.8, 20.0);
                // The pointer in chart pixels as the window hands it over.
                const int32_t sx = 300, sy = 200;
                // The sky point under the pointer is noted before the drag begins, so it can be
                // looked up again in the moved chart.
                double ra, dec;
                chart.PixelToRaDec(sx, sy, ra, dec);
                chart.BeginDrag(sx, sy);
                EXPECT_TRUE(chart.Dragging);
                chart.DragTo(sx + 12, sy - 7);
                double x, y;
                ASSERT_TRUE(chart.RaDecToPixel(ra, dec, x, y));
                // The step is computed for the field's middle and cos Dec of
                // the start, so the sky follows to about a pixel.
                EXPECT_NEAR(x, sx + 12, 1.5) << altAz << mirror << rot;
                EXPECT_NEAR(y, sy - 7, 1.5) << altAz << mirror << rot;
                chart.EndDrag();
                double ra0, dec0;
                chart.GetCentre(ra0, dec0);
                // Once the drag has ended, a further pointer move must leave the centre exactly as
                // it was, hence the strict equality.
                chart.DragTo(0, 0);
                double ra1, dec1;
                chart.GetCentre(ra1, dec1);
                EXPECT_EQ(ra0, ra1);
                EXPECT_EQ(dec0, dec1);
            }
}

TEST_F(ChartProjection, GridLabelFindersPlaceOnTheirScanLines)
{
    TAChart chart;
    Setup(chart, 10.0, false, false, 0.0, 83.8, 10.0);
    int32_t x = 0, y = 0;
    // Dec 12 crosses the right-hand column.
    ASSERT_TRUE(chart.DecLabelPosition(12.0, x, y));
    // The label stands 30 pixels left of the column at 0.99 of the width: 792 - 30 = 762. The
    // check below reads the sky at that place itself.
    EXPECT_EQ(x, static_cast<int32_t>(std::nearbyint(0.99 * 800)) - 30);
    double ra, dec;
    chart.PixelToRaDec(x, y, ra, dec);
    EXPECT_NEAR(dec * kDegPerRad, 12.0, 2.0 / chart.PixelsPerDegree());
    // RA 82 crosses the row 25 pixels below the top.
    ASSERT_TRUE(chart.RALabelPosition(82.0, x, y));
    // Rows count upward, so 25 pixels below the top is 575. The tolerance is divided by cos Dec
    // because a pixel spans more right ascension away from the equator.
    EXPECT_EQ(y, 600 - 25);
    chart.PixelToRaDec(x, y, ra, dec);
    EXPECT_NEAR(ra * kDegPerRad, 82.0, 2.0 / chart.PixelsPerDegree() / std::cos(dec));
    // A meridian far outside the view has no place.
    EXPECT_FALSE(chart.RALabelPosition(200.0, x, y));
    // The pole is 80 degrees from this centre and hidden at k = 0, and the distance is then
    // reported as this large value.
    EXPECT_EQ(chart.PoleDistanceFromView(), 1000000.0);

    // The north pole well inside the chart, the meridian's point off the
    // chart: no label.
    TAChart polar;
    Setup(polar, 3.0, false, false, 0.0, 0.0, 89.0);
    // The distance is negative when the pole lies inside the chart. Here it is one degree above
    // the centre of a three-degree field.
    EXPECT_LT(polar.PoleDistanceFromView(), -20.0);
    EXPECT_FALSE(polar.RALabelPosition(180.0, x, y));
    // With the pole inside, the label goes on the meridian 0.4 W north of
    // the centre when that lies inside the margin.
    TAChart nearPole;
    Setup(nearPole, 10.0, false, false, 0.0, 0.0, 85.5);
    EXPECT_LT(nearPole.PoleDistanceFromView(), 40.0);
    ASSERT_TRUE(nearPole.RALabelPosition(30.0, x, y));
    nearPole.PixelToRaDec(x, y, ra, dec);
    EXPECT_NEAR(ra * kDegPerRad, 30.0, 1.0);
}

// The labels of one grid share the samples of their search: each meridian's
// and each parallel's label lands where a search of its own puts it,
// whatever the order, on charts turned, mirrored, across RA 0 and with the
// pole off and inside.
TEST_F(ChartProjection, GridLabelsOfOneGridShareTheirSearch)
{
    struct Case
    {
        double Field, Rotation, Ra, Dec;
        bool Mirror;
    };
    const Case cases[] = {{10.0, 0.0, 83.8, 10.0, false},
                          {5.0, 30.0, 1.0, -20.0, false},
                          {30.0, 110.0, 359.0, 60.0, true},
                          {8.0, 0.0, 180.0, 82.0, false},
                          {60.0, -45.0, 270.0, -75.0, true}};
    int32_t onColumn = 0, onDecRow = 0;
    for (const Case& c : cases) {
        TAChart chart;
        Setup(chart, c.Field, false, c.Mirror, c.Rotation, c.Ra, c.Dec);
        // The samples belong to one view, so a fresh scan is made for each chart and then passed
        // to all of its label searches.
        TRALabelScan shared;
        int32_t found = 0;
        for (const double step : {1.0, -3.0, 7.0})
            for (double ra = c.Ra - c.Field * 2; ra <= c.Ra + c.Field * 2; ra += std::fabs(step)) {
                // A negative step walks the labels downward by reflecting them about the centre:
                // with the centre at 83.8 and a field of 10, the first label is 103.8 instead of
                // 63.8. This asks the shared scan for its samples in another order.
                const double label = step < 0 ? 2 * c.Ra - ra : ra;
                // Both pairs start from the same values, because the outputs are compared even
                // when no place is found.
                int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
                const bool alone = chart.RALabelPosition(label, x1, y1);
                ASSERT_EQ(chart.RALabelPosition(label, x2, y2, shared), alone) << label;
                EXPECT_EQ(x1, x2) << label;
                EXPECT_EQ(y1, y2) << label;
                if (!alone) continue;
                ++found;
                // Off the top row the label goes on the left-hand column.
                if (y1 == 600 - 25 || x1 != 38) continue;
                ++onColumn;
                double ra1, dec1;
                chart.PixelToRaDec(x1, y1, ra1, dec1);
                // Labels may run outside 0 to 360, for instance -9 around a centre at 1, while the
                // chart returns 351. Reducing the difference by full turns makes these equal.
                const double miss = std::remainder(ra1 * kDegPerRad - label, 360.0);
                EXPECT_LT(std::fabs(miss), 3.0 / chart.PixelsPerDegree() / std::cos(dec1)) << label;
            }
        EXPECT_GT(found, 0) << c.Ra << " " << c.Dec;

        TDecLabelScan sharedDec;
        // The parallels are asked for outward to one side and then to the other, so the second
        // half jumps back across samples already taken.
        for (const double sign : {1.0, -1.0})
            for (double k = 0; k <= 24; ++k) {
                // Near a pole the steps would reach or pass it: from -75 with a step of 7.5 the
                // second one gives -90, which is held at -89.
                const double label = std::clamp(c.Dec + sign * k * c.Field / 8, -89.0, 89.0);
                int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
                const bool alone = chart.DecLabelPosition(label, x1, y1);
                ASSERT_EQ(chart.DecLabelPosition(label, x2, y2, sharedDec), alone) << label;
                EXPECT_EQ(x1, x2) << label;
                EXPECT_EQ(y1, y2) << label;
                if (!alone) continue;
                double ra1, dec1;
                chart.PixelToRaDec(x1, y1, ra1, dec1);
                // Unlike right ascension, a step in Dec covers the same angle everywhere, so the
                // tolerance needs no cosine.
                EXPECT_LT(std::fabs(dec1 * kDegPerRad - label), 3.0 / chart.PixelsPerDegree()) << label;
                // Off the right-hand column the label goes on a row.
                if (x1 != static_cast<int32_t>(std::nearbyint(0.99 * 800)) - 30) ++onDecRow;
            }
    }
    // These counts show that the fallback places were really reached. Without them the test could
    // pass with labels on the first scan line alone.
    EXPECT_GT(onColumn, 0);
    EXPECT_GT(onDecRow, 0);
}

TEST_F(ChartProjection, EclipticAngleFollowsTheEclipticOnTheChart)
{
    TAChart chart;
    // At the vernal equinox the ecliptic climbs eastward by the obliquity:
    // east is left, so the direction towards smaller longitude points right
    // and down.
    Setup(chart, 10.0, false, false, 0.0, 0.0, 0.0);
    // The result is in radians, about -0.409 here, and negative means downward because chart rows
    // grow upward.
    const double a = chart.EclipticAngleAt(0.0, 0.0);
    EXPECT_NEAR(a, -MeanObliquity(chart.JD), 1e-4);
}

} // namespace chart_projection_test
} // namespace ov
