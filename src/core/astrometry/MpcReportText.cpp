/*
 * Prepares the text of an observation report and settles small matters of the window that shows
 * it, such as save names, font step and droppable files. A new header starts from the template in
 * the options, gets its date filled in, is split into lines and then has its tail trimmed. The
 * observatory code and the need for a fresh ADES header are both worked out from the lines
 * themselves, so no state is kept between calls.
 */
#include "astrometry/MpcReportText.h"

#include "base/FileNameHelpers.h"
#include "base/LineCodings.h"
#include "base/options/TObservatoryOptions.h"
#include "platform/TextFileUTF8.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <array>

namespace ov {

namespace {

constexpr size_t kCodeSearchLines = 11;

std::string TrimmedText(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    // A text of blanks alone has to leave here, because substr throws when its start lies past the
    // end.
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Every Pattern, in any case, replaced by Value.
std::string ReplaceAnyCase(const std::string& text, std::string_view pattern, const std::string& value)
{
    // Positions found in the lowercased copy are applied to the original text, so lowercasing must
    // keep every byte in its place. The pattern must not be empty, or the search would never
    // advance.
    const std::string lower = LowerCaseAscii(text);
    const std::string key = LowerCaseAscii(pattern);
    std::string result;
    size_t from = 0;
    for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, from)) {
        result.append(text, from, at - from);
        result += value;
        // The search resumes after the match in the original text, so an inserted value is not
        // searched again even if it contains the pattern.
        from = at + key.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

} // namespace

void TrimTrailingEmptyLines(std::vector<std::string>& lines)
{
    // An empty list stays empty, whereas a list of nothing but empty lines shrinks to a single
    // one.
    if (lines.empty()) return;
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    lines.emplace_back();
}

std::vector<std::string> NewMpcReportLines(const TObservatoryOptions& options, double now)
{
    std::string text = options.FormatADES ? options.MPCReportAdes : options.MPCReport;
    if (options.FormatADES) {
        const std::string created = "! report created on ";
        const size_t at = text.find(created);
        if (at != std::string::npos) text.replace(at, created.size(), "! line Report created on ");
    }
    // In this format "nn" stands for minutes, because "mm" is already the month.
    text = ReplaceAnyCase(text, "%DATE", vcl::FormatDateTime("yyyy/mm/dd hh:nn", now));
    std::vector<std::string> lines = platform::SplitLines(DecodeLineBreaks(text));
    TrimTrailingEmptyLines(lines);
    return lines;
}

std::string ObservatoryCodeOf(const std::vector<std::string>& lines)
{
    const size_t n = std::min(lines.size(), kCodeSearchLines);
    for (size_t i = 0; i < n; ++i) {
        const std::string lower = LowerCaseAscii(lines[i]);
        // The match uses the lowercased line but the code is cut from the original, so its case
        // survives: "COD 703" gives "703".
        if (lower.starts_with("cod ")) return TrimmedText(std::string_view(lines[i]).substr(3, 6));
        if (lower.starts_with("! mpccode ")) return TrimmedText(std::string_view(lines[i]).substr(10, 4));
    }
    return "???";
}

std::vector<std::string> AdesLinesToAppend(const std::vector<std::string>& lines, const std::string& line,
                                           const std::string& header)
{
    // Searching from the end finds the header now in force; an identical one further up does not
    // count once a different one has followed it.
    const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
        return l.starts_with("provID") || l.starts_with("permID");
    });
    if (last == lines.rend() || *last != header) return {header, line};
    return {line};
}

std::string TextSaveName(const std::string& name, bool adesReport)
{
    // An extension already present is kept even if it does not suit the format, so "a.txt" stays
    // "a.txt" for ADES.
    if (!LowerCaseFileExt(name).empty()) return name;
    return name + (adesReport ? ".psv" : ".txt");
}

int32_t StepReportFontDelta(int32_t delta, int32_t step)
{
    // At a limit the step has no effect: 6 plus 1 stays 6.
    return std::clamp(delta + step, -3, 6);
}

std::string CaretPositionText(std::string_view line, std::string_view column, int32_t row, int32_t col)
{
    return vcl::Format("%s: %2d   %s: %2d", {line, row, column, col});
}

bool IsDroppableTextFile(const std::string& path)
{
    static constexpr std::array<std::string_view, 9> kExtensions = {".bas", ".txt", ".sta", ".pal", ".log",
                                                                    ".psv", ".csv", ".ini", ".htm"};
    const std::string ext = LowerCaseFileExt(path);
    return std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end();
}

} // namespace ov
