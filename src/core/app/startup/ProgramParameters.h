#pragma once

#include <string>
#include <vector>

namespace ov {

// The parameters the program was started with, without its own name; set
// once by the program's entry.
std::vector<std::string>& ProgramParameters();

} // namespace ov
