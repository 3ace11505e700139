/*
 * Writes a number by a picture of placeholders. FormatFloat splits the picture into sections and
 * picks one; ScanPicture counts its placeholders, LayOut rounds the value to them, and Render
 * walks the section again to put the digits in place. ScanPicture and Render must read quotes, the
 * point and the exponent marker alike, since Render turns the counts into indexes into the digits.
 * The layout carries no sign; a minus is put in front at the end where the first section needs
 * one.
 */
#include "vcl/Format.h"

#include "vcl/FloatDigits.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ov::vcl {

namespace {

bool IsQuote(char c)
{
    return c == '\'' || c == '"';
}

// Position past the literal that starts with the quote at Pos (an unclosed
// quote runs to the end).
size_t QuoteEnd(std::string_view text, size_t pos)
{
    const size_t close = text.find(text[pos], pos + 1);
    return close == std::string_view::npos ? text.size() : close + 1;
}

// Gives one to three views into Picture, which must outlive them. A ";" inside quotes does not
// split, and an empty section is kept, so "0;;none" yields "0", "" and "none".
std::vector<std::string_view> SplitSections(std::string_view picture)
{
    std::vector<std::string_view> sections;
    size_t start = 0;
    size_t i = 0;
    while (i < picture.size() && sections.size() < 2) {
        if (IsQuote(picture[i])) {
            i = QuoteEnd(picture, i);
        } else if (picture[i] == ';') {
            sections.push_back(picture.substr(start, i - start));
            start = ++i;
        } else {
            ++i;
        }
    }
    // The third section runs to the end; any further ";" is its own text.
    sections.push_back(picture.substr(start));
    return sections;
}

// What one section asks for, gathered before any digit is written.
struct TPicture
{
    int IntPlaces = 0;     // "0" and "#" before the decimal point
    int FracPlaces = 0;    // ... and after it
    int FirstIntZero = -1; // index of the first "0" among IntPlaces
    int LastFracZero = -1; // index of the last "0" among FracPlaces
    bool Thousands = false;
    bool Scientific = false;
};

// Length of the exponent marker "E+00.." at Pos, 0 when there is none.
size_t ExponentMarkLength(std::string_view s, size_t pos)
{
    if ((s[pos] != 'E' && s[pos] != 'e') || pos + 1 >= s.size() || (s[pos + 1] != '+' && s[pos + 1] != '-'))
        return 0;
    size_t n = 2;
    while (n < 6 && pos + n < s.size() && s[pos + n] == '0')
        ++n;
    return n;
}

// For "#,##0.00" it finds IntPlaces 4, FirstIntZero 3, FracPlaces 2, LastFracZero 1 and Thousands.
// It stops at the exponent marker, so placeholders behind that do not count.
TPicture ScanPicture(std::string_view s)
{
    TPicture p;
    bool point = false;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (IsQuote(c)) {
            i = QuoteEnd(s, i);
            continue;
        }
        if (ExponentMarkLength(s, i) > 0) {
            p.Scientific = true;
            break;
        }
        if (c == '0' || c == '#') {
            if (point) {
                if (c == '0') p.LastFracZero = p.FracPlaces;
                ++p.FracPlaces;
            } else {
                if (c == '0' && p.FirstIntZero < 0) p.FirstIntZero = p.IntPlaces;
                ++p.IntPlaces;
            }
        } else if (c == '.') {
            point = true;
        } else if (c == ',') {
            p.Thousands = true;
        }
        ++i;
    }
    if (p.Scientific) p.Thousands = false;
    return p;
}

// The digits of a non-negative value laid out for a picture.
struct TLayout
{
    std::string IntDigits;  // without leading zeros (empty below 1), except in scientific form
    std::string FracDigits; // exactly FracPlaces digits
    int Exponent = 0;
};

TLayout LayOut(double v, const TPicture& p)
{
    TDecimal d = ToDecimal(v);
    // Digit I of D has the power 10^(Exponent - I); the mantissa of the
    // scientific form has IntPlaces digits before its point.
    int intCount = 0;
    TLayout l;
    if (p.Scientific) {
        // Rounding may carry into a new leading digit, so the exponent is read after it. 12345 for
        // "0.00E+00" keeps three digits: "1", "23" and exponent 4.
        RoundDecimal(d, p.IntPlaces + p.FracPlaces);
        if (!d.Digits.empty()) l.Exponent = d.Exponent + 1 - p.IntPlaces;
        intCount = p.IntPlaces;
    } else {
        RoundDecimal(d, d.Exponent + 1 + p.FracPlaces);
        intCount = d.Digits.empty() ? 0 : std::max(d.Exponent + 1, 0);
    }
    // Index in D of the first decimal, negative for small values: 0.0123 with three decimals has
    // Exponent -2 and starts at -1, where digitAt gives "0", so the decimals read "012".
    const int pointAt = p.Scientific || d.Digits.empty() ? intCount : d.Exponent + 1;
    const auto digitAt = [&](int i) {
        return i >= 0 && i < static_cast<int>(d.Digits.size()) ? d.Digits[i] : '0';
    };
    for (int i = 0; i < intCount; ++i)
        l.IntDigits += digitAt(i);
    for (int k = 0; k < p.FracPlaces; ++k)
        l.FracDigits += digitAt(pointAt + k);
    return l;
}

