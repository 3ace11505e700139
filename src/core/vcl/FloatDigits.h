#pragma once

#include <string>

namespace ov::vcl {

// The decimal digits behind the program's number texts. Every rounding
// works on the exact decimal value of the double, halves away from zero as the
// Delphi formatters round their digit strings: 2.5 -> "3", 0.125 -> "0.13",
// while 2.675 (stored as 2.67499999999999982...) gives "2.67" and 0.995
// (0.99499999999999999555...) "0.99". A result that reads as zero never
// carries a minus sign: -0.0 and -0.004 with two decimals both give "0.00".

struct TDecimal
{
    bool Negative = false;
    std::string Digits; // no leading or trailing zeros; empty for zero
    int Exponent = 0;   // decimal exponent of the first digit
    double Source = 0;  // the value the digits were taken from
};

// X (finite) as decimal digits: its 17 correctly rounded significant digits,
// enough to tell every double apart.
TDecimal ToDecimal(double x);

// Keeps Keep significant digits (none when Keep <= 0), rounding half away
// from zero; a carry may add a digit in front ("999" -> "1", Exponent + 1).
// Rounds the digits of ToDecimal once: a second rounding would round twice.
void RoundDecimal(TDecimal& d, int keep);

// "NAN", "INF" or "-INF".
std::string NonFiniteText(double x);

// Fixed notation with Decimals digits after the point; with Thousands a ","
// between groups of three integer digits.
std::string FixedText(double x, int decimals, bool thousands);

// Scientific notation with Significant digits (1..17), one before the point,
// and the exponent as "E", its sign ("+" or "-") and at least MinExpDigits
// digits: ExponentText(12345, 3, 3) -> "1.23E+004".
std::string ExponentText(double x, int significant, int minExpDigits);

// The shortest text with at most Precision (1..17) significant digits and no
// trailing zeros. Fixed notation is used when the rounded value has at most
// Precision integer digits and its decimal exponent is at least
// SmallestFixedExponent (-4: fixed down to 0.0001); otherwise the mantissa,
// "E", "-" for a negative exponent (no "+") and at least MinExpDigits digits.
std::string GeneralText(double x, int precision, int minExpDigits, int smallestFixedExponent);
// GeneralText appended to Out, for writers of many numbers.
void AppendGeneralText(std::string& out, double x, int precision, int minExpDigits,
                       int smallestFixedExponent);

} // namespace ov::vcl
