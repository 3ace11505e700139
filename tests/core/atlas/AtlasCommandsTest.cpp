// The atlas window's commands without the window: the key, wheel and time
// button tables, the top panel's rows, the brightness, depth, alt-azimuth
// and time steps, the throttled telescope marks on a manual clock, the
// services to the scripts, the web pages handed to the system and the
// minor-planet switch.

#include "core/atlas/EphemerisFixtures.h"
#include "core/atlas/OrbitFileLines.h"
#include "core/atlas/RecordingAtlasCanvas.h"
#include "core/atlas/SkyTablesFixture.h"
#include "core/platform/TempFolder.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/AtlasCommands.h"
#include "atlas/IAtlasView.h"
#include "atlas/PlanetSeries.h"
#include "atlas/TAtlasEngine.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TMinorPlanetsProvider.h"
#include "atlas/TSolarSystem.h"
#include "atlas/VizierAnswer.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

namespace ov::test::atlas_commands {

using TCmd = TChartKeyCommand;

// Degrees to radians: right ascension and declination are in degrees here, but Rotation, azimuth
// and altitude are in radians.
constexpr double kDeg = std::numbers::pi / 180.0;

// One key press and the expected answer. ZoomStep is checked for keys without a command too, so it
// must be right in those rows as well.
struct TKeyCase
{
    int32_t Key;
    bool Shift;
    bool Ctrl;
    TCmd Command;
    double ZoomStep;
};

TEST(AtlasKeys, TheKeyTableWithItsModifiers)
{
    // Shift multiplies the step by 0.2 and Ctrl by 0.5, so both together give 0.1. The modifiers
    // act on the step before the command is known, which is why a row with None still has 0.5 or
    // 0.2.
    const TKeyCase cases[] = {
        // Zoom, turn and brightness keys, with the step the modifiers leave.
        {vcl::VK_PRIOR, false, false, TCmd::ZoomOut, 1.0},
        {vcl::VK_PRIOR, true, false, TCmd::ZoomOut, 0.2},
        {vcl::VK_PRIOR, false, true, TCmd::ZoomOut, 0.5},
        {vcl::VK_PRIOR, true, true, TCmd::ZoomOut, 0.1},
        {vcl::VK_SUBTRACT, false, false, TCmd::ZoomOut, 1.0},
        {vcl::VK_OEM_MINUS, false, false, TCmd::ZoomOut, 1.0},
        {vcl::VK_NEXT, false, false, TCmd::ZoomIn, 1.0},
        {vcl::VK_ADD, false, false, TCmd::ZoomIn, 1.0},
        {vcl::VK_OEM_PLUS, true, false, TCmd::ZoomIn, 0.2},
        {vcl::VK_END, false, false, TCmd::TurnMinus, 1.0},
        {vcl::VK_HOME, false, false, TCmd::TurnPlus, 1.0},
        {vcl::VK_MULTIPLY, false, false, TCmd::StarUp, 1.0},
        {vcl::VK_DIVIDE, false, false, TCmd::StarDown, 1.0},
        // The letters: C with and without Shift, Ctrl+Shift+C the window.
        {'C', false, false, TCmd::StarsColor, 1.0},
        {'C', true, false, TCmd::CopyChart, 0.2},
        {'C', true, true, TCmd::CopyWindow, 0.1},
        {'C', false, true, TCmd::None, 0.5},
        {'L', false, false, TCmd::BayerLabels, 1.0},
        {'L', true, false, TCmd::None, 0.2},
        {'G', false, false, TCmd::VariableStars, 1.0},
        {'S', false, false, TCmd::Saturation, 1.0},
        {'H', false, false, TCmd::Halo, 1.0},
        {'D', false, false, TCmd::FrameDirection, 1.0},
        {'R', false, false, TCmd::FollowDocument, 1.0},
        {'R', true, false, TCmd::None, 0.2},
        {'I', true, false, TCmd::ImagesPanel, 0.2},
        {'O', false, false, TCmd::Options, 1.0},
        {'F', true, false, TCmd::Find, 0.2},
        {'F', false, true, TCmd::None, 0.5},
        {vcl::VK_ESCAPE, false, false, TCmd::EndManualStar, 1.0},
        {vcl::VK_ESCAPE, false, true, TCmd::None, 0.5},
        // No digit keys: the camera frames have no key.
        {'2', false, false, TCmd::None, 1.0},
        {'2', true, false, TCmd::None, 0.2},
    };
    for (const TKeyCase& c : cases) {
        const TChartKeyAction action = ChartKeyAction(c.Key, c.Shift, c.Ctrl);
        EXPECT_EQ(action.Command, c.Command) << c.Key << " shift " << c.Shift << " ctrl " << c.Ctrl;
        EXPECT_DOUBLE_EQ(action.ZoomStep, c.ZoomStep) << c.Key << " shift " << c.Shift << " ctrl " << c.Ctrl;
    }
}

TEST(AtlasKeys, ArrowsPanAFifthWithShiftAndUnrotatedWithCtrl)
{
    struct TArrowCase
    {
        int32_t Key;
        bool Shift;
        bool Ctrl;
        double Up;
        double Left;
        double Step;
    };
    // PanUp and PanLeft are signs: right is -1 to the left and down is -1 up. With Ctrl the step
    // stays 1.0 instead of falling to 0.5, since Ctrl asks for an unrotated pan here.
    const TArrowCase cases[] = {
        {vcl::VK_LEFT, false, false, 0, 1, 1.0},   {vcl::VK_UP, false, false, 1, 0, 1.0},
        {vcl::VK_RIGHT, false, false, 0, -1, 1.0}, {vcl::VK_DOWN, false, false, -1, 0, 1.0},
        {vcl::VK_LEFT, true, false, 0, 1, 0.2},    {vcl::VK_LEFT, false, true, 0, 1, 1.0},
        {vcl::VK_DOWN, true, true, -1, 0, 0.2},
    };
    for (const TArrowCase& c : cases) {
        const TChartKeyAction action = ChartKeyAction(c.Key, c.Shift, c.Ctrl);
        EXPECT_EQ(action.Command, TCmd::Pan) << c.Key;
        EXPECT_EQ(action.PanUp, c.Up) << c.Key;
        EXPECT_EQ(action.PanLeft, c.Left) << c.Key;
        // Ctrl halves the step only after the arrows.
        EXPECT_DOUBLE_EQ(action.ZoomStep, c.Step) << c.Key;
        EXPECT_EQ(action.Unrotated, c.Ctrl) << c.Key;
    }
}

TEST(AtlasKeys, KeyUpFindAndTheWheel)
{
    // Function key codes follow one another, so F3 is two after F1.
    const int32_t f3 = vcl::VK_F1 + 2;
    EXPECT_TRUE(ChartKeyUpOpensFind(f3, false, false));
    EXPECT_FALSE(ChartKeyUpOpensFind(f3, false, true));
    EXPECT_FALSE(ChartKeyUpOpensFind(f3, true, false));
    // Ctrl+F opens the search when the key is released; the key table gives None for the same
    // press, so the search does not open twice.
    EXPECT_TRUE(ChartKeyUpOpensFind('F', false, true));
    EXPECT_FALSE(ChartKeyUpOpensFind('F', true, true));
    EXPECT_FALSE(ChartKeyUpOpensFind('F', false, false));

    // Towards the user zooms out, always with Shift; a held modifier adds Ctrl.
    const TChartWheelKey towards = ChartWheelKey(-120, false, false);
    EXPECT_EQ(towards.Key, vcl::VK_PRIOR);
    EXPECT_TRUE(towards.Shift);
    EXPECT_FALSE(towards.Ctrl);
    const TChartWheelKey away = ChartWheelKey(120, true, false);
    EXPECT_EQ(away.Key, vcl::VK_NEXT);
    EXPECT_TRUE(away.Ctrl);
    EXPECT_TRUE(ChartWheelKey(120, false, true).Ctrl);
    // A notch zooms by a fifth of a step, a tenth with a modifier.
    EXPECT_DOUBLE_EQ(ChartKeyAction(towards.Key, towards.Shift, towards.Ctrl).ZoomStep, 0.2);
    EXPECT_DOUBLE_EQ(ChartKeyAction(away.Key, away.Shift, away.Ctrl).ZoomStep, 0.1);
}

TEST(AtlasTimeButtons, TheMiddleDoesNothingAndTheHalvesStep)
{
    // The steps are minutes: 1440 is a day, 10080 a week and 43200 thirty days.
    EXPECT_EQ(kTimeStepMinutes, (std::array<int32_t, 9>{2, 5, 15, 60, 180, 360, 1440, 10080, 43200}));
    constexpr double kDate = 2460000.5;
    struct TStepCase
    {
        // Pixels from the button's left edge; the side of the middle decides the direction.
        int32_t X;
        double Expected;
    };
    // A button 26 pixels wide has its middle at 13.
    const TStepCase cases[] = {{13, 0.0},
                               {11, 0.0},
                               {15, 0.0},
                               {16, kDate + 2.0 / 1440.0},
                               {25, kDate + 2.0 / 1440.0},
                               {10, kDate - 2.0 / 1440.0},
                               {0, kDate - 2.0 / 1440.0}};
    // Two pixels either side of 13 do nothing, so 11 to 15 give 0.0 rather than the old date. 16
    // is the first to step forward and 10 the first to step back.
    for (const TStepCase& c : cases)
        EXPECT_DOUBLE_EQ(TimeStepDate(kDate, 2, c.X, 26), c.Expected) << c.X;
    // 43200 / 1440 = 30 days. An X of 30 lies beyond the button's width of 26 and still counts as
    // the right half.
    EXPECT_DOUBLE_EQ(TimeStepDate(kDate, 43200, 30, 26), kDate + 30.0);

    // A Julian date ending in .5 is midnight, so this is 10:17:40.
    const double now = 2460000.5 + (10.0 * 60.0 + 17.0 + 40.0 / 60.0) / 1440.0;
    EXPECT_DOUBLE_EQ(TimeNowDate(now, false), now);
    // With the flag set the time is rounded to the nearest minute, not cut: 10:17:40 becomes
    // 10:18:00.
    EXPECT_NEAR(TimeNowDate(now, true), 2460000.5 + (10.0 * 60.0 + 18.0) / 1440.0, 1e-9);
}

TEST(AtlasTopPanel, NarrowAndWideRows)
{
    // Row2Top is left at its default here, which stands for a panel that was laid out on one line.
    TTopPanelInput input;
    input.Display1Width = 46;
    input.Row1Left = 98;
    input.Row1Width = 312;
    input.RowHeight = 30;
    input.TimeRowHeight = 30;
    input.StarUpWidth = 26;

    // 4 x 46 + 312 = 496 pixels or more keeps one line.
    input.PanelWidth = 496;
    TTopPanelLayout layout = ArrangeTopPanel(input);
    EXPECT_FALSE(layout.Narrow);
    EXPECT_FALSE(layout.Changed);
    // 98 + 312 = 410: the second row starts where the first one ends.
    EXPECT_EQ(layout.Row2Left, 410);
    EXPECT_EQ(layout.Row2Top, 0);
    EXPECT_EQ(layout.TimeRowTop, 30);
    // The time row's top is at 30, the panel's own height, so the row lies hidden just below the
    // edge.
    EXPECT_EQ(layout.PanelHeight, 30);

    input.PanelWidth = 495;
    layout = ArrangeTopPanel(input);
    EXPECT_TRUE(layout.Narrow);
    // Changed compares the new place of the second row with the Row2Top passed in, 0 against 30.
    EXPECT_TRUE(layout.Changed);
    EXPECT_EQ(layout.Row2Top, 30);
    // 2.72 x 26 = 70.72 to the left of the first row.
    EXPECT_EQ(layout.Row2Left, 98 - 71);
    EXPECT_EQ(layout.TimeRowTop, 60);
    EXPECT_EQ(layout.PanelHeight, 60);

    // Already narrow: nothing to change; the time row adds its height.
    input.Row2Top = 30;
    input.ShowTimePanel = true;
    layout = ArrangeTopPanel(input);
    EXPECT_FALSE(layout.Changed);
    // Three rows of 30: the first, the second under it and the time row.
    EXPECT_EQ(layout.PanelHeight, 90);
    input.PanelWidth = 800;
    layout = ArrangeTopPanel(input);
    // Wide again, so the second row returns to the top line; the panel keeps two rows, 30 + 30 =
    // 60, because the time row is still wanted.
    EXPECT_TRUE(layout.Changed);
    EXPECT_EQ(layout.PanelHeight, 60);

    // The time button: a row at the panel's lower edge is hidden and shown
    // by growing the panel, and hidden again by shrinking it.
    EXPECT_FALSE(TimeRowShown(30, 30));
    // The arguments are the row's top and the panel's height. Twelve visible pixels still count as
    // hidden and thirteen as shown, so a sliver of the row at the edge does not confuse the
    // button.
    EXPECT_FALSE(TimeRowShown(30, 42));
    EXPECT_TRUE(TimeRowShown(30, 43));
    // The last argument is the present panel height: 30 hides the row and grows to 60, while 60
    // shows it and shrinks back to 30.
    EXPECT_EQ(ToggledTopPanelHeight(30, 30, 30), 60);
    EXPECT_EQ(ToggledTopPanelHeight(30, 30, 60), 30);
}

// Stands in for the window. The engine draws on the recording canvas and its notices are only
// counted, so a test compares the counters before and after a command to see whether it caused a
// redraw.
class TRecordingView : public IAtlasView
{
public:
    TRecordingAtlasCanvas Canvas;
    int32_t Paints = 0;
    int32_t LabelChanges = 0;

