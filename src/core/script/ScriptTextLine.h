#pragma once

#include <cstdint>
#include <string_view>

namespace ov {

// Line N (counted from 1) of a script text. A line ends at CR or at LF; an LF
// right after the CR or LF that ended a line belongs to the same break, so
// CR LF is one break and so is LF LF, while CR CR is two. Empty for N below 1
// and past the last line.
std::u16string_view ScriptTextLine(std::u16string_view text, int32_t n);

} // namespace ov
