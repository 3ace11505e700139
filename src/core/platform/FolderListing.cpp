#include "platform/FolderListing.h"

#include "base/TextHelpers.h"
#include "platform/FileMask.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace ov::platform {

namespace {

bool IsRegularFile(DIR* dir, const dirent* entry)
{
    if (entry->d_type == DT_REG) return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
    struct stat st;
    return fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

} // namespace

void ListFolderFiles(std::string folder, const std::string& mask, std::vector<std::string>& list,
                     bool namesOnly)
{
    list.clear();
    if (folder.empty()) return;
    if (folder.back() != '/') folder += '/';
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!MatchesFileMask(name, mask) || !IsRegularFile(dir.get(), entry)) continue;
        list.push_back(namesOnly ? std::string(name) : folder + entry->d_name);
    }
}

std::string FindFolderFile(const std::string& folder, std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/*?") != std::string_view::npos)
        return {};
    std::vector<std::string> names;
    ListFolderFiles(folder, "*", names, true);
    std::sort(names.begin(), names.end());
    const auto exact = std::find(names.begin(), names.end(), name);
    const auto found =
        exact != names.end() ? exact : std::find_if(names.begin(), names.end(), [name](const std::string& n) {
            return SameTextIgnoringCase(n, name);
        });
    if (found == names.end()) return {};
    return folder + (folder.back() == '/' ? "" : "/") + *found;
}

} // namespace ov::platform
