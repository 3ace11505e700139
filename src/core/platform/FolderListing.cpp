/*
 * Lists the entries of a folder and finds entries by name without regard to ASCII case. The
 * listings take the type from the directory entry where it is known and ask the inode only for
 * links and unknown types. Both finders rest on FindEntryName, which tries the exact spelling
 * first and scans the folder only when that fails. FindFolderSubPath repeats this for each part
 * and searches the next part in the folder just found.
 */
#include "platform/FolderListing.h"

#include "platform/FileMask.h"
#include "vcl/TextHelpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::platform {

namespace {

bool IsRegularFile(DIR* dir, const dirent* entry)
{
    // Some file systems report no type, and a link reports only that it is one; both need the
    // fstatat below, which follows links.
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
        // The mask comes first, so only matching names can cost a look at the inode.
        if (!MatchesFileMask(name, mask) || !IsRegularFile(dir.get(), entry)) continue;
        list.push_back(namesOnly ? std::string(name) : folder + entry->d_name);
    }
}

namespace {

// The attributes of one entry; 0xFF for an entry that is neither a file nor a
// folder.
uint8_t AttributesOf(int dirFd, const dirent& entry, bool fileBits)
{
    const std::string_view name = entry.d_name;
    uint8_t attributes = name.starts_with('.') && name != ".." ? faHidden : 0;
    bool folder = entry.d_type == DT_DIR;
    bool file = entry.d_type == DT_REG;
    if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN) {
        struct stat st;
        // 0xFF cannot be mistaken for real attributes: the largest value built here is 0x23, a
        // hidden, read-only, archived file.
        if (fstatat(dirFd, entry.d_name, &st, 0) != 0) return 0xFF;
        folder = S_ISDIR(st.st_mode);
        file = S_ISREG(st.st_mode);
    }
    if (!folder && !file) return 0xFF;
    if (folder) attributes |= faDirectory;
    if (file && fileBits) {
        attributes |= faArchive;
        // AT_EACCESS asks for the effective user, whose rights also decide a real open; by default
        // faccessat checks the real user.
        if (faccessat(dirFd, entry.d_name, W_OK, AT_EACCESS) != 0) attributes |= faReadOnly;
    }
    return attributes;
}

} // namespace

bool VisitFolderEntries(const std::string& folder, bool fileBits,
                        const std::function<void(std::string_view name, uint8_t attributes)>& visit)
{
    if (folder.empty()) return false;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return false;
    const int dirFd = dirfd(dir.get());
    const bool atRoot = folder == "/";
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || (name == ".." && atRoot)) continue;
        const uint8_t attributes = AttributesOf(dirFd, *entry, fileBits);
        if (attributes != 0xFF) visit(name, attributes);
    }
    return true;
}

namespace {

bool IsSafeEntryName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/*?") == std::string_view::npos;
}

bool IsOfKind(const std::string& path, bool folder)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
}

// The entry Name of Folder (a folder when WantFolder, else a file) as stored:
// the exact spelling when there is one, else the first other spelling in byte
// order. Empty when there is none.
std::string FindEntryName(const std::string& folder, std::string_view name, bool wantFolder)
{
    if (folder.empty() || !IsSafeEntryName(name)) return {};
    const std::string base = folder.back() == '/' ? folder : folder + '/';
    // An exact match costs one stat and wins over other spellings without reading the folder.
    if (IsOfKind(base + std::string(name), wantFolder)) return std::string(name);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(base.c_str()), closedir);
    if (!dir) return {};
    std::string best;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view candidate = entry->d_name;
        // Keeps the smallest spelling in byte order, whatever order readdir gives: with "a.dat" in
        // hand, "A.dat" replaces it, while "b.dat" fails the name test. The check for an empty
        // best is needed because an empty string sorts before every candidate and would shut them
        // all out. A better spelling of the wrong kind leaves best as it was.
        if (!SameTextIgnoringCase(candidate, name) || (!best.empty() && best < candidate)) continue;
        if (IsOfKind(base + entry->d_name, wantFolder)) best = entry->d_name;
    }
    return best;
}

} // namespace

std::string FindFolderFile(const std::string& folder, std::string_view name)
{
    const std::string found = FindEntryName(folder, name, false);
    if (found.empty()) return {};
    // Folder is not empty here, since FindEntryName finds nothing in an empty one; back() relies
    // on that.
    return folder + (folder.back() == '/' ? "" : "/") + found;
}

std::string FindFolderSubPath(const std::string& folder, std::string_view subPath)
{
    const bool wantFolder = !subPath.empty() && subPath.back() == '/';
    if (wantFolder) subPath.remove_suffix(1);
    if (folder.empty() || subPath.empty()) return {};
    // Without its last slash "/" becomes an empty path, so that appending "/" and a name gives
    // "/name" and not "//name". The search below turns the empty path back into "/".
    std::string path = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    while (true) {
        const size_t slash = subPath.find('/');
        const bool last = slash == std::string_view::npos;
        // Parts before the last must be folders; the last is one only when a trailing slash asked
        // for it. For the last part slash is npos, and substr takes all that remains.
        const std::string found =
            FindEntryName(path.empty() ? "/" : path, subPath.substr(0, slash), !last || wantFolder);
        if (found.empty()) return {};
        // From "/data" and "U4B/Z001" the first round makes "/data/u4b" and the second
        // "/data/u4b/z001", each part as stored.
        path += '/' + found;
        if (last) return path;
        // In "a//b" this leaves an empty part next, which FindEntryName rejects, so the whole
        // search ends empty.
        subPath.remove_prefix(slash + 1);
    }
}

} // namespace ov::platform
