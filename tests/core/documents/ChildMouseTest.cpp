/*
 * Checks the decisions behind mouse handling and the marks drawn over an image. The first part
 * covers the tool started by a left press, the hover cursor and the texts for pixel, star and sky
 * position, including how two texts are merged. The second part covers sizes, colours and
 * visibility of the marks and the places of the grid lines. The functions are called with plain
 * values, but the sky text also depends on the shared GlobalOptions, and some sizes depend on the
 * screen scale.
 */
#include "documents/view/ChildMouse.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarItem.h"
#include "documents/view/ChildOverlays.h"
#include "documents/view/uDragger.h"
#include "ui/ScreenScale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test {
namespace child_mouse_test {

TEST(ChildMouse, LeftPressToolByMode)
{
    struct Case
    {
        TLeftPress press;
        int32_t kind;
    };
    // Each press gives the mouse mode, the mask tool and four flags. In mode 0 a rectangle is
    // moved only if the first two flags are both set; with one of them a new rectangle is started.
    // Mode 1 draws a line despite the same flags. The result -1 means no tool: mode 2 needs the
    // last flag, mask tool 5 the third.
    const Case cases[] = {
        {{0, 0, false, false, false, false}, kDraggerRect},
        {{0, 0, true, false, false, false}, kDraggerRect},
        {{0, 0, true, true, false, false}, kDraggerRectMove},
        {{0, 0, false, true, false, false}, kDraggerRect},
        {{1, 0, true, true, false, false}, kDraggerLine},
        {{2, 0, false, false, false, false}, -1},
        {{2, 0, false, false, false, true}, kDraggerAnnotate},
        {{3, 0, false, false, false, false}, kDraggerRect},
        {{3, 1, true, true, false, false}, kDraggerRectMove},
        {{3, 2, false, false, false, false}, kDraggerMaskPath},
        {{3, 3, false, false, false, false}, kDraggerMaskFillPick},
        {{3, 4, false, false, false, false}, kDraggerMaskFillPick},
        {{3, 5, false, false, false, false}, -1},
        {{3, 5, false, false, true, false}, kDraggerMaskMove},
        {{3, 6, false, false, false, false}, kDraggerMaskBrush},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeftPressTool(c.press), c.kind) << c.press.MouseMode << "/" << c.press.MaskTool;
}

TEST(ChildMouse, HoverCursorTable)
{
    struct Case
    {
        THover hover;
        int32_t cursor;
    };
    // With the first field false the cursor is 0, whatever the rest says. The last flag matters in
    // mode 2 (-21) but not in mode 0 (5). In mode 3 the mask tool decides, though not in numeric
    // order: tool 2 gives 11 and tool 3 gives 9. The unknown tool 9 falls back to 7, the same as
    // tool 0.
    const Case cases[] = {
        {{false, 3, 6, false, true, false}, 0},  {{true, 0, 0, false, false, false}, 5},
        {{true, 0, 0, false, true, false}, 6},   {{true, 1, 0, false, true, false}, 6},
        {{true, 2, 0, false, false, true}, -21}, {{true, 2, 0, false, true, false}, 6},
        {{true, 0, 0, false, false, true}, 5},   {{true, 3, 0, false, true, false}, 7},
        {{true, 3, 1, false, false, false}, 8},  {{true, 3, 2, false, false, false}, 11},
        {{true, 3, 3, false, false, false}, 9},  {{true, 3, 4, false, false, false}, 12},
        {{true, 3, 5, false, false, false}, 10}, {{true, 3, 5, true, false, false}, -22},
        {{true, 3, 6, false, false, false}, -1}, {{true, 3, 9, false, false, false}, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoverCursor(c.hover), c.cursor) << c.hover.MouseMode << "/" << c.hover.MaskTool;
}

TEST(ChildMouse, PixelAndStarTexts)
{
    // The padding and the trailing spaces are part of the expected text, so changing a gap breaks
    // these comparisons.
    EXPECT_EQ(PixelInfoText(12, 3456, "Value", "7"), "X = 12    Y = 3456  Value = 7   ");
    TStarItem star;
    star.Flux = 12345.5;
    star.FWHM = 2.46f;
    star.Roundness = 0.875f;
    EXPECT_EQ(StarInfoText(star, false), "ADU = 12345.5   FWHM = 2.5  0.88        ");
    // The magnitude and B-V go in front; the rest of the text must stay as it was.
    star.HasMag = true;
    star.Mag = 11.25;
    star.BV = 0.5f;
    EXPECT_EQ(StarInfoText(star, false),
              "Mag = 11.250   B-V = 0.500   ADU = 12345.5   FWHM = 2.5  0.88        ");
}

TEST(ChildMouse, SkyPositionFollowsTheCoordinateOptions)
{
    // The options are global to the test program. They are reset here so that earlier tests cannot
    // influence the result, and again at the end for the later ones.
    ResetGlobalOptions();
    const std::string hms = FormatSkyPosition(10.6847, 41.2687);
    EXPECT_FALSE(hms.empty());
    GlobalOptions.Misc.CoordsDegrees = true;
    GlobalOptions.Misc.CoordsHMS = false;
    const std::string degrees = FormatSkyPosition(10.6847, 41.2687);
    EXPECT_EQ(degrees.find(hms), std::string::npos);
    EXPECT_EQ(degrees.substr(degrees.size() - 3), "   ");
    GlobalOptions.Misc.CoordsHMS = true;
    // With both formats on, the degrees come first and their three trailing spaces separate them
    // from the other text.
    EXPECT_EQ(FormatSkyPosition(10.6847, 41.2687), degrees + hms);
    ResetGlobalOptions();
}

TEST(ChildMouse, MergingKeepsTheSkyPositionInPlace)
{
    struct Case
    {
        int32_t hintLength, statusLength;
        std::string gap;
        int32_t newLength;
    };
    // The sky text starts 4 columns after the remembered length, so with 20 it starts at column
    // 24. A hint of 19 gets 5 spaces, one of 22 gets 2, and both end at 24. A hint of 30 is too
    // far off: it gets 4 spaces and its own length is remembered.
    const Case cases[] = {
        {20, 20, "    ", 20}, // equal: the length is taken again
        {30, 20, "    ", 30}, // far off: a new length
        {19, 20, "  " + std::string(3, ' '), 20},
        {18, 20, "  " + std::string(4, ' '), 20},
        {21, 20, "  " + std::string(1, ' '), 20},
        {22, 20, "  ", 20},
    };
    for (const Case& c : cases) {
        // MergeStatusTexts changes all three arguments, so each row builds them afresh.
        std::string hint(static_cast<size_t>(c.hintLength), 'h');
        std::string status = "RA DEC = x";
        int32_t length = c.statusLength;
        MergeStatusTexts(hint, status, length);
        EXPECT_EQ(hint, std::string(static_cast<size_t>(c.hintLength), 'h') + c.gap + "RA DEC = x")
            << c.hintLength;
        EXPECT_TRUE(status.empty());
        EXPECT_EQ(length, c.newLength) << c.hintLength;
    }
}

TEST(ChildOverlays, CrossHalfSizeAndCompassInset)
{
    EXPECT_EQ(PointCrossHalfSize(0, 100.0), 5);
    EXPECT_EQ(PointCrossHalfSize(-10, 50.0), 5);
    EXPECT_EQ(PointCrossHalfSize(3, 400.0), 10);
    // The expected value calls ScaleByDpi itself, so the check holds at any screen scale.
    EXPECT_EQ(CompassInset(1000), ScaleByDpi(7) + 7);
    EXPECT_EQ(CompassInset(100), ScaleByDpi(7) + 3);
}

TEST(ChildOverlays, StarMarkColoursAndVisibility)
{
    TStarItem star;
    EXPECT_EQ(StarMarkColors(star, false, false, false).Mark, 0x2090FFu);
    star.AstroRef = star.HasRADec = true;
    EXPECT_EQ(StarMarkColors(star, false, false, false).Mark, 0xFFA420u);
    // Bound to the photometry window, the astrometric match does not count.
    EXPECT_EQ(StarMarkColors(star, true, false, false).Mark, 0x2090FFu);
    star.Highlighted = true;
    EXPECT_EQ(StarMarkColors(star, false, false, false).Mark, 0xFFE8B0u);
    // Cleared so that the next colours come from Selected alone; the star is still matched, and
    // selection must win over that.
    star.Highlighted = false;
    star.Selected = true;
    const TStarMarkColors selected = StarMarkColors(star, false, false, false);
    EXPECT_EQ(selected.Mark, 0xFFF470u);
    // The ring is the mark with each colour byte lowered by 0x30, not below zero: FF F4 70 gives
    // CF C4 40, and FF 00 70 gives CF 00 40.
    EXPECT_EQ(selected.Ring, 0xCFC440u);
    const TStarMarkColors negative = StarMarkColors(star, false, false, true);
    EXPECT_EQ(negative.Mark, 0xFF0070u);
    EXPECT_EQ(negative.Ring, 0xCF0040u);

    EXPECT_FALSE(StarMarkVisible(-40 - 20, 10, 200, 100));
    EXPECT_TRUE(StarMarkVisible(-40, 10, 200, 100));
    // On the right the margin is exactly 30 pixels: 230 is visible, 231 is not. On the left the
    // checks only place the limit between -60 and -40.
    EXPECT_TRUE(StarMarkVisible(200 + 30, 10, 200, 100));
    EXPECT_FALSE(StarMarkVisible(200 + 31, 10, 200, 100));
}

TEST(ChildOverlays, StarMarkRingsOrTicksByZoom)
{
    const TStarMarkSize zoomed = StarMarkSize(1000, 4, 200.0, true);
    EXPECT_TRUE(zoomed.Rings);
    EXPECT_EQ(zoomed.K, 2);
    const TStarMarkSize half = StarMarkSize(1000, -480, 50.0, true);
    EXPECT_FALSE(half.Rings);
    EXPECT_EQ(half.G, ScaleByDpi(1) + 2);
    EXPECT_EQ(half.T, 2 * half.G);
    // With the last argument true, 100 % still gives ticks and 200 % gives rings; with false, 100
    // % already gives rings.
    EXPECT_FALSE(StarMarkSize(1000, 0, 100.0, true).Rings);
    const TStarMarkSize actual = StarMarkSize(1000, 0, 100.0, false);
    EXPECT_TRUE(actual.Rings);
    EXPECT_EQ(actual.K, 3);
    EXPECT_EQ(actual.T, 2 * actual.G + 1);
    const TStarMarkSize small = StarMarkSize(1000, -600, 30.0, true);
    EXPECT_EQ(small.G, ScaleByDpi(1) + 1);
    // This is again 2 * G: with ScaleByDpi(1) = 1, G is 2 and T is 2 * 3 - 2 = 4.
    EXPECT_EQ(small.T, 2 * (ScaleByDpi(1) + 2) - 2);
}

TEST(ChildOverlays, PixelGridLines)
{
    EXPECT_EQ(PixelGridLines(100, 2.0), (std::vector<int32_t>{50}));
    // The lines start at the middle and go outwards, right before left, at a spacing of 100 / 4 =
    // 25. Positions 0 and 100 are left out, which is why a factor of 2 gives only the middle line.
    EXPECT_EQ(PixelGridLines(100, 4.0), (std::vector<int32_t>{50, 75, 25}));
    EXPECT_EQ(PixelGridLines(90, 3.0), (std::vector<int32_t>{45, 75, 15}));
    EXPECT_TRUE(PixelGridLines(1, 2.0).empty());
    EXPECT_TRUE(PixelGridLines(100, 0.0).empty());
}

} // namespace child_mouse_test
} // namespace ov::test
