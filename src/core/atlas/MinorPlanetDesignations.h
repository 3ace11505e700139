#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The packed and readable designations of the Minor Planet Center's files.
// The packed-digit alphabet is 0-9, A-Z, a-z for 0 to 61.

// The number written with digits from Pos up to the first other character
// or End (0 when there are none).
int32_t LeadingNumber(std::string_view text, size_t pos, size_t end = std::string_view::npos);

// 0-9 for the digits, 10-35 for A-Z, 0 for anything else.
int32_t PackedDigit(char c);

// The Julian date of a packed date of 5 characters (century, year digits,
// month, day: K2555 is 2025 May 5).
double ParsePackedDate(std::string_view packed);

// The two characters of an order number: 5 gives "05", 123 "C3", 360 "a0".
std::string PackOrderNumber(int32_t n);

// The packed form (up to 8 characters) of a comet designation such as
// "C/2020 F3" (CK20F030), "P/2019 LD2" (PK19L02D); a text that is no such
// designation gives its first 8 characters. A ")" that follows the
// designation is left out.
std::string PackProvisionalDesignation(std::string_view text);

// The readable form of a packed comet designation of 8 characters
// (CJ99S04a gives "C/1999 S4-A"); anything else unchanged.
std::string UnpackCometDesignation(std::string_view packed);

// The readable form of a packed number of 5 characters (A0345 gives
// "100345", "~" and four base-62 digits 620,000 and more); anything else
// unchanged.
std::string UnpackNumber(std::string_view packed);

} // namespace ov
