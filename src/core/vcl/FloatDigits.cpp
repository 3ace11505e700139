#include "vcl/FloatDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace ov::vcl {

namespace {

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

// Whether |Source| is at least the decimal Digits[0 .. Count) x 10^Power
// (Count <= 18), decided exactly in 128-bit integers; nullopt when the powers
// are too large for them. Both sides are written as integer x 2^a x 5^b and
// the common factors cancelled.
std::optional<bool> AtLeastExactly(double source, const char* digits, int count, int power)
{
    int binaryExponent = 0;
    const double mantissa = std::frexp(std::fabs(source), &binaryExponent);
    unsigned __int128 left = static_cast<uint64_t>(std::ldexp(mantissa, 53));
    binaryExponent -= 53;
    unsigned __int128 right = 0;
    for (int i = 0; i < count; ++i)
        right = right * 10 + static_cast<unsigned>(digits[i] - '0');
    // |Source| = left x 2^binaryExponent, the decimal = right x 2^power x 5^power.
    constexpr int kMaxFive = 27; // 5^27 < 2^63
    if (power > kMaxFive || power < -kMaxFive) return std::nullopt;
    uint64_t five = 1;
    for (int i = 0; i < std::abs(power); ++i)
        five *= 5;
    // 2^53 x 5^27 < 2^116 and 10^18 x 5^27 < 2^123: no product overflows.
    if (power >= 0)
        right *= five;
    else
        left *= five;
    const int shift = binaryExponent - power;
    unsigned __int128& grown = shift >= 0 ? left : right;
    const int bits = std::abs(shift);
    const int used = grown == 0 ? 0
                                : 128 - (static_cast<uint64_t>(grown >> 64) != 0
                                             ? __builtin_clzll(static_cast<uint64_t>(grown >> 64))
                                             : 64 + __builtin_clzll(static_cast<uint64_t>(grown)));
    if (used + bits > 127) return std::nullopt;
    grown <<= bits;
    return left >= right;
}

// The significant digits of a number without a string: at most 17, no
// trailing zeros, none for zero.
struct TDigits
{
    char Digit[24];
    int Count = 0;
    int Exponent = 0;
};

void DropTrailingZeros(TDigits& d)
{
    while (d.Count > 0 && d.Digit[d.Count - 1] == '0')
        --d.Count;
    if (d.Count == 0) d.Exponent = 0;
}

// The 17 correctly rounded significant digits of |X|.
void FillDigits(double x, TDigits& d)
{
    d.Count = 0;
    d.Exponent = 0;
    if (x == 0.0) return;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 16);
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') d.Digit[d.Count++] = *p;
    std::from_chars(p + (*(p + 1) == '+' ? 2 : 1), r.ptr, d.Exponent);
    DropTrailingZeros(d);
}

// The shortest digits that read back as |X|. When they are at most Keep <= 15
// digits they are also |X| rounded to Keep digits: a normal X lies within
// half a unit of its 53 bits of them, far less than half a unit of the
// fifteenth digit, so no rounding boundary can lie between the two. (A
// subnormal X has fewer bits: 5e-324 reads back from "5".)
bool ShortDigits(double x, TDigits& d, int keep)
{
    if (keep > 15 || !std::isnormal(x)) return false;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    d.Count = 0;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p == '.') continue;
        if (d.Count == keep) return false;
        d.Digit[d.Count++] = *p;
    }
    std::from_chars(p + (*(p + 1) == '+' ? 2 : 1), r.ptr, d.Exponent);
    DropTrailingZeros(d);
    return true;
}

// RoundDecimal on the digits of Source.
void RoundDigits(TDigits& d, double source, int keep)
{
    if (d.Count <= keep) return;
    if (keep < 0) {
        d.Count = 0;
        DropTrailingZeros(d);
        return;
    }
    // Seventeen digits decide every case but one: when they end in the
    // rounding digit 5, the value may lie a hair below or above the half, or
    // on it; then the exact value decides: its digit there is 5 (not 4)
    // exactly when it reaches the half.
    bool up = d.Digit[keep] >= '5';
    if (d.Digit[keep] == '5' && d.Count == keep + 1) {
        const std::optional<bool> atLeast = AtLeastExactly(source, d.Digit, keep + 1, d.Exponent - keep);
        up = atLeast ? *atLeast : ExactDigit(source, d.Exponent - keep) >= '5';
    }
    d.Count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digit[i] == '9')
            d.Digit[i--] = '0';
        if (i >= 0) {
            ++d.Digit[i];
        } else {
            std::copy_backward(d.Digit, d.Digit + d.Count, d.Digit + d.Count + 1);
            d.Digit[0] = '1';
            ++d.Count;
            ++d.Exponent;
        }
    }
    DropTrailingZeros(d);
}

TDigits DigitsOf(const TDecimal& d)
{
    TDigits digits;
    digits.Count = static_cast<int>(std::min<size_t>(d.Digits.size(), sizeof digits.Digit - 1));
    std::copy_n(d.Digits.data(), digits.Count, digits.Digit);
    digits.Exponent = d.Exponent;
    return digits;
}

void StoreDigits(const TDigits& digits, TDecimal& d)
{
    d.Digits.assign(digits.Digit, static_cast<size_t>(digits.Count));
    d.Exponent = digits.Exponent;
    if (digits.Count == 0) d.Negative = false;
}

} // namespace

TDecimal ToDecimal(double x)
{
    TDecimal d;
    if (x == 0.0) return d;
    TDigits digits;
    FillDigits(x, digits);
    d.Negative = x < 0;
    d.Source = x;
    StoreDigits(digits, d);
    return d;
}

void RoundDecimal(TDecimal& d, int keep)
{
    TDigits digits = DigitsOf(d);
    RoundDigits(digits, d.Source, keep);
    StoreDigits(digits, d);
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

void AppendGeneralText(std::string& out, double x, int precision, int minExpDigits, int smallestFixedExponent)
{
    if (!std::isfinite(x)) {
        out += NonFiniteText(x);
        return;
    }
    precision = std::clamp(precision, 1, 17);
    TDigits d;
    if (!ShortDigits(x, d, precision)) {
        FillDigits(x, d);
        RoundDigits(d, x, precision);
    }
    if (d.Count == 0) {
        out += '0';
        return;
    }
    if (x < 0) out += '-';
    const int n = d.Count;
    if (d.Exponent < precision && d.Exponent >= smallestFixedExponent) {
        if (d.Exponent < 0) {
            out += "0.";
            out.append(static_cast<size_t>(-d.Exponent - 1), '0');
            out.append(d.Digit, static_cast<size_t>(n));
        } else {
            const int whole = d.Exponent + 1;
            out.append(d.Digit, static_cast<size_t>(std::min(n, whole)));
            if (whole > n) out.append(static_cast<size_t>(whole - n), '0');
            if (n > whole) {
                out += '.';
                out.append(d.Digit + whole, static_cast<size_t>(n - whole));
            }
        }
        return;
    }
    out += d.Digit[0];
    if (n > 1) {
        out += '.';
        out.append(d.Digit + 1, static_cast<size_t>(n - 1));
    }
    AppendExponent(out, d.Exponent, false, minExpDigits);
}

std::string GeneralText(double x, int precision, int minExpDigits, int smallestFixedExponent)
{
    std::string out;
    AppendGeneralText(out, x, precision, minExpDigits, smallestFixedExponent);
    return out;
}

} // namespace ov::vcl
