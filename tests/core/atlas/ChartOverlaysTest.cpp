// The atlas drawing target on a surface and on a page, and the sky overlays
// drawn through it: lit pixels checked against the sky positions they stand
// for, grid steps read back from the labels, the ground, and Orion's figure
// against the real stars.

#include "RecordingAtlasCanvas.h"

#include "atlas/ChartOverlays.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasTarget.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace ov {
namespace chart_overlays_test {

using test::TAtlasCanvasCall;
using test::TRecordingAtlasCanvas;

constexpr uint32_t kOverlayBlack = 0;
constexpr double kOverlayJD = 2461120.395833333;

class ChartOverlays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        GlobalOptions.Observatory.Lon = 6.9;
        GlobalOptions.Observatory.Lat = 46.2;
        surface.SetSize(400, 300);
        surface.Fill(kOverlayBlack);
    }
    void TearDown() override { ResetGlobalOptions(); }

    void Chart(double field, double ra, double dec, bool altAz = false)
    {
        chart.SetSize(surface.Width, surface.Height);
        chart.SetDate(kOverlayJD);
        chart.AltAzMode = altAz;
        chart.SetField(field);
        chart.SetCentre(ra, dec);
        InitScreenTarget(screen, &canvas, &surface, chart.Width, chart.Height);
    }
    // Centres the chart on an azimuth and altitude (degrees).
    void ChartAltAz(double field, double az, double alt)
    {
        Chart(field, 0.0, 0.0, true);
        chart.SetCentreAltAz(az * kRadPerDeg, alt * kRadPerDeg);
    }
    std::vector<std::pair<int32_t, int32_t>> LitPixels() const
    {
        std::vector<std::pair<int32_t, int32_t>> lit;
        for (int32_t y = 0; y < surface.Height; ++y)
            for (int32_t x = 0; x < surface.Width; ++x)
                if ((surface.GetPixel(x, y) & 0xFFFFFF) != 0) lit.emplace_back(x, y);
        return lit;
    }

    TAChart chart;
    TImg32 surface{false};
    TRecordingAtlasCanvas canvas;
    TAtlasTarget screen;
};

// A print target over the whole chart, one device pixel per chart pixel,
// whose device y grows downward from 0.
TAtlasTarget PageOf(const TAChart& chart, TRecordingAtlasCanvas& canvas)
{
    TAtlasTarget page;
    InitPrintTarget(page, &canvas, {0, 0, chart.Width - 1, chart.Height}, 1.0, 1.0);
    return page;
}

// The pen lines a canvas received, as MoveTo-LineTo pairs in device pixels.
std::vector<std::array<int32_t, 4>> PenLines(const TRecordingAtlasCanvas& canvas)
{
    std::vector<std::array<int32_t, 4>> lines;
    int32_t px = 0, py = 0;
    for (const TAtlasCanvasCall& c : canvas.Calls) {
        if (c.Kind == TAtlasCanvasCall::MoveTo) {
            px = c.Args[0];
            py = c.Args[1];
        } else if (c.Kind == TAtlasCanvasCall::LineTo) {
            lines.push_back({px, py, c.Args[0], c.Args[1]});
            px = c.Args[0];
            py = c.Args[1];
        }
    }
    return lines;
}

TEST_F(ChartOverlays, TargetsMapChartPixelsToTheirDevices)
{
    TAtlasTarget page;
    InitPrintTarget(page, &canvas, {100, 50, 900, 650}, 2.0, 2.0);
    EXPECT_TRUE(page.IsCanvasOnly());
    const TPoint origin = page.ToDevice(0.0, 0.0);
    EXPECT_EQ(origin.x, 100);
    EXPECT_EQ(origin.y, 649);
    page.Line(0.0, 0.0, 10.25, 3.0, 0x123456);
    page.Line(600000.0, 600000.0, 1.0, 1.0, 0x123456);
    ASSERT_EQ(PenLines(canvas).size(), 1u);
    EXPECT_EQ(PenLines(canvas)[0], (std::array<int32_t, 4>{100, 649, 120, 643}));

    // Texts: centred by half their width, raised by text heights.
    page.Text(10.0, 10.0, "ABCD", true, 0.5);
    ASSERT_EQ(canvas.Texts().size(), 1u);
    EXPECT_EQ(canvas.Texts()[0].Args, (std::vector<int32_t>{120 - 14, 629 - 6}));

    Chart(10.0, 0.0, 0.0);
    EXPECT_FALSE(screen.IsCanvasOnly());
    canvas.Calls.clear();
    screen.MoveTo(3.0, 3.0);
    screen.LineTo(30.0, 3.0);
    EXPECT_TRUE(canvas.Calls.empty());
    screen.Line(600000.0, 600000.0, 10.0, 10.0, 0xFFFFFF);
    EXPECT_TRUE(LitPixels().empty());
    screen.Line(10.0, 20.0, 60.0, 20.0, 0xFFFFFF);
    EXPECT_NE(surface.GetPixel(35, 20) & 0xFFFFFF, 0u);
    EXPECT_EQ(surface.GetPixel(35, 30) & 0xFFFFFF, 0u);

    GlobalOptions.Atlas.FontOutline = true;
    screen.Text(50.0, 20.0, "M 42", false, -0.4);
    ASSERT_EQ(canvas.Texts().size(), 1u);
    EXPECT_EQ(canvas.Texts()[0].Kind, TAtlasCanvasCall::HaloText);
    EXPECT_TRUE(canvas.Texts()[0].Halo);
    // Surface row 20 is window row 299 - 20; lowered by 0.4 x 12 -> 5 pixels.
    EXPECT_EQ(canvas.Texts()[0].Args, (std::vector<int32_t>{50, 279 + 5}));
}

