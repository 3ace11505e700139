// The focus window's engine on the camera and focuser simulators in virtual
// time: the tick counter, the start of a subframe, the frames (dark, binning,
// shifts), the texts, and the subframe autofocus from its first move to the
// simulator's focus.
#include "core/support/RecordingScriptWindow.h"
#include "devicewindows/TSubFocusEngine.h"

#include "base/display/DisplayLevels.h"
#include "base/image/PlaneStatistics.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "core/devices/DeviceLogTestSupport.h"
#include "devices/CameraPluginNames.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TACamera.h"
#include "devices/TFocuser.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/CameraControls.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/SubFocusRules.h"
#include "devicewindows/TFocusGuide.h"
#include "platform/Clock.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ov::test::subfocus_engine {

// The brightest star of the camera simulator, sensor pixels from the top.
constexpr double kStarX = 150.4;
constexpr double kStarY = 842.1;
constexpr double kSensorW = TSimuCCD::CameraWidth;
constexpr double kSensorH = TSimuCCD::CameraHeight;

TEST(SubFocusRules, ExposureSteps)
{
    struct TCase
    {
        double Seconds;
        bool Longer;
        double Expected;
    };
    const TCase cases[] = {{1.0, true, 1.75},      {1.75, false, 1.0},      {2.0, true, 3.0},
                           {3.0, true, 3.0},       {0.0003, false, 0.0002}, {0.0002, false, 0.0002},
                           {0.0002, true, 0.00035}};
    for (const TCase& c : cases)
        EXPECT_NEAR(StepSubFocusExposure(c.Seconds, c.Longer), c.Expected, 1e-12)
            << c.Seconds << " " << c.Longer;
}

TEST(SubFocusRules, OverlayAndSpokenTexts)
{
    const std::pair<const char*, const char*> overlay[] = {
        {"12345", "123.4"}, {"376", "376"}, {"1000", "100.0"}, {"0", "0"}, {"", ""}, {"-12", "-12"}};
    for (const auto& [value, shown] : overlay)
        EXPECT_EQ(FocusOverlayText(value), shown) << value;
    EXPECT_EQ(SpokenFocusText("123.4"), "1 2");
    EXPECT_EQ(SpokenFocusText("376"), "3 7");
    EXPECT_EQ(SpokenFocusText("7"), "7");
}

TEST(SubFocusRules, ZoomRule)
{
    struct TCase
    {
        double Fit;
        double Zoom;
        bool Smooth;
    };
    const TCase cases[] = {{0.5, 0.5, true},   {0.95, 0.95, true},    {0.96, 1.0, false},  {1.2, 1.0, false},
                           {1.25, 1.25, true}, {1.901, 1.901, true},  {1.902, 2.0, false}, {2.95, 3.0, false},
                           {7.89, 7.0, false}, {1000.0, 160.0, false}};
    for (const TCase& c : cases) {
        const TSubFocusZoom zoom = SubFocusZoom(c.Fit);
        EXPECT_DOUBLE_EQ(zoom.Zoom, c.Zoom) << c.Fit;
        EXPECT_EQ(zoom.Smooth, c.Smooth) << c.Fit;
    }
}

TEST(SubFocusRules, MethodCaptions)
{
    EXPECT_STREQ(FocusMethodCaption(0), "FWHM");
    EXPECT_STREQ(FocusMethodCaption(5), "BahM");
    EXPECT_STREQ(FocusMethodItem(3), "Small disc (2 .. 5 pixels)");
    EXPECT_STREQ(FocusMethodItem(7), "Spectrum reference line OV9");
}

class SubFocusEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock_);
        ResetGlobalOptions();
        ResetSimuCCDs(23);
        ResetObservatoryFacades();
        CreateObservatoryFacades();
        TSubFocusEngine::BahtinovOffset = 0.0;
        TSubFocusEngine::SpeechMode = 0;
        ASSERT_TRUE(camera_.Connect(CameraSimulatorFile64, 0, 906, false, false));
        camera_.SetThreaded(false);
        engine_.MainCamera = &camera_;
        engine_.Panel = &panel_;
        engine_.Binnings = &lists_;
        engine_.OnFrame = [this] { ++frames_; };
        engine_.OnCloseWindow = [this] { ++closes_; };
    }
    void TearDown() override
    {
        if (engine_.WindowOpen) engine_.FormClose();
        camera_.Disconnect();
        FreeObservatoryFacades();
        ResetObservatoryFacades();
        ResetGlobalOptions();
        ResetSimuCCDs(0);
        platform::SetClock(nullptr);
    }

    // A Side x Side subframe (sensor pixels) centred on the bright star.
    void StartOnStar(int32_t side = 40, bool fromScript = false)
    {
        const double w = side / kSensorW;
        const double h = side / kSensorH;
        const double left = (kStarX - side / 2.0) / kSensorW;
        const double top = (kStarY - side / 2.0) / kSensorH;
        engine_.SetCameraMode(TSimuCCD::CameraWidth, TSimuCCD::CameraHeight, left, 1.0 - top - h, w, h, 0,
                              fromScript);
        engine_.FormShow();
    }
    // One camera-window tick.
    void Tick()
    {
        clock_.AdvanceMs(150);
        engine_.Tick();
    }
    // Ticks until N more frames were measured; false when they did not come.
    bool RunFrames(int32_t n)
    {
        const int32_t target = frames_ + n;
        for (int32_t i = 0; i < 40 * n && frames_ < target; ++i)
            Tick();
        return frames_ >= target;
    }
    // Ticks until the next frame starts; the number of ticks it took.
    int32_t TicksToStart()
    {
        const int32_t before = frames_;
        for (int32_t i = 1; i <= 100; ++i) {
            Tick();
            if (engine_.ExposurePending || frames_ > before) return i;
        }
        return -1;
    }
    TGlobalFocuser& Focuser(int32_t number = 1) { return *GlobalFocuser(number); }
    // The absolute moves of the night log, in order.
    std::vector<int32_t> Moves() const
    {
        std::vector<int32_t> moves;
        const std::string prefix = "FOCUSER  Goto Absolute: ";
        for (const std::string& line : log_.Lines())
            if (line.rfind(prefix, 0) == 0) moves.push_back(std::stoi(line.substr(prefix.size())));
        return moves;
    }
    // Runs the autofocus until it ends; false when it did not.
    bool RunAutofocus()
    {
        for (int32_t i = 0; i < 4000 && engine_.AutoRunning; ++i)
            Tick();
        return !engine_.AutoRunning;
    }

    platform::TManualClock clock_{100000};
    TDeviceLogCapture log_;
    TACamera camera_;
    TFocusGuidePanel panel_;
    TBinningLists lists_;
    TSubFocusEngine engine_{clock_};
    int32_t frames_ = 0;
    int32_t closes_ = 0;
};

TEST_F(SubFocusEngine, CameraModeSubframeOriginAndMode)
{
    EXPECT_THROW(
        {
            try {
                engine_.SetCameraMode(1000, 800, 0.1, 0.1, 0.05, 0.05, 3, false);
            } catch (const EOrvetica& e) {
                EXPECT_STREQ(e.what(), "Focus - Wrong cameraMode");
                throw;
            }
        },
        EOrvetica);
    EXPECT_THROW(engine_.SetCameraMode(1000, 800, 0.1, 0.1, 0.05, 0.05, -1, false), EOrvetica);

    panel_.FocusExpo1 = 0.8;
    engine_.CentreMode = true;
    engine_.SetCameraMode(1568, 1056, 0.25, 0.5, 0.05, 0.04, 0, false);
    EXPECT_EQ(engine_.SubX, 25000);
    EXPECT_EQ(engine_.SubY, 46000);
    EXPECT_EQ(engine_.SubWidth, 5000);
    EXPECT_EQ(engine_.SubHeight, 4000);
    const TCameraWindow window = camera_.WindowSlot(0);
    EXPECT_EQ(window.X, 25000);
    EXPECT_EQ(window.Y, 46000);
    EXPECT_DOUBLE_EQ(engine_.OriginLeft, 392.0);
    EXPECT_DOUBLE_EQ(engine_.OriginBottom, 528.0);
    EXPECT_DOUBLE_EQ(engine_.Exposure, 0.8);
    // The camera's window: 5 % of 1568 and 4 % of 1056.
    EXPECT_NEAR(engine_.FrameWidth, 78, 1);
    EXPECT_NEAR(engine_.FrameHeight, 42, 1);
    EXPECT_EQ(engine_.Display.Width(), engine_.FrameWidth);
    // Below 10 % on both sides: focus mode.
    EXPECT_FALSE(engine_.CentreMode);

    // 20 % keeps the mode.
    engine_.CentreMode = true;
    engine_.SetCameraMode(1568, 1056, 0.4, 0.4, 0.2, 0.2, 0, false);
    EXPECT_TRUE(engine_.CentreMode);
    engine_.CentreMode = false;
    engine_.SetCameraMode(1568, 1056, 0.4, 0.4, 0.05, 0.2, 0, false);
    EXPECT_FALSE(engine_.CentreMode);
}

