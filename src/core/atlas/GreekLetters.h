#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The Greek letters of Bayer designations, numbered 0 ("Alpha") to 24
// ("Omega") as the small letters follow one another in Unicode from U+03B1:
// "Sigma" stands twice (17, the final sigma's place, and 18), so letter n is
// the character U+03B1 + n.
inline constexpr int32_t kGreekLetterCount = 25;

// The name of letter N, empty outside 0 to 24.
std::string GreekLetterName(int32_t n);
// The number of a letter's name, compared without regard to case; the
// first match, so "Sigma" gives 17; -1 when unknown.
int32_t GreekLetterIndex(std::string_view text);
// Letter N as its small Greek character in UTF-8; empty outside 0 to 24.
std::string GreekLetterSymbol(int32_t n);

} // namespace ov
