#pragma once

#include "platform/FileServices.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// Where the atlas's own tables lie: beside the program ("orvetic6.dat") and
// in its catalogue folder "Catalog/" ("hipparcos.dat", "OpenNGC/NGC.csv"),
// each name found in any letter case and never outside its folder.

// The program folder + "Catalog/".
std::string CatalogFolder();
// What a layer tells when its table cannot be read: the file's name and the
// folder it is looked for in ("hipparcos.dat in /opt/orvetica/Catalog/").
std::string MissingTableText(std::string_view name, const std::string& folder);
// The path of the file Name in the program folder; empty when there is none.
std::string ProgramDataFile(std::string_view name);
// The path of the file SubPath ("OpenNGC/NGC.csv") in the catalogue folder;
// empty when there is none.
std::string CatalogDataFile(std::string_view subPath);

// Reads at most MaxBytes of the regular file Path into Destination: the bytes
// read, or -1 when the file cannot be opened or a read fails. A file larger
// than MaxBytes is read only so far.
int64_t ReadTableFile(const std::string& path, void* destination, int64_t maxBytes);

// The whole records of the file Path, at most MaxRecords of them (a longer
// file is read only so far). False, with Records empty, when the file is
// missing or could not be read whole, or when it is no whole number of
// records (a table cut short or grown by a part of one is no table the
// build wrote).
template <class TRecord>
bool ReadTableRecords(const std::string& path, int64_t maxRecords, std::vector<TRecord>& records)
{
    records.clear();
    const int64_t size = path.empty() ? -1 : platform::FileSizeByName(path);
    if (size < 0 || size % static_cast<int64_t>(sizeof(TRecord)) != 0) return false;
    const int64_t count = std::min<int64_t>(size / static_cast<int64_t>(sizeof(TRecord)), maxRecords);
    records.resize(static_cast<size_t>(count));
    const int64_t bytes = count * static_cast<int64_t>(sizeof(TRecord));
    if (ReadTableFile(path, records.data(), bytes) == bytes) return true;
    records.clear();
    return false;
}

// Removes the records for which Outside holds; answers how many.
template <class TRecord, class TOutside>
int32_t DropTableRecords(std::vector<TRecord>& records, TOutside&& outside)
{
    const auto kept = std::remove_if(records.begin(), records.end(), outside);
    const auto dropped = static_cast<int32_t>(records.end() - kept);
    records.erase(kept, records.end());
    return dropped;
}

} // namespace ov
