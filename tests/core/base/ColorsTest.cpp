#include "base/Colors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov {
namespace {

using vcl::SetSystemColor;

TEST(ColorArithmetic, AddAndSubSaturatePerChannel)
{
    EXPECT_EQ(ColorAdd(0xF0F0F0, 0x202020), 0xFFFFFFu);
    EXPECT_EQ(ColorSub(0x101010, 0x202020), 0u);
    // Channels never carry into each other.
    EXPECT_EQ(ColorAdd(0x0000FF, 0x000001), 0x0000FFu);
    EXPECT_EQ(ColorSub(0x010000, 0x000001), 0x010000u);
    EXPECT_EQ(ColorAdd(0x102030, 0x0F0E0D), 0x1F2E3Du);
    EXPECT_EQ(ColorSub(0x80FF10, 0x90017F), 0x00FE00u);
    // The top byte of either argument is dropped.
    EXPECT_EQ(ColorAdd(0xFF000005, 0x01000000), 0x000005u);
    EXPECT_EQ(ColorSub(0xFF808080, 0), 0x808080u);
}

TEST(ColorArithmetic, BlendEndsAndMiddle)
{
    const TColor a = 0x123456, b = 0xFEDCBA;
    EXPECT_EQ(ColorBlend(a, b, 256), a);
    EXPECT_EQ(ColorBlend(a, b, 0), b);
    // (0x12*128 + 0xFE*128) >> 8 = 0x88 and so on.
    EXPECT_EQ(ColorBlend(a, b, 128), 0x888888u);
    // Weights outside 0..256 stay at the nearer end instead of wrapping channels.
    EXPECT_EQ(ColorBlend(a, b, 300), a);
    EXPECT_EQ(ColorBlend(a, b, -5), b);
    EXPECT_EQ(ColorBlend(0xFF000000 | a, b, 256), a);
}

TEST(ColorArithmetic, BlendFClampsAndRoundsHalvesToEven)
{
    const TColor a = 0xFFFFFF, b = 0x000000;
    EXPECT_EQ(ColorBlendF(a, b, 2.0), a);
    EXPECT_EQ(ColorBlendF(a, b, -1.0), b);
    EXPECT_EQ(ColorBlendF(a, b, 1.0), a);
    EXPECT_EQ(ColorBlendF(a, b, 0.0), b);
    EXPECT_EQ(ColorBlendF(a, b, NAN), b);
    // F*256 = 100.5 -> W = 100 (even), 101.5 -> 102; 255*W >> 8.
    EXPECT_EQ(ColorBlendF(a, b, 100.5 / 256), ColorBlend(a, b, 100));
    EXPECT_EQ(ColorBlendF(a, b, 101.5 / 256), ColorBlend(a, b, 102));
    EXPECT_EQ(ColorBlend(a, b, 100), 0x636363u);
    EXPECT_EQ(ColorBlend(a, b, 102), 0x656565u);
}

TEST(ColorArithmetic, AddScaledTruncatesTheAddedAmount)
{
    // 0xFF*100/256 = 99.6 -> 99 = 0x63 on every channel.
    EXPECT_EQ(ColorAddScaled(0x000000, 0xFFFFFF, 100), 0x636363u);
    EXPECT_EQ(ColorAddScaled(0x102030, 0x808080, 256), 0x90A0B0u);
    EXPECT_EQ(ColorAddScaled(0xF0F0F0, 0xFFFFFF, 512), 0xFFFFFFu);
    EXPECT_EQ(ColorAddScaled(0x102030, 0xFFFFFF, 0), 0x102030u);
    // A negative weight takes off, truncated toward zero, and stops at 0:
    // 0xFF*-100/256 = -99.6 -> -99.
    EXPECT_EQ(ColorAddScaled(0x808080, 0xFFFFFF, -100), 0x1D1D1Du);
    EXPECT_EQ(ColorAddScaled(0x101010, 0xFFFFFF, -256), 0u);
}

TEST(ColorArithmetic, SubScaledRoundsRedDownGreenAndBlueUp)
{
    // 0xFF*100/256 = 99.6: red loses 99, green and blue lose 100.
    EXPECT_EQ(ColorSubScaled(0xFFFFFF, 0xFFFFFF, 100), 0x9B9B9Cu);
    // Exact amounts are the same on every channel: 0x80*128/256 = 64.
    EXPECT_EQ(ColorSubScaled(0xFFFFFF, 0x808080, 128), 0xBFBFBFu);
    // 1*1/256: red loses nothing, green and blue lose one.
    EXPECT_EQ(ColorSubScaled(0x101010, 0x010101, 1), 0x0F0F10u);
    EXPECT_EQ(ColorSubScaled(0x101010, 0xFFFFFF, 256), 0u);
    EXPECT_EQ(ColorSubScaled(0x102030, 0xFFFFFF, 0), 0x102030u);
    // A negative weight adds and stops at 255; the rounding rule holds
    // (-99.6: red down to -100 so it gains 100, green and blue up to -99).
    EXPECT_EQ(ColorSubScaled(0x101010, 0xFFFFFF, -100), 0x737374u);
    EXPECT_EQ(ColorSubScaled(0xF0F0F0, 0xFFFFFF, -256), 0xFFFFFFu);
}

TEST(ColorArithmetic, ShadeStepsClampTheGreyAndSaturate)
{
    EXPECT_EQ(ColorShadeAdd(0x102030, 16), 0x203040u);
    EXPECT_EQ(ColorShadeSub(0x102030, 16), 0x001020u);
    EXPECT_EQ(ColorShadeAdd(0xF0F8FF, 12), 0xFCFFFFu);
    EXPECT_EQ(ColorShadeSub(0x05FF0A, 8), 0x00F702u);
    // The grey is taken as 0..255: larger steps saturate, negative ones do nothing.
    EXPECT_EQ(ColorShadeAdd(0x010203, 300), 0xFFFFFFu);
    EXPECT_EQ(ColorShadeSub(0x808080, -40), 0x808080u);
    EXPECT_EQ(ColorShadeAdd(0xFF123456, 1), 0x133557u);
}

TEST(ColorArithmetic, SwapRBAndSplitColor)
{
    EXPECT_EQ(SwapRB(0xFF123456), 0x563412u);
    EXPECT_EQ(SwapRB(0x00ABCDEF), 0x00EFCDABu);
    EXPECT_EQ(SwapRB(SwapRB(0x00123456)), 0x123456u);

    uint8_t b = 0, g = 0, r = 0;
    SplitColor(0xFF123456, b, g, r);
    EXPECT_EQ(b, 0x12);
    EXPECT_EQ(g, 0x34);
    EXPECT_EQ(r, 0x56);
}

TEST(ColorArithmetic, ShadowColorOf)
{
    EXPECT_EQ(ShadowColorOf(0xFFFFFF), 0x1F1F1Fu);
    EXPECT_EQ(ShadowColorOf(0x000000), 0xD0D0D0u);
    // L = green + (red + blue) shr 3; the switch is at 112.
    EXPECT_EQ(ShadowColorOf(0x007000), 0x000E00u);   // L = 112: an eighth
    EXPECT_EQ(ShadowColorOf(0x006F00), 0xD0FFD0u);   // L = 111: lifted
    EXPECT_EQ(ShadowColorOf(0x406040), 0x080C08u);   // L = 96 + 128/8 = 112
    EXPECT_EQ(ShadowColorOf(0x3F6040), 0xFFFFFFu);   // L = 96 + 127/8 = 111
    EXPECT_EQ(ShadowColorOf(0xFF0F7007), 0x010E00u); // low bits and top byte dropped
}

TEST(ColorArithmetic, EnabledColorsAreSystemConstants)
{
    EXPECT_EQ(EnabledBackColor(true), vcl::clWindow);
    EXPECT_EQ(EnabledBackColor(false), vcl::clBtnFace);
    EXPECT_EQ(EnabledTextColor(true), vcl::clWindowText);
    EXPECT_EQ(EnabledTextColor(false), vcl::clGrayText);
}

// Tests that set system colours put the light scheme back.
class SkinColors : public ::testing::Test
{
protected:
    void TearDown() override { vcl::ResetSystemColors(); }