TEST_F(SubFocusEngine, ManualCentringTakesTheCentringBinningOnce)
{
    lists_.FocusIndex = 0;
    lists_.CenterIndex = 1;
    engine_.LiveView = true;
    engine_.SetCameraMode(1568, 1056, 0.45, 0.45, 0.05, 0.05, 0, false);
    EXPECT_TRUE(engine_.CentreMode);
    EXPECT_EQ(camera_.WindowSlot(0).Binning, 1);
    EXPECT_FALSE(engine_.LiveView);
    // Used up: the next small start focuses with the focus binning.
    engine_.SetCameraMode(1568, 1056, 0.45, 0.45, 0.05, 0.05, 0, false);
    EXPECT_FALSE(engine_.CentreMode);
    EXPECT_EQ(camera_.WindowSlot(0).Binning, 0);
    // A script's start never centres.
    engine_.LiveView = true;
    engine_.SetCameraMode(1568, 1056, 0.45, 0.45, 0.05, 0.05, 0, true);
    EXPECT_FALSE(engine_.CentreMode);
    EXPECT_TRUE(engine_.AutoStartPending);
}

TEST_F(SubFocusEngine, TickCounterTable)
{
    panel_.FocusExpo1 = 0.1;
    StartOnStar();
    // From the show: the fourth tick starts the first frame.
    EXPECT_EQ(TicksToStart(), 4);
    ASSERT_TRUE(RunFrames(1));
    // Frames follow one another.
    EXPECT_EQ(TicksToStart(), 1);
    ASSERT_TRUE(RunFrames(1));
    // The method menu holds them 24 ticks.
    engine_.MethodMenuOpened();
    EXPECT_EQ(TicksToStart(), 24);
    ASSERT_TRUE(RunFrames(1));
    // Opening it and choosing: one tick after the choice.
    engine_.MethodMenuOpened();
    Tick();
    engine_.ChooseMethod(1);
    EXPECT_EQ(GlobalOptions.Focuser.MethodIndex, 1);
    EXPECT_EQ(TicksToStart(), 1);
    ASSERT_TRUE(RunFrames(1));
    // A resize or a panel change waits two ticks.
    engine_.FormResize();
    EXPECT_EQ(TicksToStart(), 2);
    // Held back, a pending frame waits too.
    engine_.MethodMenuOpened();
    const int32_t frames = frames_;
    for (int32_t i = 0; i < 23; ++i)
        Tick();
    EXPECT_EQ(frames_, frames);
}

TEST_F(SubFocusEngine, FramesMeasureTheStarAndFillTheTexts)
{
    Focuser().Connect(0, true, true);
    panel_.FocusExpo1 = 0.5;
    StartOnStar();
    EXPECT_EQ(engine_.StatText, "");
    // Past the hint about background control.
    clock_.AdvanceMs(6000);
    ASSERT_TRUE(RunFrames(4));
    EXPECT_TRUE(engine_.FrameShown);
    EXPECT_GT(engine_.Measure.Value, 0);
    EXPECT_EQ(engine_.FocusText, std::to_string(engine_.Measure.Value));
    EXPECT_EQ(engine_.XText.find('.'), engine_.XText.size() - 2);
    EXPECT_GT(std::stod(engine_.XText), 1.0);
    EXPECT_LT(std::stod(engine_.XText), 9.9);
    // The star lies where the simulator put it, in full-frame pixels from
    // the bottom.
    const std::string stat = engine_.StatText;
    ASSERT_EQ(stat.rfind("    Average = ", 0), 0U) << stat;
    const size_t at = stat.find("X,Y = ");
    ASSERT_NE(at, std::string::npos);
    double x = 0.0;
    double y = 0.0;
    ASSERT_EQ(std::sscanf(stat.c_str() + at, "X,Y = %lf  %lf", &x, &y), 2);
    EXPECT_NEAR(x, kStarX, 1.5);
    EXPECT_NEAR(y, kSensorH - kStarY, 1.5);
    EXPECT_EQ(engine_.AverageValue(),
              static_cast<int32_t>(std::lrint(engine_.LastValues.MeanWithoutSmallest())));
    // The rendered frame is no longer the empty grey.
    EXPECT_NE(engine_.Surface.GetPixel(0, 0), TSubFocusEngine::kSurfaceClear);
}

TEST_F(SubFocusEngine, CentreModeMeasuresOnlyWhenAsked)
{
    StartOnStar(300);
    engine_.SetCentreMode(true);
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(engine_.FocusText, "0");
    EXPECT_EQ(engine_.XText, "0.0");
    engine_.SidePanelOpen = true;
    ASSERT_TRUE(RunFrames(1));
    EXPECT_NE(engine_.FocusText, "0");
}

