/*
 * Holds the Theme menu's fixed table and looks up an item by its scheme number.
 */
#include "app/mainwindow/ThemeMenu.h"

#include <algorithm>

namespace ov {

namespace {

// Each row sits at the index of its Scheme, because ThemeItemOfScheme indexes by that number.
constexpr TThemeItem kThemeItems[] = {
    {"UINormal1", 0, false}, {"UIGray1", 1, false},  {"UIGray2", 2, true},
    {"UIRed1", 3, true},     {"UIRed2", 4, true},    {"UIDarkest1", 5, true},
    {"UIOrange1", 6, false}, {"UIOrange2", 7, true}, {"UIRelaxing1", 8, false},
};

} // namespace

std::span<const TThemeItem> ThemeItems()
{
    return kThemeItems;
}

const TThemeItem* ThemeItemOfScheme(int32_t scheme)
{
    if (scheme < 1 || scheme >= static_cast<int32_t>(std::size(kThemeItems))) return nullptr;
    return &kThemeItems[scheme];
}

} // namespace ov
