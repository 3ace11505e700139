/*
 * Turns a dialog's filter text into entries and picks the extension for a typed name.
 * ParseDialogFilter cuts the text at "|" and each pattern list at ";". TypedNameExtension parses
 * the filter afresh on each call and weighs the chosen entry's patterns. The string views used in
 * between point into the caller's text, so results are copied into strings before they are
 * returned.
 */
#include "vcl/FileDialogParams.h"

#include "vcl/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace ov::vcl {

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        // A separator at the very end yields a last empty part, and an empty text yields one empty
        // part.
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The extension of a pattern that names one ("*.fit" gives "fit"); empty
// for "*", "*.*" and patterns with wildcards in the extension.
std::string_view PatternExtension(std::string_view pattern)
{
    // Three characters are the least that can hold "*." and an extension.
    if (pattern.size() < 3 || pattern.substr(0, 2) != "*.") return {};
    const std::string_view extension = pattern.substr(2);
    return extension.find_first_of("*?[") == std::string_view::npos ? extension : std::string_view();
}

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 127 may have.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

bool TFileDialogParams::operator==(const TFileDialogParams& other) const
{
    return Title == other.Title && Filter == other.Filter && FilterIndex == other.FilterIndex &&
           InitialDir == other.InitialDir && FileName == other.FileName && Files == other.Files &&
           DefaultExt == other.DefaultExt && MultiSelect == other.MultiSelect &&
           OverwritePrompt == other.OverwritePrompt;
}

std::vector<TDialogFilterItem> ParseDialogFilter(const std::string& filter)
{
    std::vector<TDialogFilterItem> items;
    if (filter.empty()) return items;
    const std::vector<std::string_view> parts = Split(filter, '|');
    // Advances by description and pattern pairs: "A|*.a|B" has three parts, so the loop stops
    // before "B".
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        TDialogFilterItem item{std::string(parts[i]), {}};
        for (std::string_view pattern : Split(parts[i + 1], ';')) {
            pattern = TrimText(pattern);
            if (!pattern.empty()) item.Patterns.emplace_back(pattern);
        }
        if (item.Patterns.empty()) item.Patterns.emplace_back("*");
        items.push_back(std::move(item));
    }
    return items;
}

std::string TypedNameExtension(const TFileDialogParams& params, int32_t filterIndex)
{
    const std::vector<TDialogFilterItem> items = ParseDialogFilter(params.Filter);
    // An index outside the list, as with an empty filter, falls back to DefaultExt.
    if (filterIndex < 1 || filterIndex > static_cast<int32_t>(items.size())) return params.DefaultExt;
    const std::vector<std::string>& patterns = items[static_cast<size_t>(filterIndex - 1)].Patterns;
    const auto listsDefault = [&params](const std::string& pattern) {
        // The catch-all patterns need their own tests, since PatternExtension returns nothing for
        // them.
        return pattern == "*" || pattern == "*.*" || SameText(PatternExtension(pattern), params.DefaultExt);
    };
    if (!params.DefaultExt.empty() && std::any_of(patterns.begin(), patterns.end(), listsDefault))
        return params.DefaultExt;
    // With DefaultExt "txt", the patterns "*.png;*.bmp" give "png".
    for (const std::string& pattern : patterns)
        if (const std::string_view extension = PatternExtension(pattern); !extension.empty())
            return std::string(extension);
    return params.DefaultExt;
}

} // namespace ov::vcl
