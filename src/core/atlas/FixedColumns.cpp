/*
 * Reads numbers from fixed columns of a text line without copying the field. One template does the
 * digit loop for both integers and doubles, each with its own limit, and the signed reader builds
 * on the integer one. These readers accept damaged fields and return what they could read, so
 * IsWholeFixedNumber is the separate test for a complete field.
 */
#include "atlas/FixedColumns.h"

#include <algorithm>

namespace ov {

namespace {

// Limit: the largest value that may take one more digit. Columns past the
// line's end read as blanks, that is as zeros.
template <class T> T ParseFixedDigits(std::string_view line, int32_t first, int32_t width, T limit)
{
    T value = 0;
    if (first < 1 || width <= 0) return value;
    const size_t begin = static_cast<size_t>(first - 1);
    const size_t end = begin + static_cast<size_t>(width);
    // Splits the field at the line's end, and stays at begin when the field starts beyond it. With
    // "12" left of a four-column field, two digits are read and two zeros appended: 1200.
    const size_t inside = std::min(end, std::max(begin, line.size()));
    size_t i = begin;
    for (; i < inside; ++i) {
        const char c = line[i];
        if (c == '.') continue;
        // A character below '0' wraps to a large unsigned value, so the one test digit > 9 catches
        // both sides.
        const unsigned digit = c == ' ' ? 0u : static_cast<unsigned>(c - '0');
        if (digit > 9 || value > limit) return value;
        value = value * 10 + static_cast<T>(digit);
    }
    for (; i < end && value <= limit; ++i)
        value = value * 10;
    return value;
}

} // namespace

int32_t ParseFixedInt(std::string_view line, int32_t first, int32_t width)
{
    // 214748363 * 10 + 9 = 2147483639 still fits in 32 bits.
    return ParseFixedDigits<int32_t>(line, first, width, 214748363);
}

double ParseFixedNumber(std::string_view line, int32_t first, int32_t width)
{
    return ParseFixedDigits<double>(line, first, width, 1e300);
}

int32_t ParseFixedSignedInt(std::string_view line, int32_t first, int32_t width)
{
    if (FixedColumn(line, first) == '-') return -ParseFixedInt(line, first + 1, width - 1);
    return ParseFixedInt(line, first, width);
}

bool IsWholeFixedNumber(std::string_view line, int32_t first, int32_t width)
{
    if (first < 1 || width <= 0 || line.size() < static_cast<size_t>(first - 1 + width)) return false;
    const std::string_view field = line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(width));
    const size_t begin = field.find_first_not_of(' ');
    // A blank field is not a number here, though ParseFixedInt reads it as 0.
    if (begin == std::string_view::npos) return false;
    const std::string_view number = field.substr(begin, field.find_last_not_of(' ') + 1 - begin);
    bool digit = false;
    bool point = false;
    for (const char c : number) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // Blanks inside the number end up here too, as the outer ones were cut off: "1 2" is
            // refused.
            return false;
        }
    }
    return digit;
}

} // namespace ov
