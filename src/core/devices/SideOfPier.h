#pragma once

#include <cstdint>
#include <string>

namespace ov {

// Side-of-pier codes: 0 unknown, 1 east, 2 west.
// "East", "West" or "?".
std::string SideOfPierText(int32_t code);
// "E", "W" or "?".
std::string SideOfPierLetter(int32_t code);
// True when either side is unknown, else when they are the same.
bool PierSidesMatch(int32_t a, int32_t b);

} // namespace ov
