/*
 * Turns side-of-pier codes into words or letters and compares two codes, with 0 matching every
 * code.
 */
#include "devices/SideOfPier.h"

namespace ov {

std::string SideOfPierText(int32_t code)
{
    return code == 1 ? "East" : (code == 2 ? "West" : "?");
}

std::string SideOfPierLetter(int32_t code)
{
    return code == 1 ? "E" : (code == 2 ? "W" : "?");
}

bool PierSidesMatch(int32_t a, int32_t b)
{
    return a == 0 || b == 0 || a == b;
}

} // namespace ov
