/*
 * Checks the helpers that turn a rectangle between corners and centre with size, choose the
 * corners a dialog starts with, and write and read the lines of recent rectangles. Corners are
 * inclusive pixel positions and may run right to left or bottom to top, a direction the helpers
 * must keep.
 */
#include "dialogs/RectCorners.h"

#include <gtest/gtest.h>

using namespace ov;

TEST(RectCorners, SizeAndCornersConvertBothWaysKeepingTheDirection)
{
    TRectSize size = SizeOfCorners({10, 20, 30, 25});
    EXPECT_EQ(size.CentreX, 20);
    // The middle of 20 and 25 is 22.5 and goes up to 23. Both end pixels count, so the width is 30
    // - 10 + 1 = 21.
    EXPECT_EQ(size.CentreY, 23);
    EXPECT_EQ(size.Width, 21);
    EXPECT_EQ(size.Height, 6);

    size = {100, 50, 11, 4};
    TRect c = CornersOfSize(size, {0, 0, 5, 5});
    EXPECT_EQ(c.Left, 95);
    EXPECT_EQ(c.Right, 105);
    EXPECT_EQ(c.Top, 48);
    EXPECT_EQ(c.Bottom, 51);
    c = CornersOfSize(size, {5, 5, 0, 0}); // given right to left before
    EXPECT_EQ(c.Left, 105);
    EXPECT_EQ(c.Right, 95);
    EXPECT_EQ(c.Top, 51);
    EXPECT_EQ(c.Bottom, 48);
}

TEST(RectCorners, StartCornersFallBackToTheCentredHalf)
{
    struct Case
    {
        TRect given;
        TRect want;
    };
    const Case cases[] = {
        {{5, 6, 70, 40}, {5, 6, 70, 40}},    {{70, 40, 5, 6}, {70, 40, 5, 6}}, // a line keeps its order
        {{0, 0, 0, 0}, {24, 12, 74, 36}},                                      // none given
        {{5, 6, 100, 40}, {24, 12, 74, 36}},                                   // beyond the right edge
        {{5, -1, 50, 40}, {24, 12, 74, 36}},
    };
    for (const Case& c : cases) {
        // 99 and 49 are the largest valid positions. The fallback runs from a quarter to three
        // quarters of them, cut to whole numbers: 24.75 gives 24 and 74.25 gives 74.
        const TRect got = StartCorners(c.given, 99, 49);
        EXPECT_EQ(got.Left, c.want.Left);
        EXPECT_EQ(got.Top, c.want.Top);
        EXPECT_EQ(got.Right, c.want.Right);
        EXPECT_EQ(got.Bottom, c.want.Bottom);
    }
}

TEST(RectCorners, RecentLinesNeedExactlyFourNumbers)
{
    EXPECT_EQ(RecentRectLine({1, 22, 333, 4}), " 1 , 22     333 , 4");
    TRect c{7, 7, 7, 7};
    ASSERT_TRUE(ParseRecentRectLine(" 1 , 22     333 , 4", c));
    EXPECT_EQ(c.Left, 1);
    EXPECT_EQ(c.Top, 22);
    EXPECT_EQ(c.Right, 333);
    EXPECT_EQ(c.Bottom, 4);
    c = {7, 7, 7, 7};
    // A line with three or five numbers is refused, and the caller's rectangle must keep its old
    // values.
    EXPECT_FALSE(ParseRecentRectLine(" 1 , 22     333", c));
    EXPECT_FALSE(ParseRecentRectLine("1 2 3 4 5", c));
    EXPECT_EQ(c.Left, 7);
}