TEST_F(SubFocusEngine, DarkFirstFrameThenSubtracted)
{
    panel_.FocusDark1 = true;
    StartOnStar();
    ASSERT_TRUE(RunFrames(1));
    // The dark frame is shown as taken: no star in it.
    const float darkBackground = engine_.Display.Background;
    EXPECT_LT(engine_.Display.Maximum - engine_.Display.Minimum, 500.0f);
    ASSERT_TRUE(engine_.Dark.HasSize(engine_.Display.Width(), engine_.Display.Height()));
    EXPECT_EQ(engine_.Dark.Main->GetPixelFast(5, 7), engine_.Display.Main->GetPixelFast(5, 7));
    EXPECT_FALSE(engine_.FirstFrame);
    ASSERT_TRUE(RunFrames(1));
    // The light frame less the dark: the camera's offset is gone, the star
    // stands out.
    EXPECT_LT(engine_.Display.Background, darkBackground - 200.0f);
    EXPECT_GT(engine_.Display.Maximum - engine_.Display.Background, 800.0f);

    // A new start takes a new dark.
    StartOnStar();
    EXPECT_TRUE(engine_.FirstFrame);
    ASSERT_TRUE(RunFrames(1));
    EXPECT_LT(engine_.Display.Maximum - engine_.Display.Minimum, 500.0f);
}

TEST_F(SubFocusEngine, BinningAndShiftsWaitForTheNextFrame)
{
    StartOnStar();
    ASSERT_TRUE(RunFrames(1));
    const int32_t w = engine_.Display.Width();
    engine_.ChooseBinning(2);
    EXPECT_EQ(engine_.PendingBinning(), 2);
    EXPECT_EQ(engine_.SoftwareBinning(), 1);
    EXPECT_EQ(GlobalOptions.Focuser.SubframeBinning, 1);
    EXPECT_EQ(engine_.Display.Width(), w);
    EXPECT_EQ(engine_.Notice, "Software binning 2 x 2");
    const double left = engine_.OriginLeft;
    const double bottom = engine_.OriginBottom;
    const int32_t simX = SimuCamera().WindowX;
    engine_.AddShift(1, 0);
    engine_.AddShift(0, -1);
    EXPECT_EQ(engine_.OriginLeft, left);

    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(engine_.SoftwareBinning(), 2);
    EXPECT_EQ(GlobalOptions.Focuser.SubframeBinning, 2);
    EXPECT_EQ(engine_.Display.Width(), w / 2);
    EXPECT_EQ(engine_.OriginLeft, left + 1.0);
    // Up on the screen: the origin, counted from the bottom, rises.
    EXPECT_EQ(engine_.OriginBottom, bottom + 1.0);
    EXPECT_EQ(SimuCamera().WindowX, simX + 1);
    EXPECT_EQ(engine_.PendingShiftX, 0);
    EXPECT_EQ(engine_.PendingShiftY, 0);
    // The binned frame still holds the star.
    EXPECT_GT(engine_.Measure.Value, 0);

    // Choosing the binning in use changes nothing.
    engine_.ChooseBinning(2);
    EXPECT_EQ(engine_.PendingBinning(), 0);
    // ... and takes back a choice the next frame has not used yet.
    engine_.ChooseBinning(1);
    EXPECT_EQ(engine_.PendingBinning(), 1);
    engine_.ChooseBinning(2);
    EXPECT_EQ(engine_.PendingBinning(), 0);
    EXPECT_EQ(engine_.Notice, "Software binning 2 x 2");
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(engine_.SoftwareBinning(), 2);
    EXPECT_EQ(GlobalOptions.Focuser.SubframeBinning, 2);
}

TEST_F(SubFocusEngine, ExposureStepsAndTheirNotice)
{
    panel_.FocusExpo1 = 1.0;
    StartOnStar();
    engine_.StepExposure(true);
    EXPECT_DOUBLE_EQ(engine_.Exposure, 1.75);
    EXPECT_EQ(engine_.Notice, "Exposure time = 1.75 s");
    EXPECT_TRUE(engine_.NoticeVisible);
    for (int32_t i = 0; i < 3; ++i)
        engine_.StepExposure(true);
    EXPECT_DOUBLE_EQ(engine_.Exposure, 3.0);
    for (int32_t i = 0; i < 30; ++i)
        engine_.StepExposure(false);
    EXPECT_DOUBLE_EQ(engine_.Exposure, 0.0002);
    // The notice hides itself 2 s after it was shown, at a frame.
    clock_.AdvanceMs(2100);
    ASSERT_TRUE(RunFrames(1));
    EXPECT_FALSE(engine_.NoticeVisible);

    for (int32_t i = 0; i < 15; ++i)
        engine_.StepBahtinovOffset(true);
    EXPECT_NEAR(TSubFocusEngine::BahtinovOffset, 0.5, 1e-12);
    for (int32_t i = 0; i < 25; ++i)
        engine_.StepBahtinovOffset(false);
    EXPECT_NEAR(TSubFocusEngine::BahtinovOffset, -0.5, 1e-12);
}

