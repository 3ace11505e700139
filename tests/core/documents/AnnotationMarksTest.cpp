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
    TAnnRect r;
    ASSERT_TRUE(AnnotationRect(*list.Last(), r));
    EXPECT_EQ(r.x1, 26);
    EXPECT_EQ(r.y1, 39);
    EXPECT_EQ(r.x2, 74);
    EXPECT_EQ(r.y2, 81);
    EXPECT_EQ(AnnotationToText(*list.Last()), "01 26 39 74 81 14211256 14692352 3 1 0");
}

TEST(AnnotationMarks, RectanglesOfTextForms)
{
    TAnnotation a;
    TAnnRect r;
    a.FromText("06>M 42[Arial#10 0 0] 100 100 200 150 14211256 14211256 2 1 0");
    ASSERT_TRUE(AnnotationRect(a, r));
    EXPECT_EQ(r.CenterX(), 150);
    EXPECT_EQ(r.CenterY(), 125);
    a.FromText("7 -10 10 20 20 255 255 2 1 0   ");
    ASSERT_TRUE(AnnotationRect(a, r));
    EXPECT_EQ(r.x1, -10);
    EXPECT_EQ(r.CenterX(), 5);
    a.FromText("06>abc 1 2 3");
    EXPECT_FALSE(AnnotationRect(a, r));
    a.FromText("06 1 2 3 4 5 6 7 8 x9");
    EXPECT_FALSE(AnnotationRect(a, r));
}

TEST(AnnotationMarks, DeleteNearFreesEveryMarkWithinTheDistance)
{
    TAnnotationList list;
    list.AddCircleMark(50, 60, 21, 0xFF, 3);
    list.AddCircleMark(51, 60, 5, 0xFF, 3);
    list.AddCircleMark(53, 60, 5, 0xFF, 3);
    list.Modified = false;
    list.DeleteNear(50.4, 60.0, 1.0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Modified);
    TAnnRect r;
    AnnotationRect(*list.Last(), r);
    EXPECT_EQ(r.CenterX(), 53);
    list.Modified = false;
    list.DeleteNear(0.0, 0.0, 1.0);
    EXPECT_FALSE(list.Modified);
}

} // namespace
} // namespace ov
