#pragma once

#include "base/history/THistoryItem.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ov {

// The processing history of one image: up to kMaxItems entries, oldest first.
// The list owns its entries; calls that would go past the limit add nothing
// and return nullptr.
class THistoryList
{
public:
    static constexpr int32_t kMaxItems = 199;

    THistoryList() = default;
    THistoryList(const THistoryList&) = delete;
    THistoryList& operator=(const THistoryList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }

    // Frees every entry.
    void Clear();

    // The entry at Index, nullptr outside 0..Count-1.
    THistoryItem* GetItem(int32_t index);
    const THistoryItem* GetItem(int32_t index) const;

    // The number of filter entries (entries that name an operation).
    int32_t FilterCount() const;

    // A new entry appended to the list; nullptr when the list is full.
    THistoryItem* NewItem();

    // Takes the entry over: appends it, or frees it when the list is full.
    void AddItem(std::unique_ptr<THistoryItem> item);

    // A filter entry for the operation Code.
    THistoryItem* AddFilter(uint8_t code, bool masked);
    // A filter entry with Values[0..HighIndex] as its parameters (at most 16
    // are kept).
    THistoryItem* AddFilterParams(uint8_t code, bool masked, std::span<const double> values,
                                  int32_t highIndex);
    // A filter entry with a text parameter.
    THistoryItem* AddFilterText(uint8_t code, bool masked, const std::string& text);
    THistoryItem* AddFilterTextParams(uint8_t code, bool masked, const std::string& text,
                                      std::span<const double> values, int32_t highIndex);
    // An event entry of the history kind Kind.
    THistoryItem* AddEvent(uint8_t kind, bool masked, const std::string& text);

    // Keeps one running entry of the history kind Kind up to date: when the
    // last entry is of that kind its text becomes Text, otherwise a new event
    // entry is added. True when the list changed.
    bool UpdateLastText(uint8_t kind, const std::string& text);

    // The history text: a two-line header, then one line per entry.
    void SaveToStrings(std::vector<std::string>& lines) const;
    // Replaces the list with the entries of a history text; lines that are no
    // entries are skipped, entries past the limit dropped.
    void LoadFromStrings(const std::vector<std::string>& lines);

private:
    std::vector<std::unique_ptr<THistoryItem>> items_;
};

// Makes Destination a copy of Source, entry by entry.
void CopyHistory(const THistoryList& source, THistoryList& destination);

} // namespace ov
