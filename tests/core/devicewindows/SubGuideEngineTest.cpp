// The subframe guide window's engine against a recording mount. The
// calibration runs on scripted star positions: each pulse the mount is sent
// moves the star as the test says, and every pass of the messages is a new
// frame. The tick and the correction run on the guider simulator's frames.
#include "devicewindows/TSubGuideEngine.h"

#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "core/support/RecordingScriptWindow.h"
#include "core/support/RecordingTelescope.h"
#include "devices/CameraPluginNames.h"
#include "devices/DeviceLog.h"
#include "devices/GuideTexts.h"
#include "devices/TACamera.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeProtocols.h"
#include "devicewindows/CameraControls.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/TFocusGuide.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/Clock.h"
#include "vcl/EOrvetica.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace ov::test::subguide_engine {

// "Interprocess communication": an item without a driver of its own here.
constexpr int32_t kRecordingProtocol = 13;

// One pulse the mount was sent: its letter (upper case) and length.
struct TPulse
{
    char Letter = ' ';
    int32_t Ms = 0;
};

class SubGuideEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock_);
        ResetDeviceLog();
        ResetSimuCCDs(77);
        vcl::SetUiServices(&ui_);
        MainProtocols()[kRecordingProtocol].Create = [this](const TTelescopeDriverContext&) {
            auto driver = std::make_unique<TRecordingTelescope>();
            driver->Capabilities = (1u << CanReadCoordinates) | (withAO_ ? (1u << CanActiveOptics) : 0u);
            mount_ = driver.get();
            return driver;
        };
        scope_.ProtocolA = kRecordingProtocol;
        scope_.ProtocolB = GuideProtocolSameAsMain;
        engine_.Telescope = [this] { return &scope_; };
        engine_.Panel = &panel_;
        SetFormGUISubGuide(&engine_);
    }
    void TearDown() override
    {
        SetFormGUISubGuide(nullptr);
        scope_.DisconnectIfConnected();
        camera_.Disconnect();
        MainProtocols()[kRecordingProtocol].Create = {};
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
        ResetSimuCCDs(0);
        platform::SetClock(nullptr);
    }

    void Connect(bool withAO = false)
    {
        withAO_ = withAO;
        ASSERT_TRUE(scope_.Connect(false, false));
        mount_->Calls.clear();
    }

    // The calibration's world: a west pulse moves the star by RAStep (pixels
    // per pulse, whatever its length) along the image angle, a north pulse
    // by DecStep per second along the Dec axis; every pass of the messages
    // brings a frame with the star where the pulses left it.
    void ScriptStar(std::function<void(const TPulse&, double&, double&)> move)
    {
        engine_.FormShow();
        engine_.DisplayValid = true;
        engine_.StarX = starX_;
        engine_.StarY = starY_;
        engine_.ProcessMessages = [this, move] {
            for (const TPulse& pulse : TakePulses()) {
                pulses_.push_back(pulse);
                move(pulse, starX_, starY_);
            }
            engine_.StarX = starX_;
            engine_.StarY = starY_;
            engine_.FrameCount += 1;
            if (onPump_) onPump_();
        };
    }
    std::vector<TPulse> TakePulses()
    {
        std::vector<TPulse> pulses;
        for (const std::string& call : mount_->Calls) {
            if (call.rfind("Move", 0) != 0) continue;
            TPulse pulse;
            pulse.Letter = call[4];
            pulse.Ms = std::stoi(call.substr(call.find(' ') + 1));
            pulses.push_back(pulse);
        }
        mount_->Calls.clear();
        return pulses;
    }
    std::vector<int32_t> Lengths(char letter) const
    {
        std::vector<int32_t> lengths;
        for (const TPulse& pulse : pulses_)
            if (pulse.Letter == letter) lengths.push_back(pulse.Ms);
        return lengths;
    }
    // The boxes shown so far, "caption / text".
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> boxes;
        for (const auto& box : ui_.Boxes)
            boxes.push_back(box.Caption + " / " + box.Text);
        return boxes;
    }
    int32_t Sum(char letter) const
    {
        const std::vector<int32_t> lengths = Lengths(letter);
        return std::accumulate(lengths.begin(), lengths.end(), 0);
    }

    platform::TManualClock clock_{500000};
    TTelescopeControl scope_;
    TRecordingTelescope* mount_ = nullptr;
    TACamera camera_;
    TFocusGuidePanel panel_;
    TSubGuideEngine engine_{clock_};
    vcl::TRecordingUiServices ui_;
    std::vector<TPulse> pulses_;
    std::function<void()> onPump_;
    double starX_ = 20.0;
    double starY_ = 20.0;
    bool withAO_ = false;
};

