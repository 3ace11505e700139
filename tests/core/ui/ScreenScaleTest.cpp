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
    for (const TCase& c : {TCase{96, 100, 9}, TCase{120, 125, 11}, TCase{144, 150, 14}, TCase{168, 175, 16},
                           TCase{97, 101, 9}}) {
        ui.ScreenPpi = c.Ppi;
        EXPECT_EQ(ScreenScalePercent(), c.Percent) << c.Ppi;
        EXPECT_EQ(ScaleByDpi(9), c.Nine) << c.Ppi;
    }
    vcl::SetUiServices(nullptr);
}

} // namespace
