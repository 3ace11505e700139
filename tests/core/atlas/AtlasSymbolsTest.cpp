// Object symbols on the surface and on paper (sizes read back from the label
// offsets and the printed shapes), printed stars and discs, and the camera
// frame geometry against ERFA's separations and position angles.

#include "RecordingAtlasCanvas.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/AtlasSymbols.h"
#include "atlas/CameraFrames.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasTarget.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"

#include <gtest/gtest.h>

#if defined(ORVETICA_TEST_ERFA)
#include <erfa.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace ov {
namespace atlas_symbols_test {

using test::TAtlasCanvasCall;
using test::TRecordingAtlasCanvas;

// The symbol sits at the middle of the 400 x 300 surface. The expected boxes written as plain
// numbers further down, such as 190, 140, 211, 161 for the globular, are built on 200 and 150, so
// they must change together with these two.
constexpr int32_t kSymbolX = 200;
constexpr int32_t kSymbolY = 150;
constexpr int32_t kSymbolTextHeight = 12;

// The fixture gives a test two places to look: the recording canvas, which keeps the calls made on
// it, and the pixel surface, whose brightness Light() adds up. Both keep their content between
// draws within a test, so a test clears whichever one it is about to measure again.
class AtlasSymbols : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The options are global and the tests switch some of them off, so each test starts from
        // the defaults. The reset must come before the assignments below, or it would wipe them.
        ResetGlobalOptions();
        GlobalOptions.Observatory.Lon = 6.9;
        GlobalOptions.Observatory.Lat = 46.2;
        GlobalOptions.Atlas.ShowVST = true;
        surface.SetSize(400, 300);
        // A black surface makes Light() exactly 0 until something is drawn, which the tests of
        // hidden kinds rely on.
        surface.Fill(0);
    }
    void TearDown() override { ResetGlobalOptions(); }

    // Printing passes no surface, so a printed symbol can show only in the canvas calls, while a
    // screen symbol can be measured with Light() as well. The fixed label "NGC 1" is read back by
    // the test with an infinite axis.
    void Symbol(int32_t kind, int32_t size, float major, float minor, bool print, float mag = 10.0f,
                bool highlight = false)
    {
        DrawObjectSymbol(canvas, print ? nullptr : &surface, kSymbolX, kSymbolY, size, mag, major, minor,
                         0.0f, false, kind, "NGC 1", print, highlight, kSymbolTextHeight);
    }
    // The label's offset from the symbol's x.
    int32_t LabelOffset() const
    {
        // Takes the last text recorded, so a stale label from an earlier symbol would be read if
        // the calls were not cleared first. With no text at all it gives -1, which none of the
        // expected offsets equals.
        const auto texts = canvas.Texts();
        return texts.empty() ? -1 : texts.back().Args[0] - kSymbolX;
    }
    // The sum of the surface's channels, a measure of the light drawn.
    uint64_t Light() const
    {
        uint64_t sum = 0;
        for (int32_t y = 0; y < surface.Height; ++y)
            for (int32_t x = 0; x < surface.Width; ++x) {
                const uint32_t p = surface.GetPixel(x, y);
                // The top byte of the pixel is left out, so only the three colour channels count.
                sum += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
            }
        return sum;
    }

    // A chart of the surface's size on 83.8, +20 and its screen target.
    void FrameChart(double field)
    {
        // The chart has the same size as the surface, so chart pixels and surface pixels agree
        // apart from the direction of y. The centre is given in degrees, whereas the frame
        // functions hand corners and centres back in radians.
        chart.SetSize(surface.Width, surface.Height);
        chart.SetField(field);
        chart.SetCentre(83.8, 20.0);
        InitScreenTarget(target, &canvas, &surface, surface.Width, surface.Height);
    }

    TImg32 surface{false};
    TRecordingAtlasCanvas canvas;
    TAChart chart;
    TAtlasTarget target;
};

