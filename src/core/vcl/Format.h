#pragma once

#include <string>

namespace ov::vcl {

// Number-to-text conversions with the program's own rules. None of them
// depends on the C locale: the decimal separator is always ".".

// The shortest general form of X with at most 15 significant digits: fixed
// notation for magnitudes from 0.00001 up to below 10^15, otherwise mantissa,
// "E" and the exponent ("1E-6", "1.5E15", "-2E20"). Trailing zeros and a bare
// decimal point are dropped: 0.8 -> "0.8", 65535.0 -> "65535", 1e9 ->
// "1000000000". NaN -> "NAN", infinities -> "INF" / "-INF".
std::string FloatToStr(double x);

} // namespace ov::vcl
