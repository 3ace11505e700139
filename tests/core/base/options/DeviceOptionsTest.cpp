/*
 * Checks option classes whose numbered fields are reached through an index or a setup flag. Switch
 * names and thresholds use positions 0 to 15, and the thresholds are stored as one line of text,
 * so values lose digits between setting and reading. The guide options keep two calibration setups
 * side by side, where a setter may change just the one it is given.
 */
#include "base/options/TGuideOptions.h"
#include "base/options/TSwitchOptions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace ov {
namespace {

TEST(TSwitchOptions, NamesZeroToFifteen)
{
    TSwitchOptions switches;
    EXPECT_EQ(switches.GetName(0), "NoName0");
    EXPECT_EQ(switches.GetName(15), "NoName15");
    EXPECT_EQ(switches.GetName(16), "");
    EXPECT_EQ(switches.GetName(-1), "");
    switches.SetName(15, "Dew heater");
    EXPECT_EQ(switches.Name15, "Dew heater");
    switches.SetName(-1, "lost");
    switches.SetName(16, "lost");
    // Also shows that the two writes outside the range did not land on another name.
    for (int32_t i = 0; i < 15; ++i)
        EXPECT_EQ(switches.GetName(i), "NoName" + std::to_string(i));
}

TEST(TSwitchOptions, ThresholdsAsText)
{
    TSwitchOptions switches;
    std::array<double, 16> values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i);
    switches.SetThresholds(values);
    EXPECT_EQ(switches.Thresholds, "0.0 1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0 9.0 10.0 11.0 12.0 13.0 14.0 15.0");

    // Negative values and more than sixteen: only the first sixteen count.
    std::vector<double> more(20, 1.25);
    // Thresholds are written with one decimal, and a tie goes away from zero: 1.25 becomes 1.3,
    // which is also what is read back.
    more[0] = -2.5;
    switches.SetThresholds(more);
    EXPECT_EQ(switches.Thresholds, "-2.5 1.3 1.3 1.3 1.3 1.3 1.3 1.3 1.3 1.3 1.3 1.3 1.3 1.3 1.3 1.3");
    // The filler 9.0 shows where reading stops: entry 15 is replaced and entry 16 is not.
    std::vector<double> read(20, 9.0);
    switches.GetThresholds(read);
    EXPECT_EQ(read[0], -2.5);
    EXPECT_EQ(read[15], 1.3);
    EXPECT_EQ(read[16], 9.0);

    // A shorter array changes nothing, and reads as zeros.
    const std::string before = switches.Thresholds;
    // Fewer than sixteen places count as unusable, so the stored text stays while the caller's
    // array is cleared.
    std::array<double, 10> shortArray{};
    shortArray.fill(7.0);
    switches.SetThresholds(shortArray);
    EXPECT_EQ(switches.Thresholds, before);
    switches.GetThresholds(shortArray);
    for (double v : shortArray)
        EXPECT_EQ(v, 0.0);
}

TEST(TSwitchOptions, ThresholdsOfTheDefaultAndOfShortTexts)
{
    TSwitchOptions switches;
    std::array<double, 16> values{};
    values.fill(5.0);
    switches.GetThresholds(values);
    for (double v : values)
        EXPECT_EQ(v, 0.0);

    // Fewer numbers leave zeros behind; "-" is no separator, so "3-4" is no
    // number, and a negative zero is zero.
    switches.Thresholds = "1.5 -0 3-4 2";
    // The rejected "3-4" takes up no place, so the 2 after it lands in entry 2. The filler 5.0
    // proves that the remaining entries are really set to zero.
    values.fill(5.0);
    switches.GetThresholds(values);
    EXPECT_EQ(values[0], 1.5);
    EXPECT_EQ(values[1], 0.0);
    EXPECT_EQ(values[2], 2.0);
    EXPECT_EQ(values[3], 0.0);
}

TEST(TGuideOptions, TwoCalibrationSetups)
{
    TGuideOptions guide;
    for (bool setup2 : {false, true}) {
        EXPECT_EQ(guide.CalRA(setup2), 4.5);
        EXPECT_EQ(guide.CalDE(setup2), 4.5);
        EXPECT_EQ(guide.CalAngle(setup2), 0.0);
        EXPECT_FALSE(guide.CalInvX(setup2));
        EXPECT_FALSE(guide.CalInvY(setup2));
    }
    // The flag true selects the fields ending in 2. The setters below alternate between the
    // setups, and the untouched partner is checked for its default, so a write to the wrong one
    // shows.
    guide.SetCalAngle(12.5, true);
    EXPECT_EQ(guide.Angle2, 12.5);
    EXPECT_EQ(guide.Angle1, 0.0);
    guide.SetCalRA(3.0, false);
    guide.SetCalDE(2.0, true);
    guide.SetCalInvX(true, false);
    guide.SetCalInvY(true, true);
    EXPECT_EQ(guide.RA1, 3.0);
    EXPECT_EQ(guide.RA2, 4.5);
    EXPECT_EQ(guide.DE2, 2.0);
    EXPECT_EQ(guide.DE1, 4.5);
    EXPECT_TRUE(guide.InvX1);
    EXPECT_FALSE(guide.InvX2);
    EXPECT_TRUE(guide.CalInvY(true));
    EXPECT_FALSE(guide.CalInvY(false));

    // Resetting covers both setups and also this percentage, which returns to 90.
    guide.BumpPercent2 = 50.0;
    guide.ResetCalibration();
    EXPECT_EQ(guide.CalRA(false), 4.5);
    EXPECT_EQ(guide.CalDE(true), 4.5);
    EXPECT_EQ(guide.CalAngle(true), 0.0);
    EXPECT_FALSE(guide.CalInvX(false));
    EXPECT_FALSE(guide.CalInvY(true));
    EXPECT_EQ(guide.BumpPercent2, 90.0);
}

} // namespace
} // namespace ov
