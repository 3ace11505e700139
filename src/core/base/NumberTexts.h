#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// How the program writes numbers into texts. All texts use "." as the
// decimal separator whatever the locale (see vcl/Format.h), so that what one
// installation writes another reads back.

// Sets the process-wide number format to decimal separator "." and thousands
// separator ",". Called whenever an image is created or an image window is
// destroyed, around star files and before tables go to the clipboard.
void ForceDotDecimal();

// The decimal separator of the process-wide number format; "." from the start
// and after ForceDotDecimal. Readable from any thread.
char DecimalSeparatorChar();

// "True" or "False".
std::string BoolToText(bool b);

// N in decimal with "+" in front when N >= 0 (0 -> "+0").
std::string IntToSignedText(int32_t n);

// X through FormatFloat(Pattern), with "+" in front when X > 0 (not for 0).
std::string FormatFloatSigned(std::string_view pattern, double x);

// Below 1e6 in magnitude: "%.7g" (fixed down to 0.0001, trailing zeros
// dropped); with PointZero a plain integer text shorter than 7 characters
// gets ".0" (3 -> "3.0"). Larger values are divided by the largest unit they
// reach and written "%.7g" with its letter: 2.5e9 -> "2.5G" (M, G, T, P).
std::string FloatToTextSI(double x, bool pointZero);

// Seconds as a clock text: below 60.5 Round(S) with two digits ("05"); below
// 3599.5 minutes and seconds ("01 : 01"); else hours, minutes and seconds of
// the time of day ("01 : 01 : 01" for 3661 and for 90061). The seconds of the
// last two forms are truncated.
std::string SecondsToClockText(double seconds);

// "-" when DashAbove90 is set and Angle > 90; else Angle with one decimal in
// at least 3 characters and a degree sign, "+" in front when Angle >= 0.
std::string AltitudeText(double angle, bool dashAbove90);

// "#" and N in upper-case hexadecimal with at least 6 digits.
std::string IntToHexColor(int32_t n);

// The trimmed text as an integer: decimal, or hexadecimal after "$", "#" or
// "0x" (up to 8 digits, "$FFFFFFFF" is -1); Default when it is not one.
int32_t HexColorToInt(std::string_view text, int32_t defaultValue);

} // namespace ov
