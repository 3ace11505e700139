// The preprocessing browser's decisions: what each key of the file list
// does, which files a double click picks, where a desktop drop looks and
// how the image list's section choice looks.

#include "preprocessing/PreprocBrowserRules.h"
#include "base/Colors.h"
#include "vcl/KeyCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace preproc_browser_rules_test {

using enum TBrowserKeyAction;

// Kind is the target list and is -1 for actions that add nothing. Swallowed is separate from
// Action, because a key can trigger something here and still be passed on.
struct TKeyCase
{
    int32_t Key;
    bool Shift;
    TBrowserKeyAction Action;
    int32_t Kind;
    bool Swallowed;
};

TEST(PreprocBrowserRules, EveryKeyOfTheFileList)
{
    // Shift turns marking into clearing the marks for Delete, numpad 0 and X alike, yet only X is
    // swallowed. Digits map to lists by their distance from '1', so '6' gives 5 and '7' is already
    // outside the range; Return shares list 0 with '1'.
    const TKeyCase cases[] = {
        {vcl::VK_ESCAPE, false, ClearSelection, -1, true},
        {vcl::VK_DIVIDE, false, ClearSelection, -1, true},
        {vcl::VK_DELETE, false, RemoveOrMark, -1, false},
        {vcl::VK_NUMPAD0, false, RemoveOrMark, -1, false},
        {'X', false, RemoveOrMark, -1, true},
        {vcl::VK_DELETE, true, ClearMarks, -1, false},
        {vcl::VK_NUMPAD0, true, ClearMarks, -1, false},
        {'X', true, ClearMarks, -1, true},
        {'A', false, SelectAndNext, -1, true},
        {vcl::VK_ADD, false, SelectAndNext, -1, true},
        {'Z', false, DeselectAndNext, -1, true},
        {vcl::VK_SUBTRACT, false, DeselectAndNext, -1, true},
        {vcl::VK_NUMPAD0 + 2, false, Next, -1, true},
        {vcl::VK_NUMPAD0 + 8, false, Previous, -1, true},
        {vcl::VK_SPACE, false, ToggleSelectAll, -1, true},
        {vcl::VK_RETURN, false, AddToList, 0, false},
        {'1', false, AddToList, 0, false},
        {'2', false, AddToList, 1, false},
        {'3', false, AddToList, 2, false},
        {'4', false, AddToList, 3, false},
        {'5', false, AddToList, 4, false},
        {'6', false, AddToList, 5, false},
        // Keys the browser leaves to the list.
        {'7', false, None, -1, false},
        {vcl::VK_NUMPAD0 + 1, false, None, -1, false},
        {vcl::VK_NUMPAD0 + 5, false, None, -1, false},
        {'B', false, None, -1, false},
    };
    for (const TKeyCase& c : cases) {
        const TBrowserKey key = PreprocBrowserKey(c.Key, c.Shift);
        EXPECT_EQ(key.Action, c.Action) << c.Key << " " << c.Shift;
        EXPECT_EQ(key.Kind, c.Kind) << c.Key;
        EXPECT_EQ(key.Swallowed, c.Swallowed) << c.Key;
    }
}

TEST(PreprocBrowserRules, DoubleClickPicksTheNumberedSeries)
{
    // Item 1 picks names that share its stem, its extension and a number in the same place, so
    // 001, 002 and 010 match. The others each break one condition: no number, another extension,
    // another stem, an extra date group or a bracketed entry. Item 3 has no number and picks
    // itself alone.
    const std::vector<std::string> names = {"m31_001.fit",          "m31_002.fit", "m31_010.fit",
                                            "m31_flat.fit",         "m31_003.fts", "m42_001.fit",
                                            "m31_20240105_007.fit", "[ #3 M31 ]"};
    EXPECT_EQ(SameSeriesItems(names, 1),
              (std::vector<bool>{true, true, true, false, false, false, false, false}));
    EXPECT_EQ(SameSeriesItems(names, 3),
              (std::vector<bool>{false, false, false, true, false, false, false, false}));
    // Outside the list nothing is picked.
    EXPECT_EQ(SameSeriesItems(names, 8), std::vector<bool>(names.size(), false));
    // With eight names index 8 is one past the end, and -1 stands for no item. Both must still
    // return a flag for each name.
    EXPECT_EQ(SameSeriesItems(names, -1), std::vector<bool>(names.size(), false));
}

TEST(PreprocBrowserRules, ImageListChoiceLook)
{
    EXPECT_EQ(ImageListPanelCaption(), "ILP Filter ?");
    const vcl::TColor pale = PaleBlueColor();
    const vcl::TColor blue = BlueTextColor();
    // Mostly the pale colour: each channel a sixteenth of the way to blue.
    for (int shift : {0, 8, 16}) {
        // Each channel is taken out and mixed by itself, so no carry can pass from one to the
        // next.
        const int p = static_cast<int>((pale >> shift) & 0xFF);
        const int b = static_cast<int>((blue >> shift) & 0xFF);
        const int c = static_cast<int>((ImageListPanelColor() >> shift) & 0xFF);
        // The weights add up to 256, so equal channels come out unchanged, and the shift
        // truncates: 255 mixed with 0 gives 61200 >> 8 = 239.
        EXPECT_EQ(c, (p * 240 + b * 16) >> 8) << shift;
    }
}

} // namespace preproc_browser_rules_test
} // namespace ov
