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

} // namespace ov
