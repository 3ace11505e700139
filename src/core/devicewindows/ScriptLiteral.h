#pragma once

#include <string>
#include <string_view>

namespace ov {

// The expression of the script language whose value is Text, for scripts the
// program writes. A string literal runs from one double quote to the next on
// the same line and knows no escapes, so the characters it cannot hold (the
// double quote, CR, LF and NUL) are joined in as Chr calls; any other text
// stays one plain literal:
//
//   ScriptStringExpression("M 31")     == "\"M 31\""
//   ScriptStringExpression("a\"b")     == "\"a\" + Chr(34) + \"b\""
std::string ScriptStringExpression(std::string_view text);

} // namespace ov
