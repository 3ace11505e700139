#include "base/PlaneGeometry.h"

#include "base/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ov {
namespace {

TEST(Distances, IntegerSingleAndDouble)
{
    EXPECT_EQ(DistanceInt(0, 0, 3, 4), 5.0);
    EXPECT_EQ(DistancePoints(TPoint{-1, 2}, TPoint{2, -2}), 5.0);
    // Differences beyond the 32-bit range stay exact.
    EXPECT_EQ(DistanceInt(-2000000000, 0, 2000000000, 0), 4e9);
    EXPECT_EQ(DistanceSingle(1.5f, 0.0f, 0.0f, 2.0f), 2.5f);
    EXPECT_DOUBLE_EQ(DistanceFloat(0.1, 0.2, 0.4, 0.6), 0.5);
}

TEST(Angles, AngleDiffDegTakesTheShortWayRound)
{
    struct Case
    {
        double a, b, expected;
    };
    const Case cases[] = {{350, 10, 20},  {10, 350, 20}, {0, 180, 180},
                          {90, 270, 180}, {0, 181, 179}, {45, 45, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AngleDiffDeg(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(Angles, WrapHoursWrapsOnceEachWay)
{
    struct Case
    {
        double h, expected;
    };
    const Case cases[] = {{25, 1}, {-1, 23}, {50, 26}, {24, 0}, {0, 0}, {23.5, 23.5}, {-25, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(WrapHours(c.h), c.expected) << c.h;
}

TEST(PlaneTransforms, RotationUsesTheOriginalOffsetsForBothCoordinates)
{
    double x = 2, y = 1;
    RotatePointAbout(x, y, 1, 1, std::numbers::pi / 2);
    EXPECT_NEAR(x, 1.0, 1e-12);
    EXPECT_NEAR(y, 0.0, 1e-12);

    x = 5;
    y = 7;
    RotatePointAbout(x, y, 2, 3, 0.7);
    EXPECT_NEAR(std::hypot(x - 2, y - 3), 5.0, 1e-12);
    RotatePointAbout(x, y, 2, 3, -0.7);
    EXPECT_NEAR(x, 5.0, 1e-12);
    EXPECT_NEAR(y, 7.0, 1e-12);
}

TEST(PlaneTransforms, SimilarityFromTwoPairsRecoversAKnownTransform)
{
    const double a = 1.5, b = 0.5, tx = 10, ty = -3;
    auto u = [&](double x, double y) { return static_cast<float>(a * x + b * y + tx); };
    auto v = [&](double x, double y) { return static_cast<float>(-b * x + a * y + ty); };
    float ra = 0, rb = 0, rtx = 0, rty = 0;
    SimilarityFromTwoPairs(2, 3, u(2, 3), v(2, 3), 7, -4, u(7, -4), v(7, -4), ra, rb, rtx, rty);
    EXPECT_NEAR(ra, a, 1e-6);
    EXPECT_NEAR(rb, b, 1e-6);
    EXPECT_NEAR(rtx, tx, 1e-5);
    EXPECT_NEAR(rty, ty, 1e-5);
}

TEST(PlaneTransforms, SimilarityOfAPureRotation)
{
    // A quarter turn: (1, 0) -> (0, -1) and (0, 1) -> (1, 0), so A = 0, B = 1.
    float a = 9, b = 9, tx = 9, ty = 9;
    SimilarityFromTwoPairs(1, 0, 0, -1, 0, 1, 1, 0, a, b, tx, ty);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(tx, 0.0f);
    EXPECT_EQ(ty, 0.0f);
}

struct ClipCase
{
    int32_t w, h, x0, y0, x1, y1, ex, ey;
};

TEST(ClipLineEnd, Examples)
{
    const ClipCase cases[] = {
        {100, 50, 10, 10, 210, 10, 99, 10},                                    // horizontal, right
        {100, 50, 10, 10, 10, 80, 10, 49},                                     // vertical: only Y is clamped
        {100, 50, 10, 10, 10, -5, 10, 0},   {100, 50, 10, 10, 10, 20, 10, 20}, // vertical, inside
        {100, 50, 10, 10, 110, 60, 88, 49}, // slope 1/2: X clip, then Y clip
        {100, 50, 10, 10, -40, -90, 5, 0},  // slope 2: X clip to 0, then Y clip
        {98, 200, 0, 0, 202, 101, 97, 48},  // Y = 48.5 rounds to the even 48
        {100, 50, 10, 10, 40, 20, 40, 20},  // already inside
    };
    for (const auto& c : cases) {
        int32_t x = c.x1, y = c.y1;
        ClipLineEnd(c.w, c.h, c.x0, c.y0, x, y);
        EXPECT_EQ(x, c.ex) << "to " << c.x1 << "," << c.y1;
        EXPECT_EQ(y, c.ey) << "to " << c.x1 << "," << c.y1;
    }
}

TEST(ClipLineEnd, FreeEndLandsInsideAndOnTheLine)
{
    TRandom113 g;
    g.Seed(4711);
    const int32_t w = 640, h = 480;
    for (int i = 0; i < 20000; ++i) {
        const int32_t x0 = g.Next() % w, y0 = g.Next() % h;
        const int32_t x1 = g.Next() % 20000 - 10000, y1 = g.Next() % 20000 - 10000;
        int32_t x = x1, y = y1;
        ClipLineEnd(w, h, x0, y0, x, y);
        ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << x0 << "," << y0 << " -> " << x1 << "," << y1;
        // Distance of the clipped end from the line through the two ends.
        const double dx = x1 - x0, dy = y1 - y0;
        const double off = std::fabs(dy * (x - x0) - dx * (y - y0)) / std::hypot(dx, dy);
        ASSERT_LE(off, 1.0) << x0 << "," << y0 << " -> " << x1 << "," << y1;
    }
}

TEST(SinCos, SmallAndLargeArguments)
{
    double s = 0, c = 0;
    SinCosSafe(0.5, s, c);
    EXPECT_EQ(s, std::sin(0.5));
    EXPECT_EQ(c, std::cos(0.5));
    // Values from Python's math.sin and math.cos. 1e6 is an odd number of half
    // turns (318309) away from its reduced angle, so a reduction by half turns
    // instead of whole turns would flip both signs.
    SinCosSafe(1e6, s, c);
    EXPECT_NEAR(s, -0.34999350217129294, 1e-12);
    EXPECT_NEAR(c, 0.9367521275331447, 1e-12);
    SinCosSafe(-3e7, s, c);
    EXPECT_NEAR(s, -0.9641302978985832, 1e-12);
    EXPECT_NEAR(c, -0.2654294043130664, 1e-12);

    float sf = 0, cf = 0;
    SinCosSingle(0.5f, sf, cf);
    EXPECT_EQ(sf, static_cast<float>(std::sin(0.5)));
    EXPECT_EQ(cf, static_cast<float>(std::cos(0.5)));
}

} // namespace
} // namespace ov
