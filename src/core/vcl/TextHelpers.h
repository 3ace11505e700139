#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// Small operations on texts and lists of lines. Texts are UTF-8; a character
// is a code point and character positions count from 1, list indexes from 0.
// Nothing here keeps state, so every function may be called from any thread.

// "0" to "9".
bool IsDigitChar(char32_t ch);
// "0" to "9" in one byte of a text.
constexpr bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
// "A" to "Z", and "a" to "z", in one byte of a text.
constexpr bool IsAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}
constexpr bool IsAsciiLower(char c)
{
    return c >= 'a' && c <= 'z';
}
// An ASCII letter, "A" to "Z" or "a" to "z".
bool IsLetterChar(char32_t ch);
// True for an empty text and for a text of characters with codes up to 32 only.
bool TextIsBlank(std::string_view text);
// The text holds at least one digit.
bool HasDigit(std::string_view text);
// The text without the characters of codes up to 32 at both ends, or at its
// end only.
std::string_view TrimText(std::string_view text);
std::string_view TrimRightText(std::string_view text);
// "a" to "z" made upper case; every other character stays as it is.
std::string UpperCaseAscii(std::string_view text);
// "A" to "Z" made lower case; every other character stays as it is.
std::string LowerCaseAscii(std::string_view text);
// The first character, when it is "a" to "z", becomes upper case.
void CapitalizeFirst(std::string& text);
// Every "&" removed (menu accelerator marks; "&&" disappears as well).
std::string StripAmpersands(std::string_view text);
// Position of the last occurrence of Ch, 0 when there is none.
int32_t LastCharPos(char32_t ch, std::string_view text);
// How often Ch occurs.
int32_t CountChar(char32_t ch, std::string_view text);
// The first character, Default for an empty text.
char32_t FirstCharOr(std::string_view text, char32_t defaultChar);
// Every From becomes To.
void ReplaceCharInPlace(std::string& text, char32_t from, char32_t to);

// h = 5381, then h = h * 33 + (low 8 bits of each UTF-16 code unit), wrapping
// in 32 bits; the result is h with the sign bit cleared. Hashing UTF-16 units
// keeps the values of texts with characters outside the BMP stable.
int32_t HashDJB2(std::string_view text);

// Every byte except the unreserved ASCII letters, digits, "-", ".", "_" and
// "~" written as "%" and two upper-case hexadecimal digits, so the text
// stays one value inside a query address ("a b&c" -> "a%20b%26c").
std::string PercentEncode(std::string_view text);

// A and B are equal when the case of ASCII letters is ignored.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// Index of the first line at or after Start that contains Text, ignoring the
// case of ASCII letters; -1 when there is none. A negative Start searches from
// the first line; an empty Text is found in no line.
int32_t FindLineContaining(std::string_view text, const std::vector<std::string>& lines, int32_t start);

// Deletes two blocks: first Count2 lines from the last line that contains
// Mark2, then Count1 lines from the index the last line that contains Mark1
// had before the call (case-sensitive; an empty mark is found nowhere).
// Nothing happens unless both marks are found. Both indexes are found before
// anything is deleted, so when the Mark2 block lies above the Mark1 line the
// second block is made of the lines that slid up into that index, and the
// Mark1 line itself may stay. Lines past the end of the list are ignored.
void DeleteMarkedLines(std::vector<std::string>& lines, std::string_view mark1, int32_t count1,
                       std::string_view mark2, int32_t count2);

} // namespace ov
