/*
 * Checks the arithmetic behind the histogram child window: when its view is re-ranged, how level
 * buttons, bins and counts are computed, and how the body is laid out. These rules are plain
 * functions that take numbers and return values, so their tests need no document. The last test
 * uses a real THistoStretchView on a shown document to check the channel count and display
 * changes.
 */
#include "tools/HistoChildRules.h"

#include "core/documents/DocumentTestSupport.h"
#include "tools/HistoStretchView.h"

#include <gtest/gtest.h>

namespace ov::test::histo_child_rules {

TEST(HistoChildRulesTest, ReRangingSequence)
{
    // A new window on display 0..4000 of an image reaching 9000.
    THistoChildView view = HistoChildReRange(kInitialHistoChildView, false, 0, 4000, false, 9000);
    // The range is twice the high level, 2 * 4000, and still below the maximum 9000. The low end
    // would be 0 - 8000 / 8 = -1000 and is held at 0.
    EXPECT_EQ(view, (THistoChildView{8000, 0}));
    // Unpinned, it keeps that view for 100..3000: 3000 <= 8000, 0 <= 100,
    // span 2900 >= 800.
    view = HistoChildReRange(view, false, 100, 3000, false, 9000);
    EXPECT_EQ(view, (THistoChildView{8000, 0}));
    // 0..100 is too narrow a span: range 255, low 0.
    view = HistoChildReRange(view, false, 0, 100, false, 9000);
    // Twice 100 is 200, which the lower bound for integer data lifts to 255.
    EXPECT_EQ(view, (THistoChildView{255, 0}));
}

TEST(HistoChildRulesTest, ReRangingConditions)
{
    const THistoChildView used{8000, 0};
    // The range is twice the high level, cut to the image maximum, then raised to at least 255, or
    // 1 for real data; this order lets the lower bound win. The low end is the low level less an
    // eighth of the range, not below 0. With levels 3000 and 9000, 18000 is cut to 10000 and the
    // low end is 3000 - 1250 = 1750.
    const struct
    {
        const char* name;
        THistoChildView view;
        bool pinned;
        double low, high;
        bool real;
        double maximum;
        THistoChildView expected;
    } cases[] = {
        {"pinned always re-ranges", used, true, 100, 3000, false, 9000, {6000, 0}},
        {"initial view re-ranges", kInitialHistoChildView, false, 100, 200, false, 9000, {400, 50}},
        {"high above the range", used, false, 1000, 8001, false, 20000, {16002, 0}},
        {"low below the view low", {8000, 500}, false, 400, 3000, false, 9000, {6000, 0}},
        {"dim image: the lower bound wins", used, false, 10, 20, false, 50, {255, 0}},
        {"real-valued lower bound is 1", used, false, 0.1, 0.2, true, 0.3, {1, 0}},
        {"image maximum caps", used, false, 3000, 9000, false, 10000, {10000, 1750}},
        {"huge values stay within 3e14", used, false, 0, 1e20, true, 1e21, {3e14, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const THistoChildView got = HistoChildReRange(c.view, c.pinned, c.low, c.high, c.real, c.maximum);
        EXPECT_DOUBLE_EQ(got.Range, c.expected.Range);
        EXPECT_DOUBLE_EQ(got.Low, c.expected.Low);
    }
}

TEST(HistoChildRulesTest, SpinsBinsAndNormalisation)
{
    // LUM up on 100..1000 with range 2000: 900 / 150 + 2000 / 200 = 16.
    const THistoChildLevels lum = HistoChildLumShift(100, 1000, 2000, true);
    // Up lowers both levels by 16, so the span of 900 stays; down raises them by as much.
    EXPECT_DOUBLE_EQ(lum.Low, 84);
    EXPECT_DOUBLE_EQ(lum.High, 984);
    EXPECT_DOUBLE_EQ(HistoChildLumShift(100, 1000, 2000, false).Low, 116);
    const THistoChildLevels more = HistoChildContrast(100, 300, true);
    // The midpoint 200 stays and the half width 100 is multiplied by 0.98. The opposite step
    // divides by 0.98, so one undoes the other.
    EXPECT_DOUBLE_EQ(more.Low, 200 - 98);
    EXPECT_DOUBLE_EQ(more.High, 200 + 98);
    const THistoChildLevels less = HistoChildContrast(100, 300, false);
    EXPECT_DOUBLE_EQ(less.High, 200 + 100 / 0.98);
    // Bins stay within 10 and 2048; 402 in between is rounded to 400.
    EXPECT_EQ(HistoChildBins(5), 10);
    EXPECT_EQ(HistoChildBins(402), 400);
    EXPECT_EQ(HistoChildBins(5000), 2048);
    // The view leaves a tenth of the range free on each side: 1.2 * 1000 wide, starting at -100. A
    // range of 0 still gives a width of 1.
    EXPECT_EQ(NormalizedHistoChildView(1000), (THistoChildView{1200, -100}));
    EXPECT_DOUBLE_EQ(NormalizedHistoChildView(0).Range, 1);
    EXPECT_EQ(HistoChildColourCount(10, 20, 31), 20u);
    // The three counts add up to 12000000000, beyond 32 bits, so the sum needs a wider type before
    // it is divided by three.
    EXPECT_EQ(HistoChildColourCount(4000000000u, 4000000000u, 4000000000u), 4000000000u);
}

TEST(HistoChildRulesTest, LayoutOfTheBody)
{
    // Caption 19: the bottom panel shows above 114 pixels of body.
    THistoChildLayout layout = LayoutHistoChild(420, 263, 19, 20, 26, 8, 1960, 1080);
    EXPECT_TRUE(layout.BottomShown);
    // Two margins of 8 come off the width of 420.
    EXPECT_EQ(layout.Width, 404);
    EXPECT_EQ(layout.PanelHeight, 263 - 40 - 26 - 4);
    EXPECT_EQ(layout.MinSliderTop, 20 + layout.PanelHeight + 1);
    layout = LayoutHistoChild(420, 114, 19, 20, 26, 8, 1960, 1080);
    // A body of exactly 114 hides the bottom panel, and its 26 pixels then stay with the
    // histogram.
    EXPECT_FALSE(layout.BottomShown);
    EXPECT_EQ(layout.PanelHeight, 114 - 40 - 4);
    layout = LayoutHistoChild(3000, 2000, 19, 20, 26, 8, 1960, 1080);
    // The body is cut to 1960 x 1080 before margins and panels are taken off.
    EXPECT_EQ(layout.Width, 1960 - 16);
    EXPECT_EQ(layout.PanelHeight, 1080 - 40 - 26 - 4);
}

class HistoChildViewTest : public ShownDocumentTest
{
};

TEST_F(HistoChildViewTest, ToolWindowCountIsTheChannelMeanAndDisplayGoesThroughUpdateDisplay)
{
    TAstroDocument* doc = Shown(4, 2);
    doc->Image->Resize(4, 2, true);
    // Main and red agree at 10 while blue lies at 40, so a mean over the channels differs from the
    // count of any one of them.
    for (int32_t i = 0; i < 8; ++i) {
        doc->Image->Main->Data[i] = 10;
        doc->Image->Red->Data[i] = 10;
        doc->Image->Blue->Data[i] = 40;
    }
    THistoStretchView view(*doc);
    view.ToolWindow = true;
    view.Range = 256;
    view.Low = 0;
    // 256 bins over a range of 256 give one bin per unit, so value 10 shares its bin with no other
    // value.
    view.SetBins(256);
    view.ComputeHistogram();
    view.TypeValue(10);
    // 8 main, 8 red, 0 blue at 10: (8 + 8 + 0) div 3.
    EXPECT_EQ(view.CountLabel(), "CNT = 5");
    CallLog().clear();
    view.SetDisplay(5, 50, 0);
    EXPECT_EQ(doc->DisplayHigh(), 50.0f);
    // The flag must be down again once SetDisplay returns.
    EXPECT_FALSE(view.Updating);
}

} // namespace ov::test::histo_child_rules
