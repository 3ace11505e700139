#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ov::vcl {

// The program's number and date texts. Patterns follow Delphi's Format,
// FormatFloat and FormatDateTime; none of them depends on the C locale: the
// decimal separator is always "." and the thousands separator ",". Patterns
// may come from files and scripts, so they are parsed, never handed to printf.

// One argument of Format: an integer, a float, a text or a character.
// Integers remember whether they were 32 bits wide, so that "%x" and "%u" of
// a negative int32_t show its 32-bit form (-1 -> "FFFFFFFF") as in Delphi.
class FormatArg
{
public:
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> &&
             !std::same_as<T, char16_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
        FormatArg(T v)
        : value_(static_cast<int64_t>(v)), narrow_(sizeof(T) <= 4)
    {
    }
    FormatArg(double v) : value_(v) {}
    FormatArg(char c) : value_(c) {}
    FormatArg(std::string_view s) : value_(std::string(s)) {}
    FormatArg(const std::string& s) : value_(s) {}
    FormatArg(const char* s) : value_(std::string(s)) {}
    FormatArg(bool) = delete;

    const std::variant<int64_t, double, std::string, char>& Value() const { return value_; }
    bool Narrow() const { return narrow_; }

private:
    std::variant<int64_t, double, std::string, char> value_;
    bool narrow_ = false;
};

// Delphi's Format. Each specifier is "%" [index ":"] ["-"] [width] ["." prec]
// type, the type letter in either case; "%%" writes "%". Index (0-based)
// chooses the argument, and later specifiers go on from there. Width and
// precision may be "*", taken from the next (integer) argument; a negative
// "*" width left-justifies, a negative "*" precision counts as none.
//   d  decimal integer; the precision is the minimum number of digits,
//      zero-padded behind the sign ("%.2d" of -5 -> "-05")
//   u  unsigned decimal integer; x  upper-case hexadecimal (precision as d)
//   s  text or character; the precision is the maximum number of characters
//   f  fixed, precision = decimals (default 2); n  the same with "," between
//      thousands
//   e  scientific, precision = significant digits (default 15), exponent
//      "E+ddd"/"E-ddd" ("%.3e" of 12345 -> "1.23E+004")
//   g  general, precision = significant digits (default 15), no trailing
//      zeros; fixed notation when the value has at most that many integer
//      digits and is at least 0.0001 in magnitude, else scientific with "E",
//      "-" for negative exponents and at least three digits ("1.5E-005")
// The float types accept integer arguments too; "d", "u" and "x" refuse
// floats. The width pads with blanks (counted in characters, never cuts).
// Floats are rounded half away from zero on their decimal digits; a result
// that reads as zero has no minus sign; NaN and infinities print "NAN",
// "INF", "-INF". Widths and precisions are limited to 4096.
// A malformed specifier, a missing argument or one of the wrong kind raises
// EOrvetica("Format error"), as Delphi raises for them.
std::string Format(std::string_view pattern, std::span<const FormatArg> args);
std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);

// Delphi's FormatFloat. Up to three sections split by ";": positive,
// negative (written without its own minus sign), zero (used when the value
// rounds to zero); an empty or missing section falls back to the first, which
// then writes "-" in front of negative values. In a section: "0" digit or
// zero, "#" digit or nothing, the first "." the decimal point, "," anywhere
// asks for thousands separators, "E+"/"E-"/"e+"/"e-" with up to four "0"
// scientific notation ("+" always signed, "-" only negative exponents),
// '...' and "..." literal text, any other character literal. The value is
// rounded half away from zero to the decimals the picture shows; integer
// digits beyond the placeholders are written at the first one. A section
// without placeholders writes only its literal text. An empty picture gives
// FloatToStr(X).
std::string FormatFloat(std::string_view picture, double x);

// Delphi's FormatDateTime on a date-time value (days since 1899-12-30, the
// time of day as the fraction, one linear scale also before 1899). Letters
// in either case: y/yy two-digit year, yyyy four digits; m, mm month (or
// minute right after an h letter), mmm, mmmm English month names; d, dd day,
// ddd, dddd English day names; h, hh hour; n, nn minute; s, ss second; z,
// zzz milliseconds. The one-letter forms have no leading zero. Text in '...'
// or "..." and all other characters are copied. The value is rounded to the
// millisecond first, so 23:59:59.9996 is already the next day.
std::string FormatDateTime(std::string_view pattern, double dateTime);

// The shortest general form of X with at most 15 significant digits: fixed
// notation for magnitudes from 0.00001 up to below 10^15, otherwise mantissa,
// "E" and the exponent ("1E-6", "1.5E15", "-2E20"). Trailing zeros and a bare
// decimal point are dropped: 0.8 -> "0.8", 65535.0 -> "65535", 1e9 ->
// "1000000000". NaN -> "NAN", infinities -> "INF" / "-INF".
std::string FloatToStr(double x);

} // namespace ov::vcl
