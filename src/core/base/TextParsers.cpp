/*
 * Turns loosely written text into numbers, coordinates and dates. ParseNumbers is the core: it
 * cuts the text into tokens, lets ReadToken accept or reject each, and packs the accepted values
 * to the front of the caller's array. The coordinate and date readers then choose a layout from
 * how many numbers came back, so a rejected token changes the layout and not just one value.
 * TextToFloatLenient takes a separate path that keeps the longest numeric start of the text. Both
 * paths end in ReadUnsigned, which expects the sign to be stripped already.
 */
#include "base/TextParsers.h"
#include "vcl/TextHelpers.h"

#include "base/NumberTexts.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace ov {

namespace {

size_t SkipDigits(std::string_view s, size_t i)
{
    while (i < s.size() && IsAsciiDigit(s[i]))
        ++i;
    return i;
}

// End of "digits [. digits]" starting at I; Digits counts its digits.
size_t ScanDecimal(std::string_view s, size_t i, size_t& digits)
{
    size_t end = SkipDigits(s, i);
    digits = end - i;
    if (end < s.size() && s[end] == '.') {
        // The dot is consumed even without digits after it, so "5." ends at 2 with one digit and
        // "." ends at 1 with none; callers must test the digit count.
        const size_t fracEnd = SkipDigits(s, end + 1);
        digits += fracEnd - end - 1;
        end = fracEnd;
    }
    return end;
}

// S as digits with at most one "." and at most 15 significant digits (every
// such number is a whole number below 2^53 divided by an exact power of ten,
// so one division rounds it correctly, as from_chars does); false for any
// other text.
bool ReadShortDecimal(std::string_view s, double& value)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (s.size() > 32) return false;
    uint64_t whole = 0;
    int characters = 0;
    int digits = 0;
    int decimals = -1;
    for (const char c : s) {
        if (c == '.') {
            if (decimals >= 0) return false;
            decimals = 0;
            continue;
        }
        if (!IsAsciiDigit(c)) return false;
        whole = whole * 10 + static_cast<uint64_t>(c - '0');
        ++characters;
        // Leading zeros are not significant: "0.05" gives whole 5, one digit and two decimals,
        // hence 5 / 100. The count keeps growing once whole has been nonzero, so a text long
        // enough to wrap the 64-bit value has already passed the limit of 15.
        if (whole != 0) ++digits;
        if (decimals >= 0) ++decimals;
    }
    // The limit on decimals also keeps the index into kPowers within its 16 entries.
    if (characters == 0 || digits > 15 || decimals > 15) return false;
    value = static_cast<double>(whole) / kPowers[decimals < 0 ? 0 : decimals];
    return true;
}

// S, an unsigned decimal text, as a number; false when it is out of range.
bool ReadUnsigned(std::string_view s, double& value)
{
    if (ReadShortDecimal(s, value)) return true;
    // Reached by long numbers and by those with an exponent. The end pointer needs no check
    // because the callers have already scanned S as one complete number.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    return r.ec == std::errc();
}

// The longest leading part of S that is a number: blanks, sign, digits with
// at most one ".", and an exponent only when it has digits.
double ReadLeadingNumber(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    size_t digits = 0;
    size_t end = ScanDecimal(s, i, digits);
    if (digits == 0) return 0.0;
    if (end < s.size() && (s[end] == 'E' || s[end] == 'e')) {
        size_t e = end + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
        const size_t expEnd = SkipDigits(s, e);
        // The exponent is taken only when digits follow it, so "12e" and "12e+" both read as 12.
        if (expEnd > e) end = expEnd;
    }
    double v = 0.0;
    if (!ReadUnsigned(s.substr(i, end - i), v)) return 0.0;
    return negative ? -v : v;
}

