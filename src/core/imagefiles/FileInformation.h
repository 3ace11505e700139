#pragma once

#include <string>

namespace ov {

// Whether a ".sta" or ".txt" file is one of the program's star lists rather
// than an image: its first 30 bytes hold "star file" or "stars database"
// beyond the 8th byte, or "Orvetica Photometry" anywhere (case counts). False
// for other extensions and for a file that cannot be read.
bool IsStarListFile(const std::string& fileName);

} // namespace ov
