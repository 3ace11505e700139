#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Lenient readers of numbers, coordinates and dates in texts that users type
// or that files and devices deliver. Any character that cannot belong to a
// number separates numbers, "," and "." both count as the decimal point, and
// what cannot be read falls back to fixed defaults; nothing here raises.
// Texts are UTF-8, character positions count from 1. Where a reader fills an
// array, the span's size is the number of values asked for.

// The text from character Start on (when Start >= 2) read as a decimal number
// (leading blanks, sign, digits, ".", exponent "E"); the process-wide decimal
// separator counts as ".". Reading stops at the first character that does not
// fit and keeps what came before: "12.5 mm" -> 12.5, "abc" -> 0, "" -> 0.
// A number beyond the range of a double gives 0.
double TextToFloatLenient(std::string_view text, int32_t start = 1);

// The first run of decimal digits as an integer (no sign); Default when
// there is no digit or the run does not fit 32 bits.
int32_t FirstIntInText(std::string_view text, int32_t defaultValue);

// The number of separate runs of decimal digits.
int32_t CountNumberGroups(std::string_view text);

// Reads up to Values.size() numbers into Values (all set to 0 first) and
// returns how many were read. Digits, "+", "-", "." and "," build a token
// ("," is a decimal point, a leading "+" is dropped; with MinusIsSeparator
// "-" separates instead); every other character ends it. A token that is not
// one number ("-", "1.2.3", "5-3", "1,2,3", or beyond the range of a
// double) is skipped uncounted; exponents
// are not numbers ("1e5" gives 1 and 5). With KeepNegZero a zero written with
// "-" is stored as -1e-18 so that the sign of "-0 30" survives.
int32_t ParseNumbers(std::string_view text, std::span<double> values, bool keepNegZero,
                     bool minusIsSeparator);

// Splits the text at Sep into Parts (all cleared first), taking at most
// Parts.size() parts, and returns how many were taken. Empty parts count
// ("a;;b" has three); a separator at the end adds no empty part; an empty
// text or an empty separator gives 0.
int32_t SplitText(std::string_view text, std::string_view sep, std::span<std::string> parts);

// Moves the first part enclosed in double quotes out of Src into Dst (the
// quotes go as well) and returns true; with fewer than two quotes Src stays
// as it is, Dst is empty and the result is false.
bool ExtractQuoted(std::string& src, std::string& dst);

// Degrees (or hours), minutes and seconds, one to three numbers, as a decimal
// value; negative when the first number is, "-0 30" included. False (Value 0)
// when there is no number.
bool ParseSexagesimal(std::string_view text, double& value);

// Right ascension and declination from one text, both in degrees. The right
// ascension is read as hours unless a degree sign comes before the sign of
// the declination. A text starting with a capital letter (an object name) or
// shorter than 3 characters is refused. With CheckRange the result is false
// outside RA 0..360 and Dec -91..91 (exclusive), and Dec is clamped to
// -90..90.
bool ParseRADecText(std::string_view text, double& ra, double& dec, bool checkRange);

// A Julian date from a date text (day, month, year; year, month, day when the
// first number is above 100; two-digit years 25..99 are 1925..1999, 0..24 are
// 2000..2024; or the ISO form yyyy-mm-ddThh:nn:ss, which ignores TimeText) and
// a time text (hours, minutes, seconds; 12:00:00 unless all three are given).
// Missing dates are 1 January 2000. The result tells whether the date was
// read.
bool ParseDateTimeToJulian(std::string_view dateText, std::string_view timeText, double& jd);

} // namespace ov
