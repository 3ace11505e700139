/*
 * Checks that the scale percentage and the scaled pixel sizes follow the pixels per inch held by
 * the installed UI services.
 */
#include "ui/ScreenScale.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <gtest/gtest.h>

using namespace ov;

namespace {

TEST(ScreenScale, SizesFollowThePixelsPerInch)
{
    vcl::TRecordingUiServices ui;
    vcl::SetUiServices(&ui);
    struct TCase
    {
        int32_t Ppi;
        int32_t Percent;
        int32_t Nine; // ScaleByDpi(9)
    };
    // Pixels scale with the remainder dropped: 9 x 144 / 96 = 13.5 gives 13.
    for (const TCase& c : {TCase{96, 100, 9}, TCase{120, 125, 11}, TCase{144, 150, 13}, TCase{168, 175, 15},
                           TCase{97, 101, 9}, TCase{192, 200, 18}}) {
        ui.ScreenPpi = c.Ppi;
        EXPECT_EQ(ScreenScalePercent(), c.Percent) << c.Ppi;
        EXPECT_EQ(ScaleByDpi(9), c.Nine) << c.Ppi;
    }
    // The services object lives on this test's stack, so the global pointer must be cleared before
    // it goes away.
    vcl::SetUiServices(nullptr);
}

} // namespace
