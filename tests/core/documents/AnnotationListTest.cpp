/*
 * Pins down the geometry of annotation rectangles and the bookkeeping of an annotation list:
 * reordering, cropping, merging, hit testing and selecting. The list owns its annotations through
 * the unique pointers in Items, so raw pointers and references taken by a test survive reordering
 * but end with the deletion of their annotation. Tests reset Modified after their setup, so that a
 * later true can only come from the calls being checked. Selection combines a flag in the
 * annotation with the order in which annotations were selected, and stepping starts from the
 * latest one.
 */
#include "documents/annotations/uAnnotate.h"

#include <gtest/gtest.h>

namespace ov {
namespace annotation_list_test {

// Fields other than the rectangle keep their defaults, which later expectations such as the scaled
// text size rest on. The caller owns the result until it hands it to Add.
std::unique_ptr<TAnnotation> Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    auto a = std::make_unique<TAnnotation>();
    a->Rect = {x1, y1, x2, y2};
    return a;
}

TEST(AnnotationRect, SizesCentresAndHandles)
{
    const TAnnRect thin{0, 0, 299, 29};
    EXPECT_EQ(thin.HandleSize(), 8);
    EXPECT_EQ((TAnnRect{0, 0, 599, 599}.HandleSize()), 36);
    EXPECT_EQ((TAnnRect{0, 0, 120, 120}.HandleSize()), 20);
    // The edges are inclusive and the corners may come in either order: x gives 8 + 3 + 1 = 12,
    // and y, running from 10 down to -1, gives 12 as well.
    const TAnnRect r{-3, 10, 8, -1};
    EXPECT_EQ(r.Width(), 12);
    EXPECT_EQ(r.Height(), 12);
    EXPECT_EQ(r.CenterX(), 2);
    EXPECT_EQ(r.CenterY(), 4);
    EXPECT_DOUBLE_EQ(r.CenterXF(), 2.5);
    // The exact centre is -1.5, so the integer centre is cut towards zero and not rounded down to
    // -2.
    EXPECT_EQ((TAnnRect{-3, -3, 0, 0}.CenterX()), -1);
    EXPECT_TRUE(r.ContainsNear(-7, 14));
    // The margin reaches 4 beyond the edge at -3, but not 4.5.
    EXPECT_FALSE(r.ContainsNear(-7.5, 14));
    EXPECT_TRUE(r.NearlyEqual(TAnnRect{-2, 11, 9, 0}));
    EXPECT_FALSE(r.NearlyEqual(TAnnRect{-2, 11, 9, 1}));
    EXPECT_TRUE((TAnnRect{-10, -10, 1, 1}.VisibleIn(10, 10)));
    // Meeting the 10 by 10 area with just its border column, x = 0 here or x = 9 in the next case,
    // does not count as visible.
    EXPECT_FALSE((TAnnRect{-10, -10, 0, 5}.VisibleIn(10, 10)));
    EXPECT_FALSE((TAnnRect{9, 2, 20, 5}.VisibleIn(10, 10)));
    TAnnRect moved = r;
    // The shift is measured from the integer centre (2, 4), so it is 98 and 196: x1 becomes -3 +
    // 98 and y1 becomes 10 + 196.
    moved.MoveCenterTo(100, 200);
    EXPECT_EQ(moved.x1, 95);
    EXPECT_EQ(moved.y1, 206);
    moved.ScaleBy(0.5, 1.5);
    // 95 * 0.5 = 47.5 is rounded to the nearest integer, not cut to 47.
    EXPECT_EQ(moved.x1, 48);
    EXPECT_EQ(moved.y1, 309);
}

TEST(AnnotationRect, GrowStepsWithTheSize)
{
    TAnnRect r{0, 0, 99, 39};
    // At 100 by 40 one unit is worth 2 pixels a side, so 3 units move the sides by 6. The 160 wide
    // rectangle below moves by 4 for one unit.
    r.Grow(3);
    EXPECT_EQ(r.x1, -6);
    EXPECT_EQ(r.y1, -6);
    EXPECT_EQ(r.x2, 105);
    EXPECT_EQ(r.y2, 45);
    TAnnRect big{0, 0, 159, 10};
    big.Grow(-1);
    EXPECT_EQ(big.x1, 4);
    EXPECT_EQ(big.y2, 6);
    TAnnRect narrow{0, 0, 8, 99};
    // Taking 6 off both sides would turn the 9 columns inside out, so x1 and x2 stay as they are.
    narrow.Grow(-3);
    EXPECT_EQ(narrow.x1, 0);
    EXPECT_EQ(narrow.x2, 8);
    narrow.Grow(3);
    EXPECT_EQ(narrow.x1, -6);
}

TEST(AnnotationRect, HitCornerNamesTheNearestHandle)
{
    const TAnnRect r{0, 0, 100, 100};
    EXPECT_EQ(r.HandleSize(), 16);
    EXPECT_EQ(r.HitCorner(2, 3), 1);
    EXPECT_EQ(r.HitCorner(98, 99), 2);
    EXPECT_EQ(r.HitCorner(1, 99), 3);
    EXPECT_EQ(r.HitCorner(99, 1), 4);
    EXPECT_EQ(r.HitCorner(50, 50), 0);
    EXPECT_EQ(r.HitCorner(17, 17), 0);
    // The handle's bound is inclusive: at a size of 16, an offset of 16 still hits while 17
    // misses.
    EXPECT_EQ(r.HitCorner(16, 16), 1);
    // Corners 1 and 4 coincide: the earlier wins.
    EXPECT_EQ((TAnnRect{0, 0, 0, 100}.HitCorner(0, 0)), 1);
}

TEST(AnnotationListEdits, ModifiedFollowsAddingDeletingAndReordering)
{
    TAnnotationList list;
    list.Clear();
    list.DeleteLast();
    EXPECT_FALSE(list.Modified);
    list.Add(Box(0, 0, 10, 10));
    list.Add(Box(20, 0, 30, 10));
    list.Add(Box(40, 0, 50, 10));
    TAnnotation* first = list.Items[0].get();
    TAnnotation* last = list.Items[2].get();
    list.Modified = false;
    // The front is the end of Items and the back is index 0, so the last item moves up from index
    // 2 to 1 here.
    list.BringToFront(first);
    EXPECT_TRUE(list.Modified);
    EXPECT_EQ(list.Last(), first);
    EXPECT_EQ(AnnotationIndexOf(list, last), 1);
    list.SendToBack(last);
    EXPECT_EQ(list.Items[0].get(), last);
    list.Modified = false;
    // These whole-list transforms leave Modified alone, so a caller that wants the change recorded
    // has to set the flag itself.
    FlipAnnotationsX(list, 100);
    OffsetAnnotations(list, 1, 1);
    ScaleAnnotations(list, 2.0, 1.0);
    EXPECT_FALSE(list.Modified);
    // The flip mirrors x1 = 40 to 100 - 1 - 40 = 59, the offset makes it 60 and the scaling 120.
    // The default text size 10 grows by the mean factor 1.5 to 15.
    EXPECT_EQ(last->Rect.x1, 2 * (100 - 40 - 1 + 1));
    EXPECT_EQ(last->TextSize, 15);
    EXPECT_EQ(list.FindSameRect(*Box(last->Rect.x1, last->Rect.y1, last->Rect.x2, last->Rect.y2)), last);
    EXPECT_FALSE(list.DeleteFirstSelected());
    EXPECT_FALSE(list.Modified);
    last->SetSelected(true);
    // This destroys the annotation, so the pointer last must not be used from here on.
    EXPECT_TRUE(list.DeleteFirstSelected());
    EXPECT_EQ(list.Count(), 2);
    list.Items[0]->Kind = akArrow;
    list.DeleteKind(akArrow);
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(AnnotationListEdits, CropKeepsWhatRemainsVisible)
{
    TAnnotationList list;
    list.Add(Box(10, 10, 20, 20));
    list.Add(Box(90, 90, 95, 95));
    list.Modified = false;
    // The offset of -5 is applied along with the crop to 50 by 50: the first box starts at 5,
    // while the second would start at 85 and is dropped.
    list.CropTo(50, 50, -5, -5);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items[0]->Rect.x1, 5);
    EXPECT_TRUE(list.Modified);
}

TEST(AnnotationListEdits, HitTestsAndIteration)
{
    TAnnotationList list;
    list.Add(Box(0, 0, 100, 100));
    list.Add(Box(40, 40, 70, 70));
    EXPECT_EQ(AnnotationAt(list, 54, 54), list.Items[1].get());
    // Both points lie inside both boxes, so the centres decide: (46, 46) is 5.7 from the centre at
    // 50 but 12.7 from the one at 55.
    EXPECT_EQ(AnnotationAt(list, 46, 46), list.Items[0].get());
    EXPECT_EQ(AnnotationAt(list, 200, 200), nullptr);
    EXPECT_TRUE(list.AnyContains(103, 50));
    int32_t seen = 0;
    // First places the cursor before the first item, so Next must succeed before Current is read.
    // After the end Current is null.
    for (list.First(); list.Next();)
        seen += list.Current() != nullptr;
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(list.Current(), nullptr);
    for (int32_t i = 0; i < 1000; ++i)
        list.AddCircleMark(500, 500, 3, 0, 1);
    EXPECT_FALSE(list.AnyContains(50, 50));
}

TEST(AnnotationListEdits, MergeAndSeparateDuplicates)
{
    TAnnotationList target;
    target.Add(Box(0, 0, 10, 10));
    target.Items[0]->SetSelected(true);
    target.Modified = false;
    TAnnotationList source;
    source.Add(Box(0, 0, 10, 10));
    source.Items[0]->Text = "merged";
    source.Add(Box(50, 50, 60, 60));
    // The source comes first. Its box with the same rectangle takes the place of the selected one
    // in the target, and the other box is appended.
    MergeAnnotationList(source, target);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.Items[0]->Text, "merged");
    EXPECT_FALSE(target.Items[0]->Selected);
    EXPECT_TRUE(target.Modified);

