// The full-frame autoguider in a closed loop: the guider simulator's frames
// in direct mode, the simulated mount moving the simulated sky, a manual
// clock. With the calibration the simulator implies, whatever its angle,
// mirroring, Dec sense and side of pier, guiding pulls an offset back and
// holds the star through the simulator's drift; a sign wrong anywhere would
// push it away.
#include "core/support/AutoguideLoopFixture.h"

#include "base/options/TOVOptions.h"
#include "devicewindows/TTelescopeControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ov::test::autoguide_loop {

TEST_P(AutoguideLoop, PullsAnOffsetBackAndHoldsTheStarThroughTheDrift)
{
    StartGuiding();
    ASSERT_TRUE(RunFrames(3));
    ASSERT_LT(SkyOffset(), 1.0);

    // A 4 pixel offset, west and north in turn, by timed moves of the mount.
    const double msPerPixelX = 1000.0 / GlobalOptions.Debug.TelescopeSpeedX;
    const double msPerPixelY = 1000.0 / GlobalOptions.Debug.TelescopeSpeedY;
    const double before = SkyOffset();
    scope_.MoveDirection("W", static_cast<int32_t>(std::lround(2.8 * msPerPixelX)), true);
    scope_.MoveDirection("N", static_cast<int32_t>(std::lround(2.8 * msPerPixelY)), true);
    ASSERT_GT(SkyOffset(), before + 3.0);

    bool back = false;
    for (int32_t frame = 0; frame < 6 && !back; ++frame) {
        ASSERT_TRUE(RunFrames(1));
        back = SkyOffset() < 1.0;
    }
    ASSERT_TRUE(back) << "offset " << SkyOffset();

    double worst = 0.0;
    for (int32_t frame = 0; frame < 50; ++frame) {
        ASSERT_TRUE(RunFrames(1));
        worst = std::max(worst, SkyOffset());
    }
    EXPECT_LT(worst, 1.0);
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunGuiding);
    EXPECT_FALSE(engine_.LastShift.Lost);
}

// Without the inversion on the other side of the pier an RA offset is not
// pulled back: the loop notices a wrong sign.
class AutoguideLoopWrongSide : public AutoguideLoop
{
};

TEST_P(AutoguideLoopWrongSide, LetsAnRAOffsetRunAway)
{
    StartGuiding();
    ASSERT_TRUE(RunFrames(2));
    scope_.MoveDirection(
        "W", static_cast<int32_t>(std::lround(4.0 * 1000.0 / GlobalOptions.Debug.TelescopeSpeedX)), true);
    ASSERT_TRUE(RunFrames(6));
    EXPECT_GT(SkyOffset(), 4.0);
}

INSTANTIATE_TEST_SUITE_P(SimulatorTable, AutoguideLoop,
                         ::testing::Combine(::testing::Values(0.0, 90.0, 200.0), ::testing::Bool(),
                                            ::testing::Bool(),
                                            ::testing::Values(PierIgnored, PierSame, PierOtherSide)),
                         LoopCaseName);

INSTANTIATE_TEST_SUITE_P(SimulatorTable, AutoguideLoopWrongSide,
                         ::testing::Combine(::testing::Values(0.0, 200.0), ::testing::Values(false),
                                            ::testing::Values(false), ::testing::Values(PierOtherIgnored)),
                         LoopCaseName);

} // namespace ov::test::autoguide_loop
