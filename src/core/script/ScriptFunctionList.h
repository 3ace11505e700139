#pragma once

#include <string>
#include <string_view>

namespace ov {

// The built-in functions a script can call, family by family, as an HTML
// section for the script language's help page: each name with its aliases and
// the argument lists it accepts ("image.gauss(number, number)"), so the page
// always lists what the program really offers.
std::string BuiltinFunctionsHtml();

// One accepted argument list of a row in words: "nn" → "(number, number)",
// "" → "()", "*" → "(…)" (the function checks its own arguments).
std::string DescribeArgumentForm(std::string_view form);

} // namespace ov