// A mount whose west pulses move the star 2 pixels to the left each, and
// north pulses 1.5 pixels a second upwards; east and south take them back.
void TwoPixelMount(const TPulse& pulse, double& x, double& y)
{
    switch (pulse.Letter) {
    case 'W':
        x -= 2.0;
        break;
    case 'E':
        x += 2.0 * pulse.Ms / 800.0;
        break;
    case 'N':
        y += 1.5 * pulse.Ms / 1000.0;
        break;
    case 'S':
        y -= 1.5 * pulse.Ms / 1000.0;
        break;
    default:
        break;
    }
}

TEST_F(SubGuideEngine, FourthRAPulseIsShortenedTo750MsAndEndsTheRAStep)
{
    Connect();
    GlobalOptions.Guide.CalibrationPulseMilliSec = 800;
    GlobalOptions.Guide.CalibrateOnlyRA = true;
    ScriptStar(TwoPixelMount);
    engine_.Calibrate();

    // remaining = (8 - 6) / (6 / 3 + 0.001) = 0.9995: ClampInt(Round(800 x
    // 0.9995), 100, 750) = 750, and no fifth pulse.
    EXPECT_EQ(Lengths('W'), (std::vector<int32_t>{800, 800, 800, 750}));
    // 8 pixels in 3.15 s; the way back points along +x: angle 0.
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalRA(false), RoundByMagnitude(8.0 / 3.15));
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalAngle(false), 0.0);
    // Taken back in pulses of at most 2000 ms until 100 ms or less remain.
    EXPECT_EQ(Lengths('E'), (std::vector<int32_t>{2000, 1150}));
    EXPECT_FALSE(engine_.Calibrating);
    EXPECT_EQ(engine_.Status, "Ready");
}

TEST_F(SubGuideEngine, CalibrateOnlyRALeavesDecAloneAndShowsTheResult)
{
    Connect();
    TGuideOptions& guide = GlobalOptions.Guide;
    guide.CalibrationPulseMilliSec = 800;
    guide.CalibrateOnlyRA = true;
    guide.SetCalDE(3.25, false);
    guide.SetCalInvY(true, false);
    ScriptStar(TwoPixelMount);
    engine_.Calibrate();

    EXPECT_FALSE(Lengths('E').empty());
    EXPECT_TRUE(Lengths('N').empty());
    EXPECT_TRUE(Lengths('S').empty());
    EXPECT_DOUBLE_EQ(guide.CalDE(false), 3.25);
    EXPECT_TRUE(guide.CalInvY(false));
    EXPECT_EQ(engine_.Caption, "Calibration  =  " + CalibrationText(guide, 1));
    // The mark made for the calibration is cleared, the axes stay off.
    EXPECT_FALSE(engine_.StarMarked());
    EXPECT_FALSE(engine_.AxisRA);
}

