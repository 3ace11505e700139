#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;

// One open image in the blink selection's lists.
struct TBlinkListItem
{
    TAstroDocument* Document = nullptr;
    std::string FileName;
    // The observation Julian date, else the document's serial number, so
    // that undated images sort before dated ones.
    double SortDate = 0;
    bool Selected = false;
};

// The item of Document: its file name and sort date.
TBlinkListItem BlinkListItemOf(TAstroDocument& document);

enum class TBlinkSort
{
    NameUp = 1,
    NameDown = 2,
    DateUp = 3,
    DateDown = 4,
};

// The two lists of the blink selection, "Available" and the selection, and
// every way items move between them; the window shows them and forwards
// the user's actions.
struct TBlinkSelectionLists
{
    std::vector<TBlinkListItem> Available;
    std::vector<TBlinkListItem> Selection;

    // The active image into the selection; the others, given oldest first,
    // each inserted at the top of Available (the newest thus first).
    void Fill(const TBlinkListItem& active, const std::vector<TBlinkListItem>& othersOldestFirst);
    // The translated "Selected", with ": n" for more than one.
    std::string CountText() const;
    bool OkEnabled() const { return Selection.size() > 1; }

    // The selected items of From, in order, to the end of To.
    static void MoveSelected(std::vector<TBlinkListItem>& from, std::vector<TBlinkListItem>& to);
    // Item Index of From to the end of To; nothing for no such item.
    static void MoveItem(std::vector<TBlinkListItem>& from, int32_t index, std::vector<TBlinkListItem>& to);
    // The selection's item From moves to the place of item To (the end when
    // To is no item).
    void Reorder(int32_t from, int32_t to);
    // Selects the items of List whose file name is of the series of item
    // Index (its frame counter and date stamps masked); deselects the rest.
    static void SelectSeries(std::vector<TBlinkListItem>& list, int32_t index);
    // Sorts List by name (without regard to case) or date, up or down.
    static void Sort(std::vector<TBlinkListItem>& list, TBlinkSort kind);
};

} // namespace ov
