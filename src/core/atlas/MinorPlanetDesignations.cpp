/*
 * Converts designations and dates between the packed and readable forms by working on single
 * characters, with no state kept between calls. Packing a comet designation takes its number
 * through LeadingNumber and PackOrderNumber, while unpacking reads it back with PackedDigit. Text
 * of another shape raises no error: it comes back unchanged, or cut to eight characters when
 * packing.
 */
#include "atlas/MinorPlanetDesignations.h"

#include "vcl/JulianDates.h"
#include "vcl/TextHelpers.h"

#include <algorithm>

namespace ov {

namespace {

// The value of one character of the full packed alphabet, -1 outside it.
int32_t Base62Digit(char c)
{
    if (IsAsciiDigit(c)) return c - '0';
    if (IsAsciiUpper(c)) return c - 'A' + 10;
    if (IsAsciiLower(c)) return c - 'a' + 36;
    return -1;
}

} // namespace

int32_t LeadingNumber(std::string_view text, size_t pos, size_t end)
{
    int32_t n = 0;
    // The bound on n admits nine significant digits, so the largest result, 999,999,999, still
    // fits 32 bits; further digits are ignored.
    for (; pos < text.size() && pos < end && IsAsciiDigit(text[pos]) && n < 100000000; ++pos)
        n = n * 10 + (text[pos] - '0');
    return n;
}

int32_t PackedDigit(char c)
{
    if (IsAsciiDigit(c)) return c - '0';
    if (IsAsciiUpper(c)) return c - 'A' + 10;
    return 0;
}

double ParsePackedDate(std::string_view packed)
{
    const auto at = [&](size_t i) { return i < packed.size() ? PackedDigit(packed[i]) : 0; };
    return JulianDate(100 * at(0) + 10 * at(1) + at(2), at(3), at(4));
}

std::string PackOrderNumber(int32_t n)
{
    // Two characters reach 619 (z9); larger numbers have no such form.
    n = std::clamp(n, 0, 619);
    // Jumps the six characters between Z and a: 359 gives Z9, while 360 becomes 420, and 42 + 55
    // is the code of a.
    if (n >= 360) n += 60;
    std::string s(2, '0');
    s[0] = n < 100 ? static_cast<char>('0' + n / 10) : static_cast<char>(n / 10 + 55);
    s[1] = static_cast<char>('0' + n % 10);
    return s;
}

std::string PackProvisionalDesignation(std::string_view text)
{
    const size_t close = text.find(')');
    if (close != std::string_view::npos) text = text.substr(0, close);
    if (text.size() < 9 || (text[0] != 'C' && text[0] != 'P')) return std::string(text.substr(0, 8));
    // "C/2020 F3": letter, "/", four year digits, blank, half-month letter, ...
    std::string packed;
    packed += text[0];
    // The first year digit alone picks the century letter: 2 becomes K and 1 becomes J.
    packed += static_cast<char>(text[2] + 25);
    packed += text.substr(4, 2);
    packed += text[7];
    // A second letter moves behind the number, so LD2 becomes L02D; without one a 0 fills the last
    // place.
    if (IsAsciiUpper(text[8])) {
        packed += PackOrderNumber(LeadingNumber(text, 9));
        packed += text[8];
    } else {
        packed += PackOrderNumber(LeadingNumber(text, 8));
        packed += '0';
    }
    return packed;
}

std::string UnpackCometDesignation(std::string_view packed)
{
    if (packed.size() != 8 || (packed[0] != 'P' && packed[0] != 'C') ||
        (packed[1] != 'J' && packed[1] != 'K'))
        return std::string(packed);
    std::string s;
    s += packed[0];
    s += '/';
    s += std::to_string(packed[1] - 55);
    s += packed.substr(2, 2);
    s += ' ';
    s += packed[4];
    const char last = packed[7];
    // A capital belongs before the number, a lower-case letter after it as a fragment; a 0 adds
    // nothing, so CK20F030 gives C/2020 F3.
    if (IsAsciiUpper(last)) s += last;
    s += std::to_string(10 * PackedDigit(packed[5]) + PackedDigit(packed[6]));
    if (IsAsciiLower(last)) {
        s += '-';
        s += static_cast<char>(last - 'a' + 'A');
    }
    return s;
}

std::string UnpackNumber(std::string_view packed)
{
    if (packed.size() != 5) return std::string(packed);
    const char first = packed[0];
    if (first == '~') {
        int32_t value = 0;
        for (size_t i = 1; i < 5; ++i) {
            const int32_t d = Base62Digit(packed[i]);
            if (d < 0) return std::string(packed);
            // ~0010 gives 62 here and 620062 in the end.
            value = value * 62 + d;
        }
        return std::to_string(620000 + value);
    }
    if (!IsAsciiUpper(first) && !IsAsciiLower(first)) return std::string(packed);
    for (size_t i = 1; i < 5; ++i)
        if (!IsAsciiDigit(packed[i])) return std::string(packed);
    // The last four digits are copied as text to keep their zeros: a0001 gives 360001.
    return std::to_string(Base62Digit(first)) + std::string(packed.substr(1));
}

} // namespace ov
