// The full-frame autoguider's calibration and master dark. Against a
// recording mount whose pulses move scripted star lists: the pulse lengths,
// the steps' ends and failures and what is stored. In the closed loop of the
// guider and mount simulators: the calibration finds what the simulator
// implies, and guiding with it holds the star.
#include "devicewindows/TAutoguideEngine.h"

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "core/support/AutoguideEngineFixture.h"
#include "core/support/AutoguideLoopFixture.h"
#include "devices/DeviceLog.h"
#include "devices/GuideTexts.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeProtocols.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/FolderListing.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace ov::test::autoguide_calibration {

// Stars far enough apart that no star reaches another one's place within
// 32 pixels of a shift.
constexpr double kStarsX[] = {100.0, 200.0, 320.0, 160.0, 330.0};
constexpr double kStarsY[] = {100.0, 140.0, 90.0, 260.0, 300.0};

// The mount's answer to the pulses so far: where the stars stand, from the
// milliseconds pulsed west and north.
using TSky = std::function<void(double westMs, double northMs, double& x, double& y)>;

// Pixels per millisecond along x for west and along y for north.
TSky LinearSky(double perMsWest, double perMsNorth)
{
    return [=](double west, double north, double& x, double& y) {
        x = west * perMsWest;
        y = north * perMsNorth;
    };
}

class AutoguideCalibration : public AutoguideEngine
{
protected:
    void SetUp() override
    {
        AutoguideEngine::SetUp();
        vcl::SetUiServices(&ui_);
        LogSetup(logs_.Path(), true);
        // The simulator's frame is replaced by the stars where the pulses
        // put them.
        engine_.OnFrame = [this] {
            ++frames_;
            ScriptStars();
        };
        ends_.clear();
        engine_.OnCalibrationEnd = [this](bool automatic) { ends_.push_back(automatic); };
        GlobalOptions.Guide.CalibrationPulseMilliSec = 300;
    }
    void TearDown() override
    {
        vcl::SetUiServices(nullptr);
        AutoguideEngine::TearDown();
        ResetDeviceLog();
    }

