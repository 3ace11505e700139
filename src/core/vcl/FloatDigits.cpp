#include "vcl/FloatDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ov::vcl {

namespace {

void StripTrailingZeros(TDecimal& d)
{
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty()) {
        d.Negative = false;
        d.Exponent = 0;
    }
}

// Digit number I of D (0 = first), "0" beyond the stored digits.
char DigitAt(const TDecimal& d, int i)
{
    return i >= 0 && i < static_cast<int>(d.Digits.size()) ? d.Digits[i] : '0';
}

void AppendExponent(std::string& out, int exponent, bool plusSign, int minDigits)
{
    out += 'E';
    if (exponent < 0)
        out += '-';
    else if (plusSign)
        out += '+';
    const std::string digits = std::to_string(std::abs(exponent));
    if (static_cast<int>(digits.size()) < minDigits) out.append(minDigits - digits.size(), '0');
    out += digits;
}

// The exact decimal digit of |Source| with the power 10^Power. A double has
// at most 767 significant digits, so this many are its exact expansion.
char ExactDigit(double source, int power)
{
    static constexpr int kAllDigits = 767;
    char buf[kAllDigits + 16];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(source), std::chars_format::scientific,
                                 kAllDigits - 1);
    const char* e = std::find(buf, r.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    const int index = exponent - power;
    if (index < 0 || index >= kAllDigits) return '0';
    return buf[index == 0 ? 0 : index + 1];
}

} // namespace

TDecimal ToDecimal(double x)
{
    TDecimal d;
    if (x == 0.0) return d;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 16);
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') d.Digits += *p;
    std::from_chars(p + (*(p + 1) == '+' ? 2 : 1), r.ptr, d.Exponent);
    d.Negative = x < 0;
    d.Source = x;
    StripTrailingZeros(d);
    return d;
}

void RoundDecimal(TDecimal& d, int keep)
{
    if (static_cast<int>(d.Digits.size()) <= keep) return;
    if (keep < 0) {
        d.Digits.clear();
        StripTrailingZeros(d);
        return;
    }
    // Seventeen digits decide every case but one: when they end in the
    // rounding digit 5, the value may lie a hair below or above the half, or
    // on it; then the exact expansion decides.
    bool up = d.Digits[keep] >= '5';
    if (d.Digits[keep] == '5' && static_cast<int>(d.Digits.size()) == keep + 1)
        up = ExactDigit(d.Source, d.Exponent - keep) >= '5';
    d.Digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[i] == '9')
            d.Digits[i--] = '0';
        if (i >= 0) {
            ++d.Digits[i];
        } else {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        }
    }
    StripTrailingZeros(d);
}

std::string NonFiniteText(double x)
{
    if (std::isnan(x)) return "NAN";
    return x > 0 ? "INF" : "-INF";
}

std::string FixedText(double x, int decimals, bool thousands)
{
    if (!std::isfinite(x)) return NonFiniteText(x);
    TDecimal d = ToDecimal(x);
    RoundDecimal(d, d.Exponent + 1 + decimals);
    std::string out = d.Negative ? "-" : "";
    if (d.Digits.empty() || d.Exponent < 0) {
        out += '0';
    } else {
        for (int i = 0; i <= d.Exponent; ++i) {
            out += DigitAt(d, i);
            const int power = d.Exponent - i;
            if (thousands && power > 0 && power % 3 == 0) out += ',';
        }
    }
    if (decimals > 0) {
        out += '.';
        for (int k = 1; k <= decimals; ++k)
            out += DigitAt(d, d.Exponent + k);
    }
    return out;
}

std::string ExponentText(double x, int significant, int minExpDigits)
{
    if (!std::isfinite(x)) return NonFiniteText(x);
    significant = std::clamp(significant, 1, 17);
    TDecimal d = ToDecimal(x);
    RoundDecimal(d, significant);
    std::string out = d.Negative ? "-" : "";
    out += DigitAt(d, 0);
    if (significant > 1) {
        out += '.';
        for (int i = 1; i < significant; ++i)
            out += DigitAt(d, i);
    }
    AppendExponent(out, d.Exponent, true, minExpDigits);
    return out;
}

std::string GeneralText(double x, int precision, int minExpDigits, int smallestFixedExponent)
{
    if (!std::isfinite(x)) return NonFiniteText(x);
    precision = std::clamp(precision, 1, 17);
    TDecimal d = ToDecimal(x);
    RoundDecimal(d, precision);
    if (d.Digits.empty()) return "0";
    std::string out = d.Negative ? "-" : "";
    const int n = static_cast<int>(d.Digits.size());
    if (d.Exponent < precision && d.Exponent >= smallestFixedExponent) {
        if (d.Exponent < 0) {
            out += "0.";
            out.append(-d.Exponent - 1, '0');
            out += d.Digits;
        } else {
            for (int i = 0; i <= d.Exponent; ++i)
                out += DigitAt(d, i);
            if (n > d.Exponent + 1) {
                out += '.';
                out += d.Digits.substr(d.Exponent + 1);
            }
        }
        return out;
    }
    out += d.Digits[0];
    if (n > 1) {
        out += '.';
        out += d.Digits.substr(1);
    }
    AppendExponent(out, d.Exponent, false, minExpDigits);
    return out;
}

} // namespace ov::vcl
