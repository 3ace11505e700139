#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// What the preprocessing window's file browser does with a key, a double
// click and an image list's filter choice, without any window.

// What a key in the browser's file list does.
enum class TBrowserKeyAction : uint8_t
{
    None,
    ClearSelection,
    // With Shift: every mark cleared.
    ClearMarks,
    // The current file leaves the images list, or its mark toggles.
    RemoveOrMark,
    SelectAndNext,
    DeselectAndNext,
    Next,
    Previous,
    // All items selected, or none when all were.
    ToggleSelectAll,
    // The selection (and the current item when at most one is selected)
    // goes into list Kind.
    AddToList,
};

struct TBrowserKey
{
    TBrowserKeyAction Action = TBrowserKeyAction::None;
    // The list kind of AddToList.
    int32_t Kind = -1;
    // The key's character does not reach the list's own search.
    bool Swallowed = false;
};

// The action of virtual key Key with Shift held or not: Esc and numpad "/"
// clear the selection; Del, numpad 0 and X mark or remove (Shift: clear
// the marks); A and numpad "+" select and step, Z and numpad "-" deselect
// and step; numpad 2 and 8 step; Space selects all or none; Enter and 1 add
// to the images list, 2 to 5 to the dark, flat, flat-dark and bias lists,
// 6 to the defect list.
TBrowserKey PreprocBrowserKey(int32_t key, bool shift);

// Which items a double click on item Index selects: those whose names,
// their counters and date stamps masked, equal the clicked one's.
std::vector<bool> SameSeriesItems(const std::vector<std::string>& names, int32_t index);

// The colour of the image list's filter panel: the pale blue of lists
// blended with the blue of information texts.
vcl::TColor ImageListPanelColor();
// "ILP " + the translated "Filter" + " ?".
std::string ImageListPanelCaption();

} // namespace ov
