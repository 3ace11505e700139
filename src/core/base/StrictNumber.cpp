/*
 * Parses a number with from_chars, adding checks for blanks, signs, range and trailing text.
 */
#include "base/StrictNumber.h"

#include <charconv>
#include <cmath>

namespace ov {

std::optional<double> StrictNumber(std::string_view text, bool wholeText)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    // from_chars refuses the leading "+" that number texts may carry.
    if (*first == '+') {
        ++first;
        // Without this test "+-1" would be read as -1, and a lone "+" would leave nothing to
        // parse.
        if (first == last || *first == '+' || *first == '-') return std::nullopt;
    }
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(first, last, value);
    // from_chars accepts "inf" and "nan" without an error, hence the separate finiteness test.
    if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    if (wholeText && std::string_view(result.ptr, last).find_first_not_of(" \t") != std::string_view::npos)
        return std::nullopt;
    return value;
}

} // namespace ov
