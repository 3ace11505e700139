/*
 * Scans and edits UTF-8 texts and lists of lines. Where only ASCII matters the loops go byte by
 * byte, since every byte of a multi-byte character is 0x80 or above and cannot be taken for an
 * ASCII letter, digit or "&"; where whole characters count they step with Utf8Next or
 * ForEachUtf16Unit. List searches go through two private helpers, one folding ASCII case and
 * running forward, the other exact and running from the end.
 */
#include "vcl/TextHelpers.h"

#include "vcl/Utf8.h"

#include <algorithm>
#include <utility>

namespace ov {

namespace {
// Every byte of a multi-byte character is above 32, so bytes will do.
bool IsBlankChar(char c)
{
    // Where char is signed, bytes from 0x80 up would compare as negative without the cast, and
    // trimming would eat accented letters.
    return static_cast<unsigned char>(c) <= 32;
}

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// std::search finds an empty text in any non-empty line, so FindLineContaining rules that case out
// first.
bool ContainsFolded(std::string_view line, std::string_view text)
{
    const auto equal = [](char a, char b) { return FoldAscii(a) == FoldAscii(b); };
    return std::search(line.begin(), line.end(), text.begin(), text.end(), equal) != line.end();
}

// Index of the last line that contains Mark, -1 when none does.
int32_t LastLineContaining(const std::vector<std::string>& lines, std::string_view mark)
{
    // find would report an empty mark at position 0 of the last line, and DeleteMarkedLines would
    // then delete there.
    if (mark.empty()) return -1;
    // The test reads i before lowering it, so three lines are visited as 2, 1, 0 and the unsigned
    // index is not used after wrapping.
    for (size_t i = lines.size(); i-- > 0;) {
        if (lines[i].find(mark) != std::string::npos) return static_cast<int32_t>(i);
    }
    return -1;
}
} // namespace

bool IsDigitChar(char32_t ch)
{
    return ch >= U'0' && ch <= U'9';
}

bool IsLetterChar(char32_t ch)
{
    return (ch >= U'A' && ch <= U'Z') || (ch >= U'a' && ch <= U'z');
}

bool TextIsBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsBlankChar);
}

bool HasDigit(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return IsDigitChar(static_cast<unsigned char>(c)); });
}

// The result is a view into the caller's text and lives only as long as that text.
std::string_view TrimRightText(std::string_view text)
{
    size_t end = text.size();
    while (end > 0 && IsBlankChar(text[end - 1]))
        --end;
    return text.substr(0, end);
}

std::string_view TrimText(std::string_view text)
{
    // Trimming the end first leaves a blank text empty, so the loop below stops at once.
    text = TrimRightText(text);
    size_t begin = 0;
    while (begin < text.size() && IsBlankChar(text[begin]))
        ++begin;
    return text.substr(begin);
}

std::string UpperCaseAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string LowerCaseAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

void CapitalizeFirst(std::string& text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
}

std::string StripAmpersands(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != '&') result += c;
    }
    return result;
}

// Counts characters, not bytes: the last "a" of "aéa" is at 3, though it is the fourth byte.
int32_t LastCharPos(char32_t ch, std::string_view text)
{
    int32_t found = 0;
    int32_t position = 0;
    for (size_t pos = 0; pos < text.size();) {
        ++position;
        if (Utf8Next(text, pos) == ch) found = position;
    }
    return found;
}

int32_t CountChar(char32_t ch, std::string_view text)
{
    int32_t count = 0;
    for (size_t pos = 0; pos < text.size();) {
        if (Utf8Next(text, pos) == ch) ++count;
    }
    return count;
}

char32_t FirstCharOr(std::string_view text, char32_t defaultChar)
{
    size_t pos = 0;
    // Utf8Next reads the byte at pos unchecked, so an empty text must not reach it.
    return text.empty() ? defaultChar : Utf8Next(text, pos);
}

// From and To may differ in byte length, so the text is rebuilt. A stray byte matches by its
// Latin-1 code: a lone 0xE9 is replaced when From is U+00E9.
void ReplaceCharInPlace(std::string& text, char32_t from, char32_t to)
{
    std::string result;
    result.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        if (Utf8Next(text, pos) == from) {
            Utf8Append(result, to);
        } else {
            // Copying the original bytes keeps stray non-UTF-8 bytes as they were.
            result.append(text, start, pos - start);
        }
    }
    text = std::move(result);
}

int32_t HashDJB2(std::string_view text)
{
    uint32_t h = 5381;
    // Unsigned arithmetic gives the defined wrap-around. "a" hashes to 5381 * 33 + 97 = 177670.
    ForEachUtf16Unit(text, [&h](char16_t unit) { h = h * 33u + (unit & 0xFFu); });
    return static_cast<int32_t>(h & 0x7FFFFFFFu);
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b)
{
    const auto equal = [](char x, char y) { return FoldAscii(x) == FoldAscii(y); };
    // The form with both ends compares lengths too, so "ab" and "abc" differ and nothing past the
    // shorter text is read.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), equal);
}

int32_t FindLineContaining(std::string_view text, const std::vector<std::string>& lines, int32_t start)
{
    if (text.empty()) return -1;
    // Raised to 0 before the cast, as -1 would turn into a huge index and skip every line.
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < lines.size(); ++i) {
        if (ContainsFolded(lines[i], text)) return static_cast<int32_t>(i);
    }
    return -1;
}

void DeleteMarkedLines(std::vector<std::string>& lines, std::string_view mark1, int32_t count1,
                       std::string_view mark2, int32_t count2)
{
    const int32_t b = LastLineContaining(lines, mark1);
    const int32_t c = LastLineContaining(lines, mark2);
    if (b < 0 || c < 0) return;
    // Each block from its last line back, lines past the end skipped. The
    // Mark2 block goes first and the Mark1 block keeps the index found before
    // it: when Mark2 lies above Mark1, the lines that slid up are the ones
    // deleted.
    const auto deleteBlock = [&lines](int32_t first, int32_t count) {
        // 64-bit, so a large count cannot overflow the sum; a count of 0 or less starts below
        // first and deletes nothing.
        for (int64_t i = int64_t{first} + count - 1; i >= first; --i)
            if (i < static_cast<int64_t>(lines.size())) lines.erase(lines.begin() + i);
    };
    // For the lines x, m2, m1, y with both counts 1, b is 2 and c is 1: m2 goes, then index 2 is
    // y, so x and m1 remain.
    deleteBlock(c, count2);
    deleteBlock(b, count1);
}

std::string PercentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            out += c;
        } else {
            // Each byte is escaped by itself, so "é" (0xC3 0xA9) becomes "%C3%A9".
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

} // namespace ov
