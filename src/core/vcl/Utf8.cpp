/*
 * Converts between UTF-8, UTF-16 and Latin-1 and measures or cuts UTF-8 by characters or UTF-16
 * units. Reading rests on Utf8Next, which accepts any bytes and moves forward by at least one, so
 * the loops built on it end. Writing UTF-8 rests on Utf8Append, which turns codes that are not
 * characters into U+FFFD, so its output is well-formed.
 */
#include "vcl/Utf8.h"

#include <algorithm>
#include <cstdint>

namespace ov {

namespace {
bool IsContinuation(uint8_t b)
{
    return (b & 0xC0u) == 0x80u;
}
} // namespace

// pos must lie inside the text: the lead byte is read without a check. Afterwards pos is at the
// start of the next character or at the end.
char32_t Utf8Next(std::string_view text, size_t& pos)
{
    const auto byteAt = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byteAt(pos);
    if (lead < 0x80u) {
        ++pos;
        return lead;
    }
    size_t extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((lead & 0xE0u) == 0xC0u) {
        extra = 1;
        cp = lead & 0x1Fu;
        // The smallest code that needs this length. 0xC0 0x80 decodes to 0, below 0x80, and is
        // refused as overlong.
        min = 0x80;
    } else if ((lead & 0xF0u) == 0xE0u) {
        extra = 2;
        cp = lead & 0x0Fu;
        min = 0x800;
    } else if ((lead & 0xF8u) == 0xF0u) {
        extra = 3;
        cp = lead & 0x07u;
        min = 0x10000;
    }
    // A continuation byte or one from 0xF8 up leaves extra at 0 and is invalid as a lead. The
    // length test also keeps the loop from reading past the end.
    bool valid = extra > 0 && pos + extra < text.size();
    for (size_t i = 1; valid && i <= extra; ++i) {
        valid = IsContinuation(byteAt(pos + i));
        // Each continuation byte adds six bits: for 0xC3 0xA9, 3 shifted by 6 plus 0x29 gives
        // 0xE9, "é".
        cp = (cp << 6) | (byteAt(pos + i) & 0x3Fu);
    }
    // Overlong forms, encoded surrogates and values past U+10FFFF are not
    // characters: their lead byte falls back to Latin-1 like any stray byte.
    if (!valid || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        // Only the lead byte is consumed, so the bytes after it are read afresh: a cut-off 0xE2
        // 0x82 yields U+00E2, then U+0082.
        ++pos;
        return lead;
    }
    pos += extra + 1;
    return cp;
}

size_t Utf8Length(std::string_view text)
{
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count)
        Utf8Next(text, pos);
    return count;
}

// A count beyond the text gives its size, so the result is always a valid argument for substr.
size_t Utf8Offset(std::string_view text, size_t count)
{
    size_t pos = 0;
    for (size_t i = 0; i < count && pos < text.size(); ++i)
        Utf8Next(text, pos);
    return pos;
}

// Start counts from 1, and 0 is taken as 1. A start past the end gives an empty view; the result
// points into the caller's text.
std::string_view Utf8Copy(std::string_view text, size_t start, size_t count)
{
    const size_t from = Utf8Offset(text, start > 0 ? start - 1 : 0);
    const std::string_view rest = text.substr(from);
    return rest.substr(0, Utf8Offset(rest, count));
}

size_t Utf16Length(std::string_view text)
{
    size_t count = 0;
    ForEachUtf16Unit(text, [&count](char16_t) { ++count; });
    return count;
}

size_t Utf8OffsetOfUtf16(std::string_view text, size_t units)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = pos;
        const size_t width = Utf8Next(text, next) >= 0x10000 ? 2 : 1;
        // A character outside the BMP is not split: with one unit left before it, the offset stays
        // at its first byte.
        if (width > units) break;
        units -= width;
        pos = next;
    }
    return pos;
}

void Utf8Append(std::string& out, char32_t ch)
{
    // Must come before the length is chosen, or a surrogate would be written as three bytes that
    // are not valid UTF-8.
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        // U+20AC gives 0xE2, 0x82, 0xAC: its top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// Well-formed UTF-8 comes out unchanged, and a text mixing both encodings is settled byte by byte.
std::string Utf8FromUtf8OrLatin1(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t pos = 0; pos < bytes.size();) {
        // Utf8Next gives a stray byte as its own code, which is its Latin-1 reading.
        Utf8Append(out, Utf8Next(bytes, pos));
    }
    return out;
}

// Unlike Utf8FromUtf8OrLatin1, this does not look for UTF-8: 0xC3 0xA9 becomes two characters.
std::string Utf8FromLatin1(std::string_view bytes)
{
    // ASCII, as nearly every text is, stays as it is.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes)
        Utf8Append(out, static_cast<unsigned char>(c));
    return out;
}

namespace {

// Count code units, each read by UnitAt(i), in UTF-8: a high surrogate takes
// the low one after it; a surrogate left without its partner becomes U+FFFD.
template <class UnitAtFn> std::string Utf8FromUnits(size_t count, UnitAtFn unitAt)
{
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            const char32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
                Utf8Append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A lone surrogate passes through here and Utf8Append makes it U+FFFD.
        Utf8Append(out, unit);
    }
    return out;
}

} // namespace

std::string Utf8FromUtf16(std::string_view bytes, bool bigEndian)
{
    const auto unitAt = [&](size_t i) {
        const auto first = static_cast<uint8_t>(bytes[2 * i]);
        const auto second = static_cast<uint8_t>(bytes[2 * i + 1]);
        // The bytes 0x41 0x00 are "A" in little-endian order but U+4100 in big-endian order.
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::string out = Utf8FromUnits(bytes.size() / 2, unitAt);
    // An odd last byte is half a unit; it shows as U+FFFD instead of vanishing.
    if (bytes.size() % 2 != 0) Utf8Append(out, 0xFFFD);
    return out;
}

std::string Utf8FromUtf16(std::u16string_view units)
{
    return Utf8FromUnits(units.size(), [&](size_t i) { return static_cast<char32_t>(units[i]); });
}

std::u16string Utf16FromUtf8(std::string_view text)
{
    // A text never has more UTF-16 units than UTF-8 bytes.
    std::u16string out(text.size(), u'\0');
    size_t count = 0;
    for (size_t pos = 0; pos < text.size();) {
        // ASCII runs straight through; the rest as ForEachUtf16Unit reads it.
        size_t next = pos;
        while (next < text.size() && static_cast<unsigned char>(text[next]) < 0x80u)
            out[count++] = static_cast<char16_t>(text[next++]);
        if (next == text.size()) break;
        const char32_t ch = Utf8Next(text, next);
        if (ch >= 0x10000) {
            // The reverse of the joining in Utf8FromUnits: U+1F600 less 0x10000 is 0xF600, whose
            // upper bits give 0xD83D and lower ten 0xDE00.
            out[count++] = static_cast<char16_t>(0xD800u + ((ch - 0x10000u) >> 10));
            out[count++] = static_cast<char16_t>(0xDC00u + ((ch - 0x10000u) & 0x3FFu));
        } else {
            out[count++] = static_cast<char16_t>(ch);
        }
        pos = next;
    }
    // Cuts off the unused tail, since multi-byte characters fill fewer units than they have bytes.
    out.resize(count);
    return out;
}

} // namespace ov
