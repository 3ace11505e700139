#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The entries and the file of a favourite-folders list (TFavourites shows
// them in a popup menu): UTF-8 text, one folder a line, newest first, at
// most as many entries as the menu has items.
class TFavouritesList
{
public:
    // The entries, newest first.
    std::vector<std::string> List;

    // Binds the file and the number of entries kept.
    void Init(const std::string& fileName, int32_t capacity);
    const std::string& FileName() const { return fileName_; }
    int32_t Capacity() const { return capacity_; }

    // Reads the file when it exists (a failing read is ignored); a list left
    // empty gets DefaultEntry (the owner's current folder) unless that is
    // empty. True when the file was read or the default added.
    bool Load(const std::string& defaultEntry);
    // Writes the list (UTF-8 with a byte-order mark) unless the file already
    // holds it line by line, so an unchanged list keeps the file's time
    // stamp. False only when the write failed.
    bool Save() const;
    // Entry goes to the top; an entry equal to it in another letter case
    // leaves, and the oldest entry beyond the capacity is dropped.
    void Add(const std::string& entry);

private:
    std::string fileName_;
    int32_t capacity_ = 0;
};

} // namespace ov