TEST_F(SubGuideEngine, FullCalibrationTakesUpBacklashMeasuresDecAndCentres)
{
    Connect();
    TGuideOptions& guide = GlobalOptions.Guide;
    guide.CalibrationPulseMilliSec = 900;
    guide.CalibrateOnlyRA = false;
    // North moves nothing for the first 900 ms of pulses: the backlash.
    double slack = 900.0;
    ScriptStar([&](const TPulse& pulse, double& x, double& y) {
        if (pulse.Letter == 'N') {
            const double taken = std::min(slack, double(pulse.Ms));
            slack -= taken;
            y += 1.5 * (pulse.Ms - taken) / 1000.0;
            return;
        }
        TwoPixelMount(pulse, x, y);
    });
    engine_.Calibrate();

    // RA: 3 x 900 ms give 6 pixels, the fourth is ClampInt(Round(900 x
    // 0.9995), 100, 850) = 850 ms; 3550 ms go back east.
    EXPECT_EQ(Lengths('W'), (std::vector<int32_t>{900, 900, 900, 850}));
    EXPECT_EQ(Lengths('E'), (std::vector<int32_t>{2000, 1550}));
    // Backlash P div 3, doubled from the fourth pulse, until the star moved
    // 2 pixels (0.9 pixels per 600 ms once the slack is gone); then the Dec
    // loop: 1.35 pixels per 900 ms, the fifth pulse cut to 400 ms at 5.4.
    EXPECT_EQ(Lengths('N'), (std::vector<int32_t>{300, 300, 300, 600, 600, 600, 900, 900, 900, 900, 400}));
    EXPECT_DOUBLE_EQ(guide.CalDE(false), RoundByMagnitude(6.0 / 4.0));
    // The star went up along an axis at 0 degrees.
    EXPECT_DOUBLE_EQ(guide.CalAngle(false), 0.0);
    EXPECT_TRUE(guide.CalInvY(false));
    // Back south: the Dec pulses, half a pulse and 100 ms for the backlash.
    EXPECT_EQ(Lengths('S'), (std::vector<int32_t>{2000, 2000, 550}));
    EXPECT_EQ(engine_.Caption, "Calibration  =  " + CalibrationText(guide, 1));
    EXPECT_EQ(engine_.Status, "Ready");
}

TEST_F(SubGuideEngine, ActiveOpticsSkipBacklashAndItsAllowance)
{
    Connect(true);
    TGuideOptions& guide = GlobalOptions.Guide;
    guide.CalibrationPulseMilliSec = 900;
    guide.CalibrateOnlyRA = false;
    ScriptStar(TwoPixelMount);
    engine_.Calibrate();

    // Targets of 5.5 pixels: 900, 900 and then Round(900 x 0.7496) = 675;
    // Dec reaches 5.4 of 5.5 pixels after four pulses.
    EXPECT_EQ(Lengths('W'), (std::vector<int32_t>{900, 900, 675}));
    // No backlash pulses of P div 3; the Dec pulses go straight back.
    const std::vector<int32_t> north = Lengths('N');
    ASSERT_FALSE(north.empty());
    EXPECT_EQ(north, (std::vector<int32_t>{900, 900, 900, 900}));
    EXPECT_EQ(Sum('S'), Sum('N'));
}

TEST_F(SubGuideEngine, AMountThatDoesNotMoveStopsTheCalibration)
{
    Connect();
    GlobalOptions.Guide.CalibrationPulseMilliSec = 300;
    ScriptStar([](const TPulse&, double&, double&) {});
    const double before = GlobalOptions.Guide.CalRA(false);
    engine_.Calibrate();

    // Five pulses below 0.25 pixels a second give up.
    EXPECT_EQ(Lengths('W').size(), 5u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0],
              "Calibration / The Telescope is not moving or its speed is less than 0.3 pixels per "
              "second.\rSee the documention about Autoguide.");
    EXPECT_EQ(engine_.Status, "Calibration stopped");
    EXPECT_EQ(engine_.Caption, "Guide Window");
    EXPECT_FALSE(engine_.Calibrating);
    EXPECT_DOUBLE_EQ(GlobalOptions.Guide.CalRA(false), before);
    EXPECT_TRUE(Lengths('E').empty());
}

