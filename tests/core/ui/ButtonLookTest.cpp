#include "ui/ButtonLook.h"

#include "vcl/SystemColors.h"

#include <gtest/gtest.h>

namespace ov {
namespace button_look_test {

// Every test starts and ends with detection and the light scheme.
class ButtonLook : public ::testing::Test
{
protected:
    void SetUp() override { SetLookBuild(0); }
    void TearDown() override
    {
        SetLookBuild(0);
        vcl::ResetSystemColors();
    }
};

TEST_F(ButtonLook, DetectionFallsBackToTheWindows11Look)
{
    // This system reports build 5000, below Windows 10: the Windows 11 look.
    EXPECT_EQ(GetLookBuild(), 24000);
    EXPECT_FALSE(IsWin7Look());
    EXPECT_FALSE(IsWin10Look());
    EXPECT_EQ(CurrentFaceLook(), TFaceLook::Win11);
}

TEST_F(ButtonLook, TheStyleMenuChoosesTheLook)
{
    struct TCase
    {
        int32_t Build;
        TFaceLook Look;
    };
    for (const TCase& c :
         {TCase{5000, TFaceLook::Win7}, TCase{10239, TFaceLook::Win7}, TCase{10240, TFaceLook::Win10},
          TCase{15000, TFaceLook::Win10}, TCase{21999, TFaceLook::Win10}, TCase{22000, TFaceLook::Win11},
          TCase{25000, TFaceLook::Win11}}) {
        SetLookBuild(c.Build);
        EXPECT_EQ(GetLookBuild(), c.Build);
        EXPECT_EQ(CurrentFaceLook(), c.Look) << c.Build;
    }
    SetLookBuild(0);
    EXPECT_EQ(GetLookBuild(), 24000);
}

TEST_F(ButtonLook, ADarkButtonFaceTakesTheDarkPainterInEveryLook)
{
    vcl::SetSystemColor(vcl::COLOR_BTNFACE, 0xF0F067); // red 0x67 < 104
    for (const int32_t build : {5000, 15000, 25000}) {
        SetLookBuild(build);
        EXPECT_EQ(CurrentFaceLook(), TFaceLook::Dark) << build;
    }
    vcl::SetSystemColor(vcl::COLOR_BTNFACE, 0x000068);
    EXPECT_EQ(CurrentFaceLook(), TFaceLook::Win11);
}

TEST(RampValue, LinearBetweenThePositionsAndClampedBeyond)
{
    EXPECT_DOUBLE_EQ(RampValue(2, 12, 0, 0.0, 10.0), 0.0);
    EXPECT_DOUBLE_EQ(RampValue(2, 12, 2, 0.0, 10.0), 0.0);
    EXPECT_DOUBLE_EQ(RampValue(2, 12, 7, 0.0, 10.0), 5.0);
    EXPECT_DOUBLE_EQ(RampValue(2, 12, 12, 0.0, 10.0), 10.0);
    EXPECT_DOUBLE_EQ(RampValue(2, 12, 40, 0.0, 10.0), 10.0);
    // A starts at the smaller position whatever the order of the positions.
    EXPECT_DOUBLE_EQ(RampValue(12, 2, 4, 0.0, 10.0), 2.0);
    // Equal positions: A before, B from there on.
    EXPECT_DOUBLE_EQ(RampValue(5, 5, 4, 1.0, 9.0), 1.0);
    EXPECT_DOUBLE_EQ(RampValue(5, 5, 5, 1.0, 9.0), 9.0);
    EXPECT_DOUBLE_EQ(RampValue(5, 5, 6, 1.0, 9.0), 9.0);
}

} // namespace button_look_test
} // namespace ov
