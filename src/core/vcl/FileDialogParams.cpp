#include "vcl/FileDialogParams.h"

#include "vcl/TextHelpers.h"

#include <string_view>

namespace ov::vcl {

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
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

} // namespace ov::vcl
