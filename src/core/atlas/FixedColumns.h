#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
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

// The value of eight ASCII digits, the first the highest; false when a
// byte is no digit.
[[gnu::always_inline]] inline bool EightDigits(uint64_t bytes, uint32_t& value)
{
    const uint64_t high = bytes & 0xF0F0F0F0F0F0F0F0u;
    const uint64_t carried = (bytes + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u;
    if ((high | (carried >> 4)) != 0x3333333333333333u) return false;
    uint64_t v = bytes & 0x0F0F0F0F0F0F0F0Fu;
    v = (v * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
    value = static_cast<uint32_t>(((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32);
    return true;
}

// A field of Width columns written as the orbit files write their elements:
// blanks, then digits with the point at column Point of the field (from 0)
// and a digit before it, digits to its end. Its digits as one number, the
// first eight read at once; false for any other shape.
template <int32_t kWidth, int32_t kPoint>
[[gnu::always_inline]] inline bool ReadPointedDigits(std::string_view line, int32_t first, int64_t& value)
{
    static_assert(kWidth >= 9 && kWidth <= 18 && kPoint >= 1 && kPoint <= 8);
    if constexpr (std::endian::native != std::endian::little) return false;
    if (first < 1 || line.size() < static_cast<size_t>(first - 1 + kWidth)) return false;
    const char* const p = line.data() + (first - 1);
    if (p[kPoint] != '.') return false;
    uint64_t before = 0, after = 0;
    std::memcpy(&before, p, 8);
    std::memcpy(&after, p + 1, 8);
    // The columns before the point, then those after it: eight digits.
    constexpr uint64_t kBeforeMask = (uint64_t{1} << (8 * kPoint)) - 1;
    uint64_t bytes = (before & kBeforeMask) | (after & ~kBeforeMask);
    // Leading blanks read as zeros, as they add nothing; without a branch,
    // as the numbers of a file have all sorts of lengths.
    bool leading = true;
    for (int32_t j = 0; j < kPoint - 1; ++j) {
        leading = leading && p[j] == ' ';
        bytes |= static_cast<uint64_t>(leading) << (8 * j + 4);
    }
    uint32_t eight = 0;
    if (!EightDigits(bytes, eight)) return false;
    int64_t v = eight;
    for (int32_t j = 9; j < kWidth; ++j) {
        const unsigned d = static_cast<unsigned>(p[j] - '0');
        if (d > 9) return false;
        v = v * 10 + d;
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

// ParseFixedInt of a field of Width columns whose point is expected at
// column Point of it (from 0): a field of digits and blanks around it is
// read without a step per column that could end the number.
template <int32_t kWidth, int32_t kPoint>
[[gnu::always_inline]] inline int32_t ParsePointedFixedInt(std::string_view line, int32_t first)
{
    static_assert(kWidth <= 9 && kPoint >= 0 && kPoint < kWidth);
    if (first >= 1 && line.size() >= static_cast<size_t>(first - 1 + kWidth)) {
        const char* const p = line.data() + (first - 1);
        if (p[kPoint] == '.') {
            int32_t value = 0;
            bool digits = true;
            for (int32_t j = 0; j < kWidth; ++j) {
                if (j == kPoint) continue;
                const unsigned d = p[j] == ' ' ? 0u : static_cast<unsigned>(p[j] - '0');
                digits = digits && d <= 9;
                value = value * 10 + static_cast<int32_t>(d);
            }
            if (digits) return value;
        }
    }
    return ParseFixedInt(line, first, kWidth);
}

// ReadWholeFixedInt / ReadWholeFixedNumber of a field of Width columns
// whose point is expected at column Point of it (from 0), as nearly every
// line of an orbit file writes it: such a field is read eight digits at
// once, any other the general way, with the same answer.
template <int32_t kWidth, int32_t kPoint>
[[gnu::always_inline]] inline bool ReadPointedFixedInt(std::string_view line, int32_t first, int32_t& value)
{
    static_assert(kWidth <= 9, "eight digits and fewer stay below the 32-bit limit");
    int64_t digits = 0;
    if (fixed_columns_detail::ReadPointedDigits<kWidth, kPoint>(line, first, digits)) {
        value = static_cast<int32_t>(digits);
        return true;
    }
    return ReadWholeFixedInt(line, first, kWidth, value);
}

template <int32_t kWidth, int32_t kPoint>
[[gnu::always_inline]] inline bool ReadPointedFixedNumber(std::string_view line, int32_t first, double& value)
{
    static_assert(kWidth <= 15, "the digits stay exact in a double");
    int64_t digits = 0;
    if (fixed_columns_detail::ReadPointedDigits<kWidth, kPoint>(line, first, digits)) {
        value = static_cast<double>(digits);
        return true;
    }
    return ReadWholeFixedNumber(line, first, kWidth, value);
}

} // namespace ov
