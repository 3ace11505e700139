#include "ui/FolderEntries.h"

#include "base/TextHelpers.h"
#include "base/Utf8.h"
#include "platform/FileMask.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

// The attributes an entry must have been asked for to be found at all.
constexpr TFileType kSpecialAttributes = ftHidden | ftSystem | ftDirectory;
// ".fits.fz" may start this many characters before the end of a name that
// the part "*.fz" leaves to the FITS parts.
constexpr size_t kFitsFzTail = 10;

struct TMaskPart
{
    std::string Mask;
    bool SkipsFitsFz = false;
};

std::vector<TMaskPart> SplitMask(const std::string& mask)
{
    std::vector<TMaskPart> parts;
    size_t start = 0;
    while (start <= mask.size()) {
        size_t end = mask.find(';', start);
        if (end == std::string::npos) end = mask.size();
        const std::string_view part = TrimText(std::string_view(mask).substr(start, end - start));
        if (!part.empty()) parts.push_back({std::string(part), SameTextIgnoringCase(part, "*.fz")});
        start = end + 1;
    }
    return parts;
}

bool HoldsFitsFzAtEnd(std::string_view name)
{
    const std::string lower = LowerCaseAscii(name);
    for (size_t pos = lower.find(".fits.fz"); pos != std::string::npos; pos = lower.find(".fits.fz", pos + 1))
        if (Utf8Length(std::string_view(name).substr(pos)) <= kFitsFzTail) return true;
    return false;
}

// The attribute bits of one entry; 0xFF for an entry that is neither a file
// nor a folder (sockets, devices, broken links).
TFileType AttributesOf(int dirFd, const dirent& entry, bool needFileBits)
{
    const std::string_view name = entry.d_name;
    TFileType attributes = name.starts_with('.') && name != ".." ? ftHidden : 0;
    bool folder = entry.d_type == DT_DIR;
    bool file = entry.d_type == DT_REG;
    if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(dirFd, entry.d_name, &st, 0) != 0) return 0xFF;
        folder = S_ISDIR(st.st_mode);
        file = S_ISREG(st.st_mode);
    }
    if (!folder && !file) return 0xFF;
    if (folder) attributes |= ftDirectory;
    if (file && needFileBits) {
        attributes |= ftArchive;
        if (faccessat(dirFd, entry.d_name, W_OK, AT_EACCESS) != 0) attributes |= ftReadOnly;
    }
    return attributes;
}

bool LessIgnoringCase(const TFolderEntry& a, const TFolderEntry& b)
{
    const size_t n = std::min(a.Text.size(), b.Text.size());
    for (size_t i = 0; i < n; ++i) {
        char ca = a.Text[i];
        char cb = b.Text[i];
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca + ('a' - 'A'));
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb + ('a' - 'A'));
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    }
    if (a.Text.size() != b.Text.size()) return a.Text.size() < b.Text.size();
    return a.Text < b.Text;
}

} // namespace

std::vector<TFolderEntry> ReadFolderEntries(const std::string& folder, const std::string& mask,
                                            TFileType fileType)
{
    std::vector<TFolderEntry> entries;
    const std::vector<TMaskPart> parts = SplitMask(mask);
    if (folder.empty() || parts.empty()) return entries;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return entries;
    const int dirFd = dirfd(dir.get());
    const bool normal = (fileType & ftNormal) != 0;
    const TFileType asked = fileType & static_cast<TFileType>(~ftNormal);
    const bool atRoot = folder == "/";
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || (name == ".." && atRoot)) continue;
        const TFileType attributes = AttributesOf(dirFd, *entry, !normal);
        if (attributes == 0xFF) continue;
        if ((attributes & kSpecialAttributes & ~asked) != 0) continue;
        if (!normal && (attributes & asked) == 0) continue;
        const bool isFolder = (attributes & ftDirectory) != 0;
        for (const TMaskPart& part : parts) {
            if (!platform::MatchesFileMask(name, part.Mask)) continue;
            if (!isFolder && part.SkipsFitsFz && HoldsFitsFzAtEnd(name)) continue;
            entries.push_back({isFolder ? "[" + std::string(name) + "]" : std::string(name), isFolder});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), LessIgnoringCase);
    return entries;
}

} // namespace ov
