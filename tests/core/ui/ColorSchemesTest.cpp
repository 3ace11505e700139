#include "ui/ColorSchemes.h"

#include "vcl/SystemColors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ov {
namespace color_schemes_test {

// The schemes as the table describes them, applied to one saved colour
// with red R, green G and blue B (written as $00BBGGRR).
vcl::TColor Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}

uint32_t Sat(int32_t v)
{
    return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Scheme n's rule on a colour of channels r, g, b, written out channel by channel.
vcl::TColor Expected(int32_t n, int32_t r, int32_t g, int32_t b)
{
    switch (n) {
    case 1:
        return Rgb(Sat(r - 0x14), Sat(g - 0x14), Sat(b - 0x14));
    case 2:
        return Rgb(Sat(r - 0x2C), Sat(g - 0x2C), Sat(b - 0x2C));
    case 3:
        return Rgb(Sat(r), Sat(g - 0x50), Sat(b - 0x50));
    case 4:
        return Rgb(Sat(r), Sat(g / 4), Sat(b / 4));
    case 5:
        return Rgb(Sat(r / 2 - 0x24), Sat(g / 2 - 0x24), Sat(b / 2 - 0x24));
    case 6: {
        const int32_t lifted = g > 32 ? std::min(r + 0x0F, 255) : r;
        return Rgb(Sat(lifted), Sat(g - 0x0C), Sat(b - 0x18));
    }
    case 7:
        return Rgb(Sat(r), Sat(g * 17 / 20), Sat(b * 13 / 20));
    case 8:
        return Rgb(Sat(r + 4), Sat(g - 0x0A), Sat(b - 0x0A));
    default:
        return Rgb(Sat(r), Sat(g), Sat(b));
    }
}

class ColorSchemes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vcl::ResetSystemColors();
        BuildSysColorSchemes();
    }
    void TearDown() override
    {
        vcl::ResetSystemColors();
        BuildSysColorSchemes();
    }
};

TEST_F(ColorSchemes, DefaultTableFollowsTheElementOrder)
{
    EXPECT_EQ(kSchemeElements.front(), vcl::COLOR_WINDOW);
    EXPECT_EQ(kSchemeElements[5], vcl::COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(kSchemeElements[16], vcl::COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(kSchemeElements.back(), vcl::COLOR_MENUTEXT);
    EXPECT_EQ(kDefaultSchemeTable[12], 0xD1B499u); // active caption
    EXPECT_EQ(kDefaultSchemeTable[17], 0xFF9933u); // highlight
}

TEST_F(ColorSchemes, SchemesFromTheDefaultTableFollowTheirRules)
{
    // Entries with a fixed colour in a scheme, and that colour.
    struct TFixed
    {
        int32_t Scheme;
        int32_t Entry;
        vcl::TColor Color;
    };
    const TFixed fixed[] = {{1, 0, 0xEAEDEF},  {1, 3, 0x444444},  {2, 0, 0xDADDEF},  {2, 3, 0x444444},
                            {3, 0, 0xCACBFF},  {3, 3, 0x282830},  {4, 0, 0x3F40FF},  {4, 3, 0x242430},
                            {5, 0, 0x242424},  {5, 3, 0x282828},  {5, 4, 0x3E3E3E},  {5, 17, 0xA06060},
                            {5, 18, 0x989898}, {5, 19, 0xEFEFEF}, {5, 20, 0xEFEFEF}, {5, 21, 0xEFEFEF},
                            {6, 0, 0xE7F3FF},  {6, 3, 0x383C40},  {7, 0, 0xC3E3FF},  {7, 3, 0x383C40},
                            {8, 0, 0xEEF4FF},  {8, 3, 0x808080},  {8, 4, 0xE6E6F4}};
    for (int32_t n = 0; n < kSchemeCount; ++n) {
        const TSchemeTable& table = DeriveSysColorScheme(n, kDefaultSchemeTable);
        for (int32_t i = 0; i < kSchemeElementCount; ++i) {
            const vcl::TColor c = kDefaultSchemeTable[i];
            vcl::TColor want = Expected(n, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
            for (const TFixed& f : fixed)
                if (f.Scheme == n && f.Entry == i) want = f.Color;
            EXPECT_EQ(table[i], want) << "scheme " << n << " entry " << i;
        }
        // Button highlight comes twice and is written with one value.
        EXPECT_EQ(table[5], table[16]) << n;
    }
}

TEST_F(ColorSchemes, SchemeZeroIsWhatTheSystemHadAtStart)
{
    vcl::SetSystemColor(vcl::COLOR_WINDOW, 0x242424);
    vcl::SetSystemColor(vcl::COLOR_BTNFACE, 0x123456);
    BuildSysColorSchemes();
    EXPECT_EQ(SysColorScheme(0)[0], 0x242424u);
    EXPECT_EQ(SysColorScheme(0)[4], 0x123456u);
    EXPECT_EQ(SysColorScheme(1)[4], 0x002042u);
    EXPECT_TRUE(IsProgramSysColorScheme());
    // An unknown number reads scheme 0.
    EXPECT_EQ(SysColorScheme(9), SysColorScheme(0));
    EXPECT_EQ(SysColorScheme(-1), SysColorScheme(0));

    RestoreSysColorTable();
    EXPECT_EQ(SysColorScheme(0), kDefaultSchemeTable);
    EXPECT_FALSE(IsProgramSysColorScheme());
    // The derived schemes stay as they were derived.
    EXPECT_EQ(SysColorScheme(1)[4], 0x002042u);
}

TEST_F(ColorSchemes, OnlyTheProgramsWindowColoursCountAsLeftOver)
{
    for (const vcl::TColor window : {0xEAEDEFu, 0xDADDEFu, 0xCACBFFu, 0x3F40FFu, 0xE7F3FFu, 0xC3E3FFu,
                                     0x282828u, 0x242424u, 0xEEF4FFu, 0xECF4FFu}) {
        vcl::SetSystemColor(vcl::COLOR_WINDOW, window);
        BuildSysColorSchemes();
        EXPECT_TRUE(IsProgramSysColorScheme()) << std::hex << window;
    }
    vcl::SetSystemColor(vcl::COLOR_WINDOW, 0xFFFFFF);
    BuildSysColorSchemes();
    EXPECT_FALSE(IsProgramSysColorScheme());
}

} // namespace color_schemes_test
} // namespace ov
