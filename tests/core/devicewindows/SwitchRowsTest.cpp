/*
 * Checks how a switch value becomes a colour and a text, how a row and its two button captions are
 * set from a device's range, and how switch counts are limited and laid out. The functions get
 * plain values and write only to a local row, so the tests share no state and can run in any
 * order.
 */
#include "devicewindows/SwitchRows.h"

#include <gtest/gtest.h>

#include <limits>

namespace ov {
namespace {

TEST(SwitchRows, LooksByKindThresholdAndRead)
{
    TSwitchRow boolean;
    // The cases at 20.0 and 20.5 show that an analog value must exceed the third number to count
    // as on, while a boolean row is already on at exactly 0.5.
    TSwitchRow analog{0.0, 100.0, 20.0, false};
    // Comparisons with NaN are false, so "on" has to be tested as at or above the threshold;
    // testing for "not below" would show NaN as on.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const TSwitchRow* Row;
        double Value;
        bool Ok;
        vcl::TColor Shape;
        const char* Text;
    } cases[] = {
        {&boolean, 1.0, true, kSwitchOnColor, "ON"},
        {&boolean, 0.4, true, kSwitchOffColor, "OFF"},
        {&boolean, 0.5, true, kSwitchOnColor, "ON"},
        {&boolean, nan, true, kSwitchOffColor, "OFF"},
        {&boolean, 1.0, false, kSwitchUnknownColor, "?"},
        {&analog, 20.0, true, kSwitchOffColor, "20"},
        {&analog, 20.5, true, kSwitchOnColor, "20.5"},
        {&analog, 12345.678, true, kSwitchOnColor, "1.235e+04"},
        {&analog, 99.0, false, kSwitchUnknownColor, "?"},
    };
    for (const auto& c : cases) {
        const TSwitchLook look = SwitchValueLook(*c.Row, c.Value, c.Ok);
        EXPECT_EQ(look.Shape, c.Shape) << c.Value;
        EXPECT_EQ(look.Text, c.Text) << c.Value;
    }
}

TEST(SwitchRows, MultiStateRangesOtherThanZeroToOneAreAnalog)
{
    TSwitchRow row;
    TSwitchButtons buttons = ConfigureSwitchRow(row, true, true, 0.0, true, 1.0);
    EXPECT_TRUE(row.Boolean);
    EXPECT_EQ(buttons.On, "On");
    // The false marks the upper limit as unread, so its caption is "?" while the lower one shows
    // -2.
    buttons = ConfigureSwitchRow(row, true, true, -2.0, false, 0.0);
    EXPECT_FALSE(row.Boolean);
    EXPECT_EQ(buttons.On, "?");
    EXPECT_EQ(buttons.Off, "-2");
    // A failed read of 0 to 1 is no proof of a boolean switch.
    ConfigureSwitchRow(row, true, false, 0.0, true, 1.0);
    EXPECT_FALSE(row.Boolean);
    // Without the multi-state flag the range does not matter: 0 to 100 stays boolean. The reused
    // row must be switched back from analog.
    buttons = ConfigureSwitchRow(row, false, true, 0.0, true, 100.0);
    EXPECT_TRUE(row.Boolean);
    EXPECT_EQ(row.Maximum, 100.0);
    EXPECT_EQ(buttons.Off, "Off");
}

TEST(SwitchRows, CountsAndExtraLines)
{
    EXPECT_EQ(SwitchCountLimit(4), 4);
    EXPECT_EQ(SwitchCountLimit(0), 1);
    EXPECT_EQ(SwitchCountLimit(40), 16);
    // Up to 8 need no extra line, then every second switch starts one: 11 gives (11 - 8 + 1) / 2 =
    // 2.
    const int32_t extra[][2] = {{1, 0}, {8, 0}, {9, 1}, {10, 1}, {11, 2}, {15, 4}, {16, 4}};
    for (const auto& [count, lines] : extra)
        EXPECT_EQ(SwitchExtraLines(count), lines) << count;
}

} // namespace
} // namespace ov