    target.Add(Box(1, 1, 11, 10));
    target.Modified = false;
    TAnnotation& copy = *target.Last();
    // The copy is within 1 of the first box on its four sides, so it is moved by (6, -6) to stay
    // distinguishable.
    SeparateDuplicate(target, copy);
    EXPECT_EQ(copy.Rect.x1, 7);
    EXPECT_EQ(copy.Rect.y1, -5);
    EXPECT_TRUE(target.Modified);

    // Copying a list onto itself must not empty it first, or the source would be lost.
    CopyAnnotationList(target, target);
    EXPECT_EQ(target.Count(), 3);
    TAnnotationList copyList;
    CopyAnnotationList(target, copyList);
    EXPECT_EQ(AnnotationListToStrings(copyList), AnnotationListToStrings(target));
}

TEST(AnnotationSelection, AHandleOfTheSelectedWinsOverAnotherCentre)
{
    TAnnotationList list;
    list.Add(Box(0, 0, 100, 100));
    list.Add(Box(80, 80, 120, 120));
    TAnnotation& big = *list.Items[0];
    TAnnotation& small = *list.Items[1];
    // A size of 101 gives handles of 16, so the one at (100, 100) reaches back to 84 and covers
    // the click.
    big.SetSelected(true);
    // (96, 96) is 5.7 from the small one's centre but on the big one's handle.
    SelectAnnotationAt(list, 96, 96, false, false);
    EXPECT_TRUE(big.Selected);
    EXPECT_FALSE(small.Selected);
    // Unselected, the big one's handle means nothing.
    DeselectAllAnnotations(list);
    SelectAnnotationAt(list, 96, 96, false, false);
    EXPECT_FALSE(big.Selected);
    EXPECT_TRUE(small.Selected);
    EXPECT_FALSE(small.SavedSelected);
}

