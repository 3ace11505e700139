/*
 * Builds, reads, saves and copies the entries of a processing history. The Add methods that fill
 * in an entry all go through NewItem, which applies the limit, and then write to the entry in
 * place. AddItem is the other way in, for entries built outside the list, as loading and copying
 * do. A pointer handed out still belongs to the list and is good until the list is cleared, loaded
 * anew or made the target of CopyHistory.
 */
#include "base/history/THistoryList.h"

#include <algorithm>

namespace ov {

void THistoryList::Clear()
{
    items_.clear();
}

THistoryItem* THistoryList::GetItem(int32_t index)
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

const THistoryItem* THistoryList::GetItem(int32_t index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

int32_t THistoryList::FilterCount() const
{
    // FilterKind decides here, not Kind: AddEvent stores kFilterKindOther, so its entries are not
    // counted.
    return static_cast<int32_t>(std::count_if(
        items_.begin(), items_.end(), [](const auto& item) { return item->FilterKind != kFilterKindOther; }));
}

THistoryItem* THistoryList::NewItem()
{
    if (Count() >= kMaxItems) return nullptr;
    // The vector holds pointers, so its growth moves only those and an entry returned earlier
    // stays where it is.
    items_.push_back(std::make_unique<THistoryItem>());
    return items_.back().get();
}

void THistoryList::AddItem(std::unique_ptr<THistoryItem> item)
{
    // A null entry is ignored, so items_ never holds one and the loops over it need no test.
    if (item && Count() < kMaxItems) items_.push_back(std::move(item));
}

THistoryItem* THistoryList::AddFilter(uint8_t code, bool masked)
{
    THistoryItem* item = NewItem();
    if (item) {
        item->FilterKind = code;
        item->Kind = kHistoryKindFilter;
        item->Masked = masked;
    }
    return item;
}

THistoryItem* THistoryList::AddFilterParams(uint8_t code, bool masked, std::span<const double> values,
                                            int32_t highIndex)
{
    THistoryItem* item = AddFilter(code, masked);
    if (item) {
        // A negative highIndex gives 0 rather than a huge size_t. With highIndex 5 and 4 values, 4
        // are copied; with highIndex 20 and 18 values, the entry's own limit decides.
        const size_t n = std::min({static_cast<size_t>(std::max(highIndex + 1, 0)), values.size(),
                                   static_cast<size_t>(THistoryItem::kParamCount)});
        std::copy_n(values.begin(), n, item->Params.begin());
    }
    return item;
}

THistoryItem* THistoryList::AddFilterText(uint8_t code, bool masked, const std::string& text)
{
    THistoryItem* item = AddFilter(code, masked);
    if (item) item->Text = text;
    return item;
}

THistoryItem* THistoryList::AddFilterTextParams(uint8_t code, bool masked, const std::string& text,
                                                std::span<const double> values, int32_t highIndex)
{
    THistoryItem* item = AddFilterParams(code, masked, values, highIndex);
    if (item) item->Text = text;
    return item;
}

THistoryItem* THistoryList::AddEvent(uint8_t kind, bool masked, const std::string& text)
{
    THistoryItem* item = NewItem();
    if (item) {
        item->FilterKind = kFilterKindOther;
        item->Kind = kind;
        item->Masked = masked;
        item->Text = text;
    }
    return item;
}

bool THistoryList::UpdateLastText(uint8_t kind, const std::string& text)
{
    // Just the last entry is looked at, so an older one of the same kind stays as it is once
    // another kind follows. An update in place also works on a full list, where a new entry would
    // fail and give false.
    if (!items_.empty() && items_.back()->Kind == kind) {
        THistoryItem& last = *items_.back();
        if (last.Text == text) return false;
        last.Text = text;
        return true;
    }
    return AddEvent(kind, false, text) != nullptr;
}

void THistoryList::SaveToStrings(std::vector<std::string>& lines) const
{
    lines.clear();
    lines.emplace_back("# Orvetica 8 Processing history");
    lines.emplace_back("#");
    for (const auto& item : items_) {
        // An entry whose line comes back empty is left out, so the text can have fewer lines than
        // the list has entries.
        std::string line = HistoryItemToFileLine(*item);
        if (!line.empty()) lines.push_back(std::move(line));
    }
}

void THistoryList::LoadFromStrings(const std::vector<std::string>& lines)
{
    Clear();
    // FromFileLine sets every field of an entry it reads and none of a line
    // it refuses, so one scratch entry serves all lines and only entries are
    // allocated.
    THistoryItem scratch;
    for (const std::string& line : lines) {
        if (Count() >= kMaxItems) break;
        // The list gets its own copy, because the next line overwrites scratch.
        if (scratch.FromFileLine(line)) AddItem(std::make_unique<THistoryItem>(scratch));
    }
}

void CopyHistory(const THistoryList& source, THistoryList& destination)
{
    // Without this test, copying a list onto itself would clear the entries before they are read.
    if (&source == &destination) return;
    destination.Clear();
    for (int32_t i = 0; i < source.Count(); ++i) {
        auto copy = std::make_unique<THistoryItem>();
        source.GetItem(i)->AssignTo(*copy);
        destination.AddItem(std::move(copy));
    }
}

} // namespace ov
