#pragma once

#include "base/history/THistoryList.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// History text files (".his"): the history text in UTF-8 with a byte-order
// mark and CR LF line ends.

// The file-dialog filter of history files.
inline constexpr std::string_view kHistoryFileFilter = "History files|*.his|All files|*.*";

// A history file is a few hundred short lines; anything larger than this is
// not one and is refused before it is read into memory.
inline constexpr int64_t kHistoryFileMaxBytes = 64 * 1024 * 1024;

// Writes the history text of List to the file Name (through a temporary
// file, so a failed write keeps the old file). False on failure.
bool SaveHistoryFile(const THistoryList& list, const std::string& name);

// Replaces List with the entries of the file Name. False, with List
// unchanged, when the file cannot be read or is too large.
bool LoadHistoryFile(THistoryList& list, const std::string& name);

} // namespace ov