TEST(AnnotationSelection, AddClicksToggleAndExtendTheSelection)
{
    TAnnotationList list;
    list.Add(Box(0, 0, 20, 20));
    list.Add(Box(50, 50, 70, 70));
    TAnnotation& a = *list.Items[0];
    TAnnotation& b = *list.Items[1];
    SelectAnnotationAt(list, 10, 10, true, false);
    EXPECT_TRUE(a.Selected);
    EXPECT_TRUE(a.SavedSelected);
    SelectAnnotationAt(list, 60, 60, true, false);
    EXPECT_TRUE(a.Selected);
    EXPECT_TRUE(b.Selected);
    // A second add click on a selected annotation takes it out again and leaves the others
    // selected.
    SelectAnnotationAt(list, 10, 10, true, false);
    EXPECT_FALSE(a.Selected);
    EXPECT_TRUE(b.Selected);
    SelectAnnotationAt(list, 10, 10, true, false);
    EXPECT_TRUE(a.Selected);
    // A plain click in the empty keeps only what it hits: nothing.
    SelectAnnotationAt(list, 300, 300, false, false);
    EXPECT_EQ(SelectedAnnotationCount(list), 0);
    // Restore brings back the selection saved at the start of the sequence.
    a.SavedSelected = true;
    b.SavedSelected = false;
    SelectAnnotationAt(list, 60, 60, false, true);
    EXPECT_TRUE(a.Selected);
    EXPECT_TRUE(b.Selected);
}

TEST(AnnotationSelection, SteppingWrapsAndKeepsTheLatest)
{
    TAnnotationList list;
    list.SelectNext();
    for (int32_t i = 0; i < 3; ++i)
        list.Add(Box(10 * i, 0, 10 * i + 5, 5));
    // With nothing selected, stepping begins at the last item. The next step wraps to index 0.
    list.SelectNext();
    EXPECT_EQ(list.LastSelectedIndex(), 2);
    list.SelectNext();
    EXPECT_EQ(list.LastSelectedIndex(), 0);
    EXPECT_EQ(SelectedAnnotationCount(list), 1);
    list.SelectPrevious();
    EXPECT_EQ(list.LastSelectedIndex(), 2);
    list.SelectPrevious();
    EXPECT_EQ(list.LastSelectedIndex(), 1);
    SelectAllAnnotations(list);
    // Selecting an annotation that is already selected still makes it the latest, which is why
    // KeepLastSelected spares this one.
    list.Items[0]->SetSelected(true);
    list.KeepLastSelected();
    EXPECT_EQ(SelectedAnnotationCount(list), 1);
    EXPECT_TRUE(list.Items[0]->Selected);
    EXPECT_TRUE(MoveSelectedAnnotations(list, 3, 4));
    EXPECT_EQ(list.Items[0]->Rect.y2, 9);
    SaveAnnotationRects(list);
    OffsetAnnotations(list, 50, 50);
    RestoreAnnotationRects(list);
    EXPECT_EQ(list.Items[0]->Rect.x1, 3);
    DeselectAllAnnotations(list);
    EXPECT_FALSE(MoveSelectedAnnotations(list, 1, 1));
    EXPECT_EQ(LastSelectedAnnotation(list), nullptr);
}

} // namespace annotation_list_test
} // namespace ov
