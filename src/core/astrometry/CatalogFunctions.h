#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// True when the catalogue file SubPath ("z001", "u4b/z001") is a regular file
// inside CatalogDir, each part of it spelt in any letter case; never a
// file outside the folder. An absent drive or folder is just a missing file.
// platform::FindFolderSubPath gives the path itself.
bool CatalogFileExists(const std::string& catalogDir, std::string_view subPath);

// Side in arcminutes of the box a web provider downloads for a limiting
// magnitude: 50 up to 16.01, 42 up to 17.01, 35 up to 18.01, 27 up to 19.01,
// 24 up to 20.01, else 20. A cached field within half of it is reused.
int32_t WebFieldSizeArcmin(double limitMag);

} // namespace ov
