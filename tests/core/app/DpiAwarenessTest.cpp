/*
 * Checks how a display scale in percent follows from resolution and pixel ratio, and at which
 * scales the process becomes DPI-aware. InitDpiAwareness both returns its answer and keeps it in
 * ProcessDpiAware; Ctrl and Shift held together reverse the answer and sound a beep. Keys and
 * beeps go through a recording service that the fixture installs for each of its tests.
 */
#include "app/startup/DpiAwareness.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <limits>

namespace ov {
namespace {

class DpiAwarenessTest : public ::testing::Test
{
protected:
    void SetUp() override { vcl::SetUiServices(&ui_); }
    void TearDown() override
    {
        // ui_ dies with the fixture, so the global service pointer must let go of it here;
        // ProcessDpiAware is global too and would carry over into later tests.
        vcl::SetUiServices(nullptr);
        ProcessDpiAware = false;
    }

    vcl::TRecordingUiServices ui_;
};

TEST_F(DpiAwarenessTest, AwareFrom102To160PercentAndTurnedRoundByCtrlShift)
{
    const struct
    {
        int32_t Scale;
        bool Aware;
    } cases[] = {{100, false}, {101, false}, {102, true}, {125, true},
                 {160, true},  {161, false}, {200, false}};
    for (const auto& c : cases) {
        // Ctrl and Shift are still down from the pass before and would reverse the first answer.
        ui_.KeysDown.clear();
        EXPECT_EQ(InitDpiAwareness(c.Scale), c.Aware) << c.Scale;
        EXPECT_EQ(ProcessDpiAware, c.Aware) << c.Scale;
        ui_.SetKeyDown(vcl::VK_CONTROL, true);
        ui_.SetKeyDown(vcl::VK_SHIFT, true);
        EXPECT_EQ(InitDpiAwareness(c.Scale), !c.Aware) << c.Scale;
        EXPECT_EQ(ProcessDpiAware, !c.Aware) << c.Scale;
    }
    // Only the turned-round answers sound the bell.
    EXPECT_EQ(ui_.Beeps, 7);
}

TEST(DisplayScale, FromTheScreensResolutionAndPixelRatio)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        // The percentage is Dpi / 96 x Ratio x 100: 120 with ratio 2 gives 1.25 x 2 = 250 %.
        double Dpi, Ratio;
        int32_t Percent;
    } cases[] = {
        {96, 1, 100},
        {96, 1.25, 125},
        {96, 1.5, 150},
        {96, 1.75, 175},
        {96, 2, 200},
        // A logical resolution of its own (X11 without scaling), and both.
        {120, 1, 125},
        {144, 1, 150},
        {120, 2, 250},
        // Unreadable screens count as 100 %.
        {0, 1, 100},
        {96, 0, 100},
        {-96, 1, 100},
        {nan, 1, 100},
        {96, nan, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayScalePercentOf(c.Dpi, c.Ratio), c.Percent) << c.Dpi << " x " << c.Ratio;
}

TEST_F(DpiAwarenessTest, CtrlShiftNeedsBothKeys)
{
    EXPECT_FALSE(CtrlShiftHeld());
    ui_.SetKeyDown(vcl::VK_CONTROL, true);
    EXPECT_FALSE(CtrlShiftHeld());
    EXPECT_FALSE(InitDpiAwareness(100));
    EXPECT_EQ(ui_.Beeps, 0);
    ui_.SetKeyDown(vcl::VK_SHIFT, true);
    EXPECT_TRUE(CtrlShiftHeld());
    ui_.SetKeyDown(vcl::VK_CONTROL, false);
    EXPECT_FALSE(CtrlShiftHeld());
}

} // namespace
} // namespace ov
