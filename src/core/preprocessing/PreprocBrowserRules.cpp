/*
 * Turns keys, a double click and the filter panel's look into plain values, so the browser's
 * behaviour is decided without touching a window. A key becomes an action, a list kind and a flag
 * that keeps its character from the list's search. A double click becomes one selection flag per
 * item. Nothing is stored between calls, and the caller carries out the result.
 */
#include "preprocessing/PreprocBrowserRules.h"

#include "base/Colors.h"
#include "base/FileNameHelpers.h"
#include "ui/Translate.h"
#include "vcl/KeyCodes.h"

namespace ov {

namespace {

constexpr int32_t kBrowserPanelBlend = 240;

TBrowserKey BrowserKey(TBrowserKeyAction action, bool swallowed, int32_t kind = -1)
{
    return {action, kind, swallowed};
}

} // namespace

TBrowserKey PreprocBrowserKey(int32_t key, bool shift)
{
    using enum TBrowserKeyAction;
    switch (key) {
    case vcl::VK_ESCAPE:
    case vcl::VK_DIVIDE:
        return BrowserKey(ClearSelection, true);
    case vcl::VK_DELETE:
    case vcl::VK_NUMPAD0:
    case 'X':
        // Only X would type into the list's search.
        return BrowserKey(shift ? ClearMarks : RemoveOrMark, key == 'X');
    case 'A':
    case vcl::VK_ADD:
        return BrowserKey(SelectAndNext, true);
    case 'Z':
    case vcl::VK_SUBTRACT:
        return BrowserKey(DeselectAndNext, true);
    case vcl::VK_NUMPAD0 + 2:
        return BrowserKey(Next, true);
    case vcl::VK_NUMPAD0 + 8:
        return BrowserKey(Previous, true);
    case vcl::VK_SPACE:
        return BrowserKey(ToggleSelectAll, true);
    case vcl::VK_RETURN:
    case '1':
        return BrowserKey(AddToList, false, 0);
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
        // The digit less '1' is the list kind: '2' gives 1, the dark frames, and '6' gives 5, the
        // defect list.
        return BrowserKey(AddToList, false, key - '1');
    default:
        return {};
    }
}

std::vector<bool> SameSeriesItems(const std::vector<std::string>& names, int32_t index)
{
    std::vector<bool> selected(names.size(), false);
    // An index outside the list, such as -1 for no item, selects nothing.
    if (index < 0 || index >= static_cast<int32_t>(names.size())) return selected;
    // Both sides are masked by the same function, so the clicked item matches itself too.
    const std::string series = MaskNameCounters(names[static_cast<size_t>(index)]);
    for (size_t i = 0; i < names.size(); ++i)
        selected[i] = MaskNameCounters(names[i]) == series;
    return selected;
}

vcl::TColor ImageListPanelColor()
{
    return ColorBlend(PaleBlueColor(), BlueTextColor(), kBrowserPanelBlend);
}

std::string ImageListPanelCaption()
{
    return "ILP " + Translate("Filter") + " ?";
}

} // namespace ov
