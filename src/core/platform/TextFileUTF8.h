#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ov::platform {

// The lines of the text file Name, read as UTF-8: a leading byte-order mark is
// skipped and lines end at CR, LF or CR LF (a line break at the very end adds
// no empty line). Nothing when the file cannot be read.
std::optional<std::vector<std::string>> LoadStringListUTF8(const std::string& name);

// Writes the byte-order mark and every line followed by CR LF, the last one
// included. The text goes to a temporary file beside Name that then replaces
// it, so a failed write leaves the old file as it was. False on failure.
bool SaveStringListUTF8(const std::string& name, const std::vector<std::string>& list);

} // namespace ov::platform
