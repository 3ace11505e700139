#include "ui/LanguageFile.h"

#include "platform/FolderListing.h"
#include "platform/TextFileUTF8.h"
#include "vcl/Utf8.h"

#include <algorithm>

namespace ov {

namespace {

std::string ReplaceLineBreakMarks(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '^' && i + 1 < line.size() && line[i + 1] == 'p') {
            out += "\r\n";
            ++i;
        } else {
            out += line[i];
        }
    }
    return out;
}

// Blanks and control characters are all ASCII, so bytes can be tested.
bool IsBlankOrControlOnly(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) <= ' '; });
}

} // namespace

uint32_t LangTextHash(std::string_view text)
{
    uint32_t h = 7;
    uint32_t i = 0;
    ForEachUtf16Unit(text, [&](char16_t unit) {
        h += (79u + 13u * i) * (unit & 0xFFu);
        ++i;
    });
    return h;
}

bool IsValidLanguageCode(std::string_view code)
{
    return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

std::string FindLanguageFile(const std::string& folder, std::string_view code)
{
    if (!IsValidLanguageCode(code)) return {};
    std::string name(LanguageFilePrefix);
    name += code;
    name += LanguageFileExtension;
    return platform::FindFolderFile(folder, name);
}

TLanguageFile::TLanguageFile(const std::vector<std::string>& lines) : lineCount_(lines.size())
{
    for (const std::string& raw : lines) {
        const std::string line = ReplaceLineBreakMarks(raw);
        const size_t equals = line.find('=');
        // A line without "=" has the empty key, which no text matches.
        if (equals == std::string::npos || equals == 0) continue;
        std::string_view value = std::string_view(line).substr(equals + 1);
        value = value.substr(0, Utf8OffsetOfUtf16(value, MaxTranslationLength));
        TEntry& entry = entries_[line.substr(0, equals)];
        if (IsBlankOrControlOnly(value)) {
            entry.Value.clear();
        } else {
            entry.Value = value;
            entry.Found = true;
        }
    }
}

std::optional<TLanguageFile> TLanguageFile::Load(const std::string& fileName)
{
    const auto lines = platform::LoadStringListUTF8(fileName);
    if (!lines) return std::nullopt;
    return TLanguageFile(*lines);
}

TTranslation TLanguageFile::Lookup(std::string_view text) const
{
    const auto it = entries_.find(text);
    if (it == entries_.end()) return {std::string(text), false};
    const TEntry& entry = it->second;
    return {entry.Value.empty() ? std::string(text) : entry.Value, entry.Found};
}

} // namespace ov