    std::string DeviceLogText() const
    {
        std::vector<std::string> files;
        platform::ListFolderFiles(logs_.Path(), "*.txt", files, false);
        std::string text;
        for (const std::string& file : files) {
            std::ifstream in(file, std::ios::binary);
            text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return text;
    }
    // Waits pump through Extra and the camera timer, as the window's
    // message processing does.
    void PumpWith(std::function<void()> extra)
    {
        engine_.ProcessMessages = [this, extra] {
            if (extra) extra();
            if (engine_.Camera) {
                clock_.AdvanceMs(TAutoguideEngine::kTimerMs - 10);
                engine_.TimerExpoTimer();
            }
        };
    }

    // The pulse lengths sent so far in one direction ("MoveWest").
    std::vector<int32_t> PulsesOf(const std::string& move) const
    {
        std::vector<int32_t> lengths;
        for (const std::string& call : mount_->Calls)
            if (call.rfind(move + " ", 0) == 0) lengths.push_back(std::atoi(call.c_str() + move.size() + 1));
        return lengths;
    }
    static int32_t Sum(const std::vector<int32_t>& v)
    {
        int32_t total = 0;
        for (const int32_t x : v)
            total += x;
        return total;
    }
    void ScriptStars()
    {
        if (!Sky || engine_.State == IFormGUIAutoguide::RunDarkFrame) return;
        engine_.Current.Clear();
        if (Starless) return;
        double x = 0.0;
        double y = 0.0;
        Sky(Sum(PulsesOf("MoveWest")), Sum(PulsesOf("MoveNorth")), x, y);
        for (size_t i = 0; i < std::size(kStarsX); ++i) {
            const double sx = kStarsX[i] + x;
            const double sy = kStarsY[i] + y;
            const int32_t k = engine_.Current.AddPixelStar(
                static_cast<int32_t>(std::lround(sx)), static_cast<int32_t>(std::lround(sy)), 4, 1, 8, 0.0);
            TStarItem& star = engine_.Current.Items()[k];
            star.Xc = static_cast<float>(sx);
            star.Yc = static_cast<float>(sy);
            star.SN = static_cast<float>(StarSN);
        }
    }
    // The calibration as the options hold it now, and a made-up one the
    // calibration must replace (or, after a failure, leave).
    void PresetWrongCalibration()
    {
        TGuideOptions& guide = GlobalOptions.Guide;
        for (const bool setup2 : {false, true}) {
            guide.SetCalRA(1.23, setup2);
            guide.SetCalDE(2.34, setup2);
            guide.SetCalAngle(-33.0, setup2);
            guide.SetCalInvX(true, setup2);
            guide.SetCalInvY(true, setup2);
        }
    }

    platform::test::TTempFolder logs_;
    vcl::TRecordingUiServices ui_;
    TSky Sky;
    double StarSN = 45.0;
    bool Starless = false;
    std::vector<bool> ends_;
};

TEST_F(AutoguideCalibration, ShortPulsesReachTheTargetsAndStoreSetupOne)
{
    // 3 pixels a 300 ms pulse: the second RA pulse leaves 0.666 of a pulse,
    // so the third lasts 200 ms and ends the step at 8 pixels.
    PresetWrongCalibration();
    Sky = LinearSky(-0.01, 0.01);
    engine_.Calibrate(false);
    ASSERT_TRUE(engine_.CalibrationOk);
    EXPECT_EQ(PulsesOf("MoveWest"), (std::vector<int32_t>{300, 300, 200}));
    // Backlash: 100 ms pulses until 2 pixels; then Dec: 3 pixels leave 0.9997
    // of a pulse, cut to 250 ms, which ends the step at 5.5 pixels.
    EXPECT_EQ(PulsesOf("MoveNorth"), (std::vector<int32_t>{100, 100, 300, 250}));
    for (const std::string& call : mount_->Calls)
        if (call.find("Move") == 0) {
            EXPECT_NE(call.find(" pulse"), std::string::npos) << call;
        }
    const TGuideOptions& guide = GlobalOptions.Guide;
    // West moved the stars along -x: the way back points to 0 degrees. North
    // moved them along +y, against the Dec axis 90 degrees from there.
    EXPECT_DOUBLE_EQ(guide.CalRA(false), 10.0);
    EXPECT_DOUBLE_EQ(guide.CalAngle(false), 0.0);
    EXPECT_FALSE(guide.CalInvX(false));
    EXPECT_DOUBLE_EQ(guide.CalDE(false), 10.0);
    EXPECT_TRUE(guide.CalInvY(false));
    // Setup 2 is not touched.
    EXPECT_DOUBLE_EQ(guide.CalRA(true), 1.23);
    EXPECT_TRUE(guide.CalInvY(true));

    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStopped);
    EXPECT_EQ(engine_.GuideRun.Step, 0);
    const std::vector<std::string> expected = {
        "CAL 1 / 4 ... First exposure",      "CAL 2 / 4 ... Pulse RA: 3",
        "CAL 2 / 4 ... Exposure: 3",         CalibrationRAText(guide, 1),
        "CAL 3 / 4 ... Backlash: 2",         "CAL 4 / 4 ... Pulse DEC: 2",
        "CAL 4 / 4 ... Exposure: 2",         "CAL OK",
        "CAL = " + CalibrationText(guide, 1)};
    EXPECT_EQ(engine_.Log, expected);
    EXPECT_EQ(CalibrationText(guide, 1), "10.00  -10.00  000\u00B0");
    EXPECT_NE(DeviceLogText().find("Calibration = 10.00  -10.00  000"), std::string::npos);
    EXPECT_EQ(ends_, std::vector<bool>{false});
    EXPECT_TRUE(ui_.Boxes.empty());
}

TEST_F(AutoguideCalibration, TheFirstFrameMayChangeTheExposureOnce)
{
    // A PSNR of 26 asks for ten times the exposure and 0.1 s more, within
    // the options' limits.
    StarSN = 26.0;
    GlobalOptions.GuideFF.PSNRMin = 20.0;
    GlobalOptions.GuideFF.ExpoInit = 0.3;
    Sky = LinearSky(0.01, 0.01);
    GlobalOptions.Guide.CalibrateOnlyRA = true;
    engine_.Calibrate(false);
    ASSERT_TRUE(engine_.CalibrationOk);
    EXPECT_EQ(std::count(engine_.Log.begin(), engine_.Log.end(), "Change exposure:  3.1 s"), 1);
}

