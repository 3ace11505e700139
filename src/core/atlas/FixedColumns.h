#pragma once

#include <cstdint>
#include <string_view>

namespace ov {

// Numbers from the fixed columns of the orbit files. Columns count from 1;
// a column beyond the line's end reads as a blank.
//
// The characters of the field are taken in order: "." is skipped, a blank
// counts as the digit 0, and the first other character that is not a digit
// ends the number. So "188.70269" gives 18870269: a field with a fixed
// number of decimals yields its value times a power of ten. A field that
// begins with "-" gives 0.

inline char FixedColumn(std::string_view line, int32_t column)
{
    const size_t i = static_cast<size_t>(column - 1);
    return column >= 1 && i < line.size() ? line[i] : ' ';
}

// Digits that would take the value past 2^31 - 1 are not read.
int32_t ParseFixedInt(std::string_view line, int32_t first, int32_t width);
double ParseFixedNumber(std::string_view line, int32_t first, int32_t width);
// The value of the following columns negated when the first holds "-".
int32_t ParseFixedSignedInt(std::string_view line, int32_t first, int32_t width);
// The field lies inside the line and holds one unsigned number: blanks,
// digits with at most one ".", blanks, and at least one digit. Fields the
// readers above would read only in part ("12x.5", a line cut inside or
// before the field) are not whole.
bool IsWholeFixedNumber(std::string_view line, int32_t first, int32_t width);

namespace fixed_columns_detail {

// The reading of ParseFixedInt / ParseFixedNumber of a field that
// IsWholeFixedNumber accepts, checked on the way. Leading blanks are zeros
// that add nothing; trailing blanks are zeros that count.
template <class T>
[[gnu::always_inline]] inline bool ReadWholeFixedDigits(std::string_view line, int32_t first, int32_t width,
                                                        T limit, T& value)
{
    if (first < 1 || width <= 0 || line.size() < static_cast<size_t>(first - 1 + width)) return false;
    const char* p = line.data() + (first - 1);
    const char* const end = p + width;
    while (p < end && *p == ' ')
        ++p;
    T v = 0;
    bool digit = false;
    bool point = false;
    for (; p < end && *p != ' '; ++p) {
        if (*p == '.') {
            if (point) return false;
            point = true;
            continue;
        }
        const unsigned d = static_cast<unsigned>(*p - '0');
        if (d > 9) return false;
        digit = true;
        if (v <= limit) v = v * 10 + static_cast<T>(d);
    }
    if (!digit) return false;
    for (; p < end; ++p) {
        if (*p != ' ') return false;
        if (v <= limit) v = v * 10;
    }
    value = v;
    return true;
}

} // namespace fixed_columns_detail

// A whole field's number as ParseFixedInt / ParseFixedNumber read it, in
// one pass over the field; false (Value untouched) when the field is not
// whole. A file of a million lines is mostly these fields, so the reading
// is inlined where the widths are known.
inline bool ReadWholeFixedInt(std::string_view line, int32_t first, int32_t width, int32_t& value)
{
    // The largest value that may take one more digit below 2^31.
    return fixed_columns_detail::ReadWholeFixedDigits<int32_t>(line, first, width, 214748363, value);
}

inline bool ReadWholeFixedNumber(std::string_view line, int32_t first, int32_t width, double& value)
{
    // Up to 15 columns every step of the reading in doubles is exact (below
    // 2^53): the same value comes from fewer steps in integers.
    if (width > 15)
        return fixed_columns_detail::ReadWholeFixedDigits<double>(line, first, width, 1e300, value);
    int64_t digits = 0;
    if (!fixed_columns_detail::ReadWholeFixedDigits<int64_t>(line, first, width, INT64_MAX / 10, digits))
        return false;
    value = static_cast<double>(digits);
    return true;
}

} // namespace ov
