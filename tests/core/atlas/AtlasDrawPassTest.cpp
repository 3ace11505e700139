// The star atlas's drawing pass: what each catalogue item becomes on the
// chart surface and the canvas, the lists of drawn stars and objects, the
// marks and the date line. Items come from a provider that hands out a fixed
// list; the window is a recording view. Where the pass calls a surface
// primitive, the expected picture is drawn by that primitive directly on a
// second surface and compared pixel for pixel.

#include "AtlasPassSupport.h"
#include "CatalogFixtures.h"
#include "EphemerisFixtures.h"
#include "RecordingAtlasCanvas.h"

#include "atlas/AtlasDrawPass.h"
#include "atlas/AtlasSymbols.h"
#include "atlas/ChartOverlays.h"
#include "atlas/MilkyWayPicture.h"
#include "atlas/PlanetSeries.h"
#include "atlas/TAtlasTarget.h"
#include "atlas/TSolarSystem.h"
#include "base/TimeUTC.h"
#include "base/geometry/AngleUnits.h"
#include "base/wcs/TWcsSolution.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "documents/uAstroDoc.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace ov::test::atlas_draw_pass {

using namespace ov::test::atlas_pass;
using TCall = TAtlasCanvasCall;

// ---- Sizes -----------------------------------------------------------------