// A whole token of ParseNumbers as one number: optional sign, digits with at
// most one ".", at least one digit, within the range of a double.
bool ReadToken(std::string_view token, double& value)
{
    // The token must not be empty; ParseNumbers ensures this by skipping runs that hold nothing
    // but "+".
    const size_t i = token[0] == '-' || token[0] == '+' ? 1 : 0;
    size_t digits = 0;
    // The scan has to reach the end of the token: "5-3" stops at 1 of 3 characters and is
    // rejected.
    if (ScanDecimal(token, i, digits) != token.size() || digits == 0) return false;
    if (!ReadUnsigned(token.substr(i), value)) return false;
    if (token[0] == '-') value = -value;
    return true;
}

double Sexagesimal(const std::array<double, 3>& v)
{
    // Only the first number loses its sign; the caller puts it back on the whole sum. For "-12 30"
    // this gives 12 + 0.5 = 12.5, and the caller makes it -12.5, where adding to -12 directly
    // would give -11.5.
    return std::fabs(v[0]) + v[1] / 60.0 + v[2] / 3600.0;
}

// Characters from byte Pos on, at most Count of them.
std::string_view CharsFrom(std::string_view text, size_t pos, size_t count)
{
    const std::string_view rest = text.substr(pos);
    return rest.substr(0, Utf8Offset(rest, count));
}

} // namespace

double TextToFloatLenient(std::string_view text, int32_t start)
{
    if (text.empty()) return 0.0;
    std::string s(text);
    const char separator = DecimalSeparatorChar();
    // Replacing one byte by another keeps all offsets, so cutting at Start afterwards still finds
    // the same character.
    if (separator != '.') std::replace(s.begin(), s.end(), separator, '.');
    std::string_view view = s;
    if (start >= 2) view.remove_prefix(Utf8Offset(view, static_cast<size_t>(start - 1)));
    return ReadLeadingNumber(view);
}

int32_t FirstIntInText(std::string_view text, int32_t defaultValue)
{
    const size_t b = text.find_first_of("0123456789");
    if (b == std::string_view::npos) return defaultValue;
    const size_t e = SkipDigits(text, b);
    int32_t v = 0;
    const auto r = std::from_chars(text.data() + b, text.data() + e, v);
    // A run too long for 32 bits yields the default at once; later runs are not tried.
    return r.ec == std::errc() ? v : defaultValue;
}

// Counts digit runs, not numbers: "12.5" has two groups here, while ParseNumbers reads it as one
// value.
int32_t CountNumberGroups(std::string_view text)
{
    int32_t count = 0;
    bool inRun = false;
    for (const char c : text) {
        if (IsAsciiDigit(c) && !inRun) ++count;
        inRun = IsAsciiDigit(c);
    }
    return count;
}

int32_t ParseNumbers(std::string_view text, std::span<double> values, bool keepNegZero, bool minusIsSeparator)
{
    std::fill(values.begin(), values.end(), 0.0);
    int32_t count = 0;
    const size_t wanted = values.size();
    // Multi-byte characters never hold number characters, so each of their
    // bytes ends a token just as the whole character would.
    const auto inToken = [minusIsSeparator](char c) {
        // With "-" as a separator "2024-03-05" gives three numbers; without it the whole text is a
        // single token that ReadToken rejects.
        return IsAsciiDigit(c) || c == '.' || c == ',' || c == '+' || (c == '-' && !minusIsSeparator);
    };
    std::string decimalPoints;
    size_t i = 0;
    while (i < text.size() && static_cast<size_t>(count) < wanted) {
        if (!inToken(text[i])) {
            ++i;
            continue;
        }
        size_t begin = i;
        bool comma = false;
        while (i < text.size() && inToken(text[i]))
            comma |= text[i++] == ',';
        // Leading "+" signs are dropped; any later one spoils the token.
        while (begin < i && text[begin] == '+')
            ++begin;
        if (begin == i) continue;
        std::string_view token = text.substr(begin, i - begin);
        if (comma) {
            // The copy lives outside the loop because token is only a view and must stay valid
            // through ReadToken and the sign test below.
            decimalPoints.assign(token);
            std::replace(decimalPoints.begin(), decimalPoints.end(), ',', '.');
            token = decimalPoints;
        }
        double v = 0.0;
        if (ReadToken(token, v)) {
            // Negative zero compares equal to zero, so a later test for "less than 0" would miss
            // it; the tiny negative value passes that test and is negligible in the sum.
            if (keepNegZero && v == 0.0 && token[0] == '-') v = -1e-18;
            values[count++] = v;
        }
    }
    return count;
}

