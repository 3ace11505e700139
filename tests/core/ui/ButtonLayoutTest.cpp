#include "ui/ButtonLayout.h"

#include <gtest/gtest.h>

namespace ov {
namespace button_layout_test {

struct TLayoutCase
{
    const char* Name;
    TButtonLayout Layout;
    int32_t Margin;
    int32_t Spacing;
    int32_t TextWidth;  // 0: no caption
    int32_t GlyphWidth; // 0: no glyph
    bool RightToLeft;
    TPoint Glyph;
    int32_t TextLeft;
    int32_t TextTop;
};

// A 100 x 40 button, a glyph of GlyphWidth x 16 and a caption of
// TextWidth x 14.
TEST(CalcButtonLayout, PlacesGlyphAndCaption)
{
    using enum TButtonLayout;
    const TLayoutCase cases[] = {
        // Free space 100 - 16 - 30 = 54.
        {"left, both -1: thirds", blGlyphLeft, -1, -1, 30, 16, false, {18, 12}, 52, 13},
        {"left, margin -1 centres", blGlyphLeft, -1, 4, 30, 16, false, {25, 12}, 45, 13},
        {"left, spacing -1", blGlyphLeft, 2, -1, 30, 16, false, {2, 12}, 44, 13},
        {"left, fixed", blGlyphLeft, 5, 4, 30, 16, false, {5, 12}, 25, 13},
        {"right, fixed", blGlyphRight, 5, 4, 30, 16, false, {79, 12}, 45, 13},
        {"right-to-left swaps left", blGlyphLeft, 5, 4, 30, 16, true, {79, 12}, 45, 13},
        // Vertical free space 40 - 16 - 14 = 10.
        {"top, fixed", blGlyphTop, 2, 3, 30, 16, false, {42, 2}, 35, 21},
        {"bottom, margin -1", blGlyphBottom, -1, 2, 30, 16, false, {42, 20}, 35, 4},
        // Without a caption the spacing is 0, so -1 / -1 only centres.
        {"no caption", blGlyphLeft, -1, -1, 0, 16, false, {42, 12}, 58, 13},
        {"no glyph", blGlyphLeft, -1, 6, 30, 0, false, {35, 12}, 35, 13},
    };
    for (const TLayoutCase& c : cases) {
        const TButtonPlaces p = CalcButtonLayout(100, 40, c.GlyphWidth, 16, c.TextWidth, 14, c.Layout,
                                                 c.Margin, c.Spacing, c.RightToLeft);
        EXPECT_EQ(p.Glyph.x, c.Glyph.x) << c.Name;
        EXPECT_EQ(p.Glyph.y, c.Glyph.y) << c.Name;
        EXPECT_EQ(p.Text.Left, c.TextLeft) << c.Name;
        EXPECT_EQ(p.Text.Top, c.TextTop) << c.Name;
        EXPECT_EQ(p.Text.Right - p.Text.Left, c.TextWidth) << c.Name;
        EXPECT_EQ(p.Text.Bottom - p.Text.Top, 14) << c.Name;
    }
}

TEST(CalcButtonLayout, ThirdsSplitTheFreeSpaceEvenly)
{
    // 18 + 16 + 18 + 30 + 18 = 100: margin, glyph, spacing, caption and the
    // same gap behind the caption.
    const TButtonPlaces p = CalcButtonLayout(100, 40, 16, 16, 30, 14, TButtonLayout::blGlyphLeft, -1, -1);
    EXPECT_EQ(p.Glyph.x, 18);
    EXPECT_EQ(p.Text.Left - (p.Glyph.x + 16), 18);
    EXPECT_EQ(100 - p.Text.Right, 18);
}

} // namespace button_layout_test
} // namespace ov
