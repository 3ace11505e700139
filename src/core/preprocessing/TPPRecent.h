#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The store of recently used file lists of the preprocessing window: per
// stored set a header "*" + the list's two-digit tag + the set's name, then
// the list's entries up to the next empty line or "*" line. A header turned
// into "***" marks a section that the next save drops. The window's lists
// are passed as their tag and entries.
class TPPRecent
{
public:
    // Live headers a saved store keeps at most; older ones are dropped.
    static constexpr int32_t kMaxSets = 90;

    std::vector<std::string> Lines;

    // Clears and reads the file when it exists; a store whose first line
    // does not begin "*" is cleared again.
    void LoadFromFile(const std::string& name);
    // Drops the oldest live headers beyond kMaxSets, then writes the live
    // sections without empty lines, only when that differs from the file.
    // False when a needed write failed.
    bool SaveToFile(const std::string& name);

    // Appends the list's entries under a new header for Name; an equal
    // earlier header becomes "***". Only lists tagged 10..99.
    void StoreList(const std::string& name, int32_t tag, const std::vector<std::string>& entries);
    // Appends the entries stored under Name for the list to Entries.
    void RestoreList(const std::string& name, int32_t tag, std::vector<std::string>& entries) const;
    // FirstItem, then the stored names, newest first, each once.
    void GetNames(std::vector<std::string>& names, const std::string& firstItem) const;

    // The caption of a stored list of Files entries and Extra further ones,
    // from its first and last file names: "M42_01-12[12]"; empty for none.
    static std::string DescribeList(int32_t files, int32_t extra, const std::string& firstName,
                                    const std::string& lastName);
};

} // namespace ov
