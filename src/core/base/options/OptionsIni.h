#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// Options objects kept as sections of an ini-style text: "[" + section name +
// "]", then one line Name=value per field. The options file holds all of them;
// an observatory or demosaic configuration file holds one.

// "[" + ClassName without its first character ("T") + the index in decimal
// when it is above 0 + "]": ("TFileOptions", 0) gives "[FileOptions]",
// ("TFocuserOptions", 2) gives "[FocuserOptions2]".
std::string OptionsSectionName(std::string_view className, int32_t index);

template <OptionsClass T> std::string OptionsSectionName(const T&, int32_t index)
{
    return OptionsSectionName(T::ClassName, index);
}

// The index of the line that begins with Key followed by "=" (case counts),
// searching from line Start on; -1 when none. Lines of 2 characters or fewer
// are skipped, and the first longer line that begins with "[" (the next
// section) ends the search.
int32_t FindKeyInSection(std::string_view key, const std::vector<std::string>& lines, int32_t start);

// The index of the first line that equals the section line of (ClassName,
// Index) without regard to case (the whole line, blanks count); -1 when none.
int32_t FindSectionLine(const std::vector<std::string>& lines, std::string_view className, int32_t index);

// Sets the fields of Object from its section in Lines. Each field is read from
// the first line of its key in the section; the text after the first "=" is
// converted by the field's kind. A missing section, a missing key or a value
// that does not convert leaves the field as it was; nothing is reported.
template <OptionsClass T>
void IniReadObjectFields(const std::vector<std::string>& lines, T& object, int32_t index)
{
    const int32_t section = FindSectionLine(lines, T::ClassName, index);
    if (section < 0) return;
    for (const TOptionsField<T>& field : T::Fields()) {
        const int32_t line = FindKeyInSection(field.Name, lines, section + 1);
        if (line >= 0) field.Read(object, std::string_view(lines[line]).substr(field.Name.size() + 1));
    }
}

// Appends an empty line, the section line of Object and one line Name=value
// per field in declaration order. A field whose name ends in "_" is kept out
// of the file.
template <OptionsClass T>
void IniWriteObjectFields(std::vector<std::string>& lines, const T& object, int32_t index)
{
    lines.emplace_back();
    lines.push_back(OptionsSectionName(T::ClassName, index));
    for (const TOptionsField<T>& field : T::Fields()) {
        if (field.Name.ends_with('_')) continue;
        std::string line(field.Name);
        line += '=';
        line += field.Text(object);
        lines.push_back(std::move(line));
    }
}

// The lines of the file Path read as UTF-8; empty when it does not exist or
// cannot be read.
std::vector<std::string> LoadStringListIfExists(const std::string& path);

// Both lists have the same lines in the same order (case counts).
bool SameStringLists(const std::vector<std::string>& a, const std::vector<std::string>& b);

// Writes Lines to Path as UTF-8 with byte-order mark and CR LF line ends,
// unless the file already holds exactly these lines: then it is left as it
// was, time stamp included. False only when a needed write failed; the old
// file then keeps its text.
bool SaveStringListIfChanged(const std::string& path, const std::vector<std::string>& lines);

} // namespace ov
