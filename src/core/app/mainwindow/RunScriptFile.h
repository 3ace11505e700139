#pragma once

#include <functional>
#include <string>

namespace ov {

// Runs a script file in the script window (the main window installs the
// runner; without one nothing happens).
void RunScriptFile(const std::string& fileName);
void SetScriptFileRunner(std::function<void(const std::string&)> runner);

} // namespace ov