    IAtlasCanvas& ChartCanvas() override { return Canvas; }
    void PaintChart() override { ++Paints; }
    void MessageLabelChanged() override { ++LabelChanges; }
};

// One star at a fixed place, for the lists the scripts read.
class TOneStarProvider : public TSkyProvider
{
public:
    bool Open() override { return true; }
    bool Close() override { return true; }
    // Finds nothing in a region, so an item is reached only through a reference that a test sets
    // itself.
    int32_t Query(double, double, double, double, double, std::span<TSkyItemRef>, int32_t, int32_t,
                  int32_t) override
    {
        return 0;
    }
    // The answer reveals how it was asked: the right ascension carries the index, 10 + 3 = 13 for
    // index 3, and the name tells whether the full item was wanted. Index 7 is the one galaxy.
    bool GetItem(int32_t index, TSkyItem& item, bool full) override
    {
        item.Clear();
        item.RA = 10.0 + index;
        item.Dec = 20.0;
        item.Kind = index == 7 ? kSkyKindGalaxy : kSkyKindStar;
        item.Name = full ? "full" : "short";
        return true;
    }
};

// A created and laid out engine, centred on RA 120, Dec 30 with a field of 10 degrees, which later
// tests take as the place that is on the chart. The engine keeps a raw pointer to the view, so the
// view must live longer.
class AtlasCommands : public ::testing::Test
{
protected:
    TRecordingView view;
    std::unique_ptr<TAtlasEngine> engine;
    // Time stands still until a test advances it, which makes the redraw limits exact to the
    // millisecond.
    platform::TManualClock clock{100000};
    vcl::TRecordingUiServices ui;

