#pragma once

#include <string_view>

namespace ov {

// Marker values that stand for "nothing" where a plain value has to be stored.
// Files and headers carry them, so they never change.

// A numeric parameter that was never set.
inline constexpr double kUnsetParam = -123456789.5;

// A text parameter that holds no text.
inline constexpr std::string_view kVoidText = "<void>";

} // namespace ov
