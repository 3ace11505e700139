/*
 * Keeps recently used file lists as plain text lines: a header of "*", a two-digit tag and a name,
 * followed by the entries. StoreList appends, so the order of the lines is the order of age, which
 * SaveToFile uses to drop the oldest and GetNames to show the newest first. Replaced lists are
 * merely marked in memory and leave the lines when SaveToFile writes the file. DescribeList stands
 * apart and builds the captions that serve as names.
 */
#include "preprocessing/TPPRecent.h"

#include "base/FileNameHelpers.h"
#include "platform/TextFileUTF8.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <filesystem>

namespace ov {

namespace {

// Its second "*" makes it a header that IsLiveHeader rejects, so the entries below it count as
// dropped too.
constexpr std::string_view kDropped = "***";
// Tags from 10 to 99 fill exactly two digits, which keeps the name at a fixed position.
constexpr int32_t kMinTag = 10;
constexpr int32_t kMaxTag = 99;
// The name of a set starts after "*" and the two-digit tag.
constexpr size_t kNameStart = 3;
constexpr size_t kMaxNameLength = 99;

bool IsHeader(std::string_view line)
{
    return !line.empty() && line[0] == '*';
}

bool IsLiveHeader(std::string_view line)
{
    return line.size() > 2 && line[0] == '*' && line[1] != '*';
}

std::string RecentHeaderOf(const std::string& name, int32_t tag)
{
    return vcl::Format("*%.2d", {tag}) + name;
}

// Text up to its first ".".
std::string_view BeforeFirstDot(std::string_view name)
{
    return name.substr(0, std::min(name.find('.'), name.size()));
}

std::string Utf8Left(std::string_view text, size_t count)
{
    return std::string(Utf8Copy(text, 0, count));
}

} // namespace

void TPPRecent::LoadFromFile(const std::string& name)
{
    Lines.clear();
    std::error_code error;
    if (!std::filesystem::exists(name, error)) return;
    if (auto lines = platform::LoadStringListUTF8(name)) Lines = std::move(*lines);
    // Entries without a header above them belong to no list, so a file that does not begin with
    // one is discarded whole.
    if (Lines.empty() || !IsHeader(Lines[0])) Lines.clear();
}

bool TPPRecent::SaveToFile(const std::string& name)
{
    auto live =
        std::count_if(Lines.begin(), Lines.end(), [](const std::string& s) { return IsLiveHeader(s); });
    // Walks from the oldest header and marks until the limit holds. Headers are counted, so one
    // name stored under several tags counts several times.
    for (std::string& line : Lines) {
        if (live <= kMaxSets) break;
        if (IsLiveHeader(line)) {
            line = kDropped;
            --live;
        }
    }
    std::vector<std::string> out;
    // The flag changes at headers and holds for the lines after them, which removes a dropped
    // header together with its entries.
    bool keep = true;
    for (const std::string& line : Lines) {
        if (IsHeader(line)) keep = IsLiveHeader(line);
        if (keep && !line.empty()) out.push_back(line);
    }
    std::error_code error;
    if (std::filesystem::exists(name, error)) {
        const auto current = platform::LoadStringListUTF8(name);
        // An unchanged file is not written again.
        if (current && *current == out) return true;
    }
    return platform::SaveStringListUTF8(name, out, false);
}

void TPPRecent::StoreList(const std::string& name, int32_t tag, const std::vector<std::string>& entries)
{
    if (tag < kMinTag || tag > kMaxTag) return;
    const std::string header = RecentHeaderOf(name, tag);
    // RestoreList takes the first match, so the older header must be marked or it would hide the
    // new list. Its entries remain until the next save.
    for (std::string& line : Lines)
        if (line == header) line = kDropped;
    Lines.push_back(header);
    Lines.insert(Lines.end(), entries.begin(), entries.end());
}

void TPPRecent::RestoreList(const std::string& name, int32_t tag, std::vector<std::string>& entries) const
{
    if (tag < kMinTag || tag > kMaxTag) return;
    const auto header = std::find(Lines.begin(), Lines.end(), RecentHeaderOf(name, tag));
    if (header == Lines.end()) return;
    // Appends to what the caller already has, and stops at an empty line or at the next header,
    // live or dropped.
    for (auto it = header + 1; it != Lines.end() && !it->empty() && !IsHeader(*it); ++it)
        entries.push_back(*it);
}

void TPPRecent::GetNames(std::vector<std::string>& names, const std::string& firstItem) const
{
    names.clear();
    names.push_back(firstItem);
    for (const std::string& line : Lines) {
        // A dropped header is exactly three characters long and falls out here.
        if (line.size() <= kNameStart || line[0] != '*') continue;
        std::string name = Utf8Left(std::string_view(line).substr(kNameStart), kMaxNameLength);
        // Lists of one name under different tags give a single item. Inserting behind firstItem
        // reverses the order of the lines.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.insert(names.begin() + 1, std::move(name));
    }
}

std::string TPPRecent::DescribeList(int32_t files, int32_t extra, const std::string& firstName,
                                    const std::string& lastName)
{
    if (files + extra <= 0) return {};
    std::string counts = "[" + std::to_string(files);
    if (extra > 0) counts += "+" + std::to_string(extra);
    counts += "]";
    // With masters alone, say three, the caption is the translated "NoName" and "[0+3]".
    if (files == 0) return Translate("NoName") + counts;
    // A path's folder never takes part in the caption.
    const std::string first(BeforeFirstDot(ExtractFileName(firstName)));
    std::string last(BeforeFirstDot(ExtractFileName(lastName)));
    if (files == 1) {
        // Names of up to 19 characters stay whole; longer ones shrink to 17 and "..". The counts
        // are added after the cut, so they remain visible.
        if (Utf8Length(first) >= 20) return Utf8Left(first, 17) + ".." + counts;
        return first + counts;
    }
    // Equal lengths are needed because std::mismatch reads as many bytes of the last name as the
    // first one has.
    if (first.size() == last.size()) {
        // The last name shows only from where it differs, with the whole
        // number it differs in.
        size_t i = std::mismatch(first.begin(), first.end(), last.begin()).first - first.begin();
        if (i > 0 && i < last.size() && IsDigitChar(static_cast<unsigned char>(last[i - 1]))) --i;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back to its lead byte
        // keeps the cut from splitting it.
        while (i > 0 && i < last.size() && (static_cast<unsigned char>(last[i]) & 0xC0) == 0x80)
            --i;
        last = last.substr(std::min(i, last.size()));
    }
    std::string caption = first + "-" + last;
    // The cut to 16 characters plus ".." gives 18 again, the longest caption left whole.
    if (Utf8Length(caption) > 18) caption = Utf8Left(caption, 16) + "..";
    return caption + counts;
}

} // namespace ov
