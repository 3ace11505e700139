// The subframe guide window in a closed loop: the guider simulator's frames
// in direct mode, the simulated mount moving the simulated sky, a manual
// clock, each case of the full-frame autoguider's loop fixture (mount angle,
// mirroring, Dec sense, side of pier). The six-step calibration finds the
// rates, angle and Dec sense the simulator implies; guiding with them pulls
// an offset back and holds the star.
#include "core/support/AutoguideLoopFixture.h"

#include "base/options/TOVOptions.h"
#include "devicewindows/TFocusGuide.h"
#include "devicewindows/TSubGuideEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ov::test::subguide_loop {

constexpr int32_t kSubframeSide = 64;

class SubGuideLoop : public AutoguideLoop
{
protected:
    void SetUp() override
    {
        AutoguideLoop::SetUp();
        if (HasFatalFailure()) return;
        guide_.GuideCamera = &camera_;
        guide_.Telescope = [this] { return &scope_; };
        // The camera window's timer runs while the calibration waits.
        guide_.ProcessMessages = [this] { guide_.Tick(); };
        SetFormGUISubGuide(&guide_);
    }
    void TearDown() override
    {
        guide_.FormClose();
        SetFormGUISubGuide(nullptr);
        AutoguideLoop::TearDown();
    }

    // Ticks every 200 ms until N more frames were processed.
    bool RunGuideFrames(int32_t n)
    {
        const int32_t target = guide_.FrameCount + n;
        for (int32_t tick = 0; tick < 60 * n && guide_.FrameCount < target; ++tick) {
            clock_.AdvanceMs(TSubGuideEngine::kCalibrationStepMs);
            guide_.Tick();
        }
        return guide_.FrameCount >= target;
    }

    // A full frame finds the brightest star; the window then guides on a
    // subframe about it, as the camera window starts it from a selection.
    void OpenAroundStar()
    {
        const double w = TSimuCCD::GuiderWidth;
        const double h = TSimuCCD::GuiderHeight;
        guide_.SetCameraMode(TSimuCCD::GuiderWidth, TSimuCCD::GuiderHeight, 0.0, 0.0, 1.0, 1.0, 2, nullptr);
        guide_.FormShow();
        ASSERT_TRUE(RunGuideFrames(1));
        const double half = kSubframeSide / 2.0;
        const double x = std::clamp(guide_.StarX - half, 0.0, w - kSubframeSide);
        const double y = std::clamp(guide_.StarY - half, 0.0, h - kSubframeSide);
        const double starX = guide_.StarX - x;
        const double starY = guide_.StarY - y;
        // The selection on the shown frame, in the sensor's orientation.
        const TFrameFractions f = FractionsToSensor({x / w, y / h, kSubframeSide / w, kSubframeSide / h},
                                                    true, GlobalOptions.CameraImage, GlobalOptions.Guide);
        guide_.SetCameraMode(TSimuCCD::GuiderWidth, TSimuCCD::GuiderHeight, f.X, f.Y, f.Width, f.Height, 2,
                             nullptr);
        guide_.FormShow();
        ASSERT_TRUE(RunGuideFrames(1));
        ASSERT_EQ(guide_.Frame.Width(), kSubframeSide);
        // The subframe holds the star where the full frame showed it.
        ASSERT_NEAR(guide_.StarX, starX, 2.0);
        ASSERT_NEAR(guide_.StarY, starY, 2.0);
    }

    double LockOffset() const { return std::hypot(guide_.StarX - guide_.LockX, guide_.StarY - guide_.LockY); }

    TSubGuideEngine guide_{clock_};
};

TEST_P(SubGuideLoop, CalibratesTheSimulatedMountAndHoldsTheStar)
{
    OpenAroundStar();
    TGuideOptions& guide = GlobalOptions.Guide;
    // What the fixture preset is what the calibration should find.
    const double rate = guide.CalRA(false);
    const double angle = guide.CalAngle(false);
    const bool invY = guide.CalInvY(false);
    guide.SetCalRA(1.0, false);
    guide.SetCalDE(1.0, false);
    guide.SetCalAngle(45.0, false);
    guide.SetCalInvX(true, false);
    guide.SetCalInvY(!invY, false);
    guide.CalibrateOnlyRA = false;

    guide_.Calibrate();
    ASSERT_EQ(guide_.Caption.rfind("Calibration  =  ", 0), 0u) << guide_.Caption << " / " << guide_.Status;
    EXPECT_NEAR(guide.CalRA(false), rate, 0.15 * rate);
    EXPECT_NEAR(guide.CalDE(false), GlobalOptions.Debug.TelescopeSpeedY,
                0.2 * GlobalOptions.Debug.TelescopeSpeedY);
    EXPECT_LE(std::fabs(std::remainder(guide.CalAngle(false) - angle, 360.0)), 3.0);
    EXPECT_FALSE(guide.CalInvX(false));
    EXPECT_EQ(guide.CalInvY(false), invY);
    // The star came back where it started.
    EXPECT_LT(std::hypot(guide_.StarX - kSubframeSide / 2.0, guide_.StarY - kSubframeSide / 2.0), 4.0);

    guide_.MarkStar(TSubGuideEngine::MarkByUser);
    ASSERT_TRUE(guide_.StarMarked());
    ASSERT_TRUE(guide_.AxisRA);
    ASSERT_TRUE(RunGuideFrames(3));
    EXPECT_LT(LockOffset(), 1.0);

    // A 3 pixel offset, west and north, by timed moves of the mount.
    const double msPerPixelX = 1000.0 / GlobalOptions.Debug.TelescopeSpeedX;
    const double msPerPixelY = 1000.0 / GlobalOptions.Debug.TelescopeSpeedY;
    scope_.MoveDirection("W", static_cast<int32_t>(std::lround(2.2 * msPerPixelX)), true);
    scope_.MoveDirection("N", static_cast<int32_t>(std::lround(2.2 * msPerPixelY)), true);
    ASSERT_TRUE(RunGuideFrames(1));
    ASSERT_GT(LockOffset(), 2.0);
    bool back = false;
    for (int32_t frame = 0; frame < 8 && !back; ++frame) {
        ASSERT_TRUE(RunGuideFrames(1));
        back = LockOffset() < 1.0;
    }
    ASSERT_TRUE(back) << "offset " << LockOffset();
    double worst = 0.0;
    for (int32_t frame = 0; frame < 30; ++frame) {
        ASSERT_TRUE(RunGuideFrames(1));
        worst = std::max(worst, LockOffset());
    }
    EXPECT_LT(worst, 1.0);
}

INSTANTIATE_TEST_SUITE_P(SimulatorTable, SubGuideLoop,
                         ::testing::Combine(::testing::Values(0.0, 90.0, 200.0), ::testing::Bool(),
                                            ::testing::Bool(), ::testing::Values(PierIgnored, PierSame)),
                         LoopCaseName);

} // namespace ov::test::subguide_loop