TEST_F(AutoguideCalibration, OnlyRALeavesDecAndTheBacklashAlone)
{
    PresetWrongCalibration();
    GlobalOptions.Guide.CalibrateOnlyRA = true;
    Sky = LinearSky(0.01, 0.01);
    engine_.Calibrate(false);
    EXPECT_TRUE(engine_.CalibrationOk);
    EXPECT_TRUE(PulsesOf("MoveNorth").empty());
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalRA(false), 10.0);
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalDE(false), 2.34);
    EXPECT_TRUE(GlobalOptions.Guide.CalInvY(false));
    EXPECT_EQ(engine_.Log.front(), "Calibration only in RA");
    EXPECT_EQ(engine_.Log.back(), CalibrationRAText(GlobalOptions.Guide, 1));
}

TEST_F(AutoguideCalibration, ActiveOpticsAimsAtFiveAndAHalfWithoutBacklash)
{
    mount_->Capabilities |= 1u << CanActiveOptics;
    Sky = LinearSky(0.01, -0.01);
    engine_.Calibrate(false);
    ASSERT_TRUE(engine_.CalibrationOk);
    // 3 pixels leave 0.833 of a pulse: 250 ms, which ends each step.
    EXPECT_EQ(PulsesOf("MoveWest"), (std::vector<int32_t>{300, 250}));
    EXPECT_EQ(PulsesOf("MoveNorth"), (std::vector<int32_t>{300, 250}));
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalRA(false), 10.0);
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalDE(false), 10.0);
    // North moved the stars along -y: their way back (+y) turned by the
    // angle of 180 degrees points down the Dec axis.
    EXPECT_TRUE(GlobalOptions.Guide.CalInvY(false));
}

TEST_F(AutoguideCalibration, TheBumpCalibrationFillsSetupTwoAndKeepsItsBacklash)
{
    PresetWrongCalibration();
    mount_->Capabilities |= 1u << CanActiveOptics;
    scope_.BumpCalibrating = true;
    Sky = [](double west, double north, double& x, double& y) {
        // West moves the stars up, north to the right.
        x = north * 0.01;
        y = west * 0.01;
    };
    engine_.Calibrate(false);
    scope_.BumpCalibrating = false;
    ASSERT_TRUE(engine_.CalibrationOk);
    EXPECT_EQ(engine_.Log.front(), "Calibration for Bumps");
    // Not active-optics mode: targets 8 and 6 and the backlash pulses.
    EXPECT_EQ(PulsesOf("MoveNorth"), (std::vector<int32_t>{100, 100, 300, 250}));
    for (const std::string& call : mount_->Calls)
        if (call.find("Move") == 0) {
            EXPECT_NE(call.find(" bump"), std::string::npos) << call;
        }
    const TGuideOptions& guide = GlobalOptions.Guide;
    EXPECT_DOUBLE_EQ(guide.CalAngle(true), -90.0);
    EXPECT_DOUBLE_EQ(guide.CalRA(true), 10.0);
    EXPECT_DOUBLE_EQ(guide.CalDE(true), 10.0);
    // The way back of a north pulse (-x) turned by -90 degrees is -y.
    EXPECT_TRUE(guide.CalInvY(true));
    EXPECT_DOUBLE_EQ(guide.CalRA(false), 1.23);
    EXPECT_NE(engine_.Log.back().find("CAL = "), std::string::npos);
}

TEST_F(AutoguideCalibration, ASlowDecIsStoredAsAThirdOfTheRARate)
{
    // Dec: 0.3 pixels a pulse; the backlash needs all ten pulses (2.3 s),
    // then ten Dec pulses find 1 pixel per second, below 0.33 x 10.
    Sky = LinearSky(0.01, 0.001);
    engine_.Calibrate(false);
    ASSERT_TRUE(engine_.CalibrationOk);
    const std::vector<int32_t> north = PulsesOf("MoveNorth");
    ASSERT_EQ(north.size(), size_t{20});
    EXPECT_EQ(Sum(north), 2300 + 3000);
    EXPECT_NEAR(GlobalOptions.Guide.CalDE(false), 3.3, 1e-9);
}

