#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ov {

// Code-point access to the program's UTF-8 texts, for the helpers that count,
// find or cut characters. A byte that does not begin a well-formed sequence
// counts as one character whose code is the byte itself (Latin-1), the same
// reading the text-file readers give such bytes; no text is ever rejected.

// The code point that starts at byte Pos; Pos moves past it.
char32_t Utf8Next(std::string_view text, size_t& pos);

// The number of characters of Text.
size_t Utf8Length(std::string_view text);

// The byte offset of character number Count (0-based), or the text's size
// when it has no more than Count characters.
size_t Utf8Offset(std::string_view text, size_t count);

// Up to Count characters from character Start (counted from 1; 0 counts as 1)
// on: fewer at the end of the text, none when Start lies beyond it.
std::string_view Utf8Copy(std::string_view text, size_t start, size_t count);

// Calls Emit with each UTF-16 code unit of Text in order, for the rules that
// count or hash texts the way the program's file formats define them: a
// character beyond U+FFFF gives its two surrogates, a stray byte its Latin-1
// code (as Utf8Next reads it).
template <class F> void ForEachUtf16Unit(std::string_view text, F&& emit)
{
    for (size_t pos = 0; pos < text.size();) {
        const char32_t ch = Utf8Next(text, pos);
        if (ch >= 0x10000) {
            emit(static_cast<char16_t>(0xD800u + ((ch - 0x10000u) >> 10)));
            emit(static_cast<char16_t>(0xDC00u + ((ch - 0x10000u) & 0x3FFu)));
        } else {
            emit(static_cast<char16_t>(ch));
        }
    }
}

// The number of UTF-16 code units of Text.
size_t Utf16Length(std::string_view text);

// The byte offset where the longest start of Text with at most Units UTF-16
// code units ends. Characters stay whole: one whose surrogate pair would
// cross the limit is left out.
size_t Utf8OffsetOfUtf16(std::string_view text, size_t units);

// Appends Ch in UTF-8; a surrogate or a value beyond U+10FFFF appends U+FFFD.
void Utf8Append(std::string& out, char32_t ch);

// Bytes read as UTF-8 made into well-formed UTF-8: every byte that does not
// belong to a well-formed sequence is taken as its Latin-1 character, so a
// file written in an 8-bit code page still reads with its accents.
std::string Utf8FromUtf8OrLatin1(std::string_view bytes);

// Latin-1 bytes in UTF-8: every byte is the character of the same code, so
// an 8-bit text (a FITS card) reads the same whatever its bytes hold.
std::string Utf8FromLatin1(std::string_view bytes);

// UTF-16 bytes in UTF-8. A surrogate without its partner and a lone byte at
// the end each become U+FFFD.
std::string Utf8FromUtf16(std::string_view bytes, bool bigEndian);

// UTF-16 code units in UTF-8; a surrogate without its partner becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view units);

// Text in UTF-16 code units, read as ForEachUtf16Unit reads it.
std::u16string Utf16FromUtf8(std::string_view text);

} // namespace ov
