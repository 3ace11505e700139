/*
 * Packs text into a single line and unpacks it again, in two independent ways. The line-break pair
 * replaces bytes one for one in a copy, so the length never changes. The escape pair walks the
 * text and builds a new string, with AppendHex writing the digit groups that HexGroup later reads.
 * Neither way reports an error: a malformed escape shows up only as a question mark in the result.
 */
#include "base/LineCodings.h"

#include "vcl/Utf8.h"

#include <charconv>
#include <cstdint>

namespace ov {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string& out, uint32_t value, int digits)
{
    // Starts at the highest digit, so leading zeros are kept: 10 in two digits gives "0A".
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xFu];
}

// Exactly Digits hexadecimal digits at Pos; -1 when they are not there.
int32_t HexGroup(std::string_view text, size_t pos, size_t digits)
{
    if (pos + digits > text.size()) return -1;
    const char* first = text.data() + pos;
    uint32_t v = 0;
    const auto r = std::from_chars(first, first + digits, v, 16);
    // The end pointer must match as well, because from_chars stops quietly at the first bad digit
    // and would take "4G" as 4.
    return r.ec == std::errc() && r.ptr == first + digits ? static_cast<int32_t>(v) : -1;
}

bool IsHighSurrogate(int32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(int32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::string EncodeLineBreaks(std::string_view text)
{
    std::string out(text);
    // Each byte is judged once by its original value, so a "|" just made from a line feed is not
    // turned into "/". Two replace passes in the wrong order would do that.
    for (char& c : out) {
        switch (c) {
        case '\n':
            c = '|';
            break;
        case '\r':
            c = '`';
            break;
        case '`':
            c = '\'';
            break;
        case '|':
            c = '/';
            break;
        default:
            break;
        }
    }
    return out;
}

std::string DecodeLineBreaks(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c == '`')
            c = '\r';
        else if (c == '|')
            c = '\n';
    }
    return out;
}

std::string EscapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const char32_t c = Utf8Next(text, pos);
        if (c >= 32 && c <= 126 && c != '%') {
            out += static_cast<char>(c);
        } else if (c < 256) {
            out += '%';
            AppendHex(out, c, 2);
        } else if (c < 0x10000) {
            out += "%u";
            AppendHex(out, c, 4);
        } else {
            // U+1F600 leaves 0xF600 here: the upper bits 0x3D give D83D, the lower ten bits 0x200
            // give DE00.
            const uint32_t v = c - 0x10000;
            out += "%u";
            AppendHex(out, 0xD800 + (v >> 10), 4);
            out += "%u";
            AppendHex(out, 0xDC00 + (v & 0x3FF), 4);
        }
    }
    return out;
}

std::string UnescapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        int32_t code = -1;
        if (i + 1 < text.size() && text[i + 1] == 'u') {
            code = HexGroup(text, i + 2, 4);
            // The whole group is skipped even when its digits are bad. The index may then pass the
            // end of the text, which the length tests that follow allow for.
            i += 6;
            if (IsHighSurrogate(code) && i + 1 < text.size() && text[i] == '%' && text[i + 1] == 'u') {
                const int32_t low = HexGroup(text, i + 2, 4);
                // Without a matching low half the index stays put, so the second group is decoded
                // by itself in the next round.
                if (IsLowSurrogate(low)) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
            }
        } else {
            code = HexGroup(text, i + 1, 2);
            i += 3;
        }
        if (code < 0)
            out += '?';
        else
            Utf8Append(out, static_cast<char32_t>(code));
    }
    return out;
}

} // namespace ov