    void SetUp() override
    {
        // Options, planet series, clock and services are global and are put in place first, so the
        // engine is created and drawn with them.
        ResetGlobalOptions();
        ResetPlanetSeries(ephemerides::SeriesFolder());
        WebCatalogAnswer.Clear();
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
        platform::SetClock(&clock);
        vcl::SetUiServices(&ui);
        engine = std::make_unique<TAtlasEngine>();
        // The view is attached before Create, Resize and CentreOn, since layout and centring lead
        // to drawing.
        engine->View = &view;
        engine->Create();
        // These sizes leave a paint box of 600 x 400, which the test of the web addresses relies
        // on.
        engine->Resize(603, 500, 20, 76);
        engine->CentreOn(120.0, 30.0, 10.0);
    }
    void TearDown() override
    {
        // The engine goes first, while the clock, the services and the view it was given are still
        // there.
        engine.reset();
        GlobalMinorPlanets.Clear();
        // Both globals point at members of the fixture and must not keep those addresses after it
        // is gone.
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
        WebCatalogAnswer.Clear();
        ResetGlobalOptions();
        ResetPlanetSeries();
    }
};

TEST_F(AtlasCommands, StarBrightnessStopsAtItsEndsAndSaysSo)
{
    // The label shows one less than the stored value: 5 is raised to 6 and shown as +5. Stored
    // values run from -2 to 6.
    GlobalOptions.Atlas.LumStars = 5;
    int32_t paints = view.Paints;
    EXPECT_EQ(engine->StepStarBrightness(true, "Stars brightness +"), "Stars brightness +5");
    EXPECT_EQ(GlobalOptions.Atlas.LumStars, 6);
    EXPECT_EQ(view.Paints, paints + 1);
    // Already at the upper end: the text is given again, but nothing changed and so nothing is
    // painted.
    paints = view.Paints;
    EXPECT_EQ(engine->StepStarBrightness(true, "Stars brightness +"), "Stars brightness +5");
    EXPECT_EQ(GlobalOptions.Atlas.LumStars, 6);
    EXPECT_EQ(view.Paints, paints);

    // -1 goes to -2, shown as -3, and the second step stays there. The plus sign at the end of the
    // caption gives way to the minus.
    GlobalOptions.Atlas.LumStars = -1;
    EXPECT_EQ(engine->StepStarBrightness(false, "Stars brightness +"), "Stars brightness -3");
    EXPECT_EQ(engine->StepStarBrightness(false, "Stars brightness +"), "Stars brightness -3");
    EXPECT_EQ(GlobalOptions.Atlas.LumStars, -2);
}

TEST_F(AtlasCommands, ObjectDepthHasNoLimitAndShowsItsSign)
{
    EXPECT_EQ(engine->StepObjectDepth(true), "Magnitude: +1.0");
    // Zero carries no sign, while the values either side of it do.
    EXPECT_EQ(engine->StepObjectDepth(false), "Magnitude: 0.0");
    EXPECT_EQ(engine->StepObjectDepth(false), "Magnitude: -1.0");
    // The offset stands at -1 here, so thirty steps up end at 29.
    for (int i = 0; i < 30; ++i)
        engine->StepObjectDepth(true);
    EXPECT_FLOAT_EQ(engine->Chart->MagOffset, 29.0f);
}

TEST_F(AtlasCommands, TheAltAzimuthModeSwitchesTheHorizonOnlyWhenItWasOff)
{
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    // The horizon must be off beforehand, as that is what lets the mode take it away again at the
    // end.
    atlas.ShowHorizon = atlas.ShowMeridian = false;
    engine->SetAltAzMode(true);
    EXPECT_TRUE(engine->Chart->AltAzMode);
    EXPECT_TRUE(atlas.ShowAltazMode);
    EXPECT_TRUE(atlas.ShowHorizon);
    EXPECT_TRUE(atlas.ShowMeridian);
    // The hint's start is the clock's reading in milliseconds, the 100000 the fixture's clock
    // begins with.
    EXPECT_DOUBLE_EQ(engine->ModeHintTime, 100000.0);
    engine->SetAltAzMode(false);
    EXPECT_FALSE(atlas.ShowHorizon);
    EXPECT_FALSE(atlas.ShowMeridian);

    // The horizon was already shown: it stays, and the meridian with it.
    atlas.ShowHorizon = true;
    engine->SetAltAzMode(true);
    engine->SetAltAzMode(false);
    EXPECT_TRUE(atlas.ShowHorizon);
    // The meridian was off before the mode came on and still remains, so the horizon's earlier
    // state alone decides whether both are switched off again.
    EXPECT_TRUE(atlas.ShowMeridian);
    EXPECT_FALSE(engine->Chart->AltAzMode);
}

TEST_F(AtlasCommands, TimeStepsKeepTheAltAzimuthViewStill)
{
    // Altitude and azimuth depend on the observer's place, so it is fixed before the mode is
    // switched on.
    GlobalOptions.Observatory.Lon = 10.0;
    GlobalOptions.Observatory.Lat = 50.0;
    engine->Chart->SetDate(2460000.5);
    engine->SetAltAzMode(true);
    // This call takes radians, unlike SetCentre with its degrees.
    engine->Chart->SetCentreAltAz(120.0 * kDeg, 40.0 * kDeg);
    double ra0 = 0, dec0 = 0;
    engine->Chart->GetCentre(ra0, dec0);

    // One hour, written as a fraction of a day.
    engine->StepTime(2460000.5 + 1.0 / 24.0);
    EXPECT_DOUBLE_EQ(engine->Chart->GetDate(), 2460000.5 + 1.0 / 24.0);
    double az = 0, alt = 0;
    engine->Chart->CentreAltAz(az, alt);
    // Within a second of arc.
    EXPECT_NEAR(az, 120.0 * kDeg, 5e-6);
    EXPECT_NEAR(alt, 40.0 * kDeg, 5e-6);
    double ra1 = 0, dec1 = 0;
    engine->Chart->GetCentre(ra1, dec1);
    // The sky turned under the still view by about 15 degrees an hour.
    EXPECT_GT(std::fabs(ra1 - ra0), 10.0);
    // A step also stores the date in the options and carries the solar system along, seen here by
    // the date held for Pluto.
    EXPECT_DOUBLE_EQ(GlobalOptions.Atlas.LastJD, 2460000.5 + 1.0 / 24.0);
    EXPECT_DOUBLE_EQ(GlobalSolarSystem.Bodies[kBodyPluto].Date, 2460000.5 + 1.0 / 24.0);
}

TEST_F(AtlasCommands, TheSameDateDoesNothingAndZeroRecomputesForTheChartsDate)
{
    // The date is set on the chart directly, not through StepTime, so the later check of LastJD
    // shows that the recompute stored it.
    engine->Chart->SetDate(2460100.25);
    int32_t paints = view.Paints;
    engine->StepTime(2460100.25);
    EXPECT_EQ(view.Paints, paints);
    // Zero is no date but a request to compute again. The chart keeps its date, is painted once
    // more, and LastJD receives the chart's date and not the zero.
    engine->StepTime(0.0);
    EXPECT_EQ(view.Paints, paints + 1);
    EXPECT_DOUBLE_EQ(engine->Chart->GetDate(), 2460100.25);
    EXPECT_DOUBLE_EQ(GlobalOptions.Atlas.LastJD, 2460100.25);
}

TEST_F(AtlasCommands, TelescopeCallsEvery50MsRedrawEvery200Ms)
{
    int32_t redraws = 0;
    const int32_t paints = view.Paints;
    // Twenty calls cover 0 to 950 ms. Redraws fall at 0, 200, 400, 600 and 800 ms, which makes
    // five.
    for (int i = 0; i < 20; ++i) {
        if (engine->SetTelescopePosition(120.0 + i * 0.01, 30.0, false, false, true)) ++redraws;
        clock.AdvanceMs(50);
    }
    EXPECT_EQ(redraws, 5);
    EXPECT_EQ(view.Paints, paints + 5);
    EXPECT_TRUE(engine->TelescopeOnChart);
    // The position of the last call, 120 + 19 x 0.01, is stored although that call came too early
    // to redraw. A skipped redraw must not lose the position.
    EXPECT_NEAR(engine->TelescopeRA, 120.19, 1e-9);

    // Forced, every call redraws.
    redraws = 0;
    // The third argument forces the redraw and bypasses the 200 ms limit, so all twenty calls
    // count.
    for (int i = 0; i < 20; ++i) {
        if (engine->SetTelescopePosition(120.0, 30.0, true, false, true)) ++redraws;
        clock.AdvanceMs(50);
    }
    EXPECT_EQ(redraws, 20);
}

TEST_F(AtlasCommands, ATelescopeMarkRedrawsOnlyWhereItIsOrWasSeen)
{
    // The clock is moved well past the redraw limit, so a false below comes from the position or
    // the window and not from the limit.
    clock.AdvanceMs(1000);
    // A position far off the chart, or a hidden window: nothing to redraw.
    EXPECT_FALSE(engine->SetTelescopePosition(300.0, -60.0, false, false, true));
    EXPECT_FALSE(engine->TelescopeOnChart);
    EXPECT_FALSE(engine->SetTelescopePosition(120.0, 30.0, false, false, false));
    // With the window hidden the mark's state is still updated; only the redraw is left out.
    EXPECT_TRUE(engine->TelescopeOnChart);
    clock.AdvanceMs(1000);
    EXPECT_TRUE(engine->SetTelescopePosition(120.0, 30.0, false, false, true));
    // Leaving the chart, and then being hidden (negative RA), redraws once
    // to take the mark away.
    clock.AdvanceMs(1000);
    EXPECT_TRUE(engine->SetTelescopePosition(-1.0, 0.0, false, false, true));
    EXPECT_FALSE(engine->TelescopeOnChart);
    clock.AdvanceMs(1000);
    // The mark was already gone after the call before, so there is nothing left to wipe off the
    // chart.
    EXPECT_FALSE(engine->SetTelescopePosition(-1.0, 0.0, false, false, true));

    engine->SecondRA = 121.0;
    // The fourth argument hides the second mark along with the first: its right ascension goes
    // from 121 to -1, the value for no mark.
    engine->SetTelescopePosition(-1.0, 0.0, false, true, true);
    EXPECT_EQ(engine->SecondRA, -1.0);
}

TEST_F(AtlasCommands, TheSecondMarkRedrawsEvery10MsAtMost)
{
    int32_t redraws = 0;
    // Calls come every 5 ms over 0 to 95 ms, so each second one redraws: 0, 10, 20 and so on up to
    // 90, ten in all.
    for (int i = 0; i < 20; ++i) {
        if (engine->SetSecondPosition(120.0, 30.0, true)) ++redraws;
        clock.AdvanceMs(5);
    }
    EXPECT_EQ(redraws, 10);
    EXPECT_TRUE(engine->SecondOnChart);
    // 10 ms have passed since the last redraw, so the limit would allow this one; it is refused
    // because the window is hidden.
    EXPECT_FALSE(engine->SetSecondPosition(120.0, 30.0, false));
}

TEST_F(AtlasCommands, AShownFieldIsTurnedAndFramed)
{
    engine->ShowField(83.8, -5.4, 2.0, 30.0);
    // The chart's field is 0.693 of the 2.0 passed in, not the same number.
    EXPECT_NEAR(engine->Chart->Field, 1.386, 1e-12);
    // The angle is given in degrees and kept in radians.
    EXPECT_NEAR(engine->Chart->Rotation, 30.0 * kDeg, 1e-12);
    double ra = 0, dec = 0;
    engine->Chart->GetCentre(ra, dec);
    EXPECT_NEAR(ra, 83.8, 1e-9);
    EXPECT_NEAR(dec, -5.4, 1e-9);
    // The resulting field is remembered in the options, not the one that was asked for.
    EXPECT_NEAR(GlobalOptions.Atlas.LastFOV, 1.386, 1e-12);
}

TEST_F(AtlasCommands, ScriptListsGiveFalseOutsideAndWithoutProvider)
{
    TOneStarProvider provider;
    engine->StarRefs[0].Init(&provider, 3);
    // Inside the count but without a provider: GetStarItem must answer false here and not call
    // through a null pointer.
    engine->StarRefs[1].Init(nullptr, 4);
    engine->StarCount = 2;
    engine->ObjectRefs[0].Init(&provider, 7);
    engine->ObjectCount = 1;

    TSkyItem item;
    ASSERT_TRUE(engine->GetStarItem(0, item));
    EXPECT_DOUBLE_EQ(item.RA, 13.0);
    // Scripts are given the item with its full details, as the provider's name for such a request
    // shows.
    EXPECT_EQ(item.Name, "full");
    EXPECT_FALSE(engine->GetStarItem(1, item));
    EXPECT_FALSE(engine->GetStarItem(2, item));
    EXPECT_FALSE(engine->GetStarItem(-1, item));
    ASSERT_TRUE(engine->GetObjectItem(0, item));
    EXPECT_EQ(item.Kind, kSkyKindGalaxy);
    EXPECT_FALSE(engine->GetObjectItem(1, item));

    // No minor body: true with zero motion.
    double rate = 5, angle = 5, distance = 5;
    EXPECT_TRUE(engine->GetObjectMotion(0, 2460000.5, rate, angle, distance));
    EXPECT_EQ(rate, 0.0);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(distance, 0.0);
    // Set to 5 again, so the zeros after the failed call show that the outputs are cleared even
    // when the answer is false.
    rate = angle = distance = 5;
    EXPECT_FALSE(engine->GetObjectMotion(1, 2460000.5, rate, angle, distance));
    EXPECT_EQ(rate + angle + distance, 0.0);
}

TEST_F(AtlasCommands, AMinorBodysMotionComesFromItsOrbit)
{
    platform::test::TTempFolder orbits;
    // A single orbit is written, so it has index 0, the one the reference below uses.
    orbits.Write("MPCORB.DAT", orbit_lines::MpcOrbLine("00433", "10.38", " 0.46", "(433)", "Eros") + "\n");
    ASSERT_TRUE(GlobalMinorPlanets.LoadFromFolder(orbits.Path()));
    TMinorPlanetsProvider provider(GlobalMinorPlanets);
    engine->ObjectRefs[0].Init(&provider, 0);
    engine->ObjectCount = 1;

    constexpr double kJD = 2460700.5;
    double rate = 0, angle = 0, distance = 0;
    ASSERT_TRUE(engine->GetObjectMotion(0, kJD, rate, angle, distance));
    double ra1 = 0, dec1 = 0, ra2 = 0, dec2 = 0, mag = 0;
    ASSERT_TRUE(GlobalMinorPlanets.PositionAt(0, kJD, ra1, dec1, mag));
    // The rate is a difference of two positions three minutes apart, 3 / 1440 of a day. The test
    // forms the same difference from PositionAt for comparison.
    ASSERT_TRUE(GlobalMinorPlanets.PositionAt(0, kJD + 3.0 / 1440.0, ra2, dec2, mag));
    // Arcseconds per minute over the three minutes.
    EXPECT_NEAR(rate, ephemerides::ArcsecBetween(ra1, dec1, ra2, dec2) / 3.0, 1e-3);
    EXPECT_GT(rate, 0.0);
    EXPECT_GE(angle, 0.0);
    EXPECT_LT(angle, 360.0);
    // A main-belt orbit: between a few tenths and four AU from the Earth.
    EXPECT_GT(distance, 0.1);
    EXPECT_LT(distance, 4.0);
    EXPECT_DOUBLE_EQ(distance, GlobalMinorPlanets.LastDistance);
}

TEST_F(AtlasCommands, AladinAndSimbadAddresses)
{
    // 150 degrees / 15 = 10 hours and -5.5 degrees is -05 30 00, the forms seen in both addresses
    // with %20 for the blanks.
    engine->TargetRA = 150.0;
    engine->TargetDec = -5.5;
    engine->TargetName = "NGC 3115";
    engine->OpenSimbad();
    ASSERT_EQ(ui.OpenedUrls.size(), 1u);
    EXPECT_EQ(
        ui.OpenedUrls[0],
        "https://simbad.cds.unistra.fr/simbad/sim-coo?Coord=10%2000%2000.000%20-05%2030%2000.00&Radius=0.2");

    // Without a name the radius is the chart's width in arcminutes.
    engine->TargetName.clear();
    EXPECT_NEAR(engine->SimbadRadius(), engine->Chart->TrueFieldWidth() / 60.0, 1e-12);

    // The plate field is in arcminutes and the address wants degrees: 15 / 60 = 0.25.
    GlobalOptions.PlateSolve.FieldX = 15.0;
    engine->OpenAladin(true);
    ASSERT_EQ(ui.OpenedUrls.size(), 2u);
    EXPECT_EQ(
        ui.OpenedUrls[1],
        "https://aladin.cds.unistra.fr/AladinLite/?target=10%2000%2000.000%20-05%2030%2000.00&fov=0.25");

    // The chart's field across the paint box (600 x 400 after the resize).
    ASSERT_EQ(engine->Layout.BoxWidth, 600);
    ASSERT_EQ(engine->Layout.BoxHeight, 400);
    // SetField gives the field along the box's height, so the width is larger by the ratio of the
    // sides: 2 x 601 / 401, nearly 3 degrees.
    engine->Chart->SetField(2.0);
    EXPECT_NEAR(engine->AladinField(false), 2.0 * 601.0 / 401.0, 1e-12);
    // 0.3 / 60 = 0.005 degrees lies under the lower limit and is raised to 0.01.
    GlobalOptions.PlateSolve.FieldX = 0.3;
    EXPECT_DOUBLE_EQ(engine->AladinField(true), 0.01);
    // 6000 / 60 = 100 degrees is cut to the upper limit of 50, and the chart's own field is held
    // to the same limit below.
    GlobalOptions.PlateSolve.FieldX = 6000.0;
    EXPECT_DOUBLE_EQ(engine->AladinField(true), 50.0);
    engine->Chart->SetField(80.0);
    EXPECT_DOUBLE_EQ(engine->AladinField(false), 50.0);
}

TEST_F(AtlasCommands, MissingOrbitFilesAreReportedWhereTheCommandCameFrom)
{
    platform::test::TTempFolder empty;
    GlobalOptions.Atlas.MPCOrbDir = empty.Path();
    GlobalOptions.Atlas.ShowAllMinorPlanets = false;
    // The first argument is the wanted state of the layer and the second tells where to report:
    // false puts the text on the chart, true opens a message box.
    EXPECT_FALSE(engine->MinorPlanetsClick(true, false));
    EXPECT_TRUE(engine->MessageVisible);
    EXPECT_EQ(engine->MessageText, "MPCORB.dat - Not found. " + empty.Path());
    EXPECT_TRUE(ui.Boxes.empty());
    // A failed load leaves the option off, so the layer is not marked as shown without any orbits
    // behind it.
    EXPECT_FALSE(GlobalOptions.Atlas.ShowAllMinorPlanets);

    EXPECT_FALSE(engine->MinorPlanetsClick(true, true));
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Catalog");
    EXPECT_EQ(ui.Boxes[0].Text, "MPCORB.dat - Not found. " + empty.Path());
}

TEST_F(AtlasCommands, LoadedOrbitsWithoutTheCometFileSaySo)
{
    platform::test::TTempFolder orbits;
    orbits.Write("MPCORB.DAT", orbit_lines::MpcOrbLine("00433", "10.38", " 0.46", "(433)", "Eros") + "\n");
    GlobalOptions.Atlas.MPCOrbDir = orbits.Path();
    // A missing comet file does not make the load fail. It is told on the chart even though the
    // second argument asks for a box, which is kept for missing orbits.
    EXPECT_TRUE(engine->MinorPlanetsClick(true, true));
    EXPECT_FALSE(GlobalMinorPlanets.IsEmpty());
    // The bodies are computed for the chart's date as part of the load.
    EXPECT_DOUBLE_EQ(GlobalMinorPlanets.Date, engine->Chart->GetDate());
    EXPECT_TRUE(GlobalOptions.Atlas.ShowAllMinorPlanets);
    EXPECT_EQ(engine->MessageText, GlobalOptions.Atlas.CometFileName() + " - Not found ");
    EXPECT_TRUE(ui.Boxes.empty());

    // Up again: the orbits stay loaded, the layer goes.
    EXPECT_TRUE(engine->MinorPlanetsClick(false, true));
    EXPECT_FALSE(GlobalOptions.Atlas.ShowAllMinorPlanets);
    EXPECT_FALSE(GlobalMinorPlanets.IsEmpty());
}

TEST_F(AtlasCommands, SkippedOrbitLinesAreToldWithTheLoad)
{
    const std::string eros = orbit_lines::MpcOrbLine("00433", "10.38", " 0.46", "(433)", "Eros");
    // Letters in the semi-major axis, and a download cut short.
    const std::string garbled = orbit_lines::Columns({{1, eros}, {93, "  x.yzabcde"}});
    const std::string comet = orbit_lines::CometLine("0001P", " 5.5", " 8.0", "1P/Halley");
    const std::string cometGarbled = orbit_lines::Columns({{1, comet}, {42, "0.99x181"}});
    struct Case
    {
        std::string mpcOrb;
        std::string comets; // none: the comet file is missing
        std::string message;
        bool told;
    };
    const std::string cometFile = GlobalOptions.Atlas.CometFileName();
    // In the first case the garbled line and the one cut at 56 characters make two. The second
    // takes its single line from the comet file, so both files are counted. In the third, the
    // missing file is named ahead of the count.
    const Case cases[] = {
        {eros + "\n" + garbled + "\n" + eros.substr(0, 56) + "\n", comet + "\n",
         "Orbit files: 2 malformed lines skipped ", true},
        {eros + "\n", comet + "\n" + cometGarbled + "\n", "Orbit files: 1 malformed lines skipped ", true},
        {eros + "\n" + garbled + "\n", "", cometFile + " - Not found Orbit files: 1 malformed lines skipped ",
         true},
        {eros + "\n", comet + "\n", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        platform::test::TTempFolder orbits;
        orbits.Write("MPCORB.DAT", c.mpcOrb);
        if (!c.comets.empty()) orbits.Write(cometFile, c.comets);
        GlobalOptions.Atlas.MPCOrbDir = orbits.Path();
        // Loaded orbits stay in the global between cases; clearing them makes the click read the
        // files just written.
        GlobalMinorPlanets.Clear();
        engine->MessageText.clear();
        engine->MessageVisible = false;
        const int32_t changes = view.LabelChanges;
        EXPECT_TRUE(engine->MinorPlanetsClick(true, true));
        EXPECT_FALSE(GlobalMinorPlanets.IsEmpty());
        EXPECT_TRUE(GlobalOptions.Atlas.ShowAllMinorPlanets);
        if (c.told) {
            EXPECT_TRUE(engine->MessageVisible);
            EXPECT_EQ(engine->MessageText, c.message);
            EXPECT_GT(view.LabelChanges, changes);
        } else {
            // For clean files only the absence of the skipped-lines notice is required; other text
            // on the label is not judged.
            EXPECT_EQ(engine->MessageText.find("malformed"), std::string::npos) << engine->MessageText;
        }
        EXPECT_TRUE(ui.Boxes.empty());
    }
}

TEST_F(AtlasCommands, SkippedOpenNGCLinesAreToldOnceAndATableTooShortAtEachQuery)
{
    using namespace sky_tables;
    platform::test::TTempFolder program;
    std::filesystem::create_directories(program / "Catalog/OpenNGC");
    // Catalogue paths are built on this folder, so the table below replaces the installed one for
    // this test.
    GlobalOptions.ProgramFolder = program.Path() + "/";
    GlobalOptions.Atlas.OrveticaNGC = false;
    const std::string m31 =
        OpenNGCLine("NGC0224", "G", "00:42:44.35", "+41:16:08.6", "177.83", "69.66", "35", "4.36");
    struct Case
    {
        std::string table;
        std::string first;  // told at the first query
        std::string second; // and at the next
    };
    // The first table has enough rows to pass as a catalogue and two bad lines, a kind XX and a
    // right ascension with a letter; the notice quotes the first. The second holds one good
    // record, which is too few, and that is repeated at each query while the skipped lines are
    // told once.
    const Case cases[] = {
        {kOpenNGCHeader + OpenNGCICRows(1001) + m31 +
             OpenNGCLine("NGC0650", "XX", "01:42:19.69", "+51:34:31.2") +
             OpenNGCLine("NGC0651", "PN", "01:4x:19.69", "+51:34:31.2") + m31,
         "NGC.csv: 2 malformed lines skipped, the first: NGC kind ? XX", ""},
        {kOpenNGCHeader + m31, "NGC.csv: 1 records, too few for the catalogue",
         "NGC.csv: 1 records, too few for the catalogue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        program.Write("Catalog/OpenNGC/NGC.csv", c.table);
        // The table read for the previous case is kept globally; without this the file just
        // written would not be looked at.
        ForgetSkyTables();
        engine->Create();
        // Other catalogues may be missing from the temporary folder. Their notice comes first in
        // the message, so it is put in front of the expected text.
        const std::string others =
            engine->OpenFailureText.empty() ? "" : " Not found - " + engine->OpenFailureText + " ";
        // The window's first layout draws the chart.
        engine->Resize(603, 500, 20, 76);
        EXPECT_TRUE(engine->MessageVisible);
        EXPECT_EQ(engine->MessageText, others + " " + c.first + " ");
        // A second query at another place: the message must vanish unless there is something that
        // is told each time.
        engine->CentreOn(12.0, 41.0, 10.0);
        EXPECT_EQ(engine->MessageVisible, !others.empty() || !c.second.empty());
        if (!c.second.empty()) {
            EXPECT_EQ(engine->MessageText, others + " " + c.second + " ");
        }
    }
    // The table came from a temporary folder and must not be left for the tests that follow.
    ForgetSkyTables();
}

TEST_F(AtlasCommands, ManualIdentificationNeedsAnImageWithAStarLeft)
{
    EXPECT_FALSE(engine->StartManualIdentification(nullptr));
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Warning");
    EXPECT_EQ(ui.Boxes[0].Text, "One image is required for this operation");

    // A document without any stars passes the first check and fails the second, which has its own
    // message.
    std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(200, 100, false, true);
    EXPECT_FALSE(engine->StartManualIdentification(document.get()));
    ASSERT_EQ(ui.Boxes.size(), 2u);
    EXPECT_EQ(ui.Boxes[1].Caption, "Image");
    EXPECT_EQ(ui.Boxes[1].Text, "Please select one or more stars");
    // A refused start must not keep the document it was given.
    EXPECT_EQ(engine->ManualRefDocument, nullptr);

    // The first star is a reference already: the second one waits.
    document->Stars.AddPixelStar(20, 50, 6, 1, 6, 0.0);
    document->Stars.AddPixelStar(60, 50, 6, 1, 6, 0.0);
    document->Stars.Items()[0].AstroRef = true;
    EXPECT_TRUE(engine->StartManualIdentification(document.get()));
    EXPECT_EQ(engine->ManualRefDocument, document.get());
    // Star 0 is passed over as a reference already, so the index of the second star is pending.
    EXPECT_EQ(document->Stars.PendingIndex, 1);
    EXPECT_EQ(ui.Boxes.size(), 2u);
    // The engine holds a plain pointer to the document, so closing must clear it before the
    // document is destroyed.
    engine->DocumentClosing(document.get(), document.get());
    EXPECT_EQ(engine->ManualRefDocument, nullptr);
}

TEST_F(AtlasCommands, TheCentreIsIdentifiedOnceAfterEachPointerMove)
{
    // The list of drawn objects ends at the first entry without a provider, so this makes it
    // empty.
    engine->Refs[0].Provider = nullptr;
    // Set by hand, as a pointer move would; the first request uses it up and the next one gets
    // false with the text left alone.
    engine->CentreInfoPending = true;
    std::string text;
    ASSERT_TRUE(engine->CentreInfoText(text));
    // -1, -1 asks for the centre instead of a pixel, so with no object there the plain position is
    // shown.
    EXPECT_EQ(text, engine->PositionInfoText(-1, -1));
    EXPECT_FALSE(engine->CentreInfoPending);
    text.clear();
    EXPECT_FALSE(engine->CentreInfoText(text));
    EXPECT_TRUE(text.empty());

    // A star drawn at the centre pixel is named instead.
    TOneStarProvider provider;
    engine->Refs[0].Init(&provider, 3);
    // The entry is placed on the centre pixel itself, since objects are looked up by the pixel
    // they were drawn at.
    engine->Refs[0].X = static_cast<int16_t>(engine->Chart->Width / 2);
    engine->Refs[0].Y = static_cast<int16_t>(engine->Chart->Height / 2);
    engine->Refs[1].Provider = nullptr;
    engine->CentreInfoPending = true;
    ASSERT_TRUE(engine->CentreInfoText(text));
    EXPECT_NE(text, engine->PositionInfoText(-1, -1));
    // The name ends the text and reads "full", so the item was fetched with all its details.
    EXPECT_EQ(text.substr(text.size() - 5), " full");
}

} // namespace ov::test::atlas_commands
