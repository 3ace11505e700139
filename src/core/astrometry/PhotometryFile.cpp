/*
 * Stores two photometric coefficients in a small text file and reads them back. Saving puts both
 * through the same fixed-width formatter below a title line, and loading parses the second and
 * third lines and hands over both values or neither.
 */
#include "astrometry/PhotometryFile.h"

#include "base/StrictNumber.h"

#include "platform/TextFileUTF8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace ov {

namespace {

// One sign, 16 mantissa characters and 6 for the exponent make up the 23.
constexpr int kPhotometryFieldWidth = 23;
constexpr int kPhotometryMantissaDigits = 14;

} // namespace

std::string PhotometryCoefficientText(double x)
{
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific,
                      kPhotometryMantissaDigits);
    std::string digits(buffer, result.ptr);
    const size_t e = digits.find('e');
    // The exponent is read back as a number so that it can be rewritten with four digits: 24
    // arrives as "e+01" and leaves as "E+0001".
    const int exponent = std::atoi(digits.c_str() + e + 1);
    // Negative zero gets a blank like any other zero.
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
    // Lines after the third are ignored.
    if (!lines || lines->size() < 3) return false;
    const std::optional<double> a = StrictNumber((*lines)[1], false);
    const std::optional<double> b = StrictNumber((*lines)[2], false);
    if (!a || !b) return false;
    poly0 = *a;
    poly1 = *b;
    return true;
}

} // namespace ov
