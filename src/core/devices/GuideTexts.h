#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TGuideOptions;
class TPlateSolveOptions;

// "%4.2f" of V rounded to 0.01, "+" in front of 0 and above.
std::string FormatSignedError(double v);
// To 0.1 from 4, to 0.05 from 2, to 0.02 from 1, else to 0.01.
double RoundByMagnitude(double x);
// Counter mod 4: ".." for 0 and 2, "." for 3, "..." otherwise.
std::string ProgressDots(int32_t counter);
// Round(clamp(X x 99.7, -99, 99)) as "%.2d", "+" in front of 0 and above.
std::string FormatPercentSigned(double x);
// "( %3.1f +- %d%%" of the field and its error, then "Flip )" or " )".
std::string PlateSolveFieldText(const TPlateSolveOptions& options);
// The same line of the program's plate-solve options.
std::string CalibrationAgeText();
// The guide settings summary, one entry a line.
void GuideSettingsText(const TGuideOptions& options, std::vector<std::string>& lines);
// One calibration (Setup 1 or 2) in a line: rates, angle and, when they
// matter, side of pier and declination.
std::string CalibrationText(const TGuideOptions& options, int32_t setup);
std::string CalibrationRAText(const TGuideOptions& options, int32_t setup);

} // namespace ov