// Parts are cleared before the text is read, so the text must not be a view into one of them.
int32_t SplitText(std::string_view text, std::string_view sep, std::span<std::string> parts)
{
    for (std::string& p : parts)
        p.clear();
    if (text.empty() || sep.empty()) return 0;
    std::string s(text);
    // With a separator at the end, the last part is found like the others: "a;b" becomes "a;b;"
    // and yields two parts.
    if (!s.ends_with(sep)) s += sep;
    int32_t count = 0;
    size_t pos = 0;
    while (static_cast<size_t>(count) < parts.size()) {
        const size_t at = s.find(sep, pos);
        if (at == std::string::npos) break;
        parts[count++] = s.substr(pos, at - pos);
        pos = at + sep.size();
    }
    return count;
}

bool ExtractQuoted(std::string& src, std::string& dst)
{
    dst.clear();
    const size_t open = src.find('"');
    if (open == std::string::npos) return false;
    const size_t close = src.find('"', open + 1);
    if (close == std::string::npos) return false;
    dst = src.substr(open + 1, close - open - 1);
    // Only the quotes and what they enclose go; blanks on both sides stay. Repeated calls
    // therefore take the quoted parts in order of appearance.
    src.erase(open, close - open + 1);
    return true;
}

bool ParseSexagesimal(std::string_view text, double& value)
{
    std::array<double, 3> v{};
    // The array starts at zero, so missing minutes or seconds add nothing: "12 30" gives 12.5.
    const int32_t n = ParseNumbers(text, v, true, false);
    value = 0.0;
    if (n < 1) return false;
    value = Sexagesimal(v);
    if (v[0] < 0) value = -value;
    return true;
}

