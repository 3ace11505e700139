#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// Reads of the star-catalogue files that come in pieces (a chunk of a USNO-A
// zone, a GSC region, a Grappa3 cell), bounded by the file's real size so a
// count or offset from a damaged file never reads beyond it nor reserves
// more than the file holds.

// The size of the regular file Path; -1 when it cannot be opened as one.
int64_t CatalogFileSize(const std::string& path);

// Up to MaxBytes from Offset into Bytes (fewer where the file ends first);
// false when the file cannot be opened or a read fails.
bool ReadCatalogFileRange(const std::string& path, int64_t offset, int64_t maxBytes,
                          std::vector<uint8_t>& bytes);

} // namespace ov
