/*
 * Keeps the list of open images behind a selection window, with its order, its current row and its
 * cell texts. FillList must run first: it sets the order, the reference and the size to compare
 * with, which SortByColumn, Click, SizeDiffers and CellText then use. The documents are held as
 * plain pointers and are not owned, so the list must be refilled before a listed document is
 * destroyed.
 */
#include "app/dialogs/ImageSelector.h"

#include "documents/uAstroDoc.h"
#include "ui/Translate.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <array>

namespace ov {

namespace {

constexpr std::array<const char*, TImageSelector::kColumns> kTitles = {"N#", "Name", "Size", "Date"};

// Whether A goes before B in column Column; a pair of times in which
// either is missing compares equal.
bool Before(const TAstroDocument* a, const TAstroDocument* b, int32_t column)
{
    switch (column) {
    case 0:
        return a->Serial < b->Serial;
    case 1:
        return UpperCaseAscii(a->GetFileName()) < UpperCaseAscii(b->GetFileName());
    case 2:
        return TImageSelector::SizeKey(*a) < TImageSelector::SizeKey(*b);
    default: {
        double ja = 0.0, jb = 0.0;
        // Column 3 and any other number end here.
        if (!a->GetObservationTime(ja) || !b->GetObservationTime(jb)) return false;
        return ja < jb;
    }
    }
}

} // namespace

void TImageSelector::FillList(const std::vector<TAstroDocument*>& documents, TAstroDocument* reference,
                              bool compareSize)
{
    List.clear();
    // Inserting at the front reverses the incoming order: A, B, C with reference B is listed as C,
    // A, B.
    for (TAstroDocument* document : documents)
        if (document != reference) List.insert(List.begin(), document);
    if (reference != nullptr) List.push_back(reference);
    Reference = reference;
    const bool compare = reference != nullptr && compareSize;
    ReferenceWidth = compare ? reference->Width() : 0;
    ReferenceHeight = compare ? reference->Height() : 0;
    lastSorted_ = -1;
    Current = List.empty() ? nullptr : List.front();
}

void TImageSelector::SortByColumn(int32_t column)
{
    // The reverse order comes from swapping the operands, not from turning the list round, so the
    // stable sort keeps equal rows in their present order both ways. Storing -1 afterwards makes a
    // third click on the same title sort upwards again.
    const bool reverse = column == lastSorted_;
    std::stable_sort(List.begin(), List.end(), [&](const TAstroDocument* a, const TAstroDocument* b) {
        return reverse ? Before(b, a, column) : Before(a, b, column);
    });
    lastSorted_ = reverse ? -1 : column;
}

bool TImageSelector::Click(int32_t row, uint32_t ms)
{
    if (row < 1 || row > static_cast<int32_t>(List.size())) return false;
    Current = List[static_cast<size_t>(row - 1)];
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFF00 to
    // 0x10 is 272 ms, still a double click.
    const bool twice = row == lastRow_ && ms - lastClickMs_ <= static_cast<uint32_t>(kDoubleClickMs);
    lastRow_ = row;
    lastClickMs_ = ms;
    return twice;
}

bool TImageSelector::SizeDiffers(const TAstroDocument& document) const
{
    if (ReferenceWidth == 0 && ReferenceHeight == 0) return false;
    return !document.HasSize(ReferenceWidth, ReferenceHeight);
}

std::string TImageSelector::CellText(const TAstroDocument& document, int32_t column) const
{
    switch (column) {
    case 0:
        return " #" + std::to_string(document.Serial);
    case 1: {
        std::string text = " " + document.GetFileName();
        if (&document == Reference) text += " " + Translate("[Self]");
        return text;
    }
    case 2:
        return " " + std::to_string(document.Width()) + " x " + std::to_string(document.Height());
    default:
        return " " + document.Image->Header.GetObservationTime();
    }
}

double TImageSelector::SizeKey(const TAstroDocument& document)
{
    // Width weighs most, then height, and the serial parts images of equal size. 100 x 50 with
    // serial 3 gives 2000010 + 50 + 0.003 = 2000060.003; one more column adds 20000.1, more than
    // any height up to 20000 can.
    return document.Width() * 20000.1 + document.Height() + document.Serial * 0.001;
}

const char* SelectorColumnTitle(int32_t column)
{
    // Numbers outside the table are clamped, so -1 gives the first title and 7 the last.
    return kTitles[static_cast<size_t>(std::clamp(column, 0, TImageSelector::kColumns - 1))];
}

} // namespace ov
