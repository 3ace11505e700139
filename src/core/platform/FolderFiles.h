#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace ov::platform {

// One regular file of a folder as a listing finds it.
struct TFolderFile
{
    std::string_view Name;
    int64_t Size = 0;
    timespec Modified{};
};

// Calls Visit for every regular file of Folder whose name Wanted accepts (a
// link counts as the file it points to; folders, devices and broken links
// are left out), hidden ones included, in the order the file system returns
// them, until Visit answers false. Only accepted names cost a look at the
// file. False when Folder cannot be read.
bool VisitFolderFiles(const std::string& folder, const std::function<bool(std::string_view name)>& wanted,
                      const std::function<bool(const TFolderFile&)>& visit);

// A file time as a local date-time value (days since 1899-12-30), to the
// millisecond.
double LocalDateTimeOf(const timespec& time);

} // namespace ov::platform
