/*
 * Converts the operation list to and from its text file and to log lines. Saving formats each row
 * and compares the result with the file's present lines before writing; loading passes each
 * prefixed line to the parser, which drops malformed ones silently. Captions are not stored but
 * looked up again from the code, so a loaded list follows the current translation.
 */
#include "preprocessing/FilterList.h"

#include "base/history/HistoryCodes.h"
#include "platform/TextFileUTF8.h"
#include "ui/Translate.h"
#include "vcl/TextHelpers.h"

#include <charconv>
#include <filesystem>

namespace ov {

namespace {

constexpr std::string_view kLinePrefix = "Filter=";
// The code of a field that is not a number: no operation is offered under it.
constexpr int32_t kNoCode = 999;
// What a missing file reads as, so that it differs from any list.
constexpr std::string_view kMissingFile = "<//>";

// The whole trimmed field must be a number that fits: " 12 " gives 12, while "12x", an empty field
// or an overflowing one gives kNoCode.
int32_t CodeOf(std::string_view field)
{
    field = TrimText(field);
    int32_t code = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), code);
    return error == std::errc() && end == field.data() + field.size() ? code : kNoCode;
}

} // namespace

std::string TFilterListRow::TimingText() const
{
    return Translate(After ? "After" : "Before");
}

std::string FilterListItemText(const TFilterListRow& row)
{
    return std::to_string(row.Code) + "|" + row.Value + "|" + (row.After ? "1" : "0");
}

bool SaveFilterList(const std::vector<TFilterListRow>& rows, const std::string& fileName)
{
    // The marker stays in place when the file is missing or cannot be read, so even an empty list
    // then differs and gets written.
    std::vector<std::string> current{std::string(kMissingFile)};
    std::error_code error;
    if (std::filesystem::exists(fileName, error))
        if (auto lines = platform::LoadStringListUTF8(fileName)) current = std::move(*lines);
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const TFilterListRow& row : rows)
        lines.push_back(std::string(kLinePrefix) + FilterListItemText(row));
    // Compares all lines in order, so a foreign line or a changed row order also causes a rewrite.
    if (lines == current) return true;
    return platform::SaveStringListUTF8(fileName, lines, false);
}

void ParseFilterListItem(std::string_view text, std::vector<TFilterListRow>& rows)
{
    const size_t bar1 = text.find('|');
    if (bar1 == std::string_view::npos) return;
    const size_t bar2 = text.find('|', bar1 + 1);
    // For "7|1.5|1" the bars are at 1 and 5. A third bar is refused, so a value containing "|"
    // does not load.
    if (bar2 == std::string_view::npos || text.find('|', bar2 + 1) != std::string_view::npos) return;
    const std::string_view timing = text.substr(bar2 + 1);
    if (timing != "0" && timing != "1") return;
    const int32_t code = CodeOf(text.substr(0, bar1));
    if (!FilterKindIsPreprocessing(code)) return;
    TFilterListRow row;
    row.Code = code;
    row.Caption = Translate(FilterKindName(code));
    row.Value = std::string(text.substr(bar1 + 1, bar2 - bar1 - 1));
    row.After = timing == "1";
    rows.push_back(std::move(row));
}

void LoadFilterList(std::vector<TFilterListRow>& rows, const std::string& fileName)
{
    std::error_code error;
    if (!std::filesystem::exists(fileName, error)) return;
    // Cleared before reading: a file that exists but fails to load leaves the list empty, whereas
    // a missing one leaves the rows as they were.
    rows.clear();
    const auto lines = platform::LoadStringListUTF8(fileName);
    if (!lines) return;
    for (const std::string& line : *lines)
        if (line.starts_with(kLinePrefix))
            ParseFilterListItem(std::string_view(line).substr(kLinePrefix.size()), rows);
}

void FilterListLogLines(const std::vector<TFilterListRow>& rows, std::vector<std::string>& lines)
{
    // Appends, keeping what the log already holds.
    for (const TFilterListRow& row : rows)
        lines.push_back(" " + row.Caption + ": " + row.Value + " " + row.TimingText());
}

} // namespace ov
