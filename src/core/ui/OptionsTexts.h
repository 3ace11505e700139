#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// Texts of the options dialog that other dialogs share.

// Value in fixed notation with Decimals digits after the point, right-aligned
// in Decimals + 2 characters, "+" in front of a positive value (zero and
// negative values get no sign of their own beyond the minus), the "+" after
// any padding blanks:
// (45, 5) -> "+45.00000", (-10, 5) -> "-10.00000", (0, 2) -> "0.00".
std::string FormatSignedFloat(double value, int32_t decimals);

// The file pattern an extension edit holds once the user leaves it: a text of
// fewer than 2 characters becomes "*.*"; a text beginning with "*" stays; one
// beginning with "." gets "*" in front ("*.raw"); one whose second character
// is "." stays; any other gets "*." in front ("raw" -> "*.raw").
std::string NormalizeExtensionText(std::string_view text);

} // namespace ov
