#include "ui/NumEditLogic.h"

#include "base/NumberTexts.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace ov {

namespace {

constexpr double kMaxInt = 2147483647.0;
// Pixels of drag per extra step.
constexpr int32_t kDragPixelsPerStep = 18;
// The factor of a step with Ctrl held.
constexpr double kCtrlStepFactor = 5.0;

// The text with every "," and decimal separator as ".", and "0" in front of a
// leading one.
std::string WithDots(std::string_view text)
{
    const char separator = DecimalSeparatorChar();
    std::string s(text);
    for (char& c : s)
        if (c == ',' || c == separator) c = '.';
    if (!s.empty() && s.front() == '.') s.insert(s.begin(), '0');
    return s;
}

// The parts of a plain number text: [sign] digits [. digits] [E [sign] digits].
struct TNumberShape
{
    size_t MantissaStart = 0; // behind the sign
    size_t FirstNonZero = std::string::npos;
    size_t Point = std::string::npos; // position of the ".", npos when none
    size_t ExponentStart = std::string::npos;
    int64_t Exponent = 0; // saturated far beyond the range of a double
};

bool ReadShape(const std::string& s, TNumberShape& shape)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    shape.MantissaStart = i;
    size_t digits = 0;
    for (; i < s.size(); ++i) {
        if (IsDigitChar(s[i])) {
            if (s[i] != '0' && shape.FirstNonZero == std::string::npos) shape.FirstNonZero = i;
            ++digits;
        } else if (s[i] == '.' && shape.Point == std::string::npos) {
            shape.Point = i;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i == s.size()) return true;
    if (s[i] != 'E' && s[i] != 'e') return false;
    shape.ExponentStart = ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
        if (!IsDigitChar(s[i])) return false;
        shape.Exponent = std::min<int64_t>(shape.Exponent * 10 + (s[i] - '0'), 1000000);
    }
    if (negative) shape.Exponent = -shape.Exponent;
    return true;
}

// The decimal exponent of the first significant digit: below the smallest
// double when a number out of range is too small rather than too large.
int64_t LeadingExponent(const std::string& s, const TNumberShape& shape)
{
    const size_t mantissaEnd = shape.ExponentStart == std::string::npos ? s.size() : shape.ExponentStart - 1;
    const size_t point = shape.Point == std::string::npos ? mantissaEnd : shape.Point;
    const int64_t first = static_cast<int64_t>(shape.FirstNonZero);
    const int64_t place = first < static_cast<int64_t>(point) ? static_cast<int64_t>(point) - first - 1
                                                              : static_cast<int64_t>(point) - first;
    return place + shape.Exponent;
}

} // namespace

bool ReadNumEditText(std::string_view text, double& value)
{
    const std::string s = WithDots(TrimText(text));
    TNumberShape shape;
    if (!ReadShape(s, shape)) return false;
    const bool negative = s.front() == '-';
    // from_chars takes a minus sign but no plus sign.
    const char* first = s.data() + (negative ? 0 : shape.MantissaStart);
    double read = 0.0;
    const auto r = std::from_chars(first, s.data() + s.size(), read, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range && LeadingExponent(s, shape) < 0) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    value = read;
    return true;
}

double CheckNumRange(double x, double minValue, double maxValue, bool& inRange)
{
    inRange = minValue <= x && x <= maxValue;
    if (minValue == maxValue) return x;
    if (x < minValue) return minValue;
    if (x > maxValue) return maxValue;
    return x;
}

std::string NumEditText(double x, int32_t precision, int32_t decimals, bool alwaysSign)
{
    const int32_t digits = precision < 15 ? std::max(precision, 2) : 15;
    std::string text = vcl::Format("%.*g", {digits, x});
    if (alwaysSign && x >= 0) text.insert(text.begin(), '+');
    if (decimals <= 0 || !std::isfinite(x) || text.find('E') != std::string::npos) return text;
    size_t point = text.find('.');
    if (point == std::string::npos) {
        point = text.size();
        text += '.';
    }
    const size_t have = text.size() - point - 1;
    if (have < static_cast<size_t>(decimals)) text.append(static_cast<size_t>(decimals) - have, '0');
    return text;
}

bool IsNumEditChar(char16_t c, bool alwaysInteger, bool editorEnabled)
{
    const bool control = c < 32 && c != u'\r';
    if (!editorEnabled) return control && c != u'\b';
    if (control || c == u'+' || c == u'-' || (c >= u'0' && c <= u'9')) return true;
    if (alwaysInteger) return false;
    return c == u',' || c == u'.' ||
           c == static_cast<char16_t>(static_cast<unsigned char>(DecimalSeparatorChar()));
}

int32_t NumEditIntValue(double x)
{
    if (std::isnan(x)) return 0;
    return static_cast<int32_t>(RoundInt64(std::clamp(x, -kMaxInt, kMaxInt)));
}

double NumEditStep(double increment, int32_t multiplier, bool ctrl)
{
    return increment * multiplier * (ctrl ? kCtrlStepFactor : 1.0);
}

int32_t SpinDragMultiplier(int32_t pressX, int32_t x, bool leftHalf)
{
    const int64_t d = static_cast<int64_t>(x) - pressX;
    return static_cast<int32_t>((leftHalf ? -d : d) / kDragPixelsPerStep + 1);
}

} // namespace ov
