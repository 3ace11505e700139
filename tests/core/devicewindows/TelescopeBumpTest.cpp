/*
 * Checks when an offset calls for a bump, how long the pulse lasts and which way it goes.
 * BumpNeeded compares the two axes with a percentage, and BumpPulseMs derives the length from the
 * calibration in TGuideOptions. BumpDirection takes both the options and an offset, returns
 * whether to bump, and fills in a direction letter and the same pulse length.
 */
#include "devicewindows/TelescopeBump.h"

#include "base/options/TGuideOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ov::test::telescope_bump {

TEST(TelescopeBump, NeededOnceEitherAxisReachesThePercentage)
{
    EXPECT_FALSE(BumpNeeded(0.02, 0.03, 4.0));
    // Reaching the limit counts: 0.03 is 3 %. The sign is ignored, and the axes are judged one by
    // one, so 0.89 on both stays below 90 %.
    EXPECT_TRUE(BumpNeeded(0.02, 0.03, 3.0));
    EXPECT_TRUE(BumpNeeded(-0.9, 0.0, 90.0));
    EXPECT_FALSE(BumpNeeded(0.89, -0.89, 90.0));
}

TEST(TelescopeBump, PulseLength)
{
    TGuideOptions options;
    // (0.3 + 0.35) / 2 x 0.4 / 4.5 x 1000 = 28.9.
    EXPECT_EQ(BumpPulseMs(options), 29);
    options.SetCalRA(0.0, true);
    options.SetCalDE(0.0, true);
    EXPECT_EQ(BumpPulseMs(options), 1000);
    // 0.325 x 0.4 / 1000 x 1000 = 0.13 ms, which is raised to the lower limit of 5. The zero rates
    // above gave 1000 instead.
    options.SetCalRA(1000.0, true);
    options.SetCalDE(1000.0, true);
    EXPECT_EQ(BumpPulseMs(options), 5);
    // With both minimum moves at zero the pulse is 5 ms even when the rates are zero too.
    options.DontGuideRAMin = 0.0;
    options.DontGuideDEMin = 0.0;
    options.SetCalRA(0.0, true);
    options.SetCalDE(0.0, true);
    EXPECT_EQ(BumpPulseMs(options), 5);
}

TEST(TelescopeBump, DirectionTable)
{
    struct TBumpCase
    {
        const char* Name;
        std::function<void(TGuideOptions&)> Setup;
        double X;
        double Y;
        bool Invert;
        char Direction; // 0: no bump
    };
    const std::vector<TBumpCase> cases = {
        {"near the centre", nullptr, 0.02, 0.03, false, 0},
        // X is negated first: a tip-tilt gone +x bumps east.
        {"plus x", nullptr, 0.9, 0.1, false, 'E'},
        {"minus x", nullptr, -0.9, 0.1, false, 'W'},
        {"minus x inverted", nullptr, -0.9, 0.1, true, 'E'},
        {"plus y", nullptr, 0.1, 0.9, false, 'N'},
        {"minus y", nullptr, 0.1, -0.9, true, 'S'},
        {"equal axes go to Dec", nullptr, 0.5, 0.5, false, 'N'},
        {"set 1 inverts x", [](TGuideOptions& o) { o.SetCalInvX(true, false); }, 0.9, 0.0, false, 'W'},
        {"set 2 inverts y", [](TGuideOptions& o) { o.SetCalInvY(true, true); }, 0.0, 0.9, false, 'S'},
        // -90 from set 1: (-1, 0) turns to (0, -1).
        {"rotated by set 1", [](TGuideOptions& o) { o.SetCalAngle(90.0, false); }, 0.9, 0.0, false, 'S'},
        {"rotations cancel",
         [](TGuideOptions& o) {
             o.SetCalAngle(90.0, false);
             o.SetCalAngle(90.0, true);
         },
         0.9, 0.0, false, 'E'},
    };
    for (const TBumpCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGuideOptions options;
        if (c.Setup) c.Setup(options);
        // Start values that no case expects, so an output left unset would fail the comparison.
        char direction = '?';
        int32_t ms = -1;
        const bool bump = BumpDirection(options, c.X, c.Y, c.Invert, direction, ms);
        EXPECT_EQ(bump, c.Direction != 0);
        if (bump) {
            EXPECT_EQ(direction, c.Direction);
            EXPECT_EQ(ms, BumpPulseMs(options));
        }
    }
}

} // namespace ov::test::telescope_bump