TEST_F(SubFocusEngine, MirroredFramesAndDisplayLevels)
{
    StartOnStar();
    ASSERT_TRUE(RunFrames(1));
    const double x = engine_.CentroidX;
    const double y = engine_.CentroidY;
    const int32_t w = engine_.Display.Width();
    const int32_t h = engine_.Display.Height();
    // Mode 0: from the 10 % point of the samples to the maximum.
    EXPECT_EQ(engine_.Display.Visu.White, engine_.Display.Maximum);
    EXPECT_NEAR(engine_.Display.Visu.Black, SamplePercentileRange(*engine_.Display.Main, 0.1, 0.9).Lo, 0.51);
    EXPECT_EQ(engine_.Display.Visu.CurveKind, -2);

    GlobalOptions.CameraImage.FlipHor = true;
    ASSERT_TRUE(RunFrames(1));
    EXPECT_NEAR(engine_.CentroidX, w - 1 - x, 0.3);
    EXPECT_NEAR(engine_.CentroidY, y, 0.3);
    GlobalOptions.CameraImage.FlipHor = false;
    GlobalOptions.CameraImage.FlipVer = true;
    ASSERT_TRUE(RunFrames(1));
    EXPECT_NEAR(engine_.CentroidX, x, 0.3);
    EXPECT_NEAR(engine_.CentroidY, h - 1 - y, 0.3);

    // Mode 3: the fixed levels and curve.
    GlobalOptions.CameraImage.FocusVMode = 3;
    GlobalOptions.CameraImage.FocusVMin = 1200;
    GlobalOptions.CameraImage.FocusVMax = 4000;
    GlobalOptions.CameraImage.FocusVExp = -4;
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(engine_.Display.Visu.Black, 1200.0f);
    EXPECT_EQ(engine_.Display.Visu.White, 4000.0f);
    EXPECT_EQ(engine_.Display.Visu.CurveKind, -4);
    // The options file may hold a kind no stretch knows: linear.
    GlobalOptions.CameraImage.FocusVExp = 57;
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(engine_.Display.Visu.CurveKind, 0);
    GlobalOptions.CameraImage.FocusVExp = -4;

    // Mode 0 with the Bahtinov method: the automatic levels, the white one a
    // tenth of the way to the maximum.
    // (Centre mode measures nothing here: the Bahtinov measure marks its
    // spikes into the frame.)
    GlobalOptions.CameraImage.FocusVMode = 0;
    GlobalOptions.Focuser.MethodIndex = 5;
    engine_.SetCentreMode(true);
    ASSERT_TRUE(RunFrames(1));
    const TDisplayLevels levels = engine_.Display.PercentileLevels(1);
    EXPECT_NEAR(engine_.Display.Visu.White, 0.9 * levels.White + 0.1 * engine_.Display.Maximum, 0.51);
    EXPECT_EQ(engine_.Display.Visu.CurveKind, -2);
}

TEST_F(SubFocusEngine, BahtinovTestPatternFollowsTheFocuser)
{
    ASSERT_TRUE(Focuser().Connect(0, true, true));
    GlobalOptions.Focuser.MethodIndex = 5;
    engine_.TestPattern = true;
    StartOnStar(120);
    int32_t values[2] = {};
    const int32_t positions[2] = {10000, 8000};
    for (int32_t i = 0; i < 2; ++i) {
        Focuser().GotoAbsolute(positions[i]);
        clock_.AdvanceMs(100000);
        ASSERT_TRUE(RunFrames(1));
        values[i] = engine_.Measure.Value;
        EXPECT_EQ(engine_.Measure.X, 10);
    }
    // The middle spike through the centre scores best.
    EXPECT_GT(values[0], values[1]);
    EXPECT_GT(values[0], 900);
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_GE(engine_.Measure.SpikeX[k], 0.0);
        EXPECT_LT(engine_.Measure.SpikeX[k], engine_.Display.Width());
    }
}

TEST_F(SubFocusEngine, BackgroundControlHintForTheMainCamera)
{
    // A camera without a driver is no camera that exposes by itself.
    TACamera idle;
    engine_.MainCamera = &idle;
    engine_.FormShow();
    engine_.LiveMeasure();
    EXPECT_EQ(engine_.StatText, "[ Control in background not active, see Options ]");
    clock_.AdvanceMs(6001);
    engine_.LiveMeasure();
    EXPECT_EQ(engine_.StatText.rfind("    Average = ", 0), 0U);
    // The guide camera never shows it.
    engine_.CameraMode = kFocusCameraGuide;
    engine_.GuideCamera = &idle;
    engine_.FormShow();
    engine_.LiveMeasure();
    EXPECT_EQ(engine_.StatText.rfind("    Average = ", 0), 0U);
    engine_.FormClose();
}

