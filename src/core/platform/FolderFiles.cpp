/*
 * Walks one folder without descending into it and hands its regular files to a callback; a second
 * function turns their time stamps into day counts. The name filter runs before the inode is read,
 * so rejected names stay cheap.
 */
#include "platform/FolderFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace ov::platform {

bool VisitFolderFiles(const std::string& folder, const std::function<bool(std::string_view name)>& wanted,
                      const std::function<bool(const TFolderFile&)>& visit)
{
    if (folder.empty()) return false;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return false;
    const int dirFd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        // Folders are known without a look at the inode.
        if (entry->d_type == DT_DIR || !wanted(entry->d_name)) continue;
        struct stat st;
        if (fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        // The name points into the entry that the next readdir may overwrite, so a visitor has to
        // copy a name it keeps.
        if (!visit(TFolderFile{entry->d_name, static_cast<int64_t>(st.st_size), st.st_mtim})) break;
    }
    return true;
}

double LocalDateTimeOf(const timespec& time)
{
    constexpr double kDaysFrom1899To1970 = 25569.0;
    constexpr double kSecondsPerDay = 86400.0;
    std::tm local{};
    const double offset =
        localtime_r(&time.tv_sec, &local) != nullptr ? static_cast<double>(local.tm_gmtoff) : 0;
    const double seconds =
        static_cast<double>(time.tv_sec) + offset + static_cast<double>(time.tv_nsec / 1000000) / 1000.0;
    // With a zero offset, 1970-01-01 12:00 gives 25569 + 43200 / 86400 = 25569.5.
    return kDaysFrom1899To1970 + seconds / kSecondsPerDay;
}

} // namespace ov::platform
