/*
 * Finds sections and keys in the lines of an ini-style text, and loads and saves such texts as
 * lists of lines. FindSectionLine builds the wanted section line with OptionsSectionName and
 * returns its index; IniReadObjectFields in the header then starts FindKeyInSection on the line
 * after it, so the search begins inside the right section. Nothing is kept between calls: the
 * caller's list holds the text until SaveStringListIfChanged compares it with the file.
 */
#include "base/options/OptionsIni.h"

#include "platform/TextFileUTF8.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <algorithm>

namespace ov {

std::string OptionsSectionName(std::string_view className, int32_t index)
{
    std::string name = "[";
    // The test is needed because substr(1) on an empty view throws std::out_of_range; an empty
    // name with index 0 gives "[]".
    if (!className.empty()) name += className.substr(1);
    if (index > 0) name += OptionValueText(index);
    name += ']';
    return name;
}

int32_t FindKeyInSection(std::string_view key, const std::vector<std::string>& lines, int32_t start)
{
    // A negative start is raised to 0 first; converted to size_t as it is, it would become a huge
    // index and the loop would not run.
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Short lines count in characters ("[é" is two of them); two characters
        // take at most eight bytes.
        if (line.size() <= 8 && Utf8Length(line) <= 2) continue;
        // Empty lines were skipped above, so front() has a character to read. The skip also means
        // that a section line as short as "[]" does not end the search.
        if (line.front() == '[') return -1;
        // The "=" must follow the key at once, so ImagesColor (11 characters) does not match
        // "ImagesColorOnColor=False", where character 11 is "O". The size test comes first because
        // line[key.size()] needs a character there.
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == '=')
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t FindSectionLine(const std::vector<std::string>& lines, std::string_view className, int32_t index)
{
    const std::string section = OptionsSectionName(className, index);
    for (size_t i = 0; i < lines.size(); ++i)
        if (SameTextIgnoringCase(lines[i], section)) return static_cast<int32_t>(i);
    return -1;
}

std::vector<std::string> LoadStringListIfExists(const std::string& path)
{
    return platform::LoadStringListUTF8(path).value_or(std::vector<std::string>());
}

bool SameStringLists(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    return a == b;
}

bool SaveStringListIfChanged(const std::string& path, const std::vector<std::string>& lines)
{
    const auto stored = platform::LoadStringListUTF8(path);
    // A file that could not be loaded gives no list to compare with, so it goes on to the write,
    // even when the new list is empty.
    if (stored && SameStringLists(*stored, lines)) return true;
    return platform::SaveStringListUTF8(path, lines);
}

} // namespace ov