bool ParseRADecText(std::string_view text, double& ra, double& dec, bool checkRange)
{
    ra = 0.0;
    dec = 0.0;
    if (Utf8Length(text) < 3) return false;
    size_t pos = 0;
    for (int k = 0; k < 2; ++k) {
        // The second character is tested as well, so a name after one leading blank is also
        // refused.
        const char32_t c = Utf8Next(text, pos);
        if (c >= U'A' && c <= U'Z') return false;
    }
    bool ok = true;
    std::string s(text);
    // A sign on the right ascension is blanked so that the searches below find the sign of the
    // declination, which divides the text.
    if (s[0] == '+' || s[0] == '-') s[0] = ' ';
    // Byte positions serve as well as character positions here: only their
    // order is compared, and "+" and "-" are single bytes.
    const size_t plus = s.find('+');
    const size_t minus = s.find('-');
    const bool hasPlus = plus != std::string::npos;
    const bool hasMinus = minus != std::string::npos;
    if (!hasPlus && !hasMinus) {
        std::array<double, 6> v{};
        int32_t n = ParseNumbers(s, v, true, false);
        // Four numbers are hours, minutes, degrees, minutes. "10 30 20 15" becomes 10 30 0 20 15,
        // giving 10.5 hours and 20.25 degrees. The last value must move first, or it would be
        // overwritten.
        if (n == 4) {
            v[4] = v[3];
            v[3] = v[2];
            v[2] = 0.0;
            n = 5;
        }
        if (n == 5 || n == 6) {
            ra = v[0] + v[1] / 60.0 + v[2] / 3600.0;
            dec = std::fabs(v[3]) + v[4] / 60.0 + v[5] / 3600.0;
            if (v[3] < 0) dec = -dec;
        } else {
            // Two plain numbers are refused here, since without a sign nothing shows where the
            // declination begins; "10.5 +20.5" takes the other branch.
            ok = false;
        }
    } else {
        const size_t signAt = hasPlus ? plus : minus;
        const bool negMark = !hasPlus;
        std::array<double, 3> a{};
        std::array<double, 3> d{};
        if (ParseNumbers(std::string_view(s).substr(0, signAt), a, true, false) == 0) ok = false;
        if (ParseNumbers(CharsFrom(s, signAt, 99), d, true, false) == 0) ok = false;
        ra = a[0] + a[1] / 60.0 + a[2] / 3600.0;
        dec = Sexagesimal(d);
        // The mark covers a minus that stands apart from its digits: in "10 30 - 20 15" the lone
        // "-" is skipped as a token and d[0] is a positive 20, yet the result is -20.25.
        if (d[0] < 0 || negMark) dec = -dec;
    }
    const size_t degree = s.find("°");
    // A missing sign counts as position 0, so the maximum is the later of those present. In
    // "157.5° -20" the degree sign comes first and 157.5 is kept; in "10 30 -20°" it comes after,
    // so 10.5 hours become 157.5 degrees.
    const size_t lastSign = std::max(hasPlus ? plus : 0, hasMinus ? minus : 0);
    const bool inDegrees = (hasPlus || hasMinus) && degree != std::string::npos && degree <= lastSign;
    if (!inDegrees) ra *= 15.0;
    if (checkRange) {
        if (ra < 0 || ra > 360 || dec <= -91 || dec >= 91) ok = false;
        // Clamping follows the test, so 90.5 is accepted and returned as 90, while 95 also returns
        // 90 but with a false result.
        dec = std::clamp(dec, -90.0, 90.0);
    }
    return ok;
}

bool ParseDateTimeToJulian(std::string_view dateText, std::string_view timeText, double& jd)
{
    int32_t year = 2000;
    int32_t month = 1;
    double day = 1.0;
    int32_t hour = 12;
    int32_t minute = 0;
    double second = 0.0;
    bool ok = false;
    const size_t t = dateText.find('T');
    // Once a "T" follows at least one character, all six numbers must be present; otherwise the
    // defaults stay and the time text is not consulted.
    if (t != std::string_view::npos && t >= 1) {
        std::array<double, 6> v{};
        if (ParseNumbers(dateText, v, false, true) == 6) {
            year = RoundClamped(v[0]);
            month = RoundClamped(v[1]);
            day = v[2];
            hour = RoundClamped(v[3]);
            minute = RoundClamped(v[4]);
            second = v[5];
            ok = true;
        }
    } else {
        std::array<double, 3> v{};
        if (ParseNumbers(dateText, v, false, true) == 3) {
            month = RoundClamped(v[1]);
            if (v[0] > 100) {
                year = RoundClamped(v[0]);
                day = v[2];
            } else {
                year = RoundClamped(v[2]);
                // Full years pass through the same step: 24 becomes 2024 and 85 becomes 1985,
                // while 2024 becomes 3924 and the next line brings it back to 2024.
                year += year < 25 ? 2000 : 1900;
                if (year > 3000) year -= 1900;
                day = v[0];
            }
            ok = true;
        }
        std::array<double, 3> tv{};
        // The time is read even when the date failed. "6:30" has only two numbers, so noon stays.
        if (ParseNumbers(timeText, tv, false, true) == 3) {
            hour = RoundClamped(tv[0]);
            minute = RoundClamped(tv[1]);
            second = tv[2];
        }
    }
    // The time is added as a fraction of the day, 12 hours being 0.5. The value is set even when
    // the result is false, from the default date.
    jd = JulianDate(year, month, day + hour / 24.0 + minute / 1440.0 + second / 86400.0);
    return ok;
}

} // namespace ov
