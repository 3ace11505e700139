#include "base/image/DisplayRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov {
namespace {

TEST(DisplayScale4095, OrdinaryLevels)
{
    float white = 1000.0f;
    const TDisplayScale s = DisplayScale4095(0.0f, white);
    EXPECT_EQ(white, 1000.0f);
    EXPECT_EQ(s.Scale, 4.095f);
    EXPECT_FLOAT_EQ(s.Scale255, 0.255f);
}

TEST(DisplayScale4095, EqualLevelsAreSeparated)
{
    // White is raised by (100 + 100) * 5e-7 + 5e-7 = 0.0001005.
    float white = 100.0f;
    const TDisplayScale s = DisplayScale4095(100.0f, white);
    EXPECT_EQ(white, static_cast<float>(100.0 + 200.0 * 5e-7 + 5e-7));
    EXPECT_GT(white, 100.0f);
    EXPECT_LT(white, 100.0002f);
    // Entry 4095 is the top the white level reaches.
    EXPECT_LT((white - 100.0f) * s.Scale, 4095.5f);
    EXPECT_GT((white - 100.0f) * s.Scale, 4094.0f);

    float zero = 0.0f;
    DisplayScale4095(0.0f, zero);
    EXPECT_EQ(zero, 5e-7f);
    // A white level below the black one is raised the same way.
    float below = -10.0f;
    DisplayScale4095(10.0f, below);
    EXPECT_EQ(below, static_cast<float>(10.0 + 20.0 * 5e-7 + 5e-7));
}

TEST(DisplayScale4095, TheWhiteLevelNeverPassesTheLastEntry)
{
    // Levels far from zero whose float difference rounds: the scale shrinks
    // until the white level maps below 4095.5.
    const float cases[][2] = {{1e7f, 1e7f + 2.0f}, {-3.0e6f, -2.9999e6f}, {0.1f, 0.3f}, {1e-3f, 1.5e-3f}};
    for (const auto& c : cases) {
        float white = c[1];
        const TDisplayScale s = DisplayScale4095(c[0], white);
        EXPECT_LT((white - c[0]) * s.Scale, 4095.5f) << c[0];
        EXPECT_GT((white - c[0]) * s.Scale, 4094.5f) << c[0];
        EXPECT_FLOAT_EQ(s.Scale255, s.Scale * 255.0f / 4095.0f);
    }
}

TEST(DisplayScale4095, LevelsThatAreNotFiniteGiveAFiniteScale)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float white = nan;
    EXPECT_EQ(DisplayScale4095(0.0f, white).Scale, 4095.0f);
    for (const float w : {inf, 5.0f, nan}) {
        white = w;
        EXPECT_TRUE(std::isfinite(DisplayScale4095(-inf, white).Scale)) << w;
    }
}

} // namespace
} // namespace ov
