#include "astrometry/PhotometryFile.h"

#include "platform/TextFileUTF8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace ov {

namespace {

constexpr int kPhotometryFieldWidth = 23;
constexpr int kPhotometryMantissaDigits = 14;

// The first number of Line after leading blanks; none when it is missing or
// not finite.
std::optional<double> PhotometryLineNumber(const std::string& line)
{
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return std::nullopt;
    const char* first = line.data() + start;
    const char* last = line.data() + line.size();
    // from_chars refuses a leading "+", which real-number texts may carry.
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-' || *first == '+') return std::nullopt;
    }
    double value = 0;
    const std::from_chars_result result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

std::string PhotometryCoefficientText(double x)
{
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific,
                      kPhotometryMantissaDigits);
    std::string digits(buffer, result.ptr);
    const size_t e = digits.find('e');
    const int exponent = std::atoi(digits.c_str() + e + 1);
    std::string text = (std::signbit(x) && x != 0.0) ? "-" : " ";
    text += digits.substr(0, e);
    text += exponent < 0 ? "E-" : "E+";
    const std::string magnitude = std::to_string(std::abs(exponent));
    text += std::string(4 - std::min<size_t>(4, magnitude.size()), '0') + magnitude;
    if (text.size() < kPhotometryFieldWidth) text.insert(0, kPhotometryFieldWidth - text.size(), ' ');
    return text;
}

bool SavePhotometryFile(const std::string& path, double poly0, double poly1)
{
    return platform::SaveStringListUTF8(
        path, {kPhotometryFileTitle, PhotometryCoefficientText(poly0), PhotometryCoefficientText(poly1)},
        false);
}

bool LoadPhotometryFile(const std::string& path, double& poly0, double& poly1)
{
    const std::optional<std::vector<std::string>> lines = platform::LoadStringListUTF8(path);
    if (!lines || lines->size() < 3) return false;
    const std::optional<double> a = PhotometryLineNumber((*lines)[1]);
    const std::optional<double> b = PhotometryLineNumber((*lines)[2]);
    if (!a || !b) return false;
    poly0 = *a;
    poly1 = *b;
    return true;
}

} // namespace ov
