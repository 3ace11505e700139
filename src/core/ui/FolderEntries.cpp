#include "ui/FolderEntries.h"

#include "platform/FileMask.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <string_view>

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
    if (parts.empty()) return entries;
    const bool normal = (fileType & ftNormal) != 0;
    const TFileType asked = fileType & static_cast<TFileType>(~ftNormal);
    platform::VisitFolderEntries(folder, !normal, [&](std::string_view name, uint8_t attributes) {
        if ((attributes & kSpecialAttributes & ~asked) != 0) return;
        if (!normal && (attributes & asked) == 0) return;
        const bool isFolder = (attributes & ftDirectory) != 0;
        for (const TMaskPart& part : parts) {
            if (!platform::MatchesFileMask(name, part.Mask)) continue;
            if (!isFolder && part.SkipsFitsFz && HoldsFitsFzAtEnd(name)) continue;
            entries.push_back({isFolder ? "[" + std::string(name) + "]" : std::string(name), isFolder});
        }
    });
    std::stable_sort(entries.begin(), entries.end(), LessIgnoringCase);
    return entries;
}

} // namespace ov
