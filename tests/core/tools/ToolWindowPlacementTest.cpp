#include "tools/ToolWindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace ov::test::tool_window_placement {

TEST(ToolWindowPlacement, AKindOpensBesideOrUnderTheOtherKindsWindows)
{
    // The kind's first window would be 300 x 200 at (100, 100); its later
    // windows step up to 24 pixels right of it.
    const TRect wanted{100, 100, 400, 300};
    const TRect screen{0, 0, 1400, 900};
    const struct
    {
        const char* what;
        std::vector<TRect> others;
        TRect area;
        TPoint shift;
    } cases[] = {
        {"nothing open", {}, screen, {0, 0}},
        {"another kind elsewhere", {{500, 100, 800, 300}}, screen, {0, 0}},
        {"touching edges do not cover", {{424, 100, 700, 300}, {100, 300, 400, 500}}, screen, {0, 0}},
        {"on the same place: beside it", {{100, 100, 400, 300}}, screen, {300, 0}},
        {"on the cascade's reach alone: left of it", {{410, 120, 700, 310}}, screen, {-14, 0}},
        {"a little lower: beside it", {{110, 260, 420, 460}}, screen, {320, 0}},
        {"no room under or above: right of it", {{100, 100, 400, 300}}, {0, 0, 1400, 320}, {300, 0}},
        {"two windows stacked: right of both",
         {{100, 100, 400, 300}, {100, 300, 400, 500}},
         {0, 100, 1400, 520},
         {300, 0}},
        {"never above its place, over the main window's menus", {{0, 120, 1400, 300}}, screen, {-100, 200}},
        {"an unknown area: anywhere", {{100, 100, 400, 300}}, {}, {300, 0}},
        {"no clear place: the least covered", {{0, 0, 500, 320}}, {0, 0, 540, 330}, {116, 30}},
    };
    for (const auto& c : cases) {
        const TPoint shift = ClearOfOtherToolWindows(wanted, 24, c.others, c.area);
        EXPECT_EQ(shift.x, c.shift.x) << c.what;
        EXPECT_EQ(shift.y, c.shift.y) << c.what;
    }
}

TEST(ToolWindowPlacement, ThreeKindsFitOnASmallScreen)
{
    // A histogram 420 x 282, then a header 306 x 305 and a statistics window
    // 288 x 240 on an 800 x 800 screen, each kind wanting the middle.
    const TRect screen{0, 0, 800, 800};
    const TRect histogram{200, 131, 620, 413};
    const TRect header{257, 71, 563, 376};
    const TPoint headerShift = ClearOfOtherToolWindows(header, 24, std::vector<TRect>{histogram}, screen);
    // No room beside the histogram: under it, against the screen's edge,
    // which leaves room beside it.
    EXPECT_EQ(headerShift.x, 213);
    EXPECT_EQ(headerShift.y, 342);
    const TRect headerPlaced{470, 413, 776, 718};
    const TRect statistics{243, 71, 531, 311};
    const TPoint statisticsShift =
        ClearOfOtherToolWindows(statistics, 24, std::vector<TRect>{histogram, headerPlaced}, screen);
    EXPECT_EQ(statisticsShift.x, -85);
    EXPECT_EQ(statisticsShift.y, 342);
}

} // namespace ov::test::tool_window_placement
