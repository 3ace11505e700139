#pragma once

#include <optional>
#include <string_view>

namespace ov {

// The finite number that Text holds after leading blanks and tabs, in the C
// locale's form with at most one sign ("+1.5e-3", "-2"); with WholeText only
// blanks and tabs may follow it, else anything may. None for any other text:
// files whose numbers must be exact ("+-1", "1e999", "nan") are refused
// rather than read leniently.
std::optional<double> StrictNumber(std::string_view text, bool wholeText);

} // namespace ov