TEST_F(AutoguideCalibration, TenSlowPulsesEndTheRAStepWithTheirSpeed)
{
    // 0.4 pixels per second: ten pulses of 800 ms reach 3.2 of 8 pixels.
    GlobalOptions.Guide.CalibrationPulseMilliSec = 800;
    GlobalOptions.Guide.CalibrateOnlyRA = true;
    Sky = LinearSky(0.0004, 0.0);
    engine_.Calibrate(false);
    ASSERT_TRUE(engine_.CalibrationOk);
    EXPECT_EQ(PulsesOf("MoveWest"), std::vector<int32_t>(10, 800));
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalRA(false), 0.4);
    EXPECT_TRUE(std::find(engine_.Log.begin(), engine_.Log.end(), "Telescope very slow") !=
                engine_.Log.end());
    // The tenth pulse's lines stay in the log.
    EXPECT_TRUE(std::find(engine_.Log.begin(), engine_.Log.end(), "CAL 2 / 4 ... Pulse RA: 10") !=
                engine_.Log.end());
}

TEST_F(AutoguideCalibration, TooLittleMovementFailsAndExplainsWhenAsked)
{
    PresetWrongCalibration();
    // 0.2 pixels per second: after the fifth pulse the step gives up.
    GlobalOptions.Guide.CalibrationPulseMilliSec = 800;
    Sky = LinearSky(0.0002, 0.0);
    engine_.Calibrate(false);
    EXPECT_FALSE(engine_.CalibrationOk);
    EXPECT_EQ(PulsesOf("MoveWest").size(), size_t{5});
    EXPECT_EQ(engine_.Log.back(), "Failed - No movement");
    ASSERT_EQ(ui_.Boxes.size(), size_t{1});
    EXPECT_EQ(ui_.Boxes[0].Caption, "Calibration");
    EXPECT_EQ(ui_.Boxes[0].Text, "The Telescope is not moving, or its speed is less than 0.3 pixels per "
                                 "second.\rSee the documention about Autoguide.");
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalRA(false), 1.23);

    // Asked for by message: no explanation, the window closes.
    ui_.Boxes.clear();
    mount_->Calls.clear();
    engine_.RequestCalibration();
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunCalibrating);
    EXPECT_TRUE(engine_.RunPostedMessages());
    EXPECT_EQ(engine_.Log.back(), "Failed - No movement");
    EXPECT_TRUE(ui_.Boxes.empty());
    EXPECT_EQ(ends_, (std::vector<bool>{false, true}));
}

TEST_F(AutoguideCalibration, ARequestWithdrawnByClosingOrStopIsNotCarriedOut)
{
    PresetWrongCalibration();
    Sky = LinearSky(0.01, 0.01);
    // Closed before the message ran.
    engine_.RequestCalibration();
    engine_.FormClose();
    EXPECT_TRUE(engine_.RunPostedMessages());
    // Stopped before the message ran.
    engine_.FormShow();
    engine_.RequestCalibration();
    engine_.Stop();
    EXPECT_TRUE(engine_.RunPostedMessages());
    EXPECT_TRUE(PulsesOf("MoveWest").empty() && PulsesOf("MoveNorth").empty());
    EXPECT_TRUE(ends_.empty());
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStopped);
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalRA(false), 1.23);
    // A request that stands still calibrates.
    engine_.RequestCalibration();
    EXPECT_TRUE(engine_.RunPostedMessages());
    EXPECT_EQ(ends_, std::vector<bool>{true});
    EXPECT_FALSE(PulsesOf("MoveWest").empty());
}

struct TMatchCase
{
    double PixelsPerPulse;
    const char* Failure;
};

class AutoguideCalibrationMatch : public AutoguideCalibration,
                                  public ::testing::WithParamInterface<TMatchCase>
{
};

