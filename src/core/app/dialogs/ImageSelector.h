#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;

// What the image selector ("Select an image") shows and how it sorts and
// is clicked, without the window: the list of open documents, the size
// reference and the sort and double-click state of the process.
//
//   TImageSelector selector;
//   selector.FillList(OVMasterImages->Documents, reference, true);
//   selector.SortByColumn(2);                  // a click on "Size"
//   if (selector.Click(row, TickCount())) ...  // a double click
class TImageSelector
{
public:
    static constexpr int32_t kDoubleClickMs = 500;
    static constexpr int32_t kColumns = 4;

    // In display order.
    std::vector<TAstroDocument*> List;
    TAstroDocument* Reference = nullptr;
    // 0 x 0 when sizes are not compared.
    int32_t ReferenceWidth = 0;
    int32_t ReferenceHeight = 0;
    // The document under the cursor.
    TAstroDocument* Current = nullptr;

    // Every document of Documents (in the command layer's walking order)
    // but the reference, each put in front, then the reference last; the
    // sort state starts afresh; the first listed becomes Current.
    void FillList(const std::vector<TAstroDocument*>& documents, TAstroDocument* reference, bool compareSize);
    // Sorts by column 0 serial, 1 name (ignoring case), 2 size, 3 time;
    // the column sorted last is sorted in reverse and forgotten.
    void SortByColumn(int32_t column);
    // A left click on data row Row (1 .. list length) at Ms: Current
    // becomes its document; true when it is the second click on that row
    // within kDoubleClickMs.
    bool Click(int32_t row, uint32_t ms);
    // The size is drawn in the warning colour.
    bool SizeDiffers(const TAstroDocument& document) const;
    // The text of a data cell, blank first.
    std::string CellText(const TAstroDocument& document, int32_t column) const;

    static double SizeKey(const TAstroDocument& document);

private:
    int32_t lastSorted_ = -1;
    int32_t lastRow_ = -1;
    uint32_t lastClickMs_ = 0;
};

// The column titles before translation: "N#", "Name", "Size", "Date".
const char* SelectorColumnTitle(int32_t column);

} // namespace ov