    static void SetDarkScheme()
    {
        SetSystemColor(vcl::COLOR_WINDOW, 0x202020);
        SetSystemColor(vcl::COLOR_WINDOWTEXT, 0xFFFFFF);
        SetSystemColor(vcl::COLOR_BTNFACE, 0x2B2B2B);
        SetSystemColor(vcl::COLOR_GRAYTEXT, 0xA0A0A0);
    }
};

TEST_F(SkinColors, DarkTestsReadGreenAndRedOfTheWindowColour)
{
    EXPECT_FALSE(IsDarkSkin());
    EXPECT_FALSE(IsDarkWindowColor());

    struct Case
    {
        TColor window;
        bool darkSkin, darkWindow;
    };
    const Case cases[] = {
        {0x007000, false, true}, {0x006F00, true, true},   {0x0000FF, true, false}, {0xFF70FF, false, false},
        {0x707067, false, true}, {0x707068, false, false}, {0x6F6F68, true, false}, {0x202020, true, true},
    };
    for (const Case& c : cases) {
        SetSystemColor(vcl::COLOR_WINDOW, c.window);
        EXPECT_EQ(IsDarkSkin(), c.darkSkin) << std::hex << c.window;
        EXPECT_EQ(IsDarkWindowColor(), c.darkWindow) << std::hex << c.window;
    }
}

TEST_F(SkinColors, DarkColorOrSysReadsTheRedOfTheResolvedColour)
{
    EXPECT_TRUE(IsDarkColorOrSys(0xFFFF67));
    EXPECT_FALSE(IsDarkColorOrSys(0x000068));
    SetSystemColor(vcl::COLOR_BTNFACE, 0xF0F067);
    EXPECT_TRUE(IsDarkColorOrSys(vcl::clBtnFace));
    SetSystemColor(vcl::COLOR_BTNFACE, 0x000068);
    EXPECT_FALSE(IsDarkColorOrSys(vcl::clBtnFace));
}

TEST_F(SkinColors, ConditionalShiftsFollowTheSkin)
{
    const TColor col = 0x404040;
    EXPECT_EQ(DarkAddColor(col, 0x101010), col);
    EXPECT_EQ(DarkSubColor(col, 0x101010), col);
    EXPECT_EQ(SkinShiftColor(col, 0x010203, 0x302010), 0x102030u);

    SetDarkScheme();
    EXPECT_EQ(DarkAddColor(col, 0x101010), 0x505050u);
    EXPECT_EQ(DarkSubColor(col, 0x101010), 0x303030u);
    EXPECT_EQ(SkinShiftColor(col, 0x010203, 0x302010), 0x414243u);
}

struct TintCase
{
    const char* name;
    TColor (*fn)();
    TColor light, dark;
};

// Light: the default scheme (window $FFFFFF, text 0, face $F0F0F0, grey text
// $6D6D6D). Dark: window $202020, text $FFFFFF, face $2B2B2B, grey text $A0A0A0.
const TintCase kTints[] = {
    {"PaleBlueColor", PaleBlueColor, 0xFBEDE9, 0x84460A},
    {"PaleBlueColor2", PaleBlueColor2, 0xF9E7E3, 0x844206},
    {"PaleGreenColor", PaleGreenColor, 0xAFEFAF, 0x307030},
    {"PaleRedColor", PaleRedColor, 0xAFAFEF, 0x405090},
    {"PaleBlueColor3", PaleBlueColor3, 0xF7EBDF, 0x984C20},
    {"PaleCyanColor", PaleCyanColor, 0xFFF3E3, 0x701404},
    {"RedBackColor", RedBackColor, 0xE0E0FF, 0x202060},
    {"BlueBackColor", BlueBackColor, 0xFFE8E8, 0x802020},
    {"GreenBackColor", GreenBackColor, 0xD0F7D0, 0x204820},
    {"RedTintColor", RedTintColor, 0xAFDFFF, 0x2020E0},
    {"YellowTintColor", YellowTintColor, 0x9FF7FB, 0x205060},
    {"BlueTextColor", BlueTextColor, 0xA01C1C, 0xFFBBBB},
    {"RedTextColor", RedTextColor, 0x1C1CB0, 0xBBBBFF},
    {"TextFaceBlend60", TextFaceBlend60, 0x5F5F5F, 0xAAAAAA},
    {"TextFaceBlend73", TextFaceBlend73, 0x3F3F3F, 0xC6C6C6},
    {"GrayTextColor", GrayTextColor, 0x6D6D6D, 0xA0A0A0},
    {"GrayFaceBlend", GrayFaceBlend, 0x9E9E9E, 0x747474},
    {"TextWindowBlend", TextWindowBlend, 0xAFAFAF, 0x656565},
    {"WindowFaceBlend", WindowFaceBlend, 0xF7F7F7, 0x252525},
    {"FaceShadeColor", FaceShadeColor, 0xC0C0C0, 0x4B4B4B},
};

TEST_F(SkinColors, TintedColoursInTheLightAndTheDarkLook)
{
    for (const TintCase& c : kTints)
        EXPECT_EQ(c.fn(), c.light) << c.name << " light";
    SetDarkScheme();
    for (const TintCase& c : kTints)
        EXPECT_EQ(c.fn(), c.dark) << c.name << " dark";
}

TEST_F(SkinColors, TintsLiftOnlyWhenTheDimmedRedIsSmall)
{
    // Window red $6F: T = $6F - $16 = $59 < $5A, lifted; red $70 gives $5A, not lifted.
    SetSystemColor(vcl::COLOR_WINDOW, 0xFFFF6F);
    EXPECT_EQ(PaleBlueColor(), 0xFFFF59u);
    SetSystemColor(vcl::COLOR_WINDOW, 0xFFFF70);
    EXPECT_EQ(PaleBlueColor(), 0xFBED5Au);
}

TEST_F(SkinColors, TextFaceBlendWeights)
{
    EXPECT_EQ(TextFaceBlend(256), 0x000000u);
    EXPECT_EQ(TextFaceBlend(0), 0xF0F0F0u);
    EXPECT_EQ(TextFaceBlend(154), TextFaceBlend60());
    EXPECT_EQ(TextFaceBlend(188), TextFaceBlend73());
}

TEST_F(SkinColors, FaceShadeSwitchesOnTheGreenOfTheFace)
{
    SetSystemColor(vcl::COLOR_BTNFACE, 0x207020);
    EXPECT_EQ(FaceShadeColor(), 0x004000u);
    SetSystemColor(vcl::COLOR_BTNFACE, 0x206F20);
    EXPECT_EQ(FaceShadeColor(), 0x408F40u);
}

} // namespace
} // namespace ov