TEST_F(SubFocusEngine, SpeechModeByClicks)
{
    engine_.FrameClick(true, false);
    EXPECT_EQ(TSubFocusEngine::SpeechMode, 0);
    engine_.FrameClick(true, true);
    EXPECT_EQ(TSubFocusEngine::SpeechMode, 2);
    engine_.FrameClick(false, true);
    EXPECT_EQ(TSubFocusEngine::SpeechMode, 0);
    engine_.FrameClick(false, true);
    EXPECT_EQ(TSubFocusEngine::SpeechMode, 1);
}

// --- The subframe autofocus ---

// The autofocus driven step by step with given values, without frames.
class SubFocusAutofocusSteps : public SubFocusEngine
{
protected:
    void SetUp() override
    {
        SubFocusEngine::SetUp();
        ASSERT_TRUE(Focuser().Connect(0, true, true));
    }
    // Puts the focuser at Position at once.
    void Place(int32_t position)
    {
        Focuser().GotoAbsolute(position);
        clock_.AdvanceMs(100000);
        Focuser().GetPosition();
    }
    // One settled frame of Value: the step the window runs after it.
    void Frame(double value)
    {
        clock_.AdvanceMs(100000);
        Focuser().GetPosition();
        engine_.CurrentValue.Add(value);
        engine_.AutofocusStep();
    }
};

TEST_F(SubFocusAutofocusSteps, BacklashMovesAndTheFinalApproach)
{
    GlobalOptions.Focuser.AutoFocusBacklash = true;
    Place(5000);
    engine_.AutoStep = 100;
    engine_.AutoPositions = 7;
    engine_.AutoExposures = 1;
    engine_.StartAutofocus();
    EXPECT_TRUE(engine_.AutoRunning);
    EXPECT_EQ(engine_.StatText, "Starting autofocus ...");
    Frame(0);
    EXPECT_EQ(engine_.StatText, "Backlash correction ...");
    // A peak at 5000.
    const double values[] = {100, 200, 400, 600, 400, 200, 100};
    for (double v : values)
        Frame(v);
    EXPECT_EQ(engine_.StatText, "Goto backlash position ...");
    Frame(0);
    EXPECT_EQ(engine_.StatText, "Goto best position ...");
    Frame(0);
    EXPECT_EQ(engine_.StatText, "Autofocus complete.");
    EXPECT_FALSE(engine_.AutoRunning);

    const std::vector<int32_t> expected = {5000, 4600, 4700, 4800, 4900, 5000, 5100, 5200, 5300, 4900, 5000};
    EXPECT_EQ(Moves(), expected);
    EXPECT_EQ(engine_.BestPosition, 5000);
    ASSERT_EQ(engine_.Curve.Count, 7);
    EXPECT_EQ(engine_.Curve.Positions[0], 4700.0);
    EXPECT_EQ(engine_.Curve.Positions[6], 5300.0);
    ASSERT_EQ(engine_.Memo.size(), 8U);
    EXPECT_EQ(engine_.Memo[0], "Pos.04700 -> Foc.100");
    EXPECT_EQ(engine_.Memo[3], "Pos.05000 -> Foc.600");
    EXPECT_EQ(engine_.Memo[7], "Pos.05000 <- Best focus");
}

TEST_F(SubFocusAutofocusSteps, WithoutBacklashStraightToTheBest)
{
    GlobalOptions.Focuser.AutoFocusBacklash = false;
    Place(8000);
    engine_.AutoStep = 200;
    engine_.AutoPositions = 5;
    engine_.AutoExposures = 1;
    engine_.StartAutofocus();
    const double values[] = {100, 300, 200, 100, 50};
    for (double v : values)
        Frame(v);
    EXPECT_EQ(engine_.StatText, "Goto best position ...");
    Frame(0);
    EXPECT_EQ(engine_.StatText, "Autofocus complete.");
    const std::vector<int32_t> moves = Moves();
    ASSERT_EQ(moves.size(), 7U);
    EXPECT_EQ(moves[1], 7600);
    EXPECT_EQ(moves[5], 8400);
    EXPECT_EQ(moves[6], engine_.BestPosition);
    EXPECT_NEAR(engine_.BestPosition, 7800, 100);
}