TEST_P(AutoguideCalibrationMatch, AShiftBeyondSixteenPixelsFailsTheRAStep)
{
    PresetWrongCalibration();
    Sky = LinearSky(GetParam().PixelsPerPulse / 300.0, 0.0);
    engine_.RequestCalibration();
    engine_.RunPostedMessages();
    EXPECT_FALSE(engine_.CalibrationOk);
    EXPECT_EQ(PulsesOf("MoveWest").size(), size_t{1});
    EXPECT_EQ(engine_.Log.back(), GetParam().Failure);
    // Automatic: the warning box too.
    ASSERT_EQ(ui_.Boxes.size(), size_t{1});
    EXPECT_EQ(ui_.Boxes[0].Caption, "Autoguide");
    EXPECT_EQ(ui_.Boxes[0].Text, GetParam().Failure);
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalRA(false), 1.23);
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStopped);
}

INSTANTIATE_TEST_SUITE_P(Shifts, AutoguideCalibrationMatch,
                         ::testing::Values(TMatchCase{20.0, "Failed - Telescope too fast"},
                                           TMatchCase{40.0, "Failed - No match found"}));

TEST_F(AutoguideCalibration, ADecFailureKeepsTheRAResult)
{
    PresetWrongCalibration();
    // The backlash is taken up by the first pulse (3.3 pixels), then every
    // 300 ms pulse jumps 20 pixels.
    Sky = [](double west, double north, double& x, double& y) {
        x = -west * 0.01;
        y = north <= 100.0 ? north * 0.033 : 3.3 + (north - 100.0) / 300.0 * 20.0;
    };
    engine_.Calibrate(false);
    EXPECT_FALSE(engine_.CalibrationOk);
    EXPECT_EQ(engine_.Log.back(), "Failed - Telescope too fast");
    EXPECT_NE(DeviceLogText().find("Calibration: Failed - Telescope too fast"), std::string::npos);
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalRA(false), 10.0);
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalAngle(false), 0.0);
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalDE(false), 2.34);
}

TEST_F(AutoguideCalibration, NoDecMovementAfterTenBacklashPulsesFails)
{
    PresetWrongCalibration();
    Sky = LinearSky(0.01, 0.0);
    engine_.Calibrate(false);
    EXPECT_FALSE(engine_.CalibrationOk);
    // P div 3, doubled at the fourth and the eighth pulse.
    EXPECT_EQ(PulsesOf("MoveNorth"),
              (std::vector<int32_t>{100, 100, 100, 200, 200, 200, 200, 400, 400, 400}));
    const std::vector<std::string> tail(engine_.Log.end() - 3, engine_.Log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"CAL 3 / 4 ... Backlash: 10", "Failed", "No movement in DEC"}));
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalRA(false), 10.0);
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalDE(false), 2.34);
}

TEST_F(AutoguideCalibration, RefusalsAndStops)
{
    // Without stars in the first frame.
    Sky = LinearSky(0.01, 0.01);
    Starless = true;
    engine_.Calibrate(true);
    EXPECT_FALSE(engine_.CalibrationOk);
    EXPECT_TRUE(PulsesOf("MoveWest").empty());
    ASSERT_EQ(ui_.Boxes.size(), size_t{1});
    EXPECT_EQ(ui_.Boxes[0].Text, "Failed - no stars found");

    // Stopped during a pulse's wait: nothing more is pulsed or stored.
    Starless = false;
    PresetWrongCalibration();
    int32_t pumps = 0;
    PumpWith([&] {
        if (!PulsesOf("MoveWest").empty() && ++pumps == 20) engine_.Stop();
    });
    engine_.Calibrate(false);
    engine_.ProcessMessages = {};
    EXPECT_FALSE(engine_.CalibrationOk);
    EXPECT_EQ(PulsesOf("MoveWest").size(), size_t{1});
    EXPECT_EQ(engine_.Log.back(), "Calibration stopped");
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalRA(false), 1.23);

    // A camera that fails stops the calibration at its first frame.
    mount_->Calls.clear();
    engine_.GuideCamera = nullptr;
    engine_.Calibrate(false);
    EXPECT_EQ(engine_.Log.back(), "Calibration stopped");
    EXPECT_TRUE(PulsesOf("MoveWest").empty());

    // Without a mount: told, and the end still reported, so that a script
    // waiting for the calibration goes on.
    ends_.clear();
    ui_.Boxes.clear();
    scope_.DisconnectIfConnected();
    engine_.Calibrate(true);
    EXPECT_EQ(engine_.Log.back(), "Telescope not connected");
    ASSERT_EQ(ui_.Boxes.size(), size_t{1});
    EXPECT_EQ(ui_.Boxes[0].Caption, "Autoguide");
    EXPECT_EQ(ends_, std::vector<bool>{true});
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStopped);
}