// Looks at the rounded digits, so 0.004 is zero for "0.00" but not for "0.000".
bool IsZero(const TLayout& l)
{
    const auto zero = [](const std::string& s) { return s.find_first_not_of('0') == std::string::npos; };
    return zero(l.IntDigits) && zero(l.FracDigits);
}

void AppendExponent(std::string& out, std::string_view mark, int exponent)
{
    out += mark[0];
    if (exponent < 0)
        out += '-';
    else if (mark[1] == '+')
        out += '+';
    const std::string digits = std::to_string(std::abs(exponent));
    // The first two characters of the marker are no digits, and "E-" alone still asks for one.
    // Exponent 5 gives "E+05" for "E+00" and "E5" for "E-".
    const size_t minDigits = std::max<size_t>(mark.size() - 2, 1);
    if (digits.size() < minDigits) out.append(minDigits - digits.size(), '0');
    out += digits;
}

std::string Render(std::string_view s, const TPicture& p, const TLayout& l)
{
    std::string out;
    const int intLength = static_cast<int>(l.IntDigits.size());
    const auto appendIntDigit = [&](char digit, int power) {
        out += digit;
        if (p.Thousands && power > 0 && power % 3 == 0) out += ',';
    };
    // Decimals run to the last "0" placeholder or the last nonzero digit, whichever is further:
    // "0.0##" shows 1.5 as "1.5" and 1.25 as "1.25".
    int fracShown = p.LastFracZero + 1;
    for (int k = 0; k < p.FracPlaces; ++k)
        if (l.FracDigits[k] != '0') fracShown = std::max(fracShown, k + 1);
    int intIndex = 0;
    int fracIndex = 0;
    bool point = false;
    bool exponentDone = false;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (IsQuote(c)) {
            const size_t end = QuoteEnd(s, i);
            const bool closed = end - 1 > i && s[end - 1] == c;
            out.append(s.substr(i + 1, end - i - 1 - (closed ? 1 : 0)));
            i = end;
            continue;
        }
        if (!exponentDone) {
            if (const size_t mark = ExponentMarkLength(s, i); mark > 0) {
                AppendExponent(out, s.substr(i, mark), l.Exponent);
                exponentDone = true;
                i += mark;
                continue;
            }
        }
        if (exponentDone) {
            // Placeholders behind the exponent have no digits left to show.
            if (c != '0' && c != '#') out += c;
        } else if (c == '0' || c == '#') {
            if (!point) {
                // The power of ten this placeholder stands for, 0 for the units. With 1234567 in
                // "#,##0" the first "#" has power 3 and writes the surplus "1,23" before its own
                // "4,"; the others add "567". A place above the value's digits writes nothing
                // until the first "0" is reached: 7 in "#0#" is "07".
                const int power = p.IntPlaces - 1 - intIndex;
                if (intIndex == 0)
                    for (int j = 0; j < intLength - p.IntPlaces; ++j)
                        appendIntDigit(l.IntDigits[j], intLength - 1 - j);
                if (power < intLength)
                    appendIntDigit(l.IntDigits[intLength - 1 - power], power);
                else if (p.FirstIntZero >= 0 && intIndex >= p.FirstIntZero)
                    appendIntDigit('0', power);
                ++intIndex;
            } else {
                if (fracIndex < fracShown) out += l.FracDigits[fracIndex];
                ++fracIndex;
            }
        } else if (c == '.') {
            // With no decimals to show the point goes too: 3 in "0.##" is "3".
            if (!point && fracShown > 0) out += '.';
            point = true;
        } else if (c != ',') {
            out += c;
        }
        ++i;
    }
    return out;
}

} // namespace

std::string FormatFloat(std::string_view picture, double x)
{
    if (picture.empty()) return FloatToStr(x);
    if (!std::isfinite(x)) return NonFiniteText(x);
    const std::vector<std::string_view> sections = SplitSections(picture);
    const TPicture first = ScanPicture(sections[0]);
    const TLayout firstLayout = LayOut(std::fabs(x), first);
    // The first section's rounding decides what zero is, for either sign: -0.3 in "0;(0);none"
    // gives "none". The third section is then filled from 0.0, not from the small value.
    if (IsZero(firstLayout)) {
        if (sections.size() < 3 || sections[2].empty()) return Render(sections[0], first, firstLayout);
        const TPicture p = ScanPicture(sections[2]);
        return Render(sections[2], p, LayOut(0.0, p));
    }
    // The value is laid out afresh because this section may show other decimals than the first.
    // Its own text stands for the sign, as in "(0)".
    if (x < 0 && sections.size() >= 2 && !sections[1].empty()) {
        const TPicture p = ScanPicture(sections[1]);
        return Render(sections[1], p, LayOut(-x, p));
    }
    const std::string text = Render(sections[0], first, firstLayout);
    return x < 0 ? "-" + text : text;
}

} // namespace ov::vcl