TEST_F(SubFocusAutofocusSteps, PositionValueIsTheTopOfItsFrames)
{
    struct TCase
    {
        int32_t Exposures;
        std::vector<double> Frames;
        double Value;
    };
    // Two frames: the larger; four: the mean of the two largest.
    const TCase cases[] = {{2, {300.0, 500.0}, 500.0}, {4, {100.0, 400.0, 300.0, 200.0}, 350.0}};
    GlobalOptions.Focuser.AutoFocusBacklash = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Exposures);
        Place(5000);
        engine_.AutoStep = 100;
        engine_.AutoPositions = 5;
        engine_.AutoExposures = c.Exposures;
        engine_.StartAutofocus();
        Frame(c.Frames[0]);
        EXPECT_EQ(engine_.StatText, vcl::Format("Position 1/5, Exposure 1/%d, Focus = %d",
                                                {c.Exposures, static_cast<int32_t>(c.Frames[0])}));
        for (size_t i = 1; i < c.Frames.size(); ++i)
            Frame(c.Frames[i]);
        ASSERT_EQ(engine_.Curve.Count, 1);
        EXPECT_EQ(engine_.Curve.Values[0], c.Value);
        EXPECT_EQ(engine_.Curve.Positions[0], 4800.0);
        engine_.StopAutofocus();
    }
}

// The run's edits stay live (the window copies every change): a run goes on
// with the figures it started with.
TEST_F(SubFocusAutofocusSteps, EditsChangedDuringARunWaitForTheNextRun)
{
    GlobalOptions.Focuser.AutoFocusBacklash = false;
    Place(5000);
    engine_.AutoStep = 100;
    engine_.AutoPositions = 7;
    engine_.AutoExposures = 1;
    engine_.StartAutofocus();
    Frame(100);
    Frame(200);
    engine_.AutoStep = 40;
    engine_.AutoPositions = 5;
    engine_.AutoExposures = 3;
    GlobalOptions.Focuser.AutoFocusInvertStep = true;
    for (double v : {400.0, 600.0, 400.0, 200.0, 100.0})
        Frame(v);
    EXPECT_EQ(engine_.StatText, "Goto best position ...");
    Frame(0);
    EXPECT_EQ(engine_.StatText, "Autofocus complete.");
    const std::vector<int32_t> expected = {5000, 4700, 4800, 4900, 5000, 5100, 5200, 5300, 5000};
    EXPECT_EQ(Moves(), expected);
    EXPECT_EQ(engine_.Curve.Count, 7);
}

TEST_F(SubFocusAutofocusSteps, BestAtZeroFails)
{
    GlobalOptions.Focuser.AutoFocusBacklash = false;
    Place(300);
    engine_.AutoStep = 100;
    engine_.AutoPositions = 7;
    engine_.AutoExposures = 1;
    engine_.StartAutofocus();
    for (double v : {900.0, 500.0, 300.0, 200.0, 100.0, 50.0, 20.0})
        Frame(v);
    EXPECT_FALSE(engine_.AutoRunning);
    EXPECT_EQ(engine_.StatText, "Failed");
    EXPECT_EQ(engine_.Memo.back(), "Failed");
    EXPECT_EQ(Moves().back(), 600);
}

TEST_F(SubFocusAutofocusSteps, FocuserTwoUsesItsOwnSettings)
{
    ASSERT_TRUE(Focuser(2).Connect(0, true, true));
    GlobalOptions.Focuser.AutoFocusBacklash = true;
    GlobalOptions.Focuser2.AutoFocusBacklash = false;
    GlobalOptions.Focuser2.AutoFocusInvertStep = true;
    Focuser(2).GotoAbsolute(10000);
    clock_.AdvanceMs(100000);
    engine_.FocuserNumber = 2;
    engine_.AutoStep = 100;
    engine_.AutoPositions = 7;
    engine_.StartAutofocus();
    clock_.AdvanceMs(100000);
    // Inverted, without the backlash approach: the first position is above.
    EXPECT_EQ(Focuser(2).GetPosition(), 10300);
    EXPECT_FALSE(engine_.BacklashApproach);
}

TEST_F(SubFocusAutofocusSteps, StopTellsAWaitingScriptAndCloses)
{
    test::TRecordingScriptWindow script;
    engine_.StartAutofocus();
    engine_.StopAutofocus();
    EXPECT_TRUE(script.Events.empty());
    EXPECT_EQ(closes_, 0);
    script.State = kScriptStateWaitsAutofocus;
    engine_.StartAutofocus();
    engine_.StopAutofocus();
    EXPECT_FALSE(engine_.AutoRunning);
    EXPECT_EQ(script.Events, std::vector<int32_t>{seAutofocusDone});
    EXPECT_EQ(closes_, 1);
}

