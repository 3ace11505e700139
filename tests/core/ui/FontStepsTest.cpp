#include "ui/FontSteps.h"

#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <gtest/gtest.h>

namespace ov {
namespace font_steps_test {

class FontSteps : public ::testing::Test
{
protected:
    void SetUp() override { vcl::SetUiServices(&ui_); }
    void TearDown() override { vcl::SetUiServices(nullptr); }
    vcl::TRecordingUiServices ui_;
};

TEST_F(FontSteps, HeightsFollowTheStepAndTheResolution)
{
    int32_t height = 0;
    SetFontSizeStep(height, 0);
    EXPECT_EQ(height, -13); // 10 pt at 96 dpi: 13.33
    SetFontSizeStep(height, 0.5);
    EXPECT_EQ(height, -14);
    SetFontSizeStep(height, 6);
    EXPECT_EQ(height, -21);
    ui_.ScreenPpi = 144;
    SetFontSizeStep(height, 0);
    EXPECT_EQ(height, -20);
    // 10.5 pt at 144 dpi: 21 pixels.
    SetFontSizeStep(height, 0.5);
    EXPECT_EQ(height, -21);
}

TEST_F(FontSteps, AHalfStepThatKeepsThePixelsGoesOnOnce)
{
    int32_t height = 0;
    double step = 0.5;
    SetFontSizeStep(height, step);
    ASSERT_EQ(height, -14);
    // 11 pt is 14.67 -> 15; then 11.5 pt is 15.33 -> 15 again, so one more.
    ChangeFontSizeStep(height, true, step);
    EXPECT_EQ(step, 1.0);
    EXPECT_EQ(height, -15);
    ChangeFontSizeStep(height, true, step);
    EXPECT_EQ(step, 2.0);
    EXPECT_EQ(height, -16);
}

TEST_F(FontSteps, TheStepStaysWithinItsRange)
{
    int32_t height = 0;
    double step = 5.5;
    for (int i = 0; i < 5; ++i)
        ChangeFontSizeStep(height, true, step);
    EXPECT_EQ(step, kMaxFontStep);
    EXPECT_EQ(height, -21);
    for (int i = 0; i < 40; ++i)
        ChangeFontSizeStep(height, false, step);
    EXPECT_EQ(step, kMinFontStep);
    EXPECT_EQ(height, -9);
}

TEST_F(FontSteps, ZoomKeysWorkWithCtrlAlone)
{
    int32_t height = -13;
    double step = 0;
    struct TCase
    {
        int32_t Key;
        vcl::TShiftState Shift;
        bool Handled;
        double Step;
    };
    const TCase cases[] = {
        {vcl::VK_ADD, {vcl::ssCtrl}, true, 0.5},
        {vcl::VK_OEM_PLUS, {vcl::ssCtrl}, true, 1.0},
        {vcl::VK_OEM_PLUS, {vcl::ssCtrl, vcl::ssShift}, false, 1.0},
        {vcl::VK_OEM_PLUS, {vcl::ssCtrl, vcl::ssAlt}, false, 1.0},
        {vcl::VK_OEM_PLUS, {}, false, 1.0},
        {vcl::VK_SUBTRACT, {vcl::ssCtrl}, true, 0.5},
        {vcl::VK_OEM_MINUS, {vcl::ssCtrl}, true, 0.0},
        {'A', {vcl::ssCtrl}, false, 0.0},
        {vcl::VK_ADD, {vcl::ssCtrl}, true, 0.5},
        {vcl::VK_NUMPAD0, {vcl::ssCtrl}, true, 2.0},
        {vcl::VK_0, {vcl::ssCtrl}, true, 2.0},
    };
    for (const TCase& c : cases) {
        int32_t key = c.Key;
        const bool handled = HandleFontZoomKey(key, c.Shift, height, 2.0, step);
        EXPECT_EQ(handled, c.Handled) << c.Key;
        EXPECT_EQ(key, c.Handled ? 0 : c.Key) << c.Key;
        EXPECT_EQ(step, c.Step) << c.Key;
    }
    EXPECT_EQ(height, -16); // the default step 2: 12 pt
}

} // namespace font_steps_test
} // namespace ov
