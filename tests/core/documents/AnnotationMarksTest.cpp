/*
 * Checks how circle marks are placed and written, and how marks are deleted by the distance of
 * their centres from a point.
 */
#include "documents/annotations/uAnnotate.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(AnnotationMarks, CircleMarkRectangleAndTextForm)
{
    TAnnotationList list;
    list.AddCircleMark(50, 60, 21, 0xE03000, 3);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Modified);
    const TAnnotation& mark = *list.Last();
    EXPECT_EQ(mark.Kind, akCircle);
    EXPECT_EQ(mark.TextPos, atpNone);
    // The mark is wider than high: a radius of 21 reaches 24 sideways but 21 up and down from (50,
    // 60).
    EXPECT_EQ(mark.Rect.x1, 26);
    EXPECT_EQ(mark.Rect.y1, 39);
    EXPECT_EQ(mark.Rect.x2, 74);
    EXPECT_EQ(mark.Rect.y2, 81);
    EXPECT_EQ(AnnotationToText(mark), "01 26 39 74 81 14211256 14692352 3 1 0");
}

TEST(AnnotationMarks, DeleteNearFreesEveryMarkWithinTheDistance)
{
    TAnnotationList list;
    list.AddCircleMark(50, 60, 21, 0xFF, 3);
    list.AddCircleMark(51, 60, 5, 0xFF, 3);
    list.AddCircleMark(53, 60, 5, 0xFF, 3);
    list.Modified = false;
    // The centres lie 0.4, 0.6 and 2.6 away, so one call must remove two neighbouring items
    // without skipping the second.
    list.DeleteNear(50.4, 60.0, 1.0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Modified);
    EXPECT_EQ(list.Last()->Rect.CenterX(), 53);
    list.Modified = false;
    list.DeleteNear(0.0, 0.0, 1.0);
    EXPECT_FALSE(list.Modified);
}

} // namespace
} // namespace ov
