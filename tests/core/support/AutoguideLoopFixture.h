#pragma once

// The full-frame autoguider in a closed loop: the guider simulator's frames
// in direct mode, the simulated mount moving the simulated sky, a manual
// clock; one case for each mount angle, mirroring, Dec sense and side of
// pier.
#include "devicewindows/TAutoguideEngine.h"

#include "base/options/TOVOptions.h"
#include "devices/CameraPluginNames.h"
#include "devices/DeviceLog.h"
#include "devices/TACamera.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeProtocols.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

namespace ov::test {

// The side of pier: the option that inverts RA on the other side, and the
// side the simulated mount is on (the calibration was made on the east).
enum TPierCase
{
    PierIgnored,      // no inversion, east
    PierSame,         // inversion on, east
    PierOtherSide,    // inversion on, west
    PierOtherIgnored, // no inversion, west: RA pulses push the wrong way
};

using TLoopCase = std::tuple<double, bool, bool, TPierCase>;

class AutoguideLoop : public ::testing::TestWithParam<TLoopCase>
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock_);
        ResetDeviceLog();
        ResetSimuCCDs(1234);
        GlobalOptions.Telescope.ShowSimulator = false;
        TelSimuRandom() = [] { return 0.5; };
        const auto [angle, flipH, invY, pier] = GetParam();
        TDebugOptions& debug = GlobalOptions.Debug;
        debug.TelescopeAngle = angle;
        debug.TelescopeInvY = invY;
        debug.SideOfPier = pier == PierOtherSide || pier == PierOtherIgnored ? 1 : 0;
        TGuideOptions& guide = GlobalOptions.Guide;
        guide.FlipH = flipH;
        guide.InvertPierSideRA = pier == PierSame || pier == PierOtherSide;
        guide.CalibrationSideOfPierIndex = 1;
        PresetCalibration(angle, flipH, invY);

        ASSERT_TRUE(camera_.Connect(GuiderSimulatorFile64, 0, 906, true, false));
        camera_.SetThreaded(false);
        scope_.ProtocolA = MainProtocolSimulator;
        scope_.ProtocolB = GuideProtocolSameAsMain;
        ASSERT_TRUE(scope_.Connect(false, false));

        engine_.GuideCamera = &camera_;
        engine_.Telescope = [this] { return &scope_; };
        engine_.OnFrame = [this] {
            ++frames_;
            frameX_ = SimuGuider().ShiftX.load();
            frameY_ = SimuGuider().ShiftY.load();
        };
        SetFormGUIAutoguide(&engine_);
        engine_.FormShow();
    }
    void TearDown() override
    {
        engine_.FormClose();
        scope_.DisconnectIfConnected();
        camera_.Disconnect();
        ReleaseTelescopeSimulatorWindow();
        TelSimuRandom() = {};
        ResetGlobalOptions();
        ResetSimuCCDs(0);
        platform::SetClock(nullptr);
    }

    // What a calibration measures on this simulator: a west pulse moves the
    // stars along the RA axis turned round, a north pulse along the Dec axis
    // turned round (or along it, when the simulator inverts Dec). The frame
    // shows the sensor's last row first, mirrored left-right with FlipH.
    static void PresetCalibration(double angle, bool flipH, bool invY)
    {
        TGuideOptions& guide = GlobalOptions.Guide;
        const double sx = GlobalOptions.Debug.TelescopeSpeedX;
        const double sy = GlobalOptions.Debug.TelescopeSpeedY;
        guide.SetCalRA(sx, false);
        guide.SetCalDE(sy, false);
        double a = flipH ? 180.0 - angle : angle;
        a = std::remainder(a, 360.0);
        guide.SetCalAngle(a, false);
        guide.SetCalInvX(false, false);
        guide.SetCalInvY(invY != flipH, false);
    }

    // Ticks the 200 ms timer, running what it posted, until N more frames
    // were processed; false when they did not come.
    bool RunFrames(int32_t n)
    {
        const int32_t target = frames_ + n;
        for (int32_t tick = 0; tick < 100 * n && frames_ < target; ++tick) {
            clock_.AdvanceMs(TAutoguideEngine::kTimerMs);
            engine_.TimerExpoTimer();
            engine_.RunPostedMessages();
        }
        return frames_ >= target;
    }

    // Where the simulated sky stands now, against the reference frame.
    double SkyOffset() const
    {
        const TSimuCCD& sim = SimuGuider();
        return std::hypot(sim.ShiftX.load() - refX_, sim.ShiftY.load() - refY_);
    }

    // Guides until the reference is taken and the first correction made.
    void StartGuiding()
    {
        ASSERT_TRUE(engine_.StartGuide());
        for (int32_t k = 0; k < 4 && engine_.GuideRun.Step <= 1000; ++k)
            ASSERT_TRUE(RunFrames(1));
        ASSERT_GT(engine_.GuideRun.Step, 1000);
        ASSERT_GT(engine_.Reference.Count(), 2);
        // Where the sky stood in the reference frame.
        refX_ = frameX_;
        refY_ = frameY_;
        ASSERT_TRUE(RunFrames(1));
        ASSERT_EQ(engine_.State, IFormGUIAutoguide::RunGuiding);
    }

    platform::TManualClock clock_{100000};
    TACamera camera_;
    TTelescopeControl scope_;
    TAutoguideEngine engine_{clock_};
    int32_t frames_ = 0;
    double frameX_ = 0.0;
    double frameY_ = 0.0;
    double refX_ = 0.0;
    double refY_ = 0.0;
};

// The name of a case: angle, mirroring, Dec sense and side of pier.
inline std::string LoopCaseName(const ::testing::TestParamInfo<TLoopCase>& info)
{
    const auto [angle, flipH, invY, pier] = info.param;
    static constexpr const char* kPier[] = {"PierIgnored", "PierSame", "PierOther", "PierOtherIgnored"};
    return "Angle" + std::to_string(static_cast<int32_t>(angle)) + (flipH ? "FlipH" : "") +
           (invY ? "InvY" : "") + kPier[pier];
}

} // namespace ov::test
