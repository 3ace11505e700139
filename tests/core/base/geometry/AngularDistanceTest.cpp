#include "base/geometry/AngularDistance.h"
#include "core/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ov {
namespace {

using test::kPi;
using test::kRad;

TEST(AngularDistance, HaversineIsHalfTheVersine)
{
    EXPECT_DOUBLE_EQ(HaversineRad(0.0), 0.0);
    EXPECT_DOUBLE_EQ(HaversineRad(kPi / 2), 0.5);
    EXPECT_DOUBLE_EQ(HaversineRad(kPi), 1.0);
    EXPECT_DOUBLE_EQ(HaversineRad(-kPi / 3), 0.25);
}

TEST(AngularDistance, GreatCircleDistances)
{
    struct Case
    {
        double ra1, ra2, dec1, dec2, expected; // degrees
    };
    const Case cases[] = {
        {10.0, 10.0, 20.0, 20.0, 0.0},
        {0.0, 90.0, 0.0, 0.0, 90.0},
        {0.0, 180.0, 0.0, 0.0, 180.0},
        {0.0, 0.0, 90.0, -90.0, 180.0},
        {123.0, 321.0, 90.0, 90.0, 0.0}, // the pole whatever the RA
        {359.5, 0.5, 0.0, 0.0, 1.0},     // across RA 0
        {0.0, 0.0, -10.0, 25.0, 35.0},
        // 1 deg of RA at Dec 60: acos(sin^2 60 + cos^2 60 cos 1 deg).
        {40.0, 41.0, 60.0, 60.0, 0.008726563188067154 / kRad},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AngularDistanceRad(c.ra1 * kRad, c.ra2 * kRad, c.dec1 * kRad, c.dec2 * kRad),
                    c.expected * kRad, 1e-12)
            << c.ra1 << " " << c.dec1 << " / " << c.ra2 << " " << c.dec2;
    // One arcminute keeps six digits despite the cosines.
    EXPECT_NEAR(AngularDistanceRad(0.0, 0.0, 0.0, kRad / 60.0) / (kRad / 60.0), 1.0, 1e-6);
}

TEST(AngularDistance, AntipodesGivePiNotNaN)
{
    // For these declinations the haversine sum rounds past 1.
    for (double dec : {0.00146, 0.1533, 0.18761}) {
        const double d = AngularDistanceRad(0.0, kPi, dec, -dec);
        EXPECT_FALSE(std::isnan(d)) << dec;
        EXPECT_NEAR(d, kPi, 1e-7) << dec;
    }
}

} // namespace
} // namespace ov
