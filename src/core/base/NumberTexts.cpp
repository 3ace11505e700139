/*
 * Writes numbers, clock times, angles and colours as text, and reads integer or colour texts back.
 * The writers pick a pattern, sign or unit from the size of the value and leave the digits to the
 * vcl formatter. The separator character is the only shared state; it is atomic, so threads can
 * read it while another sets it.
 */
#include "base/NumberTexts.h"

#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <atomic>
#include <charconv>
#include <cmath>

namespace ov {

namespace {
std::atomic<char> gDecimalSeparator{'.'};
} // namespace

void ForceDotDecimal()
{
    // The thousands separator is "," in every text the formatter writes, so
    // only the decimal separator is state.
    gDecimalSeparator.store('.', std::memory_order_relaxed);
}

char DecimalSeparatorChar()
{
    return gDecimalSeparator.load(std::memory_order_relaxed);
}

std::string BoolToText(bool b)
{
    return b ? "True" : "False";
}

std::string IntToSignedText(int32_t n)
{
    return (n >= 0 ? "+" : "") + std::to_string(n);
}

std::string FormatFloatSigned(std::string_view pattern, double x)
{
    const std::string text = vcl::FormatFloat(pattern, x);
    // The sign follows the value and not the rounded text, so a tiny positive X that prints as
    // zero still gets "+". NaN fails the comparison and gets none.
    return x > 0 ? "+" + text : text;
}

std::string FloatToTextSI(double x, bool pointZero)
{
    const double a = std::fabs(x);
    // Infinities and NaN are sent this way too, so they never receive a unit letter.
    if (a < 1e6 || !std::isfinite(x)) {
        std::string text = vcl::Format("%.7g", {x});
        // Only a plain integer text gets ".0": "1E-005.0" or "NAN.0" would
        // no longer be numbers.
        if (pointZero && text.size() < 7 && text.find_first_not_of("-0123456789") == std::string::npos)
            text += ".0";
        return text;
    }
    // Tested from the largest unit down, since a value that reaches P also passes every smaller
    // limit. Dividing X instead of its magnitude keeps the sign: -2.5e9 gives "-2.5G".
    if (a >= 1e15) return vcl::Format("%.7gP", {x / 1e15});
    if (a >= 1e12) return vcl::Format("%.7gT", {x / 1e12});
    if (a >= 1e9) return vcl::Format("%.7gG", {x / 1e9});
    return vcl::Format("%.7gM", {x / 1e6});
}

std::string SecondsToClockText(double seconds)
{
    // Rounding lets this form reach "60", as for 60.4. The later forms divide by 86400 because
    // FormatDateTime counts in days.
    if (seconds < 60.5) return vcl::Format("%.2d", {RoundClamped(seconds)});
    if (seconds < 3599.5) return vcl::FormatDateTime("nn \":\" ss", seconds / 86400.0);
    return vcl::FormatDateTime("hh \":\" nn \":\" ss", seconds / 86400.0);
}

std::string AltitudeText(double angle, bool dashAbove90)
{
    if (dashAbove90 && angle > 90) return "-";
    return vcl::Format(angle >= 0 ? "+%3.1f°" : "%3.1f°", {angle});
}

std::string IntToHexColor(int32_t n)
{
    return vcl::Format("#%.6x", {n});
}

int32_t HexColorToInt(std::string_view text, int32_t defaultValue)
{
    size_t b = 0;
    size_t e = text.size();
    // Without the unsigned cast, UTF-8 bytes above 127 would be negative where char is signed and
    // would be trimmed as blanks.
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    std::string_view t = text.substr(b, e - b);
    bool negative = false;
    // The sign comes before the base prefix, so "-$10" is -16.
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (!t.empty() && (t[0] == '$' || t[0] == '#')) {
        base = 16;
        t.remove_prefix(1);
    } else if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty() || t[0] == '-' || t[0] == '+') return defaultValue;
    uint64_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, base);
    // The whole text must be consumed, so "12px" yields the default, as does a number too large
    // for 64 bits.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return defaultValue;
    // Hexadecimal covers the 32-bit pattern ("$FFFFFFFF" = -1); decimal must
    // fit the signed range.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    if (v > limit) return defaultValue;
    // Held in 64 bits so that the negation cannot overflow: "-2147483648" arrives as 2147483648,
    // which has no positive int32_t form.
    const int64_t value =
        base == 16 ? static_cast<int32_t>(static_cast<uint32_t>(v)) : static_cast<int64_t>(v);
    return static_cast<int32_t>(negative ? -value : value);
}

} // namespace ov