// Size by kind, read from the label: X + Round(1.1 Size) + 6 on the screen,
// + 20 on paper.
TEST_F(AtlasSymbols, SizesByKindShowInTheLabelOffset)
{
    struct SizeCase
    {
        int32_t Kind, Size;
        float Major, Minor;
        bool Print;
        // Written as the scaled size plus the margin. For the variable star on the screen, 100 is
        // clamped to 30, 30 div 4 is 7, plus 6 is 13, and Round(14.3) + 6 = 20; on paper 26 gives
        // Round(28.6) + 20 = 49.
        int32_t Offset;
    };
    const SizeCase cases[] = {
        {kSkyKindPlanetaryNebula, 40, 0, 0, false, 11 + 6}, // Size div 4 = 10
        {kSkyKindPlanetaryNebula, 40, 6, 8, false, 9 + 6},  // max(Major, Minor) = 8
        {kSkyKindVariableStar, 100, 0, 0, false, 14 + 6},   // clamp 30, div 4, + 6 = 13
        {kSkyKindVariableStar, 100, 0, 0, true, 29 + 20},   // doubled in print: 26
        {kSkyKindGalaxy, 10, 2, 1, false, 4 + 6},           // Major raised to 4
        {kSkyKindGalaxy, 10, 0, 0, false, 11 + 6},          // SizeY 10, SizeX 9
        {kSkyKindAsteroid, 1000, 0, 0, false, 55 + 6},      // Size div 20 = 50
        {kSkyKindOpenCluster, 1, 0, 0, false, 4 + 6},       // at least 4
        {kSkyKindOpenCluster, 5000, 0, 0, false, 2200 + 6}, // at most 2000
        {kSkyKindSolarSystem, 30, 0, 0, false, 33 + 6},     // no symbol, still a label
    };
    for (const SizeCase& c : cases) {
        canvas.Calls.clear();
        Symbol(c.Kind, c.Size, c.Major, c.Minor, c.Print);
        EXPECT_EQ(LabelOffset(), c.Offset) << c.Kind << " " << c.Size << " " << c.Print;
        const auto texts = canvas.Texts();
        ASSERT_FALSE(texts.empty());
        // The label is centred on the symbol's height: its top is 150 - 12 / 2 = 144, whatever the
        // size of the symbol.
        EXPECT_EQ(texts.back().Args[1], kSymbolY - kSymbolTextHeight / 2);
    }
}

TEST_F(AtlasSymbols, LabelColoursByKindAndHighlight)
{
    struct ColourCase
    {
        int32_t Kind;
        bool Highlight;
        uint32_t Colour;
    };
    for (const ColourCase c : {ColourCase{kSkyKindComet, false, 0x708C70},
                               {kSkyKindNamedStar, false, 0x708090},
                               {kSkyKindVariableStar, false, 0x708478},
                               {kSkyKindGalaxy, false, 0x4070F0},
                               {kSkyKindGalaxy, true, 0x80A0FF}}) {
        canvas.Calls.clear();
        Symbol(c.Kind, 20, 0, 0, false, 10.0f, c.Highlight);
        ASSERT_EQ(canvas.Texts().size(), 1u);
        EXPECT_EQ(canvas.Texts()[0].Colour, c.Colour) << c.Kind;
        EXPECT_EQ(canvas.Texts()[0].Kind, TAtlasCanvasCall::HaloText);
    }
    // Star names sit at the surface width div 512 beside the star.
    canvas.Calls.clear();
    // The size of 40 plays no part here: 400 div 512 is 0, so just the margin of 6 is left.
    Symbol(kSkyKindNamedStar, 40, 0, 0, false);
    EXPECT_EQ(LabelOffset(), 0 + 6);
    canvas.Calls.clear();
    Symbol(kSkyKindGalaxy, 20, 0, 0, true);
    // On paper the label is plain black text, without the halo and the colour by kind used on the
    // screen.
    EXPECT_EQ(canvas.Texts()[0].Colour, 0u);
    EXPECT_EQ(canvas.Texts()[0].Kind, TAtlasCanvasCall::PlainText);
    GlobalOptions.Atlas.ShowLabel = false;
    canvas.Calls.clear();
    Symbol(kSkyKindGalaxy, 20, 0, 0, false);
    EXPECT_TRUE(canvas.Texts().empty());
    EXPECT_GT(Light(), 0u);
}

