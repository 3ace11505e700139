// The blink selection's lists: filling, counting, moving, reordering,
// series selection and sorting.

#include "tools/BlinkSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {

namespace blink_selection_test {

// Items built without a date share SortDate 0; Selected keeps its default until a test sets it.
TBlinkListItem Item(std::string name, double date = 0)
{
    TBlinkListItem item;
    item.FileName = std::move(name);
    item.SortDate = date;
    return item;
}

// Reduces a list to its names, so one comparison checks content and order together.
std::vector<std::string> Names(const std::vector<TBlinkListItem>& list)
{
    std::vector<std::string> names;
    for (const TBlinkListItem& item : list)
        names.push_back(item.FileName);
    return names;
}

using TNames = std::vector<std::string>;

TEST(BlinkSelection, FillCountAndOk)
{
    TBlinkSelectionLists lists;
    // The active image goes to Selection alone; the others enter Available in reverse, the last
    // one given coming first.
    lists.Fill(Item("active.fit"), {Item("old.fit"), Item("mid.fit"), Item("new.fit")});
    EXPECT_EQ(Names(lists.Selection), TNames{"active.fit"});
    EXPECT_EQ(Names(lists.Available), (TNames{"new.fit", "mid.fit", "old.fit"}));
    // One selected image shows no number and keeps OK off; the second one below brings both.
    EXPECT_EQ(lists.CountText(), "Selected");
    EXPECT_FALSE(lists.OkEnabled());
    // Index 1 of the reversed list is mid.fit. It goes to the end of Selection, and the gap in
    // Available closes.
    TBlinkSelectionLists::MoveItem(lists.Available, 1, lists.Selection);
    EXPECT_EQ(lists.CountText(), "Selected: 2");
    EXPECT_TRUE(lists.OkEnabled());
    EXPECT_EQ(Names(lists.Available), (TNames{"new.fit", "old.fit"}));
    // No such item: nothing moves.
    TBlinkSelectionLists::MoveItem(lists.Available, 5, lists.Selection);
    EXPECT_EQ(lists.Selection.size(), 2u);
}

TEST(BlinkSelection, SelectedItemsMoveInOrderAndTheSelectionReorders)
{
    TBlinkSelectionLists lists;
    lists.Fill(Item("a"), {Item("e"), Item("d"), Item("c"), Item("b")});
    // Fill has reversed the input to b, c, d, e, so indexes 0 and 2 are b and d.
    lists.Available[0].Selected = true; // b
    lists.Available[2].Selected = true; // d
    TBlinkSelectionLists::MoveSelected(lists.Available, lists.Selection);
    EXPECT_EQ(Names(lists.Selection), (TNames{"a", "b", "d"}));
    EXPECT_EQ(Names(lists.Available), (TNames{"c", "e"}));
    // A moved item loses its mark, so it does not arrive already selected in the other list.
    EXPECT_FALSE(lists.Selection[1].Selected);
    lists.Reorder(2, 0);
    EXPECT_EQ(Names(lists.Selection), (TNames{"d", "a", "b"}));
    // A drop below the last item: to the end.
    lists.Reorder(0, -1);
    EXPECT_EQ(Names(lists.Selection), (TNames{"a", "b", "d"}));
    // An index past the end also means the end: b moves behind d and a.
    lists.Reorder(0, 7);
    EXPECT_EQ(Names(lists.Selection), (TNames{"b", "d", "a"}));
}

TEST(BlinkSelection, ADoubleClickSelectsTheWholeSeries)
{
    std::vector<TBlinkListItem> list;
    for (const char* name : {"M31_0001.fit", "M32_0003.fit", "M31_0005.fit", "M31_0009.fit", "flat.fit"})
        list.push_back(Item(name));
    // flat.fit starts out marked to show that selecting a series also clears marks outside it.
    list[4].Selected = true;
    // Index 2 is M31_0005.fit. Its series takes in indexes 0 and 3 as well, although M32_0003.fit
    // stands between them.
    TBlinkSelectionLists::SelectSeries(list, 2);
    std::vector<bool> selected;
    for (const TBlinkListItem& item : list)
        selected.push_back(item.Selected);
    EXPECT_EQ(selected, (std::vector<bool>{true, false, true, true, false}));
}

TEST(BlinkSelection, SortsByNameAndByDateWithUndatedFirst)
{
    // Undated images sort by their serial numbers, below any Julian date.
    std::vector<TBlinkListItem> list = {Item("b.fit", 2460001.5), Item("C.fit", 7), Item("a.fit", 2460000.5),
                                        Item("d.fit", 3)};
    // Names compare without regard to case: by character codes C.fit would come before a.fit.
    TBlinkSelectionLists::Sort(list, TBlinkSort::NameUp);
    EXPECT_EQ(Names(list), (TNames{"a.fit", "b.fit", "C.fit", "d.fit"}));
    TBlinkSelectionLists::Sort(list, TBlinkSort::NameDown);
    EXPECT_EQ(Names(list), (TNames{"d.fit", "C.fit", "b.fit", "a.fit"}));
    // The serials 3 and 7 come first, then 2460000.5 and 2460001.5. DateDown below gives the exact
    // reverse.
    TBlinkSelectionLists::Sort(list, TBlinkSort::DateUp);
    EXPECT_EQ(Names(list), (TNames{"d.fit", "C.fit", "a.fit", "b.fit"}));
    TBlinkSelectionLists::Sort(list, TBlinkSort::DateDown);
    EXPECT_EQ(Names(list), (TNames{"b.fit", "a.fit", "C.fit", "d.fit"}));
}

} // namespace blink_selection_test

} // namespace ov
