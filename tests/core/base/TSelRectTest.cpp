/*
 * Checks a rectangle of integer pixel coordinates: conversion from and to points and window
 * rectangles, ordering, sizes, centres, shifting and its text form. The ends of an axis may be in
 * either order until Normalize sorts them, and -1 in all four fields marks an empty rectangle.
 */
#include "base/TSelRect.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

// The order is both X ends, then both Y ends, as in the braces that initialize a TSelRect.
void ExpectFields(const TSelRect& r, int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
    EXPECT_EQ(r.X1, x1);
    EXPECT_EQ(r.X2, x2);
    EXPECT_EQ(r.Y1, y1);
    EXPECT_EQ(r.Y2, y2);
}

TEST(TSelRect, BuiltFromPointsAndWindowRectangles)
{
    TSelRect r;
    SelRectSet(r, 1, 2, 3, 4);
    ExpectFields(r, 1, 2, 3, 4);

    // Y1 comes from the second point, Y2 from the first.
    SelRectFromPoints(r, TPoint{1, 2}, TPoint{3, 4});
    ExpectFields(r, 1, 3, 4, 2);

    TRect window;
    window.Left = 10;
    window.Top = 20;
    window.Right = 30;
    window.Bottom = 40;
    SelRectFromRect(r, window);
    ExpectFields(r, 10, 30, 40, 20);

    const TRect back = r.ToRect();
    EXPECT_EQ(back.Left, 10);
    EXPECT_EQ(back.Top, 20);
    EXPECT_EQ(back.Right, 30);
    EXPECT_EQ(back.Bottom, 40);

    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    r.GetCoords(x1, x2, y1, y2);
    EXPECT_EQ(x1, 10);
    EXPECT_EQ(x2, 30);
    EXPECT_EQ(y1, 40);
    EXPECT_EQ(y2, 20);
}

TEST(TSelRect, ClearedRectangleIsEmptyAndOnePixelWide)
{
    TSelRect r{5, 6, 7, 8};
    EXPECT_FALSE(r.IsEmpty());
    r.Clear();
    ExpectFields(r, -1, -1, -1, -1);
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r.Width(), 1);
    EXPECT_EQ(r.Height(), 1);

    // One field that differs from -1 is enough to make the rectangle count as not empty.
    r.Y2 = 0;
    EXPECT_FALSE(r.IsEmpty());
}

TEST(TSelRect, NormalizeOrdersEachAxis)
{
    TSelRect r{7, 3, 9, -2};
    r.Normalize();
    ExpectFields(r, 3, 7, -2, 9);
}

TEST(TSelRect, SizesIgnoreTheOrderOfTheEnds)
{
    TSelRect r{7, 3, 10, 2};
    // Both end pixels count: |7 - 3| + 1 = 5.
    EXPECT_EQ(r.Width(), 5);
    EXPECT_EQ(r.Height(), 9);
    SelRectSet(r, 0, 3, 4, 0);
    // Length is the distance between the ends without the extra pixel: the root of 3 * 3 + 4 * 4
    // is 5.
    EXPECT_DOUBLE_EQ(r.Length(), 5.0);
}

TEST(TSelRect, CentresTruncateTowardZero)
{
    TSelRect r{-3, 0, 3, 4};
    // -3 / 2 gives -1, where rounding down would give -2.
    EXPECT_EQ(r.CenterX(), -1);
    EXPECT_EQ(r.CenterY(), 3);
    // Sums beyond the 32-bit range.
    SelRectSet(r, 2000000000, 2000000000, -2000000000, -2000000001);
    EXPECT_EQ(r.CenterX(), 2000000000);
    EXPECT_EQ(r.CenterY(), -2000000000);
}

TEST(TSelRect, InflateAndOffset)
{
    TSelRect r{10, 20, 30, 40};
    // Each end moves outward, so an axis grows by twice the amount: 10 to 20 becomes 8 to 22.
    r.Inflate(2, 3);
    ExpectFields(r, 8, 22, 27, 43);
    r.Offset(-8, 5);
    ExpectFields(r, 0, 14, 32, 48);
}

TEST(TSelRect, TextListsTheFirstEndThenTheSecond)
{
    TSelRect r;
    SelRectSet(r, -5, 12, 3, -40);
    EXPECT_EQ(r.ToText(), "[-5,3] [12,-40]");
    r.Clear();
    EXPECT_EQ(r.ToText(), "[-1,-1] [-1,-1]");
}

} // namespace
} // namespace ov
