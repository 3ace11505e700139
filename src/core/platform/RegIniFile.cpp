/*
 * Edits an ini file as a plain list of text lines: a write replaces or inserts one line and leaves
 * the others as they were read. Readers and writers share one linear search, FindKey, which on a
 * miss also tells where a new key belongs. Writes set modified_, and UpdateFile saves the list
 * only when that flag is up.
 */
#include "platform/RegIniFile.h"

#include "platform/TextFileUTF8.h"

#include <charconv>
#include <strings.h>

namespace ov::platform {

namespace {

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool IsSectionLine(std::string_view line)
{
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

} // namespace

TRegIniFile::TRegIniFile(std::string fileName) : fileName_(std::move(fileName))
{
    if (auto lines = LoadStringListUTF8(fileName_)) lines_ = std::move(*lines);
}

// Only the first section of that name is searched, since the next header ends the loop. With lines
// "[A]", "x=1", "[B]", looking for y in A returns -1 with sectionEnd 1; an unknown section leaves
// sectionEnd at -1.
int32_t TRegIniFile::FindKey(std::string_view section, std::string_view key, int32_t& sectionEnd) const
{
    sectionEnd = -1;
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view line = lines_[i];
        if (IsSectionLine(line)) {
            if (inSection) return -1;
            inSection = SameName(line.substr(1, line.size() - 2), section);
            if (inSection) sectionEnd = static_cast<int32_t>(i);
            continue;
        }
        if (!inSection) continue;
        sectionEnd = static_cast<int32_t>(i);
        const size_t eq = line.find('=');
        // The key is not trimmed, so "Key =1" does not match "Key".
        if (eq != std::string_view::npos && SameName(line.substr(0, eq), key)) return static_cast<int32_t>(i);
    }
    return -1;
}

std::string TRegIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const
{
    int32_t end = 0;
    const int32_t line = FindKey(section, key, end);
    if (line < 0) return std::string(defaultValue);
    // Cuts at the first '=', so a value may itself contain '='.
    return lines_[line].substr(lines_[line].find('=') + 1);
}

int32_t TRegIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const
{
    const std::string text = ReadString(section, key, "");
    int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // The number must fill the whole text: "12a", " 5", "+5" and values beyond 32 bits give the
    // default.
    return ec == std::errc() && ptr == last && !text.empty() ? value : defaultValue;
}

void TRegIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    std::string line(key);
    line += '=';
    line += value;
    int32_t end = 0;
    const int32_t found = FindKey(section, key, end);
    if (found >= 0) {
        // An identical line leaves modified_ alone and so spares a save.
        if (lines_[found] == line) return;
        lines_[found] = std::move(line);
    } else if (end >= 0) {
        lines_.insert(lines_.begin() + end + 1, std::move(line));
    } else {
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(std::move(line));
    }
    modified_ = true;
}

void TRegIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

bool TRegIniFile::UpdateFile()
{
    if (!modified_) return true;
    // A failed save keeps modified_ set, so a later call tries again.
    if (!SaveStringListUTF8(fileName_, lines_, false)) return false;
    modified_ = false;
    return true;
}

} // namespace ov::platform
