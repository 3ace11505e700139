#include "vcl/Format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ov::vcl {

namespace {

// The digits of |X| rounded to `precision` significant digits, without
// trailing zeros, and the decimal exponent of the first digit.
struct Decimal
{
    std::string digits;
    int exponent = 0;
};

Decimal SignificantDigits(double x, int precision)
{
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, precision - 1);
    const std::string text(buf, r.ptr);
    const size_t e = text.find('e');
    Decimal d;
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits += text[i];
    d.exponent = std::atoi(text.c_str() + e + 1);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

} // namespace

std::string FloatToStr(double x)
{
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
    if (x == 0.0) return "0";
    const Decimal d = SignificantDigits(x, 15);
    std::string out = x < 0 ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    // The magnitude test is made on the rounded value, so 9.999999999999999e14
    // that rounds to 1e15 already takes the exponent form.
    if (d.exponent >= -5 && d.exponent < 15) {
        if (d.exponent < 0) {
            out += "0.";
            out.append(static_cast<size_t>(-d.exponent - 1), '0');
            out += d.digits;
        } else if (n <= d.exponent + 1) {
            out += d.digits;
            out.append(static_cast<size_t>(d.exponent + 1 - n), '0');
        } else {
            out += d.digits.substr(0, d.exponent + 1);
            out += '.';
            out += d.digits.substr(d.exponent + 1);
        }
        return out;
    }
    out += d.digits[0];
    if (n > 1) {
        out += '.';
        out += d.digits.substr(1);
    }
    out += 'E';
    out += std::to_string(d.exponent);
    return out;
}

} // namespace ov::vcl
