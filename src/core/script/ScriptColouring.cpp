/*
 * Splits one script line into coloured spans and finds search matches in it. A single pass over
 * the characters moves between four states, and the keyword table is consulted only when a word
 * ends at a blank, a colon, an apostrophe or the end of the line. Each call starts afresh, so
 * nothing carries over from one line to the next.
 */
#include "script/ScriptColouring.h"

#include <array>
#include <string>

namespace ov {

namespace {

// All entries are lower case, as IsScriptKeyword lowers the word before comparing. The size has to
// follow the list: too small does not compile, too large leaves empty entries.
constexpr std::array<std::string_view, 29> kScriptKeywords = {
    "to",    "if",    "or",    "for",    "sub",    "dim",      "mod",      "not",      "and",         "cls",
    "end",   "goto",  "exit",  "else",   "step",   "next",     "then",     "gosub",    "endif",       "while",
    "break", "input", "print", "endsub", "return", "continue", "endwhile", "function", "endfunction",
};

char16_t ColouringUpperAscii(char16_t c)
{
    // Characters outside a to z pass unchanged, so accented letters never count as word letters in
    // ScriptLineSpans.
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

char16_t ColouringLowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

} // namespace

bool IsScriptKeyword(std::string_view word)
{
    // The bounds are the lengths of the shortest and longest keywords, "to" and "endfunction". A
    // longer keyword added to the table needs a higher limit here.
    if (word.size() < 2 || word.size() > 11) return false;
    std::string lower(word);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    for (const std::string_view keyword : kScriptKeywords)
        if (keyword == lower) return true;
    return false;
}

std::vector<TScriptSpan> ScriptLineSpans(std::u16string_view line)
{
    enum
    {
        Between,
        InWord,
        InString,
        InOther
    } state = Between;
    std::vector<TScriptSpan> spans;
    int32_t start = 0;
    const int32_t length = static_cast<int32_t>(line.size());
    // Runs one step past the end, where the NUL character counts as a blank and closes a word that
    // reaches the end of the line.
    for (int32_t i = 0; i <= length; ++i) {
        const char16_t c = i < length ? ColouringUpperAscii(line[static_cast<size_t>(i)]) : u'\0';
        // Comes before the apostrophe test, so an apostrophe inside a string does not start a
        // comment.
        if (state == InString) {
            if (c == u'"') {
                // The 1 takes in the closing quote: a string from position 4 to 7 has length 4.
                spans.push_back({start, i - start + 1, skString});
                // A word glued to the closing quote is not coloured; a blank or colon has to come
                // first.
                state = InOther;
            }
            continue;
        }
        if (c == u'\'') {
            if (state == InWord) {
                std::string word;
                // Only ASCII letters keep the state InWord, so narrowing each character to char
                // loses nothing.
                for (int32_t k = start; k < i; ++k)
                    word += static_cast<char>(line[static_cast<size_t>(k)]);
                if (IsScriptKeyword(word)) spans.push_back({start, i - start, skKeyword});
            }
            spans.push_back({i, length - i, skComment});
            return spans;
        }
        // Opening a string drops a word in progress, so print"x" colours the string but not print.
        if (c == u'"') {
            state = InString;
            start = i;
            continue;
        }
        const bool ends = c <= 32 || c == u':';
        switch (state) {
        case Between:
            if (c >= u'A' && c <= u'Z') {
                state = InWord;
                start = i;
            } else if (!ends) {
                state = InOther;
            }
            break;
        case InWord:
            if (c >= u'A' && c <= u'Z') break;
            if (ends) {
                std::string word;
                for (int32_t k = start; k < i; ++k)
                    word += static_cast<char>(line[static_cast<size_t>(k)]);
                if (IsScriptKeyword(word)) spans.push_back({start, i - start, skKeyword});
                state = Between;
            } else {
                // The rest of the run is skipped up to the next blank or colon, so the letters
                // after the digit in a1if do not start a new word.
                state = InOther;
            }
            break;
        case InOther:
            if (ends) state = Between;
            break;
        case InString:
            break;
        }
    }
    return spans;
}

std::vector<int32_t> ScriptSearchMatches(std::u16string_view line, std::u16string_view needle)
{
    std::vector<int32_t> matches;
    if (needle.empty()) return matches;
    // Only the line is lowered; a needle with capitals A to Z finds nothing.
    std::u16string lower(line);
    for (char16_t& c : lower)
        c = ColouringLowerAscii(c);
    for (size_t from = 0; matches.size() < 20;) {
        const size_t at = lower.find(needle, from);
        if (at == std::u16string::npos) break;
        matches.push_back(static_cast<int32_t>(at));
        // Moving on by one character lets matches overlap: "aa" in "aaa" gives 0 and 1.
        from = at + 1;
    }
    return matches;
}

} // namespace ov
