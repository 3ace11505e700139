#pragma once

#include <string>

namespace ov {

// The photometric polynomial file (".ppo"): a title line, then the two
// coefficients of magnitude = PPoly0 + PPoly1 ln(flux), one a line.

inline constexpr const char* kPhotometryFileTitle = "Orvetica photometric file";

// X as the standard real-to-text form, right-aligned in 23 characters: sign
// or blank, one digit, ".", 14 digits, "E", the exponent's sign and four
// digits (" 2.40000000000000E+0001").
std::string PhotometryCoefficientText(double x);

// Writes the three lines (CR LF, no byte-order mark) through a temporary
// file; false when the file cannot be written.
bool SavePhotometryFile(const std::string& path, double poly0, double poly1);

// Reads the two coefficients; the title line is skipped unread and anything
// after the first number of a coefficient's line is ignored. False, with
// Poly0 and Poly1 untouched, when either is missing, is no number or is not
// finite: both are taken together or not at all.
bool LoadPhotometryFile(const std::string& path, double& poly0, double& poly1);

} // namespace ov