TEST_F(SubFocusAutofocusSteps, ClosingTheWindowEndsARun)
{
    test::TRecordingScriptWindow script;
    script.State = kScriptStateWaitsAutofocus;
    StartOnStar();
    engine_.StartAutofocus();
    ASSERT_TRUE(engine_.AutoRunning);
    engine_.FormClose();
    EXPECT_FALSE(engine_.AutoRunning);
    EXPECT_EQ(script.Events, std::vector<int32_t>{seAutofocusDone});
    // The window is already going: it is not closed a second time.
    EXPECT_EQ(closes_, 0);
}

TEST_F(SubFocusAutofocusSteps, NothingWithoutAConnectedFocuser)
{
    Focuser().Disconnect();
    engine_.StartAutofocus();
    EXPECT_FALSE(engine_.AutoRunning);
    EXPECT_TRUE(Moves().empty());
}

// The whole run on the simulators with each star measure: frames taken
// while the focuser moves do not count, and the run ends at the simulator's
// focus (within half a step: its curve is flat at the top).
TEST_F(SubFocusEngine, AutofocusFindsTheSimulatorsFocus)
{
    ASSERT_TRUE(Focuser().Connect(0, true, true));
    GlobalOptions.Focuser.AutoFocusBacklash = true;
    panel_.FocusExpo1 = 0.5;
    StartOnStar();
    ASSERT_TRUE(RunFrames(1));
    engine_.AutoStep = 200;
    engine_.AutoPositions = 7;
    engine_.AutoExposures = 2;
    for (int32_t method = 0; method < 4; ++method) {
        SCOPED_TRACE(method);
        GlobalOptions.Focuser.MethodIndex = method;
        Focuser().GotoAbsolute(9700);
        clock_.AdvanceMs(100000);
        ASSERT_TRUE(RunFrames(1));
        engine_.StartAutofocus();
        // The first move (to 8900) lasts about 1.9 s: the frames meanwhile
        // are shown but not counted.
        ASSERT_TRUE(Focuser().IsMoving());
        ASSERT_TRUE(RunFrames(1));
        EXPECT_FALSE(engine_.Settled);
        EXPECT_EQ(engine_.AutoCounter, 1);
        EXPECT_TRUE(engine_.BacklashApproach);

        ASSERT_TRUE(RunAutofocus());
        EXPECT_EQ(engine_.StatText, "Autofocus complete.");
        ASSERT_EQ(engine_.Curve.Count, 7);
        EXPECT_EQ(engine_.Curve.Positions[0], 9100.0);
        EXPECT_EQ(engine_.Curve.Positions[6], 10300.0);
        EXPECT_GT(engine_.Curve.Values[4], engine_.Curve.Values[0]);
        EXPECT_NEAR(engine_.BestPosition, TSimulatorFocuser::kFocusPosition, 100);
        EXPECT_EQ(Focuser().GetPosition(), engine_.BestPosition);
        const std::vector<int32_t> moves = Moves();
        ASSERT_GE(moves.size(), 3U);
        EXPECT_EQ(moves[moves.size() - 2], engine_.BestPosition - 200);
        EXPECT_EQ(moves.back(), engine_.BestPosition);
    }
}

TEST_F(SubFocusEngine, ScriptStartRunsTheAutofocusAtTheFirstFrame)
{
    ASSERT_TRUE(Focuser().Connect(0, true, true));
    int32_t panels = 0;
    engine_.OnOpenPanel = [&] { ++panels; };
    engine_.CentreMode = true;
    StartOnStar(300, true);
    EXPECT_TRUE(engine_.CentreMode);
    ASSERT_TRUE(RunFrames(1));
    EXPECT_FALSE(engine_.AutoStartPending);
    EXPECT_TRUE(engine_.AutoRunning);
    EXPECT_FALSE(engine_.CentreMode);
    EXPECT_EQ(panels, 1);
}

TEST_F(SubFocusEngine, ScriptStartWithoutAFocuserReleasesTheScript)
{
    test::TRecordingScriptWindow script;
    script.State = kScriptStateWaitsAutofocus;
    StartOnStar(40, true);
    ASSERT_TRUE(RunFrames(1));
    EXPECT_FALSE(engine_.AutoStartPending);
    EXPECT_FALSE(engine_.AutoRunning);
    EXPECT_EQ(script.Events, std::vector<int32_t>{seAutofocusDone});
    EXPECT_EQ(closes_, 1);
    // Without a script waiting the window stays.
    script.Events.clear();
    script.State = 0;
    StartOnStar(40, true);
    ASSERT_TRUE(RunFrames(1));
    EXPECT_FALSE(engine_.AutoStartPending);
    EXPECT_TRUE(script.Events.empty());
    EXPECT_EQ(closes_, 1);
}

} // namespace ov::test::subfocus_engine
