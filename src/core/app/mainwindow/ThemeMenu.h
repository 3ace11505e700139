#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ov {

// One item of the Theme menu: the colour scheme it applies (ColorSchemes.h;
// 0 the colours found at start) and whether the program's windows get dark
// title bars with it. The scheme is also the number a remembered theme is
// stored as.
struct TThemeItem
{
    std::string_view Name;
    int32_t Scheme;
    bool DarkTitleBars;
};

// "Normal" first, then the eight schemes in their number's order.
std::span<const TThemeItem> ThemeItems();
// The item of a remembered scheme number (1..8); null for any other.
const TThemeItem* ThemeItemOfScheme(int32_t scheme);

} // namespace ov
