#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ov {

// The words the editor colours as keywords, ignoring case ("call", "rem",
// "true" and "false" are not among them).
bool IsScriptKeyword(std::string_view word);

enum TScriptSpanKind : uint8_t
{
    skKeyword,
    skString, // with its quotes
    skComment // from the apostrophe to the end of the line
};

struct TScriptSpan
{
    int32_t Start = 0; // 0-based character position
    int32_t Length = 0;
    TScriptSpanKind Kind = skKeyword;
    bool operator==(const TScriptSpan&) const = default;
};

// The coloured parts of one editor line. Words start with a letter and end
// at a blank (or control character), ":" or an apostrophe; a word that meets
// any other character first (a digit, ".", "$", "(") is no keyword. A string
// not closed on the line is not coloured.
std::vector<TScriptSpan> ScriptLineSpans(std::u16string_view line);

// The start positions of up to 20 occurrences of Needle (lower case) in the
// lower-cased Line, each search starting one character after the previous
// match's start.
std::vector<int32_t> ScriptSearchMatches(std::u16string_view line, std::u16string_view needle);

} // namespace ov
