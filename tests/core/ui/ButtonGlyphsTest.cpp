/*
 * Checks how button glyphs are recoloured for light and dark faces, loaded from icon strips and
 * drawn as built-in discs. Most tests build a one-row glyph whose first pixel is the transparent
 * white, apply one operation and read single pixels back. The icon test uses strips whose cells
 * each carry their own grey, so a pixel shows which strip and cell was taken. Strips and system
 * colours are shared by the whole program, so the fixture resets both after each test.
 */
#include "ui/ButtonGlyphs.h"

#include "vcl/BitmapDraw.h"
#include "vcl/SystemColors.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace ov {
namespace button_glyphs_test {

constexpr uint32_t kWhite = 0xFFFFFF;

// All three colour bytes are equal, 100 giving 0x646464, so the byte order doesn't matter. v must
// lie in 0..255, or it would spill into the next byte.
uint32_t Grey(int32_t v)
{
    return static_cast<uint32_t>(v) * 0x010101u;
}

// A glyph of one row: the transparent white pixel, then the given greys.
vcl::TBitmap GreyGlyph(const std::vector<int32_t>& greys)
{
    // Column 0 is kept for the transparent pixel, so greys[i] is found at column i + 1 throughout
    // the tests.
    vcl::TBitmap glyph(static_cast<int32_t>(greys.size()) + 1, 1, vcl::TPixelFormat::pf32bit);
    vcl::SetBitmapColor(glyph, 0, 0, kWhite);
    for (size_t i = 0; i < greys.size(); ++i)
        vcl::SetBitmapColor(glyph, static_cast<int32_t>(i) + 1, 0, Grey(greys[i]));
    return glyph;
}

// For a grey the green byte stands for the whole colour.
int32_t GreenAt(const vcl::TBitmap& glyph, int32_t x, int32_t row = 0)
{
    return static_cast<int32_t>((vcl::GetBitmapColor(glyph, x, row) >> 8) & 0xFF);
}

// A strip of Count square cells of Side pixels on the key colour; cell i
// has pixel (1, 1) set to Grey(i + Offset).
vcl::TBitmap Strip(int32_t count, int32_t side, uint32_t key, int32_t offset)
{
    vcl::TBitmap strip(count * side, side, vcl::TPixelFormat::pf32bit);
    for (int32_t row = 0; row < side; ++row)
        for (int32_t x = 0; x < count * side; ++x)
            vcl::SetBitmapColor(strip, x, row, key);
    // With cells of 8 pixels, cell 2 has its mark at x = 17; with an offset of 10 its grey is 12.
    for (int32_t i = 0; i < count; ++i)
        vcl::SetBitmapColor(strip, i * side + 1, 1, Grey(i + offset));
    return strip;
}

class ButtonGlyphs : public ::testing::Test
{
protected:
    // Without this, a dark window or face colour set by one test would change the results of the
    // next.
    void TearDown() override
    {
        SetButtonGlyphStrips(nullptr, nullptr);
        vcl::ResetSystemColors();
    }
};

TEST_F(ButtonGlyphs, InversionUndoesItselfAndKeepsTheTransparentPixel)
{
    const std::vector<int32_t> greys = {60, 100, 128, 200, 254};
    vcl::TBitmap glyph = GreyGlyph(greys);
    AdaptGlyphColors(glyph, true, false);
    EXPECT_EQ(vcl::GetBitmapColor(glyph, 0, 0), kWhite);
    // Inversion maps v to 305 - v, so 60 becomes 245 and 254 becomes 51. Applying it twice gives v
    // again as long as the result stays within 255, that is for v of at least 50.
    EXPECT_EQ(GreenAt(glyph, 1), 245);
    EXPECT_EQ(GreenAt(glyph, 5), 51);
    AdaptGlyphColors(glyph, false, false);
    for (size_t i = 0; i < greys.size(); ++i)
        EXPECT_EQ(vcl::GetBitmapColor(glyph, static_cast<int32_t>(i) + 1, 0), Grey(greys[i]));
    // Dark ink below 50 turns white.
    vcl::TBitmap dark = GreyGlyph({10});
    AdaptGlyphColors(dark, true, false);
    EXPECT_EQ(vcl::GetBitmapColor(dark, 1, 0), kWhite);
}

TEST_F(ButtonGlyphs, GammaThereAndBackWithinOne)
{
    std::vector<int32_t> greys;
    // The greys stop at 254 because 255 would be the transparent white, which is left alone.
    for (int32_t g = 70; g < 255; ++g)
        greys.push_back(g);
    vcl::TBitmap glyph = GreyGlyph(greys);
    AdjustGlyphGamma(glyph, true);
    // Black ink becomes round(65025^(1/2.2)) = 154 on a dark face.
    vcl::TBitmap black = GreyGlyph({0});
    AdjustGlyphGamma(black, true);
    EXPECT_EQ(GreenAt(black, 1), 154);
    AdjustGlyphGamma(black, false);
    EXPECT_EQ(GreenAt(black, 1), 0);
    // Both directions round to whole bytes, so a grey may come back one off; hence the tolerance
    // below.
    AdjustGlyphGamma(glyph, false);
    for (size_t i = 0; i < greys.size(); ++i)
        EXPECT_NEAR(GreenAt(glyph, static_cast<int32_t>(i) + 1), greys[i], 1) << greys[i];
    EXPECT_EQ(vcl::GetBitmapColor(glyph, 0, 0), kWhite);
}

TEST_F(ButtonGlyphs, FacesChangeTheGlyphOnlyBetweenLightAndDark)
{
    vcl::TBitmap glyph = GreyGlyph({100});
    // The first colour is the face the glyph was made for and the second the new one. Both are
    // light here, so nothing changes.
    AdaptGlyphToFace(0xF0F0F0, 0xE0E0E0, glyph, false);
    EXPECT_EQ(GreenAt(glyph, 1), 100);
    // Dark means green below 0x68.
    AdaptGlyphToFace(0xF0F0F0, 0xFF68FF, glyph, false);
    EXPECT_EQ(GreenAt(glyph, 1), 100);
    // Green 0x67 is just under the limit, so the glyph is inverted: 305 - 100 = 205. The next call
    // goes from dark to light and brings back 100.
    AdaptGlyphToFace(0xF0F0F0, 0x006700, glyph, false);
    EXPECT_EQ(GreenAt(glyph, 1), 205);
    AdaptGlyphToFace(0x3E3E3E, 0xF0F0F0, glyph, false);
    EXPECT_EQ(GreenAt(glyph, 1), 100);
}

TEST_F(ButtonGlyphs, IconNamesGiveTwoDigitNumbers)
{
    struct TCase
    {
        const char* Name;
        int32_t Number;
    };
    // A valid name has two digits, an underscore and at least five characters in all, which is why
    // 99_x fails and 99_xy passes. Anything else gives -1.
    for (const TCase& c : {TCase{"01_Help", 1}, TCase{"47_MenuLeft", 47}, TCase{"99_x", -1},
                           TCase{"99_xy", 99}, TCase{"1_Help", -1}, TCase{"A1_Help", -1},
                           TCase{"1A_Help", -1}, TCase{"01-Help", -1}, TCase{"INV", -1}, TCase{"", -1}}) {
        EXPECT_EQ(IconNumberOfName(c.Name), c.Number) << c.Name;
    }
}

TEST_F(ButtonGlyphs, IconsComeFromTheStripOfTheWindowColour)
{
    // The strips differ in key colour and in offset, so both the transparent colour and the mark
    // tell which one was used.
    const vcl::TBitmap light = Strip(4, 8, 0xF0F0F0, 10);
    const vcl::TBitmap dark = Strip(4, 8, 0x505050, 100);
    vcl::TBitmap glyph = GreyGlyph({1, 2});

    // Without strips the stored glyph stays.
    EXPECT_FALSE(LoadIconGlyph("02_Lock", glyph));
    EXPECT_EQ(glyph.Width(), 3);

    SetButtonGlyphStrips(&light, &dark);
    ASSERT_TRUE(LoadIconGlyph("02_Lock", glyph));
    EXPECT_EQ(glyph.Width(), 8);
    EXPECT_EQ(glyph.Height(), 8);
    EXPECT_EQ(GlyphTransparentColor(glyph), 0xF0F0F0u);
    // The icon number is the cell index counted from 0: number 2 gives 10 + 2 = 12.
    EXPECT_EQ(GreenAt(glyph, 1, 1), 12);

    // A dark window colour switches to the second strip, where cell 3 holds 100 + 3 = 103.
    vcl::SetSystemColor(vcl::COLOR_WINDOW, 0x242424);
    ASSERT_TRUE(LoadIconGlyph("03_Compare", glyph));
    EXPECT_EQ(GlyphTransparentColor(glyph), 0x505050u);
    EXPECT_EQ(GreenAt(glyph, 1, 1), 103);

    // Beyond the strip's four cells, or an empty glyph: nothing.
    EXPECT_FALSE(LoadIconGlyph("04_Next", glyph));
    // A failed load leaves the glyph as it was, still showing icon 3.
    EXPECT_EQ(GreenAt(glyph, 1, 1), 103);
    vcl::TBitmap empty;
    // Number 1 does exist in the strip, so it is the empty glyph alone that makes this fail.
    EXPECT_FALSE(LoadIconGlyph("01_Help", empty));
    EXPECT_EQ(empty.Width(), 0);
}

TEST_F(ButtonGlyphs, GreyGlyphsMoveThreeQuartersToTheFace)
{
    vcl::TBitmap glyph = GreyGlyph({0, 200});
    MakeGreyGlyph(glyph);
    // (p + 3 x 0xF0) div 4 on the light face.
    EXPECT_EQ(vcl::GetBitmapColor(glyph, 1, 0), Grey(180));
    // (200 + 720) div 4 = 230.
    EXPECT_EQ(vcl::GetBitmapColor(glyph, 2, 0), Grey(230));
    EXPECT_EQ(vcl::GetBitmapColor(glyph, 0, 0), kWhite);
    // A dark face is lifted by 0x10 first: (0 + 3 x 0x4E) div 4.
    vcl::SetSystemColor(vcl::COLOR_BTNFACE, 0x3E3E3E);
    vcl::TBitmap onDark = GreyGlyph({0});
    MakeGreyGlyph(onDark);
    // 3 x 78 = 234, and 234 div 4 drops the remainder to give 58.
    EXPECT_EQ(vcl::GetBitmapColor(onDark, 1, 0), Grey(58));
}

TEST_F(ButtonGlyphs, BuiltInGlyphsAreDiscsOnWhite)
{
    for (const TBitmapKind kind : {TBitmapKind::bkOk, TBitmapKind::bkCancel, TBitmapKind::bkHelp}) {
        vcl::TBitmap glyph;
        LoadGlyph16(kind, glyph);
        // The pixel probes below need the full 16 x 16, so a wrong size ends the test here.
        ASSERT_EQ(glyph.Width(), 16);
        ASSERT_EQ(glyph.Height(), 16);
        EXPECT_EQ(GlyphTransparentColor(glyph), kWhite);
        EXPECT_EQ(vcl::GetBitmapColor(glyph, 15, 15), kWhite);
        // The disc's edge is coloured, not white, and so is its centre
        // outside the symbol.
        EXPECT_NE(vcl::GetBitmapColor(glyph, 8, 1), kWhite) << static_cast<int>(kind);
        EXPECT_NE(vcl::GetBitmapColor(glyph, 1, 8), kWhite) << static_cast<int>(kind);
    }
    vcl::TBitmap ok;
    LoadGlyph16(TBitmapKind::bkOk, ok);
    const uint32_t edge = vcl::GetBitmapColor(ok, 8, 14);
    EXPECT_GT((edge >> 8) & 0xFF, edge >> 16); // green
    vcl::TBitmap none;
    // A kind without a picture leaves the bitmap empty.
    LoadGlyph16(TBitmapKind::bkNone, none);
    EXPECT_EQ(none.Width(), 0);
}

} // namespace button_glyphs_test
} // namespace ov
