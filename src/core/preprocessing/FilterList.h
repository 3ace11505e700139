#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// One extra image operation of a preprocessing run, as the window's operation
// list shows it: the operation's name, its value, whether it runs after the
// calibration (else before), and its operation code.
struct TFilterListRow
{
    std::string Caption;
    std::string Value;
    bool After = false;
    int32_t Code = 0;

    // The translated "After" or "Before".
    std::string TimingText() const;
};

// The extra-operations file holds one line "Filter=" + FilterListItemText per
// row and nothing else.

// Code + "|" + value + "|" + "1" after the calibration, "0" before.
std::string FilterListItemText(const TFilterListRow& row);
// Writes the rows' lines, only when they differ from the file's (a missing
// file always differs). False when a needed write failed.
bool SaveFilterList(const std::vector<TFilterListRow>& rows, const std::string& fileName);
// Adds the row of a line's text after "Filter=": exactly three fields split
// at "|", the third "0" or "1", the first (trimmed) the code of an operation
// offered in preprocessing. Anything else adds nothing.
void ParseFilterListItem(std::string_view text, std::vector<TFilterListRow>& rows);
// When the file exists: the rows of its "Filter=" lines in place of Rows.
void LoadFilterList(std::vector<TFilterListRow>& rows, const std::string& fileName);
// One run-log line per row: " " + caption + ": " + value + " " + timing.
void FilterListLogLines(const std::vector<TFilterListRow>& rows, std::vector<std::string>& lines);

} // namespace ov