TEST_F(SubGuideEngine, DecThatNeverMovesKeepsTheLock)
{
    Connect();
    GlobalOptions.Guide.CalibrationPulseMilliSec = 900;
    GlobalOptions.Guide.CalibrateOnlyRA = false;
    ScriptStar([](const TPulse& pulse, double& x, double& y) {
        if (pulse.Letter != 'N') TwoPixelMount(pulse, x, y);
    });
    engine_.Calibrate();

    EXPECT_EQ(Lengths('N').size(), 10u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Calibration / The Telescope is not moving in DEC.");
    EXPECT_TRUE(engine_.StarMarked());
    EXPECT_FALSE(engine_.Calibrating);
    EXPECT_EQ(engine_.Caption, "Guide Window");
}

TEST_F(SubGuideEngine, RefusesWithoutTelescopeOrShownWindow)
{
    engine_.Calibrate();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Calibration / Telescope is not connected"}));
    Connect();
    ui_.Boxes.clear();
    engine_.Calibrate();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Calibration / Please open the Guide Window around a star, without Marking it"}));
    EXPECT_TRUE(TakePulses().empty());
}

// Closing the window lets the calibration end at its next wait: no pulse
// after the close, and it reports a stop.
TEST_F(SubGuideEngine, ClosingDuringTheCalibrationStopsIt)
{
    Connect();
    GlobalOptions.Guide.CalibrationPulseMilliSec = 800;
    ScriptStar(TwoPixelMount);
    int32_t pumps = 0;
    size_t pulsesAtClose = 0;
    onPump_ = [&] {
        if (++pumps == 25) {
            engine_.FormClose();
            pulsesAtClose = pulses_.size() + TakePulses().size();
        }
    };
    engine_.Calibrate();

    EXPECT_FALSE(engine_.Calibrating);
    EXPECT_EQ(engine_.Status, "Calibration stopped");
    EXPECT_EQ(engine_.Caption, "Guide Window");
    EXPECT_EQ(pulses_.size() + TakePulses().size(), pulsesAtClose);
    EXPECT_LT(pumps, 40);
}

// A script waiting for the star is released when the window closes; one
// that does not wait is told nothing.
TEST_F(SubGuideEngine, ClosingReleasesAScriptWaitingForTheGuider)
{
    TRecordingScriptWindow script;
    engine_.FormShow();
    engine_.FormClose();
    EXPECT_TRUE(script.Events.empty());
    script.State = kScriptStateWaitsGuider;
    engine_.FormShow();
    engine_.FormClose();
    EXPECT_EQ(script.Events, std::vector<int32_t>{seGuiderReady});
}

// The correction of one frame: "RA" gates RA, "Dn" and "Ds" gate the two
// senses of Dec in place of the options' Dec enables.
TEST_F(SubGuideEngine, TheAxesBoxesGateTheCorrection)
{
    Connect();
    engine_.FormShow();
    GlobalOptions.Guide.EnableDecNorth = false;
    GlobalOptions.Guide.EnableDecSouth = false;
    GlobalOptions.Guide.SetCalInvX(false, false);
    GlobalOptions.Guide.SetCalInvY(false, false);
    struct TCase
    {
        bool RA, Dn, Ds;
        double ErrorRA, ErrorDec;
        const char* Pulses;
    };
    const TCase cases[] = {
        {true, false, false, 2.0, 0.0, "W"},  {false, false, false, 2.0, 0.0, ""},
        {true, false, false, -2.0, 0.0, "E"}, {false, true, false, 0.0, 2.0, "N"},
        {false, false, true, 0.0, 2.0, ""},   {false, false, true, 0.0, -2.0, "S"},
        {false, true, false, 0.0, -2.0, ""},  {false, true, true, 2.0, -2.5, "S"},
    };
    for (const TCase& c : cases) {
        engine_.LockX = engine_.LockY = 10.0;
        engine_.AxisRA = c.RA;
        engine_.AxisDn = c.Dn;
        engine_.AxisDs = c.Ds;
        engine_.ErrorRA = c.ErrorRA;
        engine_.ErrorDec = c.ErrorDec;
        engine_.Settled = 0;
        scope_.ResetGuideBuffers();
        const double before = engine_.NextExposure;
        engine_.Correct();
        std::string letters;
        for (const TPulse& pulse : TakePulses())
            letters += pulse.Letter;
        EXPECT_EQ(letters, c.Pulses) << c.RA << c.Dn << c.Ds << " " << c.ErrorRA << " " << c.ErrorDec;
        // The pulse beside the star is this frame's, or none.
        EXPECT_EQ(engine_.PulseText, letters.empty() ? "" : "Pulse: " + letters);
        EXPECT_EQ(engine_.PulseArrow, letters.empty() ? ' ' : letters[0]);
        if (letters.empty())
            EXPECT_DOUBLE_EQ(engine_.NextExposure, before);
        else
            EXPECT_GT(engine_.NextExposure, clock_.MsClock());
    }
    // Without a marked star the frame has no error, and nothing is corrected.
    engine_.LockX = engine_.LockY = 0.0;
    engine_.AxisRA = true;
    engine_.StarX = 13.0;
    engine_.DisplayAndRecord();
    engine_.Correct();
    EXPECT_TRUE(TakePulses().empty());
}

// After a quiet frame the active optics are bumped only when an error is
// left to correct: with every axis unticked (a calibration, a script's
// disabled axes) the mount must not move.
TEST_F(SubGuideEngine, ABumpNeedsAnErrorOnATickedAxis)
{
    Connect(true);
    engine_.FormShow();
    GlobalOptions.Guide.EnableBump = true;
    GlobalOptions.Guide.BumpPercent2 = 90.0;
    GlobalOptions.Guide.SetCalInvX(false, false);
    GlobalOptions.Guide.SetCalInvY(false, false);
    mount_->AOX = 0.95;
    mount_->AOY = 0.1;
    struct TCase
    {
        bool RA, Dn, Ds;
        double ErrorRA, ErrorDec;
        bool Bump;
    };
    // Errors inside the dead band send no pulse, so the frame stays quiet.
    const TCase cases[] = {
        {false, false, false, 0.0, 0.2, false}, {false, false, false, 0.2, -0.2, false},
        {false, false, true, 0.0, 0.2, false},  {false, true, false, 0.0, -0.2, false},
        {true, true, true, 0.0, 0.0, false},    {true, false, false, 0.2, 0.0, true},
        {false, true, false, 0.0, 0.2, true},   {false, false, true, 0.0, -0.2, true},
    };
    for (const TCase& c : cases) {
        engine_.LockX = engine_.LockY = 10.0;
        engine_.AxisRA = c.RA;
        engine_.AxisDn = c.Dn;
        engine_.AxisDs = c.Ds;
        engine_.ErrorRA = c.ErrorRA;
        engine_.ErrorDec = c.ErrorDec;
        engine_.Settled = GuideSettle::Done;
        mount_->Calls.clear();
        engine_.Correct();
        const bool bumped =
            std::any_of(mount_->Calls.begin(), mount_->Calls.end(),
                        [](const std::string& call) { return call.find("bump") != std::string::npos; });
        EXPECT_EQ(bumped, c.Bump) << c.RA << c.Dn << c.Ds << " " << c.ErrorRA << " " << c.ErrorDec;
        EXPECT_EQ(engine_.PulseText == "AO Bump", c.Bump);
    }
}

// --- The start, the ticks and the dithers ---

// The frame as shown carries a grey outline ten pixels inside its edges.
TEST_F(SubGuideEngine, TheShownFrameHasAGreyOutlineInsideItsEdges)
{
    engine_.Frame.Resize(40, 30, false);
    engine_.Frame.Fill(0.0f);
    engine_.FrameBitmap.SetSize(40, 30);
    engine_.DisplayAndRecord();
    const auto pixel = [this](int32_t x, int32_t y) {
        return engine_.FrameBitmap.PixelPtr(x, y)[0] & 0xFFFFFFu;
    };
    for (const auto& [x, y] :
         {std::pair{10, 10}, {29, 10}, {10, 19}, {29, 19}, {20, 10}, {20, 19}, {10, 15}, {29, 15}})
        EXPECT_EQ(pixel(x, y), 0x808080u) << x << " " << y;
    for (const auto& [x, y] : {std::pair{9, 10}, {30, 19}, {20, 9}, {20, 20}, {11, 11}, {20, 15}})
        EXPECT_NE(pixel(x, y), 0x808080u) << x << " " << y;
}

TEST_F(SubGuideEngine, StartPlacesTheSubframeAndRejectsAWrongMode)
{
    try {
        engine_.SetCameraMode(1000, 800, 0.1, 0.2, 0.25, 0.5, 3, nullptr);
        FAIL() << "no exception";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Guide - Wrong cameraMode");
    }
    // y counts from the bottom; the top of the subframe from the top.
    engine_.SetCameraMode(1000, 800, 0.1, 0.2, 0.25, 0.5, 2, nullptr);
    EXPECT_EQ(engine_.Subframe[0], 10000);
    EXPECT_EQ(engine_.Subframe[1], 30000);
    EXPECT_EQ(engine_.Subframe[2], 25000);
    EXPECT_EQ(engine_.Subframe[3], 50000);
    EXPECT_EQ(engine_.OffsetX, 100);
    EXPECT_EQ(engine_.OffsetY, 800 - 240 - 400);
    EXPECT_DOUBLE_EQ(engine_.NextExposure, clock_.MsClock() - 1000.0);
    EXPECT_FALSE(engine_.StarMarked());
    // Units round halves to even; the offsets divide in integers.
    engine_.SetCameraMode(333, 333, 0.000125, 0.5, 0.333335, 0.1, 0, nullptr);
    EXPECT_EQ(engine_.Subframe[0], 12);
    EXPECT_EQ(engine_.Subframe[2], 33334);
    EXPECT_EQ(engine_.OffsetX, 0);
}

class SubGuideTicks : public SubGuideEngine
{
protected:
    void SetUp() override
    {
        SubGuideEngine::SetUp();
        ASSERT_TRUE(camera_.Connect(GuiderSimulatorFile64, 0, 906, true, false));
        camera_.SetThreaded(false);
        engine_.GuideCamera = &camera_;
        engine_.SetCameraMode(TSimuCCD::GuiderWidth, TSimuCCD::GuiderHeight, 0.0, 0.0, 1.0, 1.0, 2, nullptr);
        engine_.FormShow();
    }
    // Ticks every 200 ms until N more frames were processed.
    bool RunFrames(int32_t n)
    {
        const int32_t target = engine_.FrameCount + n;
        for (int32_t tick = 0; tick < 50 * n && engine_.FrameCount < target; ++tick) {
            clock_.AdvanceMs(200);
            engine_.Tick();
        }
        return engine_.FrameCount >= target;
    }
};

TEST_F(SubGuideTicks, TheFirstThreeTicksAfterShowOrResizeDoNothing)
{
    for (int32_t round = 0; round < 2; ++round) {
        for (int32_t tick = 1; tick <= 3; ++tick) {
            clock_.AdvanceMs(200);
            engine_.Tick();
            EXPECT_FALSE(engine_.ExposurePending) << "tick " << tick;
            EXPECT_EQ(camera_.FastState(), TACamera::FastIdle);
        }
        const int32_t frames = engine_.FrameCount;
        clock_.AdvanceMs(200);
        engine_.Tick();
        EXPECT_TRUE(engine_.ExposurePending || engine_.FrameCount > frames);
        ASSERT_TRUE(RunFrames(1));
        engine_.FormResize();
    }
}

TEST_F(SubGuideTicks, APulseDelaysTheNextExposureWithoutBlocking)
{
    Connect();
    ASSERT_TRUE(RunFrames(1));
    ASSERT_TRUE(engine_.DisplayValid);
    engine_.MarkStar(TSubGuideEngine::MarkByUser);
    ASSERT_TRUE(engine_.StarMarked());
    EXPECT_TRUE(engine_.AxisRA);
    // The lock 3 pixels to the right: the star is 3 pixels off.
    engine_.Dither(3.0, 0.0);
    ASSERT_TRUE(RunFrames(1));
    const std::vector<TPulse> sent = TakePulses();
    ASSERT_FALSE(sent.empty());
    const double now = clock_.MsClock();
    EXPECT_GT(engine_.NextExposure, now);
    EXPECT_EQ(engine_.Settled, GuideSettle::Settling);
    // The ticks before it start nothing, and return at once.
    while (engine_.NextExposure - clock_.MsClock() > 200.0) {
        clock_.AdvanceMs(200);
        engine_.Tick();
        EXPECT_FALSE(engine_.ExposurePending);
    }
    EXPECT_TRUE(RunFrames(1));
}

TEST_F(SubGuideTicks, UntickedAxesSendNoPulses)
{
    Connect();
    ASSERT_TRUE(RunFrames(1));
    engine_.MarkStar(TSubGuideEngine::MarkByUser);
    engine_.DisableAxes();
    engine_.Dither(4.0, 4.0);
    ASSERT_TRUE(RunFrames(2));
    EXPECT_TRUE(TakePulses().empty());
    EXPECT_GT(std::fabs(engine_.ErrorRA) + std::fabs(engine_.ErrorDec), 3.0);
}

TEST_F(SubGuideTicks, DithersMoveTheLockWithinTheirLimits)
{
    // No star marked: nothing.
    engine_.Dither(5.0, 5.0);
    EXPECT_FALSE(engine_.StarMarked());

    ASSERT_TRUE(RunFrames(1));
    engine_.MarkStar(TSubGuideEngine::MarkByUser);
    engine_.LockX = 5.0;
    engine_.LockY = 30.0;
    engine_.Settled = GuideSettle::Done;
    struct TCase
    {
        double Dx, Dy, X, Y;
    };
    const TCase cases[] = {
        {-20.0, 3.0, 1.0, 33.0},  // cut to -10, then kept at 1
        {2.5, -15.0, 3.5, 23.0},  // Dy cut to -10
        {0.0, -40.0, 3.5, 13.0},  // -10
        {0.0, -40.0, 3.5, 3.0},   // -10
        {0.0, -40.0, 3.5, 1.0},   // kept at 1
        {12.0, 12.0, 13.5, 11.0}, // +10 each
    };
    for (const TCase& c : cases) {
        engine_.Dither(c.Dx, c.Dy);
        EXPECT_DOUBLE_EQ(engine_.LockX, c.X) << c.Dx << " " << c.Dy;
        EXPECT_DOUBLE_EQ(engine_.LockY, c.Y) << c.Dx << " " << c.Dy;
        EXPECT_EQ(engine_.Settled, 0);
        EXPECT_TRUE(engine_.DitherMark);
    }

    // "OV_GENERIC": code 1 dithers, every message is answered 170.
    const double x = engine_.LockX;
    const double y = engine_.LockY;
    const int32_t packed = PackDitherParam(4, 4, true);
    GlobalOptions.Guide.DitherModeBlind = true;
    EXPECT_EQ(engine_.GenericMessage(1, packed), 170);
    EXPECT_DOUBLE_EQ(engine_.LockX, x);
    GlobalOptions.Guide.DitherModeBlind = false;
    EXPECT_EQ(engine_.GenericMessage(2, packed), 170);
    EXPECT_DOUBLE_EQ(engine_.LockX, x);
    engine_.Settled = GuideSettle::Done;
    EXPECT_EQ(engine_.GenericMessage(1, packed), 170);
    EXPECT_NE(std::hypot(engine_.LockX - x, engine_.LockY - y), 0.0);
    EXPECT_EQ(engine_.Settled, 0);
    // A hidden window leaves dithering alone.
    engine_.FormClose();
    const double hiddenX = engine_.LockX;
    EXPECT_EQ(engine_.GenericMessage(1, packed), 170);
    EXPECT_DOUBLE_EQ(engine_.LockX, hiddenX);
}

} // namespace ov::test::subguide_engine