// --- The master dark ---

TEST_F(AutoguideCalibration, TheMasterDarkAveragesItsFramesAndSwitchesToMemory)
{
    GlobalOptions.GuideFF.DarkCount = 3;
    GlobalOptions.GuideFF.DarkExpo = 1.0;
    GlobalOptions.GuideFF.DarkInMemory = false;
    GlobalOptions.GuideFF.DarkHotPixelsEnabled = true;
    // Each frame's pixels are known once it is processed: remember them.
    std::vector<std::vector<float>> frames;
    std::vector<int32_t> gauge;
    // A frame from the camera is processed before FrameDone is set.
    engine_.OnFrame = [&] {
        if (engine_.State != IFormGUIAutoguide::RunDarkFrame || engine_.FrameDone) return;
        if (engine_.Frame->Width() <= 16) return;
        if (engine_.Log.empty() || engine_.Log.back().rfind("Dark frame ...", 0) != 0) return;
        const TBWImage& plane = *engine_.Frame->Main;
        frames.emplace_back(plane.Data, plane.Data + plane.Count);
    };
    engine_.OnDarkGauge = [&](int32_t value) { gauge.push_back(value); };
    engine_.TakeDarks();

    ASSERT_EQ(frames.size(), size_t{3});
    ASSERT_TRUE(engine_.HasDark());
    const TBWImage& dark = *engine_.Dark->Main;
    ASSERT_EQ(static_cast<size_t>(dark.Count), frames[0].size());
    // The simulator's dark frames differ by their noise: the dark is their
    // mean, pixel by pixel.
    EXPECT_NE(frames[0], frames[1]);
    for (const int32_t i : {0, dark.Count / 3, dark.Count - 1}) {
        const double mean = (double{frames[0][i]} + frames[1][i] + frames[2][i]) / 3.0;
        EXPECT_NEAR(dark.Data[i], mean, 1e-3 * std::max(1.0, mean)) << i;
    }
    EXPECT_TRUE(engine_.Frame->SameContent(*engine_.Dark));
    EXPECT_EQ(gauge, (std::vector<int32_t>{10, 333, 666, 1000, 0}));
    EXPECT_EQ(engine_.Log.back(), "Average of 3 dark frames");
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStopped);
    EXPECT_TRUE(GlobalOptions.GuideFF.DarkInMemory);
    EXPECT_NE(DeviceLogText().find("Dark frame completed"), std::string::npos);
    // The simulator was asked for dark frames.
    EXPECT_TRUE(SimuGuider().Dark);
}

TEST_F(AutoguideCalibration, ASingleDarkFrameIsTheDarkAndAStopLeavesNone)
{
    GlobalOptions.GuideFF.DarkCount = 1;
    engine_.TakeDarks();
    ASSERT_TRUE(engine_.HasDark());
    EXPECT_EQ(engine_.Log.back(), "Average of 1 dark frames");

    // Stopped during the second of four frames.
    GlobalOptions.GuideFF.DarkCount = 4;
    int32_t pumps = 0;
    PumpWith([&] {
        if (!engine_.Log.empty() && engine_.Log.back() == "Dark frame ... 2 / 4" && ++pumps == 3)
            engine_.Stop();
    });
    engine_.TakeDarks();
    engine_.ProcessMessages = {};
    EXPECT_FALSE(engine_.HasDark());
    EXPECT_EQ(engine_.Dark->Width(), 16);
    EXPECT_EQ(engine_.Log.back(), "Stopped");
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStopped);
}

// --- In the closed loop ---

