#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The rules of the number edits (TNumEdit) that need no window: how a text
// reads as a value, how a value is written, which keys are typed and how far
// a step goes. Numbers are written with "."; "," and the process-wide decimal
// separator both read as ".".

// Reads a number edit's text. Blanks and control characters are trimmed at
// both ends; every "," and decimal separator becomes "." and a text starting
// with one gets a "0" in front; what remains must be an optional sign, digits
// with an optional "." and fraction (at least one digit in all), and an
// optional exponent ("E" or "e", optional sign, digits). False, Value
// untouched, for anything else: an empty text, "inf", "nan", hexadecimal,
// blanks inside, or a number beyond the range of a double.
//   "1,5" -> 1.5   ",5" -> 0.5   " 2 " -> 2   "1.5E-005" -> 1.5e-5
bool ReadNumEditText(std::string_view text, double& value);

// The range check of a number edit: X limited to MinValue..MaxValue when the
// two differ (equal bounds mean no bound), else X unchanged. InRange tells
// whether MinValue <= X <= MaxValue held before limiting, so with equal bounds
// every value but the bound itself is out of range.
double CheckNumRange(double x, double minValue, double maxValue, bool& inRange);

// The text a number edit shows for X: the general format "%.*g" with
// Precision significant digits (below 2 counts as 2; 15 or more gives 15),
// "+" in front when AlwaysSign and X >= 0, then, for a text in fixed
// notation, a "." when it has none and "0"s until Decimals digits follow the
// "." (more are never cut). Scientific texts are left without padding, so
// they read back.
//   (3, precision 3, decimals 2) -> "3.00"   (-1.23, precision 0) -> "-1.2"
std::string NumEditText(double x, int32_t precision, int32_t decimals, bool alwaysSign);

// Whether a number edit takes the typed character C: "+", "-", digits and,
// unless AlwaysInteger, "," "." and the decimal separator; and control
// characters (below 32) other than carriage return. With EditorEnabled off
// only control characters other than backspace pass, so nothing is typed or
// deleted.
bool IsNumEditChar(char16_t c, bool alwaysInteger, bool editorEnabled);

// A number edit's value as an integer: limited to -2147483647..2147483647,
// then rounded with halves to even (2.5 -> 2, -2.5 -> -2); NaN gives 0.
int32_t NumEditIntValue(double x);

// How far one step moves a number edit: Increment × Multiplier, five times
// that with Ctrl held.
double NumEditStep(double increment, int32_t multiplier, bool ctrl);

// The step multiplier of a spin pair dragged from PressX to X while a half is
// held: the distance away from the pair's centre (leftward for the left
// half) div 18 + 1, truncated towards zero, so dragging back gives 0 and then
// negative multipliers. 36 px outward -> 3.
int32_t SpinDragMultiplier(int32_t pressX, int32_t x, bool leftHalf);

} // namespace ov
