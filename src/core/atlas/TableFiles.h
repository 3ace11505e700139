#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// Where the atlas's own tables lie: beside the program ("orvetic6.dat") and
// in its catalogue folder "Catalog/" ("hipparcos.dat", "OpenNGC/NGC.csv"),
// each name found in any letter case and never outside its folder.

// The program folder + "Catalog/".
std::string CatalogFolder();
// The path of the file Name in the program folder; empty when there is none.
std::string ProgramDataFile(std::string_view name);
// The path of the file SubPath ("OpenNGC/NGC.csv") in the catalogue folder;
// empty when there is none.
std::string CatalogDataFile(std::string_view subPath);

// Reads at most MaxBytes of the regular file Path into Destination: the bytes
// read, or -1 when the file cannot be opened or a read fails. A file larger
// than MaxBytes is read only so far.
int64_t ReadTableFile(const std::string& path, void* destination, int64_t maxBytes);

} // namespace ov
