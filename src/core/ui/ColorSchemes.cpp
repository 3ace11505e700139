#include "ui/ColorSchemes.h"

#include "base/Colors.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace ov {

const std::array<int32_t, kSchemeElementCount> kSchemeElements = {
    vcl::COLOR_WINDOW,        vcl::COLOR_MENU,         vcl::COLOR_BACKGROUND,      vcl::COLOR_APPWORKSPACE,
    vcl::COLOR_BTNFACE,       vcl::COLOR_BTNHIGHLIGHT, vcl::COLOR_3DLIGHT,         vcl::COLOR_3DDKSHADOW,
    vcl::COLOR_BTNSHADOW,     vcl::COLOR_SCROLLBAR,    vcl::COLOR_WINDOWFRAME,     vcl::COLOR_CAPTIONTEXT,
    vcl::COLOR_ACTIVECAPTION, vcl::COLOR_ACTIVEBORDER, vcl::COLOR_INACTIVECAPTION, vcl::COLOR_INACTIVEBORDER,
    vcl::COLOR_BTNHIGHLIGHT,  vcl::COLOR_HIGHLIGHT,    vcl::COLOR_GRAYTEXT,        vcl::COLOR_WINDOWTEXT,
    vcl::COLOR_BTNTEXT,       vcl::COLOR_MENUTEXT};

const TSchemeTable kDefaultSchemeTable = {0xffffff, 0xf0f0f0, 0x000000, 0xababab, 0xf0f0f0, 0xffffff,
                                          0xe3e3e3, 0x696969, 0xa0a0a0, 0xc8c8c8, 0x646464, 0x000000,
                                          0xd1b499, 0xb4b4b4, 0xdbcdbf, 0xfcf7f4, 0xffffff, 0xff9933,
                                          0x6d6d6d, 0x000000, 0x000000, 0x000000};

namespace {

// Entry numbers of the colours some schemes fix.
constexpr int32_t kWindowEntry = 0;
constexpr int32_t kWorkspaceEntry = 3;
constexpr int32_t kFaceEntry = 4;
constexpr int32_t kHighlightEntry = 17;
constexpr int32_t kGrayTextEntry = 18;
constexpr int32_t kTextEntries[] = {19, 20, 21};

struct TFixedEntry
{
    int32_t Entry;
    TColor Color;
};

struct TSchemeRule
{
    std::function<TColor(TColor)> Derive;
    std::vector<TFixedEntry> Fixed;
};

constexpr TColor Channels(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}

TColor Dark(TColor c)
{
    return ColorSub(Channels((c & 0xFF) / 2, (c >> 8 & 0xFF) / 2, (c >> 16 & 0xFF) / 2), 0x242424);
}

TColor Orange1(TColor c)
{
    const TColor lifted = (c >> 8 & 0xFF) > 32 ? ColorAdd(c, 0x00000F) : c;
    return ColorSub(lifted, 0x180C00);
}

const std::vector<TSchemeRule>& SchemeRules()
{
    static const std::vector<TSchemeRule> rules = {
        {[](TColor c) { return c; }, {}},
        {[](TColor c) { return ColorSub(c, 0x141414); },
         {{kWindowEntry, 0xEAEDEF}, {kWorkspaceEntry, 0x444444}}},
        {[](TColor c) { return ColorSub(c, 0x2C2C2C); },
         {{kWindowEntry, 0xDADDEF}, {kWorkspaceEntry, 0x444444}}},
        {[](TColor c) { return ColorSub(c, 0x505000); },
         {{kWindowEntry, 0xCACBFF}, {kWorkspaceEntry, 0x282830}}},
        {[](TColor c) { return Channels(c & 0xFF, (c >> 8 & 0xFF) / 4, (c >> 16 & 0xFF) / 4); },
         {{kWindowEntry, 0x3F40FF}, {kWorkspaceEntry, 0x242430}}},
        {Dark,
         {{kWindowEntry, 0x242424},
          {kWorkspaceEntry, 0x282828},
          {kFaceEntry, 0x3E3E3E},
          {kHighlightEntry, 0xA06060},
          {kGrayTextEntry, 0x989898},
          {kTextEntries[0], 0xEFEFEF},
          {kTextEntries[1], 0xEFEFEF},
          {kTextEntries[2], 0xEFEFEF}}},
        {Orange1, {{kWindowEntry, 0xE7F3FF}, {kWorkspaceEntry, 0x383C40}}},
        {[](TColor c) { return Channels(c & 0xFF, (c >> 8 & 0xFF) * 17 / 20, (c >> 16 & 0xFF) * 13 / 20); },
         {{kWindowEntry, 0xC3E3FF}, {kWorkspaceEntry, 0x383C40}}},
        {[](TColor c) { return ColorAdd(ColorSub(c, 0x0A0A00), 0x000004); },
         {{kWindowEntry, 0xEEF4FF}, {kWorkspaceEntry, 0x808080}, {kFaceEntry, 0xE6E6F4}}},
    };
    return rules;
}

std::array<TSchemeTable, kSchemeCount> schemes = [] {
    std::array<TSchemeTable, kSchemeCount> all{};
    for (int32_t n = 0; n < kSchemeCount; ++n)
        all[n] = DeriveSysColorScheme(n, kDefaultSchemeTable);
    return all;
}();

// The window colours of scheme 0 that only the program's schemes write.
constexpr TColor kProgramWindowColors[] = {0xEAEDEF, 0xDADDEF, 0xCACBFF, 0x3F40FF, 0xE7F3FF,
                                           0xC3E3FF, 0x282828, 0x242424, 0xEEF4FF, 0xECF4FF};

} // namespace

TSchemeTable DeriveSysColorScheme(int32_t n, const TSchemeTable& saved)
{
    const TSchemeRule& rule = SchemeRules().at(static_cast<size_t>(std::clamp(n, 0, kSchemeCount - 1)));
    TSchemeTable table;
    for (int32_t i = 0; i < kSchemeElementCount; ++i)
        table[i] = rule.Derive(saved[i] & 0xFFFFFFu);
    for (const TFixedEntry& fixed : rule.Fixed)
        table[fixed.Entry] = fixed.Color;
    return table;
}

void BuildSysColorSchemes()
{
    TSchemeTable saved;
    for (int32_t i = 0; i < kSchemeElementCount; ++i)
        saved[i] = vcl::SysColor(vcl::kSystemColorFlag | static_cast<vcl::TColor>(kSchemeElements[i]));
    for (int32_t n = 0; n < kSchemeCount; ++n)
        schemes[n] = DeriveSysColorScheme(n, saved);
}

const TSchemeTable& SysColorScheme(int32_t n)
{
    return schemes[n >= 0 && n < kSchemeCount ? n : 0];
}

void RestoreSysColorTable()
{
    schemes[0] = kDefaultSchemeTable;
}

bool IsProgramSysColorScheme()
{
    const TColor window = schemes[0][kWindowEntry];
    return std::find(std::begin(kProgramWindowColors), std::end(kProgramWindowColors), window) !=
           std::end(kProgramWindowColors);
}

} // namespace ov