TEST_F(ChartOverlays, DottedLinesOnTheSurfaceLightAQuarterOfTheDots)
{
    Chart(10.0, 0.0, 0.0);
    screen.DottedLine(10.0, 100.0, 210.0, 100.0, 0xFFFFFF);
    const size_t dotted = LitPixels().size();
    surface.Fill(kOverlayBlack);
    screen.Line(10.0, 100.0, 210.0, 100.0, 0xFFFFFF);
    const size_t solid = LitPixels().size();
    EXPECT_GT(dotted, 0u);
    EXPECT_LT(dotted * 3, solid);
}

TEST_F(ChartOverlays, HorizonLineFollowsTheHorizonOnPagesOnly)
{
    ChartAltAz(40.0, 180.0, 10.0);
    DrawHorizonLine(screen, chart);
    EXPECT_TRUE(canvas.Calls.empty());
    EXPECT_TRUE(LitPixels().empty());

    const TAtlasTarget page = PageOf(chart, canvas);
    DrawHorizonLine(page, chart);
    const auto lines = PenLines(canvas);
    ASSERT_GT(lines.size(), 20u);
    for (const auto& l : lines) {
        // Device row y is chart row Height - 1 - y.
        const double s = chart.AltitudeAtPixel(l[2], chart.Height - 1 - l[3]);
        EXPECT_NEAR(std::asin(s), kChartHorizonAltitude, 1.0 / chart.PixelsPerDegree() * kRadPerDeg);
    }

    // Looking up high with a narrow field, no horizon point projects.
    canvas.Calls.clear();
    ChartAltAz(5.0, 180.0, 80.0);
    DrawHorizonLine(PageOf(chart, canvas), chart);
    EXPECT_TRUE(canvas.Calls.empty());
}

TEST_F(ChartOverlays, CompassLabelsSitBelowTheHorizon)
{
    ChartAltAz(60.0, 180.0, 15.0);
    DrawCompassLabels(screen, chart);
    std::set<std::string> labels;
    for (const TAtlasCanvasCall& t : canvas.Texts()) {
        labels.insert(t.Text);
        EXPECT_EQ(t.Colour, 0xA0B0C0u);
    }
    EXPECT_TRUE(labels.count("S"));
    EXPECT_FALSE(labels.count("N"));
    EXPECT_TRUE(canvas.Transparent);
    // A page keeps the font colour it was given.
    canvas.Calls.clear();
    canvas.SetFontColor(0x123456);
    DrawCompassLabels(PageOf(chart, canvas), chart);
    ASSERT_FALSE(canvas.Texts().empty());
    for (const TAtlasCanvasCall& t : canvas.Texts())
        EXPECT_EQ(t.Colour, 0x123456u);
}