TEST(AtlasDrawSizes, SymbolScaleByRoundedMagnitude)
{
    // Halves go to the even whole magnitude: 4.5 counts as 4 and keeps 128, while 5.5 and 6.5 both
    // count as 6 and give 64. The expected scales fall by the square root of two per magnitude
    // from 4 on (128, 90, 64) and stay at 128 below 4 and at 2 from 16 on.
    const struct
    {
        double Mag;
        int32_t Scale;
    } cases[] = {{-5.0, 128}, {0.0, 128}, {4.0, 128}, {4.5, 128}, {5.0, 90}, {5.5, 64},
                 {6.5, 64},   {9.0, 23},  {12.0, 8},  {15.0, 3},  {16.0, 2}, {40.0, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(TAtlasEngine::ObjectSymbolScale(c.Mag), c.Scale) << c.Mag;
}

TEST(AtlasDrawSizes, StarRadiusIsClamped)
{
    // A faint star on a wide chart (a positive magnitude offset) is a point.
    EXPECT_DOUBLE_EQ(StarDiscRadius(20.0f, 2.0f, 0), 0.06);
    // The upper limit is tested at both ends of the last argument, 0 and 20, so a very bright star
    // stays at 8 pixels whatever that setting is.
    EXPECT_DOUBLE_EQ(StarDiscRadius(-1.0f, 0.0f, 0), 8.0);
    EXPECT_DOUBLE_EQ(StarDiscRadius(-1.0f, 0.0f, 20), 8.0);
    // An unclamped case: 5.0 * 0.7 * 0.95 is 3.325, which leaves a radius of 5.675, between the
    // limits 0.06 and 8.
    EXPECT_NEAR(StarDiscRadius(5.0f, 0.0f, 1), 9.0 - 5.0 * 0.7 * 19 * 0.05, 1e-6);
}

TEST(AtlasDrawSizes, BodyRadiusFromDistance)
{
    // Pluto 40 AU away on a 1-degree chart of 600 pixels: far below a pixel.
    EXPECT_NEAR(BodyRadiusPixels(600.0, kBodyPluto, 40.0), 600.0 * (4.14 / 40.0) / 7200.0, 1e-12);
    // The size over the distance is an apparent diameter in arc seconds. Dividing by 7200 halves
    // it and turns it into degrees, and the first argument is in pixels per degree. Here 190.44 /
    // 5 is 38.088 seconds, which at 100 pixels per degree gives a radius of about 0.53 pixels.
    EXPECT_NEAR(BodyRadiusPixels(100.0, 5, 5.0), 100.0 * (2 * 95.22 / 5.0) / 7200.0, 1e-12);
    // A distance of zero has to give a radius of zero instead of a division by it.
    EXPECT_EQ(BodyRadiusPixels(100.0, 5, 0.0), 0.0);
    EXPECT_EQ(ChartBody(2).Colour, 0xFFFFF8u);
    EXPECT_EQ(ChartBody(kBodyPluto).SmallestRadius, 4);
    EXPECT_EQ(ChartBody(kBodyMoon).SmallestRadius, 5);
}

TEST(AtlasDrawSizes, TimeAndErrorTexts)
{
    // The Julian date 2460374.5 is 0h UT on 2024-03-05, and the fraction adds 21 hours and 7
    // minutes in units of a day.
    const double jd = 2460374.5 + (21 * 60 + 7) / 1440.0;
    EXPECT_EQ(ChartTimeText(jd, 1.0 / 24), "UT = 2024-03-05  21:07      LT = 2024-03-05  22:07");
    // Three hours on top of 21:07 pass midnight, so the local date has to move to the next day
    // along with the time.
    EXPECT_EQ(ChartTimeText(jd, 3.0 / 24), "UT = 2024-03-05  21:07      LT = 2024-03-06  00:07");
    // The code is printed as eight upper-case hexadecimal digits with leading zeros. 42 is 2A, and
    // -1 appears as its 32-bit two's complement pattern.
    EXPECT_EQ(CatalogErrorText(42), "Internal catalog error: 0000002A");
    EXPECT_EQ(CatalogErrorText(-1), "Internal catalog error: FFFFFFFF");
    EXPECT_EQ(CatalogErrorText(0x7ABCDEF0), "Internal catalog error: 7ABCDEF0");
}

// ---- The pass --------------------------------------------------------------

class AtlasDrawPass : public TAtlasPassTest
{
protected:
    // A blank surface of the chart's size for the expected picture.
    std::unique_ptr<TImg32> Expected() const
    {
        auto s = std::make_unique<TImg32>(false);
        s->SetSize(Engine.Chart->Width, Engine.Chart->Height);
        // The comparison covers the whole surface, so pixels that nothing draws on must hold the
        // same zero as an empty chart.
        s->Fill(0);
        return s;
    }
};

TEST_F(AtlasDrawPass, StarsOfMagnitudeTwentyAndMinusOneAreTheClampedDiscs)
{
    // With star colours off the pass must draw in plain white, which is the 0xFFFFFF given to the
    // expected disc below.
    Options().StarsColor = 0;
    Options().LumStars = 0;
    // Magnitude 20 on a wide chart (whose offset makes it fainter still) and
    // -1 on a narrow one.
    const struct
    {
        double Field;
        double Mag;
        double Radius;
    } cases[] = {{30.0, 20.0, 0.06}, {1.0, -1.0, 8.0}};
    // Each case gets its own chart size and field and an emptied provider, so the single star
    // listed is the one of that case.
    for (const auto& c : cases) {
        SetChart(400, 300, c.Field);
        Provider.Clear();
        Provider.Add(Star(CentreRA(), CentreDec(), c.Mag));
        DrawAll();
        ASSERT_EQ(Engine.StarCount, 1);
        const std::unique_ptr<TImg32> expected = Expected();
        const TSkyItemRef& ref = Engine.StarRefs[0];
        // A reference's Y is a window row counted from the top, while surface rows run the other
        // way. On a chart 300 high, Y = 150 is surface row 149. The position is taken from the
        // reference, so this test checks the disc and not the projection.
        expected->DrawStar(ref.X, Engine.Chart->Height - ref.Y - 1, 0xFFFFFF, c.Radius, Options().StarsHalo);
        ExpectSurfaceEquals(*expected);
    }
}

// Two stars of equal magnitude differ in their colour index alone. The one at 1.6 must go through
// the colour routine, and the one at 99 must come out white like a star without a colour.
TEST_F(AtlasDrawPass, ColouredStarsGoByTheirColourIndex)
{
    Options().StarsColor = 1;
    Options().StarsSaturation = 75;
    TSkyItem red = Star(CentreRA(), CentreDec(), 4.0);
    red.BV = 1.6f;
    TSkyItem none = Star(CentreRA() + 2.0, CentreDec(), 4.0);
    none.BV = 99.0f;
    Provider.Add(red);
    Provider.Add(none);
    DrawAll();
    ASSERT_EQ(Engine.StarCount, 2);

    const std::unique_ptr<TImg32> expected = Expected();
    const double r = StarDiscRadius(4.0f, Engine.Chart->StarMagOffset, Options().LumStars);
    const TSkyItemRef& a = Engine.StarRefs[0];
    const TSkyItemRef& b = Engine.StarRefs[1];
    // The saturation option is a percentage and the primitive takes it on a scale of 256, so 75
    // becomes 192.
    expected->DrawStarByColorIndex(a.X, Engine.Chart->Height - a.Y - 1, 1.6f, r,
                                   RoundClamped(75 * 256.0 / 100), Options().StarsHalo);
    expected->DrawStar(b.X, Engine.Chart->Height - b.Y - 1, 0xFFFFFF, r, Options().StarsHalo);
    ExpectSurfaceEquals(*expected);
}

TEST_F(AtlasDrawPass, BlinkPhasesShowStarsOrImages)
{
    Provider.Add(Star(CentreRA(), CentreDec(), 2.0));
    AddImageFrame(1.0);
    const struct
    {
        bool Blink;
        int32_t Phase;
        bool Stars;
        bool Images;
    } cases[] = {{false, 0, true, true}, {true, 0, false, true}, {true, 1, true, false}};
    // Without blinking both layers show. When blinking, phase 0 leaves only the images and phase 1
    // only the stars.
    for (const auto& c : cases) {
        View.Blink = c.Blink;
        View.Phase = c.Phase;
        DrawAll();
        const int32_t cx = RoundClamped(Engine.Chart->CentreX), cy = RoundClamped(Engine.Chart->CentreY);
        // The star sits on the centre pixel and the image is looked for more than 10 pixels away
        // from it, so each layer can be told from the other. This relies on the image frame
        // leaving the centre dark, as phase 0 expects a zero pixel there.
        EXPECT_EQ(Surface().GetPixel(cx, cy) != 0, c.Stars) << c.Blink << c.Phase;
        EXPECT_EQ(LitOutside(cx, cy, 10) > 0, c.Images) << c.Blink << c.Phase;
        // Stars are listed in every phase.
        EXPECT_EQ(Engine.StarCount, 1);
    }
    // The images' button hides them whatever the phase.
    View.Blink = false;
    // Blinking is off here, a state in which the images were visible above, so only the hidden
    // flag can account for their absence.
    View.Hidden = true;
    DrawAll();
    EXPECT_EQ(LitOutside(RoundClamped(Engine.Chart->CentreX), RoundClamped(Engine.Chart->CentreY), 10), 0);
}

TEST_F(AtlasDrawPass, TheMilkyWayLayer)
{
    Engine.MilkyWay = std::make_unique<TImg8>();
    LoadMilkyWayPicture(*Engine.MilkyWay);
    SetChart(400, 300, 20.0);
    // This is the direction of the galactic centre, where the band fills much of a 20-degree
    // field. The picture is already loaded for the first pass, so the blank result there comes
    // from the option being off.
    Engine.Chart->SetCentre(266.40, -28.94);
    DrawAll();
    EXPECT_EQ(CountLit(), 0);
    Options().ShowMilkyWay = true;
    DrawAll();
    // More than 60000 of the 120000 pixels must be lit, which a few stray marks could not reach.
    EXPECT_GT(CountLit(), 400 * 300 / 2);
}

// Both lists have one spare entry behind the last counted one, and every item past the limit lands
// there. Stars 10000 and 10001 both go to entry 10000, so the later one remains and the count
// stays at 10000. Objects do the same at entry 1001 with a count of 1001.
TEST_F(AtlasDrawPass, TheTenThousandFirstStarOverwritesTheLastEntry)
{
    for (int32_t i = 0; i < 10002; ++i)
        Provider.Add(Star(CentreRA(), CentreDec(), 12.0));
    for (int32_t i = 0; i < 1003; ++i)
        Provider.Add(Galaxy(CentreRA(), CentreDec(), 12.0));
    Load();
    // Stored pixels spare the projection of ten thousand items.
    for (int32_t i = 0; i < 10002 + 1003; ++i) {
        // Any X other than kNotProjected counts as a finished projection. The pixels therefore
        // have to be set after Load has built the references and before DrawChart reads them.
        Engine.Refs[static_cast<size_t>(i)].X = 100;
        Engine.Refs[static_cast<size_t>(i)].Y = 100;
    }
    Engine.DrawChart();
    EXPECT_EQ(Engine.StarCount, 10000);
    EXPECT_EQ(Engine.StarRefs[9999].Index, 9999);
    EXPECT_EQ(Engine.StarRefs[10000].Index, 10001);
    EXPECT_EQ(Engine.ObjectCount, 1001);
    // Item indices run on across both kinds, so the galaxies begin at 10002, behind the stars with
    // indices 0 to 10001.
    EXPECT_EQ(Engine.ObjectRefs[1000].Index, 10002 + 1000);
    EXPECT_EQ(Engine.ObjectRefs[1001].Index, 10002 + 1002);
}

// At 800 pixels per degree Pluto's computed radius is 800 * (4.14 / 40) / 7200, about 0.01 pixels,
// so the body's smallest radius of 4 decides the disc.
TEST_F(AtlasDrawPass, PlutoFarAwayIsADiscOfRadiusFour)
{
    Options().ShowSolarSystem = true;
    Options().ShowLabel = false;
    SetChart(800, 600, 1.0);
    Provider.Add(Body(kBodyPluto, CentreRA(), CentreDec(), 40.0));
    DrawAll();

    // A body's reference is found at its body number, not at index 0 like the first star or galaxy
    // of other tests.
    const TSkyItemRef& ref = Engine.Refs[kBodyPluto];
    // Without this check a body that was not projected would put the marker value into the
    // expected drawing as if it were a column.
    ASSERT_NE(ref.X, TSkyItemRef::kNotProjected);
    const std::unique_ptr<TImg32> expected = Expected();
    expected->DrawDisk(ref.X, Engine.Chart->Height - ref.Y - 1, 0x787878, 4);
    ExpectSurfaceEquals(*expected);
    // Bodies are not objects of the hit test.
    EXPECT_EQ(Engine.ObjectCount, 0);
    EXPECT_EQ(Engine.StarCount, 0);
}

TEST_F(AtlasDrawPass, PlanetLabelsWithTheChartsShortNames)
{
    Options().ShowSolarSystem = true;
    Options().ShowLabel = true;
    // The names are taken by body number counted from zero, so body 5 gets the sixth entry, JU.
    Engine.Chart->SetPlanetLabels("MO,ME,VE,SU,MA,JU,SA,UR,NE,PL");
    Provider.Add(Body(5, CentreRA(), CentreDec(), 5.0));
    DrawAll();
    // This is a copy on purpose. The second DrawAll renews the references, and a C++ reference
    // into the list would make the later check compare an entry with itself.
    const TSkyItemRef ref = Engine.Refs[5];
    const std::vector<TCall> texts = View.Canvas.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, "JU");
    // Canvas calls use window rows, so the label goes 4 pixels right of and below the reference
    // without the row flip that surface pixels need.
    EXPECT_EQ(texts[0].Args, (std::vector<int32_t>{ref.X + 4, ref.Y + 4}));
    EXPECT_EQ(texts[0].Colour, 0xA0A088u);
    // Without the layer the body is projected like every item, but not drawn.
    Options().ShowSolarSystem = false;
    DrawAll();
    EXPECT_EQ(Engine.Refs[5].X, ref.X);
    EXPECT_EQ(CountLit(), 0);
    EXPECT_TRUE(View.Canvas.Texts().empty());
}

// The two bodies have different limits: the Sun glows at 2 degrees but not at 1, the Moon at 3
// degrees but not at 2.
TEST_F(AtlasDrawPass, SunAndMoonGlowOnlyOnWideFields)
{
    Options().ShowSolarSystem = true;
    Options().ShowLabel = false;
    const struct
    {
        int32_t Body;
        double Field;
        bool Glow;
    } cases[] = {
        {kBodySun, 2.0, true}, {kBodySun, 1.0, false}, {kBodyMoon, 3.0, true}, {kBodyMoon, 2.0, false}};
    for (const auto& c : cases) {
        SetChart(400, 300, c.Field);
        Provider.Clear();
        // Far away, so that the body's own disc stays small.
        TSkyItem body = Body(c.Body, CentreRA(), CentreDec(), 400.0);
        body.Info2 = 500;
        Provider.Add(body);
        DrawAll();
        const TSkyItemRef& ref = Engine.Refs[static_cast<size_t>(c.Body)];
        ASSERT_NE(ref.X, TSkyItemRef::kNotProjected);
        // 40 pixels from the centre: inside either glow, outside either disc.
        EXPECT_EQ(Surface().GetPixel(ref.X + 40, Engine.Chart->Height - ref.Y - 1) != 0, c.Glow)
            << c.Body << " " << c.Field;
        // The centre is lit with or without the glow, which shows that a dark pixel 40 columns
        // away does not simply mean that the body was left out.
        EXPECT_NE(Surface().GetPixel(ref.X, Engine.Chart->Height - ref.Y - 1), 0u);
    }
}

TEST_F(AtlasDrawPass, ACatalogueErrorIsReportedOncePerWindow)
{
    Provider.Add(Star(CentreRA(), CentreDec(), 5.0));
    Provider.Add(Star(CentreRA() + 1.0, CentreDec(), 5.0));
    // Both items fail in both passes, so there are several occasions to report. The first one
    // clears ReportCatalogError, and that flag keeps the later failures quiet, including those of
    // the second pass.
    Provider.Failing = {0, 1};
    DrawAll();
    Engine.DrawChart();
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Error");
    EXPECT_EQ(Ui.Boxes[0].Text, "Internal catalog error: 00000000");
    EXPECT_FALSE(Engine.ReportCatalogError);
}

TEST_F(AtlasDrawPass, ProjectionIsKeptInTheReferences)
{
    SetChart(400, 300, 10.0);
    const double ppd = Engine.Chart->PixelsPerDegree();
    // A star just beyond the right edge, a galaxy as far out (within a tenth
    // of the chart), and a star on the chart.
    const double beyond = (200.0 + 20.0) / ppd;
    // RA grows to the left on the chart, so subtracting from it moves the item out over the right
    // edge.
    Provider.Add(Star(CentreRA() - beyond, CentreDec(), 5.0));
    Provider.Add(Galaxy(CentreRA() - beyond, CentreDec(), 10.0));
    Provider.Add(Star(CentreRA(), CentreDec(), 5.0));
    Provider.Names = false;
    DrawAll();
    // The same position is treated differently by kind. A star 20 pixels outside is left
    // unprojected, while the galaxy falls within the margin of 40 pixels, a tenth of the width,
    // and is kept and listed.
    EXPECT_EQ(Engine.Refs[0].X, TSkyItemRef::kNotProjected);
    EXPECT_NE(Engine.Refs[1].X, TSkyItemRef::kNotProjected);
    EXPECT_GT(Engine.Refs[1].X, 400);
    EXPECT_EQ(Engine.ObjectCount, 1);
    EXPECT_EQ(Engine.StarCount, 1);
    EXPECT_FALSE(Provider.LastFull);

    // The next pass takes the stored pixel, wherever the item now says it is.
    const int16_t x = Engine.Refs[2].X, y = Engine.Refs[2].Y;
    // One degree is roughly 40 pixels at this field, so a new projection would be noticed.
    // DrawChart is called directly because DrawAll would renew the references first.
    Provider.Items[2].second.RA += 1.0;
    Engine.DrawChart();
    // The star is item 2 but entry 0 of the star list, since the star beyond the edge never
    // entered it.
    EXPECT_EQ(Engine.StarRefs[0].X, x);
    EXPECT_EQ(Engine.StarRefs[0].Y, y);
}

TEST_F(AtlasDrawPass, LayerSwitchesOfTheObjectKinds)
{
    const struct
    {
        int32_t Kind;
        // Lambdas without a capture convert to plain function pointers, so each row can carry its
        // own switch.
        void (*Set)(TAtlasOptions&, bool);
    } cases[] = {
        {kSkyKindGalaxy, [](TAtlasOptions& o, bool on) { o.ShowAllDeepsky = on; }},
        {kSkyKindAsteroid, [](TAtlasOptions& o, bool on) { o.ShowAllMinorPlanets = on; }},
        {kSkyKindComet, [](TAtlasOptions& o, bool on) { o.ShowComets = on; }},
        {kSkyKindNamedStar, [](TAtlasOptions& o, bool on) { o.ShowBayerLabel = on; }},
        {kSkyKindVariableStar, [](TAtlasOptions& o, bool on) { o.ShowVST = on; }},
    };
    // Everything starts switched on, so each case turns off a single option. The asteroid row
    // clears only ShowAllMinorPlanets, and the item must vanish although ShowAsteroids is still
    // set.
    Options().ShowAsteroids = Options().ShowComets = Options().ShowAllMinorPlanets = true;
    Options().ShowBayerLabel = Options().ShowVST = Options().ShowAllDeepsky = true;
    for (const auto& c : cases) {
        Provider.Clear();
        TSkyItem item = Galaxy(CentreRA(), CentreDec(), 8.0);
        item.Kind = c.Kind;
        Provider.Add(item);
        DrawAll();
        EXPECT_EQ(Engine.ObjectCount, 1) << c.Kind;
        c.Set(Options(), false);
        DrawAll();
        EXPECT_EQ(Engine.ObjectCount, 0) << c.Kind;
        // The switch is put back so that the next kind is again tested with its own option as the
        // only one off.
        c.Set(Options(), true);
    }
    // Galaxy groups are never drawn.
    Provider.Clear();
    TSkyItem group = Galaxy(CentreRA(), CentreDec(), 8.0);
    group.Kind = kSkyKindGalaxyGroup;
    Provider.Add(group);
    DrawAll();
    EXPECT_EQ(Engine.ObjectCount, 0);
    EXPECT_EQ(CountLit(), 0);
}

// The symbols of a chart in the horizon orientation turn with the north at
// their own pixel: the pass's picture is the one DrawObjectSymbol draws with
// that angle, and not the one with the north of the mirrored window row.
TEST_F(AtlasDrawPass, SymbolsTakeTheNorthOfTheirOwnChartPixel)
{
    Options().ShowLabel = false;
    SetChart(600, 400, 40.0);
    Engine.Chart->AltAzMode = true;
    Engine.Chart->SetCentreAltAz(1.0, 0.6);
    // Near the top edge and near the upper-left corner (window pixels).
    for (const auto& [wx, wy] : {std::pair{300, 30}, std::pair{40, 35}}) {
        Provider.Clear();
        double ra = 0.0, dec = 0.0;
        // The galaxy is placed by converting a window pixel back to the sky, which puts it near
        // the chosen edge whatever the horizon centre works out to be in RA and Dec.
        Engine.ScreenToRaDec(wx, wy, ra, dec);
        TSkyItem galaxy = Galaxy(ra, dec, 9.0);
        galaxy.Info1 = 3000;
        galaxy.Info2 = 1000;
        galaxy.Info3 = 25;
        Provider.Add(galaxy);
        DrawAll();
        ASSERT_EQ(Engine.ObjectCount, 1);
        const int32_t x = Engine.Refs[0].X, y = Engine.Refs[0].Y;
        const TAChart& chart = *Engine.Chart;
        const double w = chart.TrueFieldWidth();
        // The size and the scaling below repeat the pass's own arithmetic. For w = 40, magnitude 9
        // gives 23 * 14 / 600.75, about 0.54, which rounds to 1.
        const int32_t size =
            RoundClamped(TAtlasEngine::ObjectSymbolScale(9.0) * 14 / ((w * 20 + 1) * 300 / 400));
        // This converts the catalogue's extents to pixels. For w = 40, k is 0.0025, so 3000 and
        // 1000 become 7.5 and 2.5. The tiny addend keeps the divisor from being zero.
        const double k = 400 / 4000.0 / (w + 0.000001);
        // NorthAngleAt expects chart rows, which run opposite to window rows, so y has to be
        // flipped. The mirrored angle is what results when that flip is forgotten.
        const double own = chart.NorthAngleAt(x, chart.Height - 1 - y);
        const double mirrored = chart.NorthAngleAt(x, y);
        // If the two angles were nearly equal, the picture could not tell the right one from the
        // wrong one. The remainder wraps the difference to at most half a turn, so angles on
        // either side of a full turn do not pass as different.
        ASSERT_GT(std::fabs(std::remainder(own - mirrored, 2 * std::numbers::pi)), 0.05);

        const std::unique_ptr<TImg32> expected = Expected();
        TRecordingAtlasCanvas canvas;
        DrawObjectSymbol(canvas, expected.get(), x, y, size,
                         static_cast<float>(9.0 + 1.6 * std::log(w + 0.1) - 2.5),
                         static_cast<float>(3000 * k), static_cast<float>(1000 * k),
                         static_cast<float>(own + 25 * kRadPerDeg), false, kSkyKindGalaxy, "", false, false,
                         TRecordingAtlasCanvas::kTextHeight);
        ExpectSurfaceEquals(*expected);
    }
}

// The bright stars of python3-ephem, each chart centred a little off one of
// them at a 10-degree field, mirrored and turned by 30 degrees: every star on
// the chart lies within half a pixel of its gnomonic position.
TEST_F(AtlasDrawPass, EphemStarsLieOnTheirTangentPlanePositions)
{
    const std::vector<catalogs::TRealStar> stars = catalogs::LoadEphemStars();
    ASSERT_EQ(stars.size(), 115u);
    for (const catalogs::TRealStar& s : stars)
        Provider.Add(Star(s.RA, s.Dec, s.Mag));
    SetChart(600, 300, 10.0);
    Engine.Chart->Mirror = true;
    Engine.Chart->SetRotation(30.0 * kRadPerDeg);
    int32_t checked = 0;
    for (const catalogs::TRealStar& centre : stars) {
        double dec0 = std::clamp(centre.Dec + 2.0, -89.0, 89.0);
        // The RA step is divided by the cosine of the declination to stay about 3 degrees on the
        // sky; at 60 degrees it is 6. The lower bound of 0.2 limits it to 15 near the poles. The
        // star then lies some 3 degrees right and 2 below before the turn, which the 30-degree
        // rotation takes to about 3.6 across and 0.2 down, inside the half field of 5 by 2.5.
        Engine.Chart->SetCentre(centre.RA + 3.0 / std::max(0.2, std::cos(dec0 * kRadPerDeg)), dec0);
        DrawAll();
        double ra0 = 0.0;
        // The centre is read back so that the formula starts from the values the chart holds, not
        // from those handed to it.
        Engine.Chart->GetCentre(ra0, dec0);
        ra0 *= kRadPerDeg;
        const double d0 = dec0 * kRadPerDeg;
        const TAChart& chart = *Engine.Chart;
        for (int32_t i = 0; i < Engine.StarCount; ++i) {
            const TSkyItemRef& ref = Engine.StarRefs[static_cast<size_t>(i)];
            // The provider was filled in the order of this array, so a reference's index also
            // finds the source star.
            const catalogs::TRealStar& s = stars[static_cast<size_t>(ref.Index)];
            const double a = s.RA * kRadPerDeg - ra0, d = s.Dec * kRadPerDeg;
            // This is the cosine of the angle between star and centre. Dividing by it projects the
            // star onto the plane that touches the sphere at the centre.
            const double den = std::sin(d) * std::sin(d0) + std::cos(d) * std::cos(d0) * std::cos(a);
            const double xi = std::cos(d) * std::sin(a) / den;
            const double eta = (std::sin(d) * std::cos(d0) - std::cos(d) * std::sin(d0) * std::cos(a)) / den;
            // East is left; then the turn, the scale and the mirror.
            const double u = -xi, w = eta;
            const double c = std::cos(chart.Rotation), sn = std::sin(chart.Rotation);
            // The mirror comes last and maps column x to Width - 1 - x. Applied before the turn,
            // it would reverse the sense of the rotation.
            const double px = chart.Width - 1 - ((u * c - w * sn) * chart.Scale + chart.CentreX);
            const double py = (u * sn + w * c) * chart.Scale + chart.CentreY;
            // Rounding to whole pixels costs up to 0.5, and the extra 0.001 leaves room for
            // floating-point error.
            EXPECT_LE(std::fabs(ref.X - px), 0.501) << ref.Index;
            EXPECT_LE(std::fabs(ref.Y - (chart.Height - 1 - py)), 0.501) << ref.Index;
            ++checked;
        }
    }
    // Every chart holds at least the star it was centred near.
    EXPECT_GE(checked, 115);
}

// A UCAC4 catalogue below its switch field on a chart of 2:1: the stars the
// pass draws reach every quarter of the chart, corners included.
TEST_F(AtlasDrawPass, Ucac4StarsAreDrawnInEveryQuarterOfAWideChart)
{
    catalogs::TTempFolder folder;
    catalogs::WriteUcacCatalog(folder.Path(), catalogs::TUcacFormat::Ucac4, catalogs::RealStars());
    GlobalOptions.Catalog1.FormatID = 3;
    GlobalOptions.Catalog1.FileDir = folder.Path();
    // The field of 2.9 degrees set further down is just below this limit, so the catalogue is in
    // use when the chart is centred.
    GlobalOptions.Catalog1.SwitchFOV = 3.0;
    GlobalOptions.Catalog1.MaxMag = 99.0;
    GlobalOptions.Catalog1.MinMag = -99.0;
    GlobalOptions.Catalog2.FormatID = 0;
    Options().Cat1Active = true;
    ResetPlanetSeries(ephemerides::SeriesFolder());
    Engine.Create();
    // The chart and its bitmap are sized separately and have to agree, since the engine is driven
    // here without the fixture's SetChart.
    Engine.Chart->SetSize(800, 400);
    Engine.ChartBitmap->SetSize(800, 400);
    Engine.CentreOn(0.0, 20.0, 2.9);
    // The planet series is not held by this engine and would outlast the test, so the folder given
    // above is dropped once the drawing is done.
    ResetPlanetSeries();

    int32_t quarters[2][2] = {};
    for (int32_t i = 0; i < Engine.StarCount; ++i) {
        const TSkyItemRef& ref = Engine.StarRefs[static_cast<size_t>(i)];
        EXPECT_EQ(ref.Provider, Engine.Providers[TAtlasEngine::kSlotCatalog1].get());
        // The range check must come before the division. Column -100 would truncate to index 0 and
        // count as a left-hand star, and column 800 would give index 2, past the array. As an
        // example, pixel (650, 150) counts in quarters[1][0].
        if (ref.X >= 0 && ref.Y >= 0 && ref.X < 800 && ref.Y < 400) ++quarters[ref.X / 400][ref.Y / 200];
    }
    EXPECT_GT(quarters[0][0], 0);
    EXPECT_GT(quarters[0][1], 0);
    EXPECT_GT(quarters[1][0], 0);
    EXPECT_GT(quarters[1][1], 0);
}

// The outline of the image whose field the chart shows: a frame for a small
// image, the curve along its border for one wider than 2 degrees, the
// direction marker with it, and the rotator's dotted target frame.
TEST_F(AtlasDrawPass, TheFieldDocumentsOutlineAndTheRotatorsFrame)
{
    const struct
    {
        double ArcsecPerPixel;
        bool Rotator;
        int32_t Flash;
        bool Curved; // wider than 2 degrees: 200 x 100 px at 120"/px spans 6.7 x 3.3 degrees
    } cases[] = {
        {30.0, false, 0, false}, {120.0, false, 0, true}, {30.0, true, 0, false}, {30.0, true, 1, false}};
    for (const auto& c : cases) {
        std::unique_ptr<TAstroDocument> doc = TAstroDocument::CreateBlank(200, 100, false, true);
        TWcsSolution& wcs = doc->Image->Wcs;
        // The scale is in radians per pixel. At 30 seconds a pixel the 200 columns span about 1.67
        // degrees, which stays below the 2-degree limit for the curved outline.
        const double scale = c.ArcsecPerPixel / 3600.0 * kRadPerDeg;
        wcs.CRVAL1 = CentreRA() * kRadPerDeg;
        wcs.CRVAL2 = CentreDec() * kRadPerDeg;
        // Pixels are counted from zero here, so the middle of 200 columns is 99.5 and that of 100
        // rows is 49.5.
        wcs.CRPIX1 = 99.5;
        wcs.CRPIX2 = 49.5;
        // The negative sign makes RA grow towards the left, as on the sky with north up.
        wcs.CD11 = -scale;
        wcs.CD22 = scale;
        wcs.CD12 = wcs.CD21 = 0.0;
        // The derived values depend on the fields set above, so this has to follow the last of
        // them.
        wcs.UpdateDerived();
        doc->Image->HasWcs = true;
        Engine.FieldDocument = doc.get();
        Engine.RotatorVisible = c.Rotator;
        Engine.RotatorDelta = c.Rotator ? 20.0 : 0.0;
        View.Flash = c.Flash;
        DrawAll();
        // The engine holds a plain pointer, and the document is destroyed at the end of this
        // round, so the link is cut as soon as the pass is over.
        Engine.FieldDocument = nullptr;

        const std::unique_ptr<TImg32> expected = Expected();
        TAtlasTarget target;
        InitScreenTarget(target, nullptr, expected.get(), expected->Width, expected->Height);
        std::array<double, 8> k{};
        ASSERT_TRUE(doc->GetCornerSkyCoords(k, 0.0));
        const std::array<TSkyRaDec, 4> corners = {{{k[0], k[1]}, {k[2], k[3]}, {k[4], k[5]}, {k[6], k[7]}}};
        if (c.Curved) {
            std::array<double, kFieldOutlinePoints> ra{}, dec{};
            ASSERT_TRUE(doc->GetFieldOutline(ra, dec, 0.0));
            std::array<TSkyRaDec, kFieldOutlinePoints> outline{};
            for (size_t i = 0; i < outline.size(); ++i)
                outline[i] = {ra[i], dec[i]};
            // The expected picture is built as outline, then marker, then rotator frame. Where
            // they cross, the later colour wins, so the order matters for the pixel comparison.
            DrawClosedCurve(target, *Engine.Chart, 0x904080, outline, false);
        } else {
            DrawQuadrilateral(target, *Engine.Chart, 0x904080, corners, false);
        }
        std::array<double, 6> m{};
        ASSERT_TRUE(doc->GetTopMarkerSkyCoords(m));
        const std::array<TSkyRaDec, 3> marker = {{{m[0], m[1]}, {m[2], m[3]}, {m[4], m[5]}}};
        DrawPolyline(target, *Engine.Chart, 0x904080, 2, marker);
        if (c.Rotator) {
            // The engine's rotator angle is in degrees, while the document takes radians, hence
            // the conversion of the same 20 degrees.
            ASSERT_TRUE(doc->GetCornerSkyCoords(k, 20.0 * kRadPerDeg));
            const std::array<TSkyRaDec, 4> turned = {
                {{k[0], k[1]}, {k[2], k[3]}, {k[4], k[5]}, {k[6], k[7]}}};
            DrawQuadrilateral(target, *Engine.Chart, c.Flash != 0 ? 0xFFD090 : 0xB060A0, turned, true);
        }
        ExpectSurfaceEquals(*expected);
        // Two blank surfaces would also be equal, so this makes sure that something was drawn at
        // all.
        EXPECT_GT(CountLit(), 0);
    }
}

// ---- Marks and the date line -------------------------------------------------

TEST_F(AtlasDrawPass, TelescopeAndSecondMarks)
{
    Engine.TelescopeRA = CentreRA();
    Engine.TelescopeDec = CentreDec();
    Engine.SecondRA = CentreRA();
    Engine.SecondDec = CentreDec();
    DrawAll();
    int32_t x = 0, y = 0;
    ASSERT_TRUE(
        Engine.RaDecToScreen(static_cast<float>(CentreRA()), static_cast<float>(CentreDec()), 0, x, y));
    const std::vector<TCall> moves = View.Canvas.Of(TCall::MoveTo);
    const std::vector<TCall> lines = View.Canvas.Of(TCall::LineTo);
    // The first four strokes belong to the telescope, an upright cross whose arms run from 4 to 30
    // pixels. The other four are the second mark's diagonals, from 8 to 26 pixels. The gaps leave
    // the target itself visible.
    ASSERT_EQ(moves.size(), 8u);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(moves[0].Args, (std::vector<int32_t>{x - 4, y}));
    EXPECT_EQ(lines[0].Args, (std::vector<int32_t>{x - 30, y}));
    EXPECT_EQ(lines[3].Args, (std::vector<int32_t>{x, y + 30}));
    EXPECT_EQ(lines[0].Colour, 0x50B080u);
    EXPECT_EQ(moves[4].Args, (std::vector<int32_t>{x - 8, y - 8}));
    EXPECT_EQ(lines[7].Args, (std::vector<int32_t>{x + 26, y + 26}));
    EXPECT_EQ(lines[7].Colour, 0x606060u);

    // Off the chart beyond their margins, neither is drawn.
    View.Canvas.Calls.clear();
    Engine.TelescopeRA = Engine.SecondRA = CentreRA() + 60.0;
    Engine.DrawChart();
    EXPECT_TRUE(View.Canvas.Of(TCall::LineTo).empty());
    // RA below 0 means no telescope.
    Engine.TelescopeRA = Engine.SecondRA = -1.0;
    Engine.DrawChart();
    EXPECT_TRUE(View.Canvas.Of(TCall::LineTo).empty());
}

TEST_F(AtlasDrawPass, ReferenceStarsOfTheDocument)
{
    std::unique_ptr<TAstroDocument> doc = TAstroDocument::CreateBlank(20, 20, false, true);
    ASSERT_TRUE(doc);
    TStarItem star;
    star.RA = CentreRA();
    star.Dec = CentreDec();
    star.HasRADec = true;
    star.AstroRef = true;
    doc->Stars.Add(star);
    star.AstroRef = false;
    // The second star is moved by a degree as well, so a mark drawn for it by mistake would not
    // hide under the first one.
    star.RA += 1.0;
    // Neither reference: not marked.
    doc->Stars.Add(star);
    Engine.RefStarsDocument = doc.get();
    DrawAll();
    // The document is local to this test, so the engine's pointer to it is cleared before it goes
    // out of scope.
    Engine.RefStarsDocument = nullptr;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(
        Engine.RaDecToScreen(static_cast<float>(CentreRA()), static_cast<float>(CentreDec()), 0, x, y));
    const std::vector<TCall> lines = View.Canvas.Of(TCall::LineTo);
    // One marked star makes four diagonal strokes, each from 3 to 6 pixels out. A mark on the
    // second star would double the number.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(View.Canvas.Of(TCall::MoveTo)[0].Args, (std::vector<int32_t>{x - 3, y - 3}));
    EXPECT_EQ(lines[0].Args, (std::vector<int32_t>{x - 6, y - 6}));
    EXPECT_EQ(lines[0].Colour, 0xFFA420u);
}

TEST_F(AtlasDrawPass, DateLineWithSiteAndModeHints)
{
    Engine.Layout.ClientWidth = 900;
    Engine.Layout.ClientHeight = 700;
    Engine.Layout.StatusBarHeight = 20;
    Engine.Layout.BoxTop = 60;
    Engine.Layout.PixelScale = 1.0;
    const double jd = 2460374.5 + (21 * 60 + 7) / 1440.0;
    Engine.Chart->SetDate(jd);
    // The date is read back from the chart and the machine's own UTC offset is used, so the
    // expected text holds in any time zone.
    const std::string date = ChartTimeText(Engine.Chart->GetDate(), LocalUTCOffset());

    Options().ShowTimePanel = false;
    // A leftover text shows that a hidden panel clears the label instead of merely not updating
    // it.
    Engine.TimeLabelText = "old";
    DrawAll();
    EXPECT_EQ(Engine.TimeLabelText, "");
    EXPECT_TRUE(View.Canvas.Texts().empty());

    Options().ShowTimePanel = true;
    DrawAll();
    EXPECT_EQ(Engine.TimeLabelText, date);
    std::vector<TCall> texts = View.Canvas.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Args,
              (std::vector<int32_t>{10, 700 - 20 - 60 - 8 - TRecordingAtlasCanvas::kTextHeight}));
    EXPECT_EQ(texts[0].Colour, 0x8C8C8Cu);

    // The horizon orientation names the site for ten seconds after a change
    // and the orientation for three.
    Engine.Chart->AltAzMode = true;
    // Both hints start at the same instant. The clock is then moved to 2999 ms, 3001 ms and 10001
    // ms, so each limit is passed by one millisecond.
    Engine.SiteHintTime = Engine.ModeHintTime = Clock.MsClock();
    Clock.AdvanceMs(2999);
    DrawAll();
    const std::string site = GlobalOptions.Observatory.IsDefaultSite() ? "Please set observatory location"
                                                                       : GlobalOptions.Observatory.SiteText();
    EXPECT_EQ(Engine.TimeLabelText, date + "      " + site);
    texts = View.Canvas.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].Text, "ALTAZIMUTH");
    // The text is right-aligned: its ten characters and a margin of 10 pixels are taken off the
    // window width.
    EXPECT_EQ(texts[1].Args[0], 900 - 10 * TRecordingAtlasCanvas::kCharWidth - 10);
    EXPECT_EQ(texts[1].Args[1], texts[0].Args[1]);

    Clock.AdvanceMs(2);
    DrawAll();
    // The orientation is gone after three seconds, and the one text left is the date line, which
    // is drawn as a single string with the site.
    EXPECT_EQ(View.Canvas.Texts().size(), 1u);
    Clock.AdvanceMs(7000);
    DrawAll();
    EXPECT_EQ(Engine.TimeLabelText, date);

    // A narrow window leaves the orientation out.
    Engine.Layout.ClientWidth = 500;
    // The hint is started afresh, so the width of the window is the only reason left for it to be
    // missing.
    Engine.ModeHintTime = Clock.MsClock();
    DrawAll();
    EXPECT_EQ(View.Canvas.Texts().size(), 1u);
}

TEST_F(AtlasDrawPass, StatusShowsTheCentreUnlessBlinking)
{
    DrawAll();
    ASSERT_EQ(View.PositionInfos.size(), 1u);
    EXPECT_NEAR(View.PositionInfos[0].first, CentreRA(), 1e-9);
    EXPECT_NEAR(View.PositionInfos[0].second, CentreDec(), 1e-9);
    View.Blink = true;
    DrawAll();
    // The count is still the one from the first pass, so the blinking pass sent no position to the
    // status display.
    EXPECT_EQ(View.PositionInfos.size(), 1u);
}

} // namespace ov::test::atlas_draw_pass
