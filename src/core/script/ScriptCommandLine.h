#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ov {

// A command line of "system.execute" as the program and its arguments:
// blanks and tabs separate arguments; text between double quotes belongs to
// the argument as it is (blanks, ";", "\" and every other character), the
// quotes themselves are dropped; "" inside quotes gives one double quote.
// No shell ever sees the line.
//
//   SplitScriptCommandLine(R"(viewer "C:/my data/a;b.fit" -q)")
//     -> {"viewer", "C:/my data/a;b.fit", "-q"}
std::vector<std::string> SplitScriptCommandLine(std::string_view line);

} // namespace ov
