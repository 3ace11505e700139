/*
 * Answers questions about entries by their text alone, except for the session test, which opens
 * the file and reads its first four bytes. The functions keep no state, so they can be called in
 * any order.
 */
#include "preprocessing/PreprocFileNames.h"

#include "base/FileNameHelpers.h"
#include "platform/FileServices.h"
#include "vcl/Format.h"

#include <array>
#include <cstdio>

namespace ov {

namespace {

bool EndsWithFirstOccurrence(std::string_view name, const std::array<std::string_view, 3>& forms)
{
    for (std::string_view form : forms) {
        const size_t at = name.find(form);
        if (at != std::string_view::npos && at + form.size() == name.size()) return true;
    }
    return false;
}

constexpr std::string_view kSessionMark = "#PRE";

} // namespace

bool IsCommentLine(std::string_view text)
{
    return !text.empty() && text[0] == '#';
}

bool IsAviFileName(std::string_view name)
{
    return EndsWithFirstOccurrence(name, {".avi", ".AVI", ".Avi"});
}

bool IsSerFileName(std::string_view name)
{
    return EndsWithFirstOccurrence(name, {".ser", ".SER", ".Ser"});
}

std::string VideoFrameEntryName(std::string_view videoPath, int32_t index)
{
    return ChangeFileExt(videoPath, "") + vcl::Format("%.5d", {index});
}

bool IsPreprocessingSessionFile(const std::string& name)
{
    const platform::TFilePtr file = platform::OpenRegularFileStream(name);
    if (file == nullptr) return false;
    char head[4];
    // A file shorter than four bytes fails the length test, so the mark is compared only with
    // bytes that were really read.
    return std::fread(head, 1, sizeof head, file.get()) == sizeof head &&
           std::string_view(head, sizeof head) == kSessionMark;
}

int32_t CountNameClashes(const std::vector<std::string>& list, int32_t j)
{
    // Entry 0 has no earlier entries, and an index outside the list counts as no clash.
    if (j <= 0 || j >= static_cast<int32_t>(list.size())) return 0;
    const std::string_view name = ExtractFileName(list[static_cast<size_t>(j)]);
    int32_t clashes = 0;
    for (int32_t i = 0; i < j; ++i) {
        const std::string& other = list[static_cast<size_t>(i)];
        // The text search is a quick first test; the comparison of whole names decides. "1.fit" is
        // found inside "/a/x1.fit", but the names differ, so that is no clash.
        if (other.find(name) != std::string::npos && ExtractFileName(other) == name) ++clashes;
    }
    return clashes;
}

std::string SaveDirFileName(std::string_view fileName, std::string_view folder)
{
    std::string path(folder);
    if (!path.ends_with('/')) path += '/';
    return path + std::string(ExtractFileName(fileName));
}

} // namespace ov
