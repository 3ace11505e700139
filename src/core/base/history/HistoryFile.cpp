/*
 * Stores a history list as a text file and reads it back, leaving the line format to THistoryList.
 */
#include "base/history/HistoryFile.h"

#include "platform/FileServices.h"
#include "platform/TextFileUTF8.h"

#include <vector>

namespace ov {

bool SaveHistoryFile(const THistoryList& list, const std::string& name)
{
    std::vector<std::string> lines;
    list.SaveToStrings(lines);
    return platform::SaveStringListUTF8(name, lines);
}

bool LoadHistoryFile(THistoryList& list, const std::string& name)
{
    const int64_t size = platform::FileSizeByName(name);
    if (size < 0 || size > kHistoryFileMaxBytes) return false;
    const auto lines = platform::LoadStringListUTF8(name);
    if (!lines) return false;
    // The list is first touched here, after the whole file has been read, so a failed read cannot
    // alter it.
    list.LoadFromStrings(*lines);
    return true;
}

} // namespace ov
