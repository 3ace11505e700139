#include "ui/MonoFont.h"

#include "vcl/TextHelpers.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ov {

namespace {

constexpr int32_t kLargeCaption = 21;
constexpr std::array<std::string_view, 5> kMonoFallbacks = {"Consolas", "Liberation Mono", "DejaVu Sans Mono",
                                                            "Courier New", "Courier"};

} // namespace

bool FontInstalled(const std::string& name, const std::vector<std::string>& installed)
{
    return std::any_of(installed.begin(), installed.end(),
                       [&](const std::string& font) { return SameTextIgnoringCase(font, name); });
}

std::string ChooseMonoFont(const std::string& name, const std::string& menuFont, int32_t captionHeight,
                           const std::vector<std::string>& installed)
{
    std::string result = name;
    if (name == "AUTO")
        result = menuFont == "Segoe UI" && captionHeight >= kLargeCaption ? "Consolas" : "Courier New";
    if (!result.empty() && FontInstalled(result, installed)) return result;
    for (std::string_view font : kMonoFallbacks)
        if (FontInstalled(std::string(font), installed)) return std::string(font);
    return "Consolas";
}

} // namespace ov
