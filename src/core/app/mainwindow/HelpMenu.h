#pragma once

#include <string_view>

namespace ov {

// The product's web site and its mirror, as the Help menu opens them.
inline constexpr std::string_view kProductWebSite = "https://orvetica.example.org/";
inline constexpr std::string_view kProductWebSiteMirror = "https://mirror.orvetica.example.org/";

// "PDF manual": the manual beside the program, opened by the desktop's PDF
// reader; "PDF manual not found" or "PDF reader not found" otherwise.
void OpenPdfManual();
// "Web site", "Web site (mirror)": a failure says nothing.
void OpenWebSite(bool mirror);

} // namespace ov
