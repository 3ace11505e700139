/*
 * Checks the strings built from weather and sky readings. Placeholder inputs such as -1.0 or 99.0
 * stand for unknown values: a single-value text turns them into a dash, while the combined wind
 * and sky texts leave the unknown part out.
 */
#include "devicewindows/WeatherTexts.h"

#include "base/NumberTexts.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(WeatherTexts, UnknownReadingsShowADash)
{
    EXPECT_EQ(AltitudeText(99.0, true), "-");
    EXPECT_EQ(AltitudeText(-9.54, true), "-9.5\u00b0");
    EXPECT_EQ(WeatherPercentText(-1.0), "-");
    EXPECT_EQ(WeatherPercentText(0.0), "0%");
    EXPECT_EQ(WeatherPercentText(45.6), "46%");
    EXPECT_EQ(PressureText(0.0), "-");
    EXPECT_EQ(PressureText(1013.4), "1013");
}

TEST(WeatherTexts, WindAndSkyKeepOnlyWhatWasMeasured)
{
    const struct
    {
        bool Ok;
        double Speed, Gust, Direction;
        // A missing gust leaves no gap: the direction moves up, and 270.4 is shown as 270.
        const char* Text;
    } winds[] = {{true, 3.5, -1.0, 270.4, "3.5    270\u00b0"},
                 {true, 3.5, 7.25, 5.0, "3.5    7.2      5\u00b0"},
                 {true, -1.0, -1.0, -1.0, ""},
                 {false, 3.5, 4.0, 10.0, "-"}};
    for (const auto& w : winds)
        EXPECT_EQ(WindText(w.Ok, w.Speed, w.Gust, w.Direction), w.Text) << w.Text;

    EXPECT_EQ(SkyText(true, -18.25, 21.3, 0.005, false, 0), "-18.2\u00b0    21.3    0.01 lux    ");
    EXPECT_EQ(SkyText(true, 99.0, -1.0, -1.0, true, 2.45), "2.5\"    ");
    EXPECT_EQ(SkyText(false, 10.0, 20.0, 1.0, false, 0), "-    ");
    // The second flag is independent of the first, so 3.0 still follows the dash.
    EXPECT_EQ(SkyText(false, 10.0, 20.0, 1.0, true, 3.0), "-    3.0\"    ");
}

} // namespace
} // namespace ov