// Every lit pixel of the grid lies on a meridian or a declination circle of
// the step the labels show.
TEST_F(ChartOverlays, EquatorialGridLinesLieOnTheirCirclesAndLabelsShowTheSteps)
{
    struct GridCase
    {
        double Field, Dec;
        double RAStepMinutes, DecStepArcmin;
    };
    for (const GridCase g :
         {GridCase{1.0, 0.5, 1.0, 15.0}, {60.0, 20.0, 60.0, 900.0}, {8.0, 40.0, 0.0, 0.0}}) {
        surface.Fill(kOverlayBlack);
        canvas.Calls.clear();
        Chart(g.Field, 83.8, g.Dec);
        DrawEquatorialGrid(screen, chart);
        std::vector<double> ras, decs;
        for (const TAtlasCanvasCall& t : canvas.Texts()) {
            int a = 0, b = 0, c = 0;
            const bool isDec = t.Text[0] == '+' || t.Text[0] == '-';
            const int n = std::sscanf(t.Text.c_str() + (isDec ? 1 : 0), "%d %d %d", &a, &b, &c);
            ASSERT_GE(n, 1) << t.Text;
            const double v = a + b / 60.0 + c / 3600.0;
            (isDec ? decs : ras).push_back(isDec && t.Text[0] == '-' ? -v : v);
            EXPECT_EQ(t.Colour, 0x909090u);
        }
        ASSERT_GE(ras.size(), 2u) << g.Field;
        ASSERT_GE(decs.size(), 2u) << g.Field;
        const double raStep = std::fabs(ras[1] - ras[0]) * 60.0;
        const double decStep = std::fabs(decs[1] - decs[0]) * 60.0;
        if (g.RAStepMinutes > 0) {
            EXPECT_NEAR(raStep, g.RAStepMinutes, 1e-6) << g.Field;
            EXPECT_NEAR(decStep, g.DecStepArcmin, 1e-6) << g.Field;
        }
        if (g.Field > 30) continue;
        // At small fields the grid is nearly square: a pixel's distance to
        // the nearest line in pixels from its RA and Dec.
        const auto lit = LitPixels();
        ASSERT_GT(lit.size(), 200u);
        const double ppd = chart.PixelsPerDegree();
        for (const auto& [x, y] : lit) {
            double ra, dec;
            chart.PixelToRaDec(x, y, ra, dec);
            const double raDeg = ra * kDegPerRad, decDeg = dec * kDegPerRad;
            const double raStepDeg = raStep / 4.0, decStepDeg = decStep / 60.0;
            const double dRa = std::fabs(std::remainder(raDeg, raStepDeg)) * std::cos(dec) * ppd;
            const double dDec = std::fabs(std::remainder(decDeg, decStepDeg)) * ppd;
            EXPECT_LE(std::min(dRa, dDec), 1.5) << x << "," << y << " field " << g.Field;
        }
    }
}

TEST_F(ChartOverlays, AltAzGridMarksTheMeridianAndTheZenith)
{
    ChartAltAz(60.0, 180.0, 70.0);
    DrawAltAzGrid(screen, chart);
    std::set<std::string> labels;
    for (const TAtlasCanvasCall& t : canvas.Texts()) {
        labels.insert(t.Text);
        EXPECT_EQ(t.Colour, 0x8080A0u);
    }
    for (const char* l : {"40", "60", "80", "E", "W"})
        EXPECT_TRUE(labels.count(l)) << l;
    // Lit pixels lie on the south meridian (the middle column), on a tick
    // (every 10 degrees of altitude) or on the zenith mark (between the
    // points 8 degrees east and west of the zenith at this field).
    double ex, ey, wx, wy;
    ASSERT_TRUE(chart.AltAzToPixel(std::numbers::pi / 2, 82.0 * kRadPerDeg, ex, ey));
    ASSERT_TRUE(chart.AltAzToPixel(3 * std::numbers::pi / 2, 82.0 * kRadPerDeg, wx, wy));
    const auto lit = LitPixels();
    ASSERT_GT(lit.size(), 100u);
    const double pixelDeg = 1.5 / chart.PixelsPerDegree() * 2.0;
    for (const auto& [x, y] : lit) {
        const double alt = std::asin(chart.AltitudeAtPixel(x, y)) * kDegPerRad;
        const bool onMeridian = std::fabs(x - chart.CentreX) <= 1.5;
        const bool onTick = std::fabs(std::remainder(alt, 10.0)) <= pixelDeg;
        const bool onMark = std::fabs(y - ey) <= 1.5 && std::fabs(ey - wy) < 0.5 &&
                            x >= std::min(ex, wx) - 1.5 && x <= std::max(ex, wx) + 1.5;
        EXPECT_TRUE(onMeridian || onTick || onMark) << x << "," << y << " alt " << alt;
    }
}

