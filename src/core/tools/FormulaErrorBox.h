#pragma once

#include <string>

namespace ov {

// The box of a formula's error word ("Syntax error" or "Math error", titled
// "Formula"; none for "Stop" or no error). True when the editor should take
// the focus: every error but "Stop".
bool ShowFormulaError(const std::string& error);

} // namespace ov