TEST_F(AtlasSymbols, HiddenKindsDrawNothing)
{
    GlobalOptions.Atlas.ShowOpenCluster = false;
    // One option must silence both ways of drawing: the screen symbol would show in Light(), the
    // printed one in the canvas calls.
    Symbol(kSkyKindOpenCluster, 20, 0, 0, false);
    Symbol(kSkyKindOpenCluster, 20, 0, 0, true);
    EXPECT_TRUE(canvas.Calls.empty());
    EXPECT_EQ(Light(), 0u);
    GlobalOptions.Atlas.ShowUncertain = false;
    Symbol(kSkyKindUnknown, 20, 0, 0, false);
    EXPECT_TRUE(canvas.Calls.empty());
    EXPECT_EQ(Light(), 0u);
}

TEST_F(AtlasSymbols, PrintedShapesFollowTheAxes)
{
    // A galaxy 40 x 20 pixels at PA 0: the Bezier outline spans +-10 across
    // and +-20 along.
    Symbol(kSkyKindGalaxy, 10, 40, 20, true);
    const auto curves = canvas.Of(TAtlasCanvasCall::PolyBezier);
    ASSERT_EQ(curves.size(), 1u);
    const std::vector<int32_t>& pts = curves[0].Args;
    // Thirteen x, y pairs: a closed curve of four cubic segments needs one starting point and
    // three more for each segment.
    ASSERT_EQ(pts.size(), 26u);
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    // Control points are included in the extremes. At position angle 0 they lie on the sides of
    // the ellipse's bounding box, so they do not widen it.
    for (size_t i = 0; i < pts.size(); i += 2) {
        minX = std::min(minX, pts[i]);
        maxX = std::max(maxX, pts[i]);
        minY = std::min(minY, pts[i + 1]);
        maxY = std::max(maxY, pts[i + 1]);
    }
    EXPECT_EQ(minX, kSymbolX - 20);
    EXPECT_EQ(maxX, kSymbolX + 20);
    EXPECT_EQ(minY, kSymbolY - 40);
    EXPECT_EQ(maxY, kSymbolY + 40);
    EXPECT_EQ(pts[0], kSymbolX - 20);
    EXPECT_EQ(pts[1], kSymbolY);

    // A globular of size 4 in print grows by 10 / 4.1: radius Round(9.76).
    canvas.Calls.clear();
    Symbol(kSkyKindGlobularCluster, 4, 0, 0, true);
    const auto arcs = canvas.Of(TAtlasCanvasCall::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    // The radius of 10 gives a box from 200 - 10 to 200 + 10 + 1, the right and bottom edges being
    // exclusive. The start and end points are both the top of the circle, 200, 140, so the arc
    // goes all the way round.
    EXPECT_EQ(arcs[0].Args, (std::vector<int32_t>{190, 140, 211, 161, 200, 140, 200, 140}));
    EXPECT_EQ(canvas.Of(TAtlasCanvasCall::LineTo).size(), 2u);

    // An open cluster is a dotted circle on paper.
    canvas.Calls.clear();
    Symbol(kSkyKindOpenCluster, 20, 0, 0, true);
    ASSERT_EQ(canvas.Of(TAtlasCanvasCall::Arc).size(), 1u);
    EXPECT_EQ(canvas.Of(TAtlasCanvasCall::Arc)[0].Style, TAtlasPenStyle::Dot);
}

TEST_F(AtlasSymbols, MinorBodiesFadeWithMagnitude)
{
    Symbol(kSkyKindAsteroid, 400, 0, 0, false, 14.0f);
    const uint64_t bright = Light();
    // Without a fresh black surface the next symbol would be drawn over the last one and the sums
    // could not be compared.
    surface.Fill(0);
    Symbol(kSkyKindAsteroid, 400, 0, 0, false, 10.0f);
    // Magnitudes 10 and 14 must give the same light, and so must 18 and 21 below: the fading is
    // confined to a range between 14 and 18 and is flat on either side.
    EXPECT_EQ(Light(), bright);
    surface.Fill(0);
    Symbol(kSkyKindAsteroid, 400, 0, 0, false, 18.0f);
    const uint64_t faint = Light();
    surface.Fill(0);
    Symbol(kSkyKindAsteroid, 400, 0, 0, false, 21.0f);
    EXPECT_EQ(Light(), faint);
    // Opacity 0.35 in linear light is about 0.62 once gamma-encoded.
    EXPECT_LT(faint, bright * 7 / 10);
    // The two bounds bracket the expected 0.62, since 0.35 to the power 1 / 2.2 is about 0.62.
    // Blending without the gamma step would give 0.35 and fall below the lower one.
    EXPECT_GT(faint, bright * 5 / 10);
    EXPECT_GT(faint, 0u);
}

// A catalogue Minor of 0 makes the symbol's one axis 0 and its unit pixel
// infinite: the symbol draws what is finite and ends.
TEST_F(AtlasSymbols, ZeroMinorAxisDrawsCleanly)
{
    for (const int32_t kind : {kSkyKindGlobularCluster, kSkyKindPlanetaryNebula, kSkyKindGalaxy}) {
        Symbol(kind, 20, 8, 0, false);
        Symbol(kind, 20, 8, 0, true);
    }
    for (const TAtlasCanvasCall& c : canvas.Calls)
        for (const int32_t v : c.Args)
            EXPECT_LT(std::abs(v), 100000);
    canvas.Calls.clear();
    // Even with an infinite major axis the label must still come out, exactly once.
    Symbol(kSkyKindGlobularCluster, 20, std::numeric_limits<float>::infinity(), 0, false);
    ASSERT_EQ(canvas.Texts().size(), 1u);
    EXPECT_EQ(canvas.Texts()[0].Text, "NGC 1");
}

TEST_F(AtlasSymbols, PrintedStarsAndDiscs)
{
    // Index 28 is one past the faintest that is drawn, 27, and leaves no call at all.
    DrawPrintedStar(canvas, 50, 60, 28, 1);
    EXPECT_TRUE(canvas.Calls.empty());
    DrawPrintedStar(canvas, 50, 60, 5, 1);
    ASSERT_EQ(canvas.Calls.size(), 1u);
    // A radius of 13 about 50, 60: the box runs from 50 - 13 to 50 + 13 + 1, with exclusive right
    // and bottom edges as for the arcs.
    EXPECT_EQ(canvas.Calls[0].Args, (std::vector<int32_t>{37, 47, 64, 74}));
    // The faintest index gives 0.8 (Unit + 1); bright ones at most 100.
    canvas.Calls.clear();
    DrawPrintedStar(canvas, 0, 0, 27, 20);
    DrawPrintedStar(canvas, 0, 0, 0, 20);
    // 0.8 x 21 = 16.8 rounds to a radius of 17, hence -17 to 18.
    EXPECT_EQ(canvas.Calls[0].Args, (std::vector<int32_t>{-17, -17, 18, 18}));
    EXPECT_EQ(canvas.Calls[1].Args, (std::vector<int32_t>{-100, -100, 101, 101}));
    canvas.Calls.clear();
    DrawPrintedDisc(canvas, 0, 0, 1, 5);
    DrawPrintedDisc(canvas, 0, 0, 50000, 5);
    // A disc of 1 is raised to 5, the last argument, and one of 50000 stops at 20000.
    EXPECT_EQ(canvas.Calls[0].Args, (std::vector<int32_t>{-5, -5, 6, 6}));
    EXPECT_EQ(canvas.Calls[1].Args, (std::vector<int32_t>{-20000, -20000, 20001, 20001}));
}

#if defined(ORVETICA_TEST_ERFA)
TEST_F(AtlasSymbols, FrameCornersMatchErfaSeparationsAndPositionAngles)
{
    // Half the width and half the height of a 60' x 40' frame, in radians.
    const double a = 30.0 / 60.0 * kRadPerDeg, b = 20.0 / 60.0 * kRadPerDeg;
    // The corners before the turn, (west, north) in the tangent plane.
    const double raw[4][2] = {{a, b}, {-a, b}, {-a, -b}, {a, -b}};
    // At 89.5 the pole is 0.5 degree from the centre, nearer than the corners at about 0.6 degree,
    // so a shortcut that scales RA by the cosine of Dec would fail there.
    for (const double dec : {0.0, 45.0, -70.0, 89.5})
        for (const double angle : {0.0, 30.0, -100.0}) {
            const double ra = 150.0;
            const auto corners = FrameCorners(60, 40, angle, 0, 0, ra, dec);
            const double s = std::sin(angle * kRadPerDeg), c = std::cos(angle * kRadPerDeg);
            for (int32_t i = 0; i < 4; ++i) {
                // A positive angle turns the frame's north side towards west: at 90 degrees a
                // point b to the north moves to b west.
                const double west = raw[i][0] * c + raw[i][1] * s;
                const double north = -raw[i][0] * s + raw[i][1] * c;
                const double sep = eraSeps(ra * kRadPerDeg, dec * kRadPerDeg, corners[i].RA, corners[i].Dec);
                const double pa = eraPas(ra * kRadPerDeg, dec * kRadPerDeg, corners[i].RA, corners[i].Dec);
                // A distance r in the tangent plane is the angle atan(r) on the sky. It is the
                // same for all four corners, because turning the frame does not change it.
                EXPECT_NEAR(sep, std::atan(std::hypot(a, b)), 1e-12) << dec << " " << angle << " " << i;
                // Position angles run from north through east, hence the minus sign on west. The
                // remainder folds a difference of a whole turn to 0, so that angles near +pi and
                // -pi compare as equal.
                EXPECT_NEAR(std::remainder(pa - std::atan2(-west, north), 2 * std::numbers::pi), 0.0, 1e-9)
                    << dec << " " << angle << " " << i;
            }
            const TSkyRaDec centre = FrameCentre(corners);
            EXPECT_LT(eraSeps(ra * kRadPerDeg, dec * kRadPerDeg, centre.RA, centre.Dec), 1e-6);
        }
}
#endif

TEST_F(AtlasSymbols, MosaicTilesStepWithTheOverlap)
{
    FrameChart(5.0);

    std::vector<TSkyRaDec> one;
    // With a list to fill, the function only reports the centres and draws nothing, as the Light()
    // check below confirms. A single tile sits on the chart's centre whatever the overlap.
    DrawMosaicTiles(target, chart, 0xFF, 60, 40, 0, 0.1, 1, 1, &one);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].RA, 83.8 * kRadPerDeg, 1e-6);
    EXPECT_NEAR(one[0].Dec, 20.0 * kRadPerDeg, 1e-6);
    EXPECT_EQ(Light(), 0u);

    // Two columns without overlap share an edge: the first tile lies west.
    const auto west = FrameCorners(60, 40, 25, 0.5, 0, 83.8, 20.0);
    const auto east = FrameCorners(60, 40, 25, -0.5, 0, 83.8, 20.0);
    EXPECT_NEAR(west[1].RA, east[0].RA, 1e-12);
    EXPECT_NEAR(west[1].Dec, east[0].Dec, 1e-12);
    EXPECT_NEAR(west[2].RA, east[3].RA, 1e-12);
    EXPECT_NEAR(west[2].Dec, east[3].Dec, 1e-12);

    // 3 x 2 tiles, column by column; the angular overlap is the same on
    // both axes.
    std::vector<TSkyRaDec> centres;
    const double overlap = 0.2;
    DrawMosaicTiles(target, chart, 0xFF, 60, 40, 0, overlap, 3, 2, &centres);
    ASSERT_EQ(centres.size(), 6u);
    // The steps are 0.84 and about 0.507 degrees, leaving 1 - 0.84 = 0.16 and 0.667 - 0.507 = 0.16
    // degree of overlap on the two axes.
    const double stepW = (1 - 2 * overlap * 40 / 100.0) * 60 / 60.0;
    const double stepH = (1 - 2 * overlap * 60 / 100.0) * 40 / 60.0;
    EXPECT_NEAR(60 / 60.0 - stepW, 40 / 60.0 - stepH, 1e-12);
    const auto separation = [](const TSkyRaDec& p, const TSkyRaDec& q) {
        return std::acos(std::sin(p.Dec) * std::sin(q.Dec) +
                         std::cos(p.Dec) * std::cos(q.Dec) * std::cos(p.RA - q.RA)) *
               kDegPerRad;
    };
    // With two rows to a column, index 1 is the next tile up in the same column and index 2 starts
    // the next column.
    EXPECT_NEAR(separation(centres[0], centres[1]), stepH, 1e-3);
    EXPECT_NEAR(separation(centres[0], centres[2]), stepW, 1e-3);
    // The first column lies west.
    EXPECT_LT(centres[0].RA, centres[2].RA);
    EXPECT_LT(centres[0].Dec, centres[1].Dec);

    DrawMosaicTiles(target, chart, 0xFF, 60, 40, 0, overlap, 3, 2, nullptr);
    std::set<std::string> numbers;
    for (const TAtlasCanvasCall& t : canvas.Texts())
        numbers.insert(t.Text);
    // A set compares the numbers alone, so neither the drawing order nor a number drawn twice
    // matters.
    EXPECT_EQ(numbers, (std::set<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_GT(Light(), 0u);
    canvas.Calls.clear();
    // The tiles are now ten times larger and fill more of the field than before, yet at a 20
    // degree field they must carry no numbers.
    chart.SetField(20.0);
    DrawMosaicTiles(target, chart, 0xFF, 600, 400, 0, overlap, 3, 2, nullptr);
    EXPECT_TRUE(canvas.Texts().empty());
}

TEST_F(AtlasSymbols, CameraFrameIsLabelledAtItsSecondCorner)
{
    FrameChart(3.0);
    DrawCameraFrame(target, chart, 0xFFFFFF, 60.2, 39.6, 0, false);
    EXPECT_TRUE(canvas.Texts().empty());
    EXPECT_GT(Light(), 0u);
    DrawCameraFrame(target, chart, 0xFFFFFF, 60.2, 39.6, 0, true);
    ASSERT_EQ(canvas.Texts().size(), 1u);
    // The sizes are rounded to whole arc minutes: 60.2 to 60 and 39.6 to 40.
    EXPECT_EQ(canvas.Texts()[0].Text, "60' x 40'");
    const auto corners = FrameCorners(60.2, 39.6, 0, 0, 0, 83.8, 20.0);
    double x, y;
    // This must hold before x and y are used, since they have no starting value.
    ASSERT_TRUE(chart.RaDecToPixel(corners[1].RA, corners[1].Dec, x, y));
    // Corner 1 is east and north: left of and above the centre.
    EXPECT_LT(x, chart.CentreX);
    EXPECT_GT(y, chart.CentreY);
    EXPECT_EQ(canvas.Texts()[0].Args[0], static_cast<int32_t>(std::nearbyint(x)));
    // Chart y grows upwards and canvas y downwards, so the row is flipped with the surface height
    // less 1, 299; the label starts 14 pixels above the corner.
    EXPECT_EQ(canvas.Texts()[0].Args[1], 299 - static_cast<int32_t>(std::nearbyint(y)) - 14);
}

} // namespace atlas_symbols_test
} // namespace ov