TEST_F(ChartOverlays, GroundFillsBelowTheHorizonAndFadesAcrossIt)
{
    // Everything above: nothing changes.
    ChartAltAz(20.0, 180.0, 50.0);
    ShadeBelowHorizon(surface, chart);
    EXPECT_TRUE(LitPixels().empty());
    // Everything below: every pixel is ground.
    ChartAltAz(20.0, 180.0, -40.0);
    ShadeBelowHorizon(surface, chart);
    for (int32_t y = 0; y < surface.Height; ++y)
        for (int32_t x = 0; x < surface.Width; ++x)
            ASSERT_EQ(surface.GetPixel(x, y), kChartGroundColour);
    // Across: the bottom is ground, the top untouched, and each column goes
    // from one to the other without a step back.
    surface.Fill(kOverlayBlack);
    ChartAltAz(20.0, 180.0, 3.0);
    ShadeBelowHorizon(surface, chart);
    int32_t blended = 0;
    for (int32_t x = 0; x < surface.Width; ++x) {
        EXPECT_EQ(surface.GetPixel(x, 0), kChartGroundColour);
        EXPECT_EQ(surface.GetPixel(x, surface.Height - 1), kOverlayBlack);
        uint32_t previousGreen = 0x26;
        for (int32_t y = 0; y < surface.Height; ++y) {
            const uint32_t p = surface.GetPixel(x, y);
            const uint32_t green = (p >> 8) & 0xFF;
            EXPECT_LE(green, previousGreen) << x << "," << y;
            previousGreen = green;
            if (p != kChartGroundColour && p != kOverlayBlack) ++blended;
            // Full ground only below the horizon, untouched only above.
            const double s = std::asin(chart.AltitudeAtPixel(x, y)) - kChartHorizonAltitude;
            if (p == kChartGroundColour) {
                EXPECT_LT(s, 0.0);
            }
            if (p == kOverlayBlack) {
                EXPECT_GT(s, -0.001);
            }
        }
    }
    EXPECT_GT(blended, surface.Width / 2);
}

TEST_F(ChartOverlays, EclipticSegmentsFollowTheField)
{
    for (const double field : {60.0, 15.0}) {
        canvas.Calls.clear();
        Chart(field, 90.0, 23.0);
        DrawEcliptic(PageOf(chart, canvas), chart);
        const auto lines = PenLines(canvas);
        ASSERT_GT(lines.size(), 3u);
        for (const auto& l : lines) {
            double ra1, dec1, ra2, dec2;
            chart.PixelToRaDec(l[0], chart.Height - 1 - l[1], ra1, dec1);
            chart.PixelToRaDec(l[2], chart.Height - 1 - l[3], ra2, dec2);
            const double sep = std::acos(std::sin(dec1) * std::sin(dec2) +
                                         std::cos(dec1) * std::cos(dec2) * std::cos(ra1 - ra2)) *
                               kDegPerRad;
            // One segment per 2 degrees of longitude at 60, per 1 at 15;
            // both ends rounded to device pixels.
            EXPECT_NEAR(sep, field > 15 ? 2.0 : 1.0, 2.0 / chart.PixelsPerDegree()) << field;
        }
    }
}

// Betelgeuse and Rigel (python3-ephem's star list) each end a line of the
// figure of Orion.
TEST_F(ChartOverlays, OrionFigurePassesThroughBetelgeuseAndRigel)
{
    Chart(30.0, 83.8, 0.0);
    DrawConstellationLines(screen, chart);
    std::ifstream in(std::string(ORVETICA_TEST_DATA) + "/catalogs/ephem_stars.txt");
    std::string line;
    int32_t found = 0;
    while (std::getline(in, line)) {
        const std::string name = line.substr(0, line.find(','));
        if (name != "Betelgeuse" && name != "Rigel") continue;
        double raH = 0, pm = 0, dec = 0;
        const size_t f2 = line.find(',', line.find(',') + 1);
        ASSERT_EQ(std::sscanf(line.c_str() + f2 + 1, "%lf|%lf,%lf", &raH, &pm, &dec), 3);
        double x, y;
        ASSERT_TRUE(chart.RaDecToPixel(raH * 15.0 * kRadPerDeg, dec * kRadPerDeg, x, y));
        double best = 1e9;
        for (const auto& [px, py] : LitPixels())
            best = std::min(best, std::hypot(px - x, py - y));
        EXPECT_LE(best, 1.0) << name;
        ++found;
    }
    EXPECT_EQ(found, 2);
}

