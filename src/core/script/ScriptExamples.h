#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The example scripts of the editor's menu, as one text with each example
// after a marker line "---" + its number and up to the next "---" line.
std::string_view ScriptExamplesText();

// The lines of example N (empty when the marker is missing).
std::vector<std::string> ScriptExampleLines(std::string_view examples, int32_t n);

// The example numbers of the menu's items, in menu order.
inline constexpr int32_t kScriptExampleMenuOrder[] = {0, 1, 2, 3, 4, 13, 5, 6, 7, 8, 9, 10, 11, 12};

// The editor's templates, line for line: "Selected images 1" with the chosen
// files, "Selected images 2", "Selected folder 1" with the chosen folder,
// "Selected folder 2". Each ends with the lines of the file loop.
std::vector<std::string> ScriptTemplateSelectedImages1(const std::vector<std::string>& files);
std::vector<std::string> ScriptTemplateSelectedImages2();
std::vector<std::string> ScriptTemplateSelectedFolder1(const std::string& folder);
std::vector<std::string> ScriptTemplateSelectedFolder2();

} // namespace ov
