#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The fixed-pitch font of editors and reports for Name: "AUTO" is
// "Consolas" when the menus use the modern font ("Segoe UI") and captions
// are at least 21 pixels high, else "Courier New". A result that is empty or
// not among Installed (compared without regard to ASCII case) becomes the
// first installed of "Consolas", "Liberation Mono", "DejaVu Sans Mono",
// "Courier New", "Courier", or "Consolas" when none is.
std::string ChooseMonoFont(const std::string& name, const std::string& menuFont, int32_t captionHeight,
                           const std::vector<std::string>& installed);

// Name is among Installed, compared without regard to ASCII case.
bool FontInstalled(const std::string& name, const std::vector<std::string>& installed);

} // namespace ov