TEST_F(ChartOverlays, ConstellationNamesAndBoundaries)
{
    Chart(30.0, 83.8, 0.0);
    DrawConstellationNames(screen, chart);
    std::set<std::string> names;
    for (const TAtlasCanvasCall& t : canvas.Texts()) {
        names.insert(t.Text);
        EXPECT_EQ(t.Colour, 0x845C34u);
    }
    EXPECT_TRUE(names.count("ORI"));
    EXPECT_FALSE(names.count("UMA"));
    DrawConstellationBoundaries(screen, chart);
    EXPECT_GT(LitPixels().size(), 500u);
}

TEST_F(ChartOverlays, SmallFramesBecomeCrossesUnlessDotted)
{
    Chart(10.0, 83.8, 0.0);
    const TAtlasTarget page = PageOf(chart, canvas);
    // A frame about 3 pixels a side at the centre (3 / 30 degree).
    const double h = 1.5 / chart.PixelsPerDegree() * kRadPerDeg;
    const double ra0 = 83.8 * kRadPerDeg;
    const TSkyRaDec small[4] = {{ra0 + h, h}, {ra0 - h, h}, {ra0 - h, -h}, {ra0 + h, -h}};
    DrawQuadrilateral(page, chart, 0xFF, small, false);
    auto lines = PenLines(canvas);
    ASSERT_EQ(lines.size(), 8u);
    // The cross: 15 pixels long, 10 pixels off the centre (which lies
    // between device pixels, so each arm rounds by up to a pixel).
    for (size_t i = 4; i < 8; ++i) {
        const auto& l = lines[i];
        EXPECT_NEAR(std::abs(l[2] - l[0]) + std::abs(l[3] - l[1]), 15, 1);
        const double cx = (chart.Width - 1) / 2.0, cy = chart.Height - 1 - (chart.Height - 1) / 2.0;
        EXPECT_NEAR(std::hypot(l[0] - cx, l[1] - cy), 10.0, 1.0);
    }
    canvas.Calls.clear();
    DrawQuadrilateral(page, chart, 0xFF, small, true);
    EXPECT_EQ(PenLines(canvas).size(), 4u);
    canvas.Calls.clear();
    const double big = 20 * h;
    const TSkyRaDec large[4] = {{ra0 + big, big}, {ra0 - big, big}, {ra0 - big, -big}, {ra0 + big, -big}};
    DrawQuadrilateral(page, chart, 0xFF, large, false);
    EXPECT_EQ(PenLines(canvas).size(), 4u);
}

TEST_F(ChartOverlays, ClosedCurveStrideFollowsItsSize)
{
    Chart(10.0, 83.8, 0.0);
    const TAtlasTarget page = PageOf(chart, canvas);
    struct StrideCase
    {
        double DiameterPx;
        size_t Segments;
    };
    for (const StrideCase sc : {StrideCase{5.0, 8u}, {15.0, 16u}, {30.0, 32u}, {60.0, 64u}}) {
        canvas.Calls.clear();
        // A circle whose points 0 and 32 lie opposite each other.
        const double r = sc.DiameterPx / 2.0 / chart.PixelsPerDegree() * kRadPerDeg;
        std::vector<TSkyRaDec> points(kClosedCurvePoints);
        for (int32_t i = 0; i < kClosedCurvePoints; ++i) {
            const double a = 2.0 * std::numbers::pi * i / 64.0;
            points[i] = {83.8 * kRadPerDeg + r * std::cos(a), r * std::sin(a)};
        }
        DrawClosedCurve(page, chart, 0xFF, points, false);
        EXPECT_EQ(PenLines(canvas).size(), sc.Segments) << sc.DiameterPx;
    }
    canvas.Calls.clear();
    DrawClosedCurve(page, chart, 0xFF, std::vector<TSkyRaDec>(10), false);
    EXPECT_TRUE(canvas.Calls.empty());
}

TEST_F(ChartOverlays, PolylineDrawsCountSegmentsWithinItsPoints)
{
    Chart(10.0, 83.8, 0.0);
    const TAtlasTarget page = PageOf(chart, canvas);
    const double d = 0.5 * kRadPerDeg, ra0 = 83.8 * kRadPerDeg;
    const TSkyRaDec points[4] = {{ra0, 0}, {ra0 + d, 0}, {ra0 + d, d}, {ra0, d}};
    DrawPolyline(page, chart, 0xFF, 2, points);
    EXPECT_EQ(PenLines(canvas).size(), 2u);
    canvas.Calls.clear();
    DrawPolyline(page, chart, 0xFF, 50, points);
    EXPECT_EQ(PenLines(canvas).size(), 3u);
}

} // namespace chart_overlays_test
} // namespace ov
