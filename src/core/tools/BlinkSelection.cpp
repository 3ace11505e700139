/*
 * Builds and rearranges the two lists from which the images of a blink run are chosen. Documents
 * become items with a name and a sort value, filling puts the active one into the selection and
 * the others into the available list, and the remaining operations move, mark or sort items. Items
 * are copied by value but point to their document, which must outlive them. Indices outside a list
 * are ignored, except for a reorder target, which then means the end.
 */
#include "tools/BlinkSelection.h"

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "ui/Translate.h"

#include <algorithm>
#include <cctype>

namespace ov {

TBlinkListItem BlinkListItemOf(TAstroDocument& document)
{
    TBlinkListItem item;
    item.Document = &document;
    item.FileName = document.GetFileName();
    double jd = 0;
    // Without an observation date the serial number stands in. Present-day Julian dates are near
    // 2.46 million, so documents with small serials sort before dated ones.
    item.SortDate = document.Image->ObservationJD(jd) ? jd : double(document.Serial);
    return item;
}

void TBlinkSelectionLists::Fill(const TBlinkListItem& active,
                                const std::vector<TBlinkListItem>& othersOldestFirst)
{
    // The arguments must not refer to elements of these two lists, since both are emptied before
    // anything is read.
    Available.clear();
    Selection.clear();
    Selection.push_back(active);
    // Inserting at the front reverses the order, so the newest document comes first.
    for (const TBlinkListItem& item : othersOldestFirst)
        Available.insert(Available.begin(), item);
}

std::string TBlinkSelectionLists::CountText() const
{
    std::string text = Translate("Selected");
    if (Selection.size() > 1) text += ": " + std::to_string(Selection.size());
    return text;
}

void TBlinkSelectionLists::MoveSelected(std::vector<TBlinkListItem>& from, std::vector<TBlinkListItem>& to)
{
    std::vector<TBlinkListItem> kept;
    // Moved items keep their relative order, as do those that stay. The two lists must be
    // different vectors, because appending to the one being walked would invalidate the loop.
    for (TBlinkListItem& item : from) {
        if (item.Selected) {
            // Unmarked on arrival, so the same move in the other direction does not take it
            // straight back.
            item.Selected = false;
            to.push_back(item);
        } else {
            kept.push_back(item);
        }
    }
    from = std::move(kept);
}

void TBlinkSelectionLists::MoveItem(std::vector<TBlinkListItem>& from, int32_t index,
                                    std::vector<TBlinkListItem>& to)
{
    if (index < 0 || index >= static_cast<int32_t>(from.size())) return;
    TBlinkListItem item = from[static_cast<size_t>(index)];
    item.Selected = false;
    from.erase(from.begin() + index);
    to.push_back(item);
}

void TBlinkSelectionLists::Reorder(int32_t from, int32_t to)
{
    const int32_t n = static_cast<int32_t>(Selection.size());
    if (from < 0 || from >= n || from == to) return;
    const TBlinkListItem item = Selection[static_cast<size_t>(from)];
    Selection.erase(Selection.begin() + from);
    // The target index applies after the removal, so the item ends at exactly that place: moving 0
    // to 2 in A, B, C, D gives B, C, A, D.
    if (to < 0 || to >= n)
        Selection.push_back(item);
    else
        Selection.insert(Selection.begin() + to, item);
}

void TBlinkSelectionLists::SelectSeries(std::vector<TBlinkListItem>& list, int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(list.size())) return;
    const std::string pattern = MaskNameCounters(list[static_cast<size_t>(index)].FileName);
    // Replaces the earlier marks: items with another masked name are unmarked.
    for (TBlinkListItem& item : list)
        item.Selected = MaskNameCounters(item.FileName) == pattern;
}

namespace {

bool NameBefore(const TBlinkListItem& a, const TBlinkListItem& b)
{
    // Compares byte by byte without case, so img10 comes before img2. The unsigned parameters
    // matter because tolower is undefined for negative characters.
    return std::lexicographical_compare(
        a.FileName.begin(), a.FileName.end(), b.FileName.begin(), b.FileName.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

} // namespace

void TBlinkSelectionLists::Sort(std::vector<TBlinkListItem>& list, TBlinkSort kind)
{
    switch (kind) {
    case TBlinkSort::NameUp:
        std::stable_sort(list.begin(), list.end(), NameBefore);
        break;
    case TBlinkSort::NameDown:
        // Swapping the arguments keeps the comparison strict, so equal names stay in their present
        // order rather than being reversed.
        std::stable_sort(list.begin(), list.end(),
                         [](const TBlinkListItem& a, const TBlinkListItem& b) { return NameBefore(b, a); });
        break;
    case TBlinkSort::DateUp:
        std::stable_sort(list.begin(), list.end(), [](const TBlinkListItem& a, const TBlinkListItem& b) {
            return a.SortDate < b.SortDate;
        });
        break;
    case TBlinkSort::DateDown:
        std::stable_sort(list.begin(), list.end(), [](const TBlinkListItem& a, const TBlinkListItem& b) {
            return a.SortDate > b.SortDate;
        });
        break;
    }
}

} // namespace ov
