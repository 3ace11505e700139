#include "ui/CaptionGlyphs.h"
#include "base/Colors.h"
#include "ui/MonoFont.h"
#include "ui/SkinColors.h"
#include "vcl/SystemColors.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

using namespace ov;

namespace caption_glyphs_test {

uint32_t PixelAt(const vcl::TBitmap& bitmap, int32_t x, int32_t row)
{
    return reinterpret_cast<const uint32_t*>(bitmap.ScanLine(row))[x];
}

// A 3 x 1 mask of the grey levels 0, 128 and 255.
vcl::TBitmap ProbeMask()
{
    vcl::TBitmap mask(3, 1, vcl::TPixelFormat::pf32bit);
    uint32_t* row = reinterpret_cast<uint32_t*>(mask.ScanLine(0));
    row[0] = 0x000000;
    row[1] = 0x808080;
    row[2] = 0xFFFFFF;
    return mask;
}

TEST(CaptionGlyphs, GreyLevelsBecomeInkOnTheBackground)
{
    vcl::ResetSystemColors();
    vcl::TBitmap target(40, 5, vcl::TPixelFormat::pf32bit);
    const uint32_t back = 0xC8D0E0;
    // Cell 10..19; the 3 x 1 mask lands at x 13..15 on row 2.
    DrawCaptionGlyphs(target, ProbeMask(), 10, 10, back, 256, false);
    EXPECT_EQ(PixelAt(target, 13, 2), ColorSubScaled(back, 0xFFFFFF, 256));
    EXPECT_EQ(PixelAt(target, 13, 2), 0u);
    EXPECT_EQ(PixelAt(target, 14, 2), ColorSubScaled(back, 0x7F7F7F, 256));
    EXPECT_EQ(PixelAt(target, 15, 2), back);
    // Every other pixel of the cell is the background; outside it, untouched.
    EXPECT_EQ(PixelAt(target, 10, 0), back);
    EXPECT_EQ(PixelAt(target, 19, 4), back);
    EXPECT_EQ(PixelAt(target, 9, 2), 0u);
    EXPECT_EQ(PixelAt(target, 20, 2), 0u);

    // Inactive weight and a hot cell.
    DrawCaptionGlyphs(target, ProbeMask(), 10, 10, back, 140, true);
    const uint32_t hot = ColorAdd(back, 0x101010);
    EXPECT_EQ(PixelAt(target, 13, 2), ColorSubScaled(hot, 0xFFFFFF, 140));
    EXPECT_EQ(PixelAt(target, 15, 2), hot);

    // A dark scheme adds the ink with round(0.7 w) + 20.
    vcl::SetSystemColor(vcl::COLOR_WINDOW, 0x202020);
    DrawCaptionGlyphs(target, ProbeMask(), 10, 10, 0x303030, 256, false);
    EXPECT_EQ(PixelAt(target, 13, 2), ColorAddScaled(0x303030, 0xFFFFFF, 199));
    EXPECT_EQ(PixelAt(target, 14, 2), ColorAddScaled(0x303030, 0x7F7F7F, 199));
    EXPECT_EQ(PixelAt(target, 15, 2), 0x303030u);
    vcl::ResetSystemColors();
}

TEST(CaptionGlyphs, CaptionColoursFollowTheFace)
{
    vcl::ResetSystemColors();
    const TColor face = vcl::SysColor(vcl::clBtnFace);
    EXPECT_EQ(CaptionBackColor(false), ColorSub(face, 0x060606));
    EXPECT_EQ(CaptionBackColor(true), ColorSub(ColorBlend(face, 0xF0F0F0, 160), 0x0E2034));
    vcl::SetSystemColor(vcl::COLOR_BTNFACE, 0x6F6F6F); // red 111: dark for captions
    EXPECT_EQ(CaptionBackColor(true), 0x604848u);
    EXPECT_EQ(CaptionBackColor(false), 0x5F5F5Fu);
    EXPECT_EQ(CaptionFrameColor(0x808080, true), 0x505050u);
    EXPECT_EQ(CaptionFrameColor(0x808080, false), 0x606060u);
    vcl::ResetSystemColors();
}

TEST(SkinColors, DarkDimAndLightFaces)
{
    // Red 104..111 is dim but not dark.
    EXPECT_TRUE(IsDarkFace(0x808067));
    EXPECT_FALSE(IsDarkFace(0x000068));
    EXPECT_TRUE(IsDimFace(0x00006F));
    EXPECT_FALSE(IsDimFace(0x000070));
    const TPageControlColors light = PageControlColors(0xF0F0F0, 0);
    EXPECT_EQ(light.Outer, 0xB6B6B6u);
    EXPECT_EQ(light.Tab, 0xC0C0C0u);
    EXPECT_EQ(light.Shadow, 0xE4E4E4u);
    EXPECT_EQ(PageControlColors(0xF0F0F0, 15).Tab, 0xC4C4C4u);
    // A dim face draws on 0xB0B0B0, its flat pages' sides lifted from the face.
    const TPageControlColors dim = PageControlColors(0x404040, 10);
    EXPECT_EQ(dim.Outer, 0x767676u);
    EXPECT_EQ(dim.Side, 0x505050u);
    EXPECT_EQ(TabHeaderShade(0x404040, true, true, 3), 0x584C4Cu);
    EXPECT_EQ(TabHeaderShade(0xF0F0F0, false, false, 2), 0xEBEBEBu);
    EXPECT_EQ(ComboFrameColors(0xF0F0F0, false).Outer, 0xC8C8C8u);
    EXPECT_EQ(ComboFrameColors(0x303030, true).Outer, 0x5C5C5Cu);
    EXPECT_EQ(FlatBorderColors(0x303030).Inner, 0x1C1C1Cu);
    EXPECT_EQ(GroupBoxLineColor(0x303030), 0x525252u);
    EXPECT_EQ(BevelLineColor(0xF0F0F0), 0xB8B8B8u);
}

TEST(MonoFont, AutoFollowsTheMenuFontAndFallsBackToInstalledFonts)
{
    const std::vector<std::string> windows = {"Segoe UI", "Consolas", "Courier New"};
    EXPECT_EQ(ChooseMonoFont("AUTO", "Segoe UI", 23, windows), "Consolas");
    EXPECT_EQ(ChooseMonoFont("AUTO", "Segoe UI", 20, windows), "Courier New");
    EXPECT_EQ(ChooseMonoFont("AUTO", "Tahoma", 23, windows), "Courier New");
    // A font that is not installed falls back to the first installed one.
    EXPECT_EQ(ChooseMonoFont("Fixedsys", "Segoe UI", 23, windows), "Consolas");
    const std::vector<std::string> linux = {"DejaVu Sans", "dejavu sans mono", "Liberation Mono"};
    EXPECT_EQ(ChooseMonoFont("AUTO", "Segoe UI", 23, linux), "Liberation Mono");
    EXPECT_EQ(ChooseMonoFont("", "Segoe UI", 23, {"DejaVu Sans Mono"}), "DejaVu Sans Mono");
    EXPECT_EQ(ChooseMonoFont("DejaVu Sans Mono", "", 0, linux), "DejaVu Sans Mono");
    EXPECT_EQ(ChooseMonoFont("AUTO", "Segoe UI", 23, {}), "Consolas");
    EXPECT_TRUE(FontInstalled("LIBERATION MONO", linux));
    EXPECT_FALSE(FontInstalled("Courier", linux));
}

} // namespace caption_glyphs_test
