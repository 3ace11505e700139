/*
 * Checks with a recording UI service that each precondition function shows exactly one box, with
 * its own fixed text, the given command as the caption and the same flags for all.
 */
#include "ui/PreconditionBoxes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <string>

namespace ov {
namespace {

TEST(PreconditionBoxes, EachShowsItsTextTitledWithTheCommand)
{
    vcl::TRecordingUiServices ui;
    vcl::SetUiServices(&ui);
    const struct
    {
        void (*Box)(const std::string&);
        const char* Text;
    } cases[] = {
        {NeedOneImage, "One image is required for this operation"},
        {NeedTwoImages, "Two images are required for this operation"},
        {NeedThreeImages, "Three images are required for this operation"},
        {NeedCalibration, "The image is not calibrated"},
        {NeedStars, "Please select one or more stars "},
        {NeedSelection, "A selection is required for this operation"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the count of 1 belongs to this call and Boxes[0] is its box.
        ui.Boxes.clear();
        c.Box("Crop");
        ASSERT_EQ(ui.Boxes.size(), 1u);
        EXPECT_EQ(ui.Boxes[0].Caption, "Crop");
        EXPECT_EQ(ui.Boxes[0].Text, c.Text);
        EXPECT_EQ(ui.Boxes[0].Flags,
                  vcl::MB_OK | vcl::MB_ICONINFORMATION | vcl::MB_TASKMODAL | vcl::MB_TOPMOST);
    }
    // The recorder is a local variable, so the global pointer must not outlive it.
    vcl::SetUiServices(nullptr);
}

} // namespace
} // namespace ov