// The loop's calibration forgotten: the calibration must find it, on the
// east side of the pier; guiding then runs on the case's side.
class AutoguideCalibrationLoop : public AutoguideLoop
{
protected:
    void SetUp() override
    {
        AutoguideLoop::SetUp();
        TGuideOptions& guide = GlobalOptions.Guide;
        expectedRA_ = guide.CalRA(false);
        expectedDE_ = guide.CalDE(false);
        expectedAngle_ = guide.CalAngle(false);
        expectedInvY_ = guide.CalInvY(false);
        guide.SetCalRA(1.0, false);
        guide.SetCalDE(1.0, false);
        guide.SetCalAngle(expectedAngle_ + 77.0, false);
        guide.SetCalInvX(true, false);
        guide.SetCalInvY(!expectedInvY_, false);
        guide.CalibrationSideOfPierIndex = 0;
        guideSide_ = GlobalOptions.Debug.SideOfPier;
        GlobalOptions.Debug.SideOfPier = 0;
        // The simulated sky wanders up to 2/7 pixel along RA at every
        // exposure: one long pulse keeps that small against the movement.
        guide.CalibrationPulseMilliSec = 3000;
    }
    // The step of RoundByMagnitude at X.
    static double RoundingStep(double x) { return x >= 4.0 ? 0.1 : x >= 2.0 ? 0.05 : x >= 1.0 ? 0.02 : 0.01; }

    double expectedRA_ = 0.0;
    double expectedDE_ = 0.0;
    double expectedAngle_ = 0.0;
    bool expectedInvY_ = false;
    int32_t guideSide_ = 0;
};

TEST_P(AutoguideCalibrationLoop, FindsTheSimulatorsCalibrationAndGuidesWithIt)
{
    engine_.Calibrate(false);
    std::string log;
    for (const std::string& line : engine_.Log)
        log += line + "\n";
    ASSERT_TRUE(engine_.CalibrationOk) << log;
    const TGuideOptions& guide = GlobalOptions.Guide;
    EXPECT_NEAR(guide.CalRA(false), expectedRA_, RoundingStep(expectedRA_) + 1e-9) << log;
    EXPECT_NEAR(guide.CalDE(false), expectedDE_, RoundingStep(expectedDE_) + 1e-9) << log;
    EXPECT_LE(std::fabs(std::remainder(guide.CalAngle(false) - expectedAngle_, 360.0)), 1.0) << log;
    EXPECT_FALSE(guide.CalInvX(false));
    EXPECT_EQ(guide.CalInvY(false), expectedInvY_);
    if (guide.InvertPierSideRA) {
        EXPECT_EQ(guide.CalibrationSideOfPierIndex, 1);
    }

    // Guiding with it on the case's side pulls a 4 pixel offset back.
    GlobalOptions.Debug.SideOfPier = guideSide_;
    StartGuiding();
    ASSERT_TRUE(RunFrames(2));
    scope_.MoveDirection(
        "W", static_cast<int32_t>(std::lround(2.8 * 1000.0 / GlobalOptions.Debug.TelescopeSpeedX)), true);
    scope_.MoveDirection(
        "N", static_cast<int32_t>(std::lround(2.8 * 1000.0 / GlobalOptions.Debug.TelescopeSpeedY)), true);
    ASSERT_GT(SkyOffset(), 3.0);
    bool back = false;
    for (int32_t frame = 0; frame < 6 && !back; ++frame) {
        ASSERT_TRUE(RunFrames(1));
        back = SkyOffset() < 1.0;
    }
    EXPECT_TRUE(back) << "offset " << SkyOffset();
    double worst = 0.0;
    for (int32_t frame = 0; frame < 10; ++frame) {
        ASSERT_TRUE(RunFrames(1));
        worst = std::max(worst, SkyOffset());
    }
    EXPECT_LT(worst, 1.0);
}

INSTANTIATE_TEST_SUITE_P(SimulatorTable, AutoguideCalibrationLoop,
                         ::testing::Combine(::testing::Values(0.0, 90.0, 200.0), ::testing::Bool(),
                                            ::testing::Bool(),
                                            ::testing::Values(PierIgnored, PierSame, PierOtherSide)),
                         LoopCaseName);

} // namespace ov::test::autoguide_calibration
