#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

struct TObservatoryOptions;

// The text of the "MPC Report" window: its header from the options'
// template, the observatory code it names, and where ADES lines go.

// The header of a new report at local time Now (TDateTime): the ADES
// template when FormatADES is set (its first "! report created on " made
// "! line Report created on "), else the 80-column one; every "%DATE", in
// any case, replaced by "yyyy/mm/dd hh:nn"; the stored "`" and "|" turned
// back into line breaks; trailing empty lines trimmed.
std::vector<std::string> NewMpcReportLines(const TObservatoryOptions& options, double now);

// Empty lines at the end removed, then one empty line appended (nothing for
// an empty text).
void TrimTrailingEmptyLines(std::vector<std::string>& lines);

// The code of the first of the first 11 lines that begins, in any case,
// with "cod " (its characters 4 to 9) or "! mpccode " (11 to 14), trimmed;
// "???" when none does.
std::string ObservatoryCodeOf(const std::vector<std::string>& lines);

// What AddReportLine appends for an ADES observation: Header first when the
// last "provID" or "permID" line differs from it (or there is none), then
// Line.
std::vector<std::string> AdesLinesToAppend(const std::vector<std::string>& lines, const std::string& line,
                                           const std::string& header);

// The name a text is saved under: a name without extension gets ".psv" in
// the report window when ADES is the format, else ".txt".
std::string TextSaveName(const std::string& name, bool adesReport);

// The report font's size step after Font + (Step 1) or Font - (-1), within
// -3..6; the font is 10 points plus the step.
int32_t StepReportFontDelta(int32_t delta, int32_t step);
inline constexpr int32_t kReportFontSize = 10;

// "Line: %2d   Column: %2d" (the two words given translated), from 1.
std::string CaretPositionText(std::string_view line, std::string_view column, int32_t row, int32_t col);

// Dropped files the text window opens: ".bas", ".txt", ".sta", ".pal",
// ".log", ".psv", ".csv", ".ini", ".htm" in any case.
bool IsDroppableTextFile(const std::string& path);

} // namespace ov
