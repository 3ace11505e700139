#include "atlas/FixedColumns.h"

namespace ov {

namespace {

// Limit: the largest value that may take one more digit.
template <class T> T ParseFixedDigits(std::string_view line, int32_t first, int32_t width, T limit)
{
    T value = 0;
    for (int32_t column = first; column < first + width; ++column) {
        char c = FixedColumn(line, column);
        if (c == '.') continue;
        if (c == ' ') c = '0';
        if (c < '0' || c > '9' || value > limit) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

int32_t ParseFixedInt(std::string_view line, int32_t first, int32_t width)
{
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

} // namespace ov
