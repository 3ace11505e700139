// The axis of the colour dialogs' histogram panels: its round steps, labels
// and ticks, the bands, and the gesture that pans or zooms it.

#include "dialogs/ColourHistogram.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ov::test {
namespace colour_histogram_test {

TEST(ColourAxis, StepsCutTowardZeroAndLabelsDropFractions)
{
    // Below 1 the integer part of log10 is cut toward zero: 0.05 gives
    // 10^-1 with a fraction of -0.30, so no doubling.
    const std::vector<std::pair<double, double>> steps{
        {1.0, 1.0}, {2.5, 2.0}, {7.0, 5.0}, {30.0, 20.0}, {4000.0, 2000.0}, {0.05, 0.1}, {0.5, 1.0}};
    for (const auto& [x, step] : steps)
        EXPECT_DOUBLE_EQ(ColourAxisStep(x), step) << x;
    const std::vector<std::pair<double, std::string>> labels{
        {0.0, "0"},      {0.5, ""},          {5.0, "5"},          {1000.0, "1000"},
        {2500.0, "2.5"}, {2500000.0, "2.5"}, {123456.0, "123.46"}};
    for (const auto& [v, text] : labels)
        EXPECT_EQ(ColourAxisLabel(v), text) << v;
}

TEST(ColourAxis, TicksStartAtTheFirstVisibleOneFarOut)
{
    // A view far out on the axis: the ticks come at once, not after counting
    // up from 0.
    const std::vector<TAxisTick> ticks = ColourAxisTicks(1e13, 64.0, 20.0, 101);
    ASSERT_FALSE(ticks.empty());
    for (const TAxisTick& t : ticks) {
        EXPECT_GT(t.X, 0);
        EXPECT_EQ(t.X, static_cast<int32_t>(std::nearbyint(100.0 / 64.0 * (t.Value - 1e13))));
    }
    EXPECT_EQ(ColourAxisTicks(-50.0, 200.0, 50.0, 201).front().Value, 0.0);
    EXPECT_TRUE(ColourAxisTicks(0.0, 0.0, 1.0, 100).empty());
}

TEST(ColourAxis, BandsDarkenDownwardWithBlackEdges)
{
    vcl::TBitmap b(10, 96, vcl::TPixelFormat::pf32bit);
    FillHistogramBands(b, 0x682020, 0x010000);
    const auto pixel = [&](int32_t x, int32_t y) {
        return reinterpret_cast<const uint32_t*>(b.ScanLine(y))[x];
    };
    EXPECT_EQ(pixel(0, 50), 0u);
    EXPECT_EQ(pixel(5, 0), 0u);
    EXPECT_EQ(pixel(5, 1), 0x682020u);
    EXPECT_EQ(pixel(5, 95), 0x682020u - 47 * 0x010000u);
    EXPECT_EQ(ColorToPixel(0x112233), 0x332211u);
}

TEST(ColourAxis, DragDecidesItsAxisThenPansOrZooms)
{
    TAxisDrag drag;
    drag.Press(100, 100, 10.0, 800.0);
    double low = 0.0, span = 0.0, shift = 0.0;
    EXPECT_FALSE(drag.Move(103, 101, 200, 100, low, span, shift));
    EXPECT_TRUE(drag.Move(150, 101, 200, 100, low, span, shift));
    EXPECT_EQ(drag.Mode, TAxisDrag::Horizontal);
    EXPECT_DOUBLE_EQ(shift, 200.0);
    EXPECT_DOUBLE_EQ(low, 10.0 - 200.0);
    EXPECT_DOUBLE_EQ(span, 800.0);

    drag.Press(100, 100, 10.0, 800.0);
    EXPECT_TRUE(drag.Move(100, 75, 200, 100, low, span, shift));
    EXPECT_EQ(drag.Mode, TAxisDrag::Vertical);
    EXPECT_DOUBLE_EQ(span, 800.0 * std::exp(1.0));
    // The point an eighth into the view stays put.
    EXPECT_DOUBLE_EQ(low + span / 8.0, 10.0 + 800.0 / 8.0);
}

} // namespace colour_histogram_test
} // namespace ov::test
