/*
 * Checks the zoom table and the viewport built on it: conversions between index, scale and
 * percent, the layout of paint box and scroll bars, coordinate mapping, zoom steps, fitting and
 * scrolling. Make sets the client size first and then lays out an image, and the tests change that
 * viewport and read its public fields. Scale 960 is 100 %; indexes up to 0 move the scale by one
 * unit, while positive ones pick larger fixed steps. Image rows count from the bottom, but OffsetY
 * counts from the top. Notifications are checked by attaching a view that counts its calls.
 */
#include "documents/view/TViewport.h"
#include "documents/view/ZoomTable.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ov;

namespace {

struct TZoomCase
{
    int32_t Index;
    int32_t Scale;
};

// Up to index 0 the scale is 960 + index, so -942 gives 18, and indexes past either end are
// clamped. The way back takes the largest index whose scale does not exceed the given one: 1919 is
// still index 0, and 28799 is 9 rather than 10.
TEST(ZoomTable, IndexesMapToTheirScalesAndBack)
{
    const std::vector<TZoomCase> cases = {{-942, 18}, {-943, 18}, {-480, 480}, {-1, 959},  {0, 960},
                                          {1, 1920},  {4, 5760},  {10, 28800}, {11, 28800}};
    for (const TZoomCase& c : cases)
        EXPECT_EQ(ZoomIndexToScale(c.Index), c.Scale) << c.Index;
    EXPECT_DOUBLE_EQ(ZoomIndexToPercent(-480), 50.0);
    EXPECT_DOUBLE_EQ(ZoomIndexToPercent(9), 2500.0);

    const std::vector<TZoomCase> back = {{0, 1000},  {1, 1920}, {0, 1919},   {-942, 10},   {-942, 18},
                                         {-941, 19}, {-1, 959}, {10, 28800}, {10, 100000}, {9, 28799}};
    for (const TZoomCase& c : back)
        EXPECT_EQ(ScaleToZoomIndex(c.Scale), c.Index) << c.Scale;
}

TEST(ZoomTable, PercentsFindTheFirstZoomThatReachesThem)
{
    // 63 % of 960 is 604.8, so 605 is the first scale that reaches it, and 605 - 960 = -355.
    EXPECT_EQ(PercentToZoomIndex(63.0), -355);
    EXPECT_EQ(PercentToZoomIndex(50.0), -480);
    // The slack of 0.02 % lets a percent computed from a scale find it again.
    EXPECT_EQ(PercentToZoomIndex(100.01), 0);
    EXPECT_EQ(PercentToZoomIndex(100.5), 1);
    // 1 % would need scale 9.6 and 5000 % lies above the top zoom of 3000 %, so both end at the
    // limits of the table.
    EXPECT_EQ(PercentToZoomIndex(1.0), -942);
    EXPECT_EQ(PercentToZoomIndex(5000.0), 10);
}

TEST(ZoomTable, FitZoomOutIndexFindsTheFirstFittingZoom)
{
    EXPECT_EQ(FitZoomOutIndex(100, 100, 200, 200, 10, 10), 0);
    // 1000 pixels into 500 - 10: scale 470.
    EXPECT_EQ(FitZoomOutIndex(1000, 100, 500, 500, 10, 10), 470 - 960);
    // At the smallest scale the image is still 100000 * 18 / 960 = 1875 pixels wide. The limit is
    // returned although the image does not fit.
    EXPECT_EQ(FitZoomOutIndex(100000, 100, 500, 500, 10, 10), -942);
}

class Viewport : public ::testing::Test
{
protected:
    void SetUp() override { platform::SetClock(&clock_); }
    void TearDown() override { platform::SetClock(nullptr); }

    // A viewport of Client x Client pixels already laid out for an image.
    TViewport Make(int32_t w, int32_t h, int32_t clientW, int32_t clientH, int32_t zoom)
    {
        // The client size has to be set before SetImageSizeAndZoom, which computes the layout from
        // it.
        TViewport v;
        v.ClientWidth = clientW;
        v.ClientHeight = clientH;
        v.SetImageSizeAndZoom(w, h, zoom);
        return v;
    }

    platform::TManualClock clock_{100000};
};

TEST_F(Viewport, ALargeImageGetsBothBarsAndAViewOfWholePixels)
{
    const TViewport v = Make(1000, 1000, 506, 506, 0);
    EXPECT_EQ(v.BarSize, 16);
    EXPECT_TRUE(v.HBarState.Visible);
    EXPECT_TRUE(v.VBarState.Visible);
    // Margins of 3 pixels on both sides and the 16-pixel bar leave 506 - 22 = 484. The bar's range
    // is the hidden part, 1000 - 484 = 516, and its centre is 258.
    EXPECT_EQ(v.PBoxWidth, 484);
    EXPECT_EQ(v.PBoxHeight, 484);
    EXPECT_EQ(v.HBarState.Max, 516);
    EXPECT_EQ(v.VBarState.Max, 516);
    EXPECT_FLOAT_EQ(v.HBarState.PageFraction, 0.484f);
    // A bar that appears starts centred.
    EXPECT_EQ(v.OffsetX, 258);
    EXPECT_EQ(v.HBarState.Position, 258);
    EXPECT_EQ(v.PBoxLeft, 3);
    EXPECT_EQ(v.PBoxTop, 3);
    EXPECT_EQ(v.HBarState.Top, 506 - 16 - 2);
    EXPECT_EQ(v.HBarState.Width, 506 - 2 - 16 - 2);
    EXPECT_EQ(v.VBarState.Left, 506 - 16 - 2);
}

TEST_F(Viewport, ASmallImageIsCentredWithoutBars)
{
    // Index 1 doubles the image to 200 by 120, which fits the 400 by 300 pixels left inside the
    // margins.
    const TViewport v = Make(100, 60, 406, 306, 1);
    EXPECT_FALSE(v.HBarState.Visible);
    EXPECT_FALSE(v.VBarState.Visible);
    EXPECT_EQ(v.PBoxWidth, 200);
    EXPECT_EQ(v.PBoxHeight, 120);
    // (400 - 200) div 2 + 3; the remainder of 400 mod 2 is 0.
    EXPECT_EQ(v.PBoxLeft, 103);
    EXPECT_EQ(v.PBoxTop, (300 - 120) / 2 + 3);
    EXPECT_EQ(v.OffsetX, 0);
}

TEST_F(Viewport, TheViewShowsWholeZoomedPixelsAndSplitsTheRest)
{
    // At 600 % a 485-pixel view holds 80 whole pixels, 5 left over, half of
    // which go before the paint box.
    const TViewport v = Make(1000, 1000, 507, 507, 4);
    EXPECT_EQ(v.PBoxWidth, 480);
    EXPECT_EQ(v.PBoxHeight, 480);
    // The view is 507 - 22 = 485 pixels wide. Of the 5 spare pixels 5 div 2 = 2 go in front, and
    // the odd pixel takes one off again: 3 + 2 - 1 = 4.
    EXPECT_EQ(v.PBoxLeft, 3 + 2 - 1);
    EXPECT_EQ(v.PBoxTop, 3 + 2 - 1);
}

TEST_F(Viewport, ABarAlreadyShownKeepsTheViewCentreAcrossAZoom)
{
    TViewport v = Make(2000, 2000, 506, 506, 0);
    // Moves the view away from the image's middle. The centre is now near column 842, so a zoom
    // that wrongly recentred the bars, as when they first appear, would give about 1000 and fail.
    v.ScrollToImagePos(600, 700, false, false);
    const TPoint centre = v.GetViewCenter();
    v.SetZoom(1);
    const TPoint after = v.GetViewCenter();
    EXPECT_NEAR(after.x, centre.x, 1);
    EXPECT_NEAR(after.y, centre.y, 1);
    v.SetZoom(0);
    EXPECT_NEAR(v.GetViewCenter().x, centre.x, 1);
}

TEST_F(Viewport, ScreenAndImageCoordinatesMeetAtEveryZoom)
{
    for (const int32_t index : {-942, -480, -1, 0, 1, 2, 10}) {
        TViewport v = Make(3000, 2000, 800, 600, index);
        v.ScrollToImagePos(37, 51, false, false);
        const int32_t s = v.Scale();
        // The number of image pixels one screen pixel can span, rounded up: 54 at scale 18, 2 at
        // scale 959 and 1 from 100 % upwards.
        const int32_t span = (960 + s - 1) / s;
        for (int32_t x = v.OffsetX; x < v.OffsetX + 40; x += 3)
            for (int32_t y = 1990 - v.OffsetY; y > 1950 - v.OffsetY; y -= 7) {
                const TPoint screen = v.ImageToScreen(x, y);
                const TPoint back = v.ScreenToImage(screen.x, screen.y);
                // From 100 % upwards an image pixel covers at least one screen pixel, so the round
                // trip is exact. Below that the y comparisons are mirrored, because image rows
                // count upwards.
                if (index >= 0) {
                    EXPECT_EQ(back.x, x) << index;
                    EXPECT_EQ(back.y, y) << index;
                } else {
                    // Zoomed out a screen pixel shows one of the image pixels
                    // of its span: never one to the right of or below X, Y.
                    EXPECT_LE(back.x, x) << index;
                    EXPECT_GT(back.x + span, x) << index;
                    EXPECT_GE(back.y, y) << index;
                    EXPECT_LT(back.y - span, y) << index;
                }
            }
    }
}

TEST_F(Viewport, TheTopLeftScreenPixelIsTheTopImageRow)
{
    const TViewport v = Make(100, 80, 500, 500, 0);
    EXPECT_EQ(v.ScreenToImage(0, 0).x, 0);
    EXPECT_EQ(v.ScreenToImage(0, 0).y, 79);
    EXPECT_EQ(v.ImageToScreen(0, 79).x, 0);
    TViewport z = Make(100, 80, 500, 500, 1);
    // Half a zoomed pixel reaches the pixel's centre.
    EXPECT_EQ(z.ImageToScreen(0, 79).x, 1);
    EXPECT_EQ(z.ImageToScreen(3, 79).x, 7);
    // Two screen pixels show one image pixel, so 7 div 2 gives column 3, the inverse of the line
    // above.
    EXPECT_EQ(z.ClientToImage(z.PBoxLeft + 7, z.PBoxTop + 3).x, 3);
    // Fractions are scaled before the half pixel is added: 2.5 * 2 + 1 = 6 across, and (79 - 78.5)
    // * 2 + 1 = 2 down.
    const TPoint f = z.ImageToScreenF(2.5f, 78.5f);
    EXPECT_EQ(f.x, 1 + 5);
    EXPECT_EQ(f.y, 1 + 1);
}

TEST_F(Viewport, ImageRectanglesCoverTheirPixelsOnTheScreen)
{
    struct TCase
    {
        int32_t Index;
        TRect Expected;
    };
    // Pixels 2..4 by rows 77..78 of an 80-row image at offset 0.
    // One more pixel right and below at 1:1, zoomed out and at 300 %.
    const std::vector<TCase> cases = {
        {0, {2, 1, 5, 3}}, {1, {4, 2, 10, 6}}, {2, {6, 3, 15, 9}}, {3, {8, 4, 20, 12}}, {-480, {1, 0, 3, 2}}};
    for (const TCase& c : cases) {
        const TViewport v = Make(100, 80, 2000, 2000, c.Index);
        // The corners are passed with the right one first, so the method has to order them. At 200
        // % columns 2 to 4 become 4 up to 10, the right edge being exclusive. At 50 % the last
        // column lands on 2, and adding one pixel gives 3.
        const TRect r = v.ImageRectToScreen(4, 77, 2, 78);
        EXPECT_EQ(r.Left, c.Expected.Left) << c.Index;
        EXPECT_EQ(r.Top, c.Expected.Top) << c.Index;
        EXPECT_EQ(r.Right, c.Expected.Right) << c.Index;
        EXPECT_EQ(r.Bottom, c.Expected.Bottom) << c.Index;
    }
}

// Below 100 % a step multiplies the percentage by 1.26, and above it moves one index. 50 % becomes
// 63 %, and 79.375 % becomes 100.01 %, which the table's slack accepts as 100 %. From 39.6 % the
// product of 49.9 % would give index -481, but the step lands on 50 %.
TEST_F(Viewport, ZoomInFollowsItsSteps)
{
    // With bars shown the nearly-filling rule stays out of the way.
    TViewport v = Make(20000, 20000, 806, 606, -480);
    ASSERT_TRUE(v.HBarState.Visible);
    EXPECT_TRUE(v.ZoomIn(false));
    EXPECT_EQ(v.ZoomIndex, -355); // 63 %

    v.SetZoom(ScaleToZoomIndex(762)); // 79.4 %
    EXPECT_TRUE(v.ZoomIn(false));
    EXPECT_EQ(v.ZoomIndex, 0);

    v.SetZoom(-520); // 45.8 % x 1.26 = 57.75 %
    EXPECT_TRUE(v.ZoomIn(false));
    EXPECT_EQ(v.ZoomIndex, PercentToZoomIndex(ZoomIndexToPercent(-520) * 1.26));

    v.SetZoom(-580); // 39.6 % x 1.26 = 49.9 %: onto 50 %
    EXPECT_TRUE(v.ZoomIn(false));
    EXPECT_EQ(v.ZoomIndex, -480);

    v.SetZoom(-942); // the step never stands still
    EXPECT_TRUE(v.ZoomIn(false));
    EXPECT_GT(v.ZoomIndex, -942);

    v.SetZoom(3);
    EXPECT_TRUE(v.ZoomIn(false));
    EXPECT_EQ(v.ZoomIndex, 4);
    v.SetZoom(10);
    // At the largest zoom there is no further step, which the return value reports.
    EXPECT_FALSE(v.ZoomIn(false));
}

TEST_F(Viewport, ZoomInFitsAnImageThatNearlyFillsTheWindow)
{
    // 800 x 500 at 90 %: 720 x 450 in a client of 806 x 506.
    TViewport v = Make(800, 500, 806, 506, ScaleToZoomIndex(864));
    ASSERT_FALSE(v.HBarState.Visible);
    EXPECT_TRUE(v.ZoomIn(false));
    // The fit is exactly 100 %, since 800 by 500 pixels remain inside the margins. A plain step to
    // 113.4 % would have gone on to 200 %.
    EXPECT_EQ(v.ZoomIndex, ScaleToZoomIndex(v.FitScale(806, 506, false)));
    EXPECT_TRUE(v.FitMode);
}

// A plain step from 100 % leads to scale 762, yet the fit at 816 is taken because it lies close
// by. The second image would fit only at scale 1020 * 960 / 12000 = 81, too far away to attract
// the step.
TEST_F(Viewport, ZoomOutSnapsToANearbyFit)
{
    // The image fits at 85 %: (1026 - 6) x 960 div 1200 = 816.
    TViewport v = Make(1200, 700, 1026, 2000, 0);
    EXPECT_TRUE(v.ZoomOut(false));
    EXPECT_EQ(v.ZoomIndex, ScaleToZoomIndex(816));

    // Far from any fit: 100 % / 1.26 = 79.4 %.
    TViewport w = Make(12000, 7000, 1026, 2000, 0);
    EXPECT_TRUE(w.ZoomOut(false));
    EXPECT_EQ(w.ZoomIndex, PercentToZoomIndex(100.0 / 1.26));

    w.SetZoom(-355); // 63 % / 1.26 = 50 %
    EXPECT_TRUE(w.ZoomOut(false));
    EXPECT_EQ(w.ZoomIndex, -480);
    w.SetZoom(3);
    EXPECT_TRUE(w.ZoomOut(false));
    EXPECT_EQ(w.ZoomIndex, 2);
    w.SetZoom(-942);
    EXPECT_FALSE(w.ZoomOut(false));
}

TEST_F(Viewport, CoarseStepsJumpTenIndexesWhileZoomedOut)
{
    TViewport v = Make(5000, 5000, 500, 500, -100);
    v.ZoomInStep(true);
    EXPECT_EQ(v.ZoomIndex, -90);
    v.SetZoom(-7);
    // Ten indexes up from -7 would be 3, but the step stops at 0, so 100 % is not skipped. Above
    // it coarse steps move a single index.
    v.ZoomInStep(true);
    EXPECT_EQ(v.ZoomIndex, 0);
    v.ZoomOutStep(true);
    EXPECT_EQ(v.ZoomIndex, -10);
    v.SetZoom(2);
    v.ZoomOutStep(true);
    EXPECT_EQ(v.ZoomIndex, 1);
    EXPECT_TRUE(v.ZoomIn(true));
    EXPECT_EQ(v.ZoomIndex, 2);
    EXPECT_EQ(v.HBarState.Step, 2880 / 960);
}

// Stands in for the window and counts the viewport's calls. GetClientSize hands back Width and
// Height, which start at zero, so a test must copy the viewport's client size into them before
// attaching the view.
class TCountingView : public IViewportView
{
public:
    void ApplyLayout() override { ++Layouts; }
    void InvalidatePaintBox() override { ++Invalidates; }
    void PaintPaintBox() override { ++Paints; }
    void GetClientSize(int32_t& width, int32_t& height) const override
    {
        width = Width;
        height = Height;
    }
    int32_t Width = 0;
    int32_t Height = 0;
    int Layouts = 0;
    int Invalidates = 0;
    int Paints = 0;
};

TEST_F(Viewport, SetZoomBeyondTheLimitAtTheLimitDoesNothing)
{
    TViewport v = Make(500, 500, 300, 300, 10);
    TCountingView view;
    view.Width = v.ClientWidth;
    view.Height = v.ClientHeight;
    v.View = &view;
    // The requested index is clamped to 10, which is already set, so neither a layout nor a
    // repaint may follow.
    v.SetZoom(11);
    EXPECT_EQ(view.Layouts, 0);
    EXPECT_EQ(view.Invalidates, 0);
    v.SetZoom(9);
    v.SetZoom(11);
    EXPECT_EQ(v.ZoomIndex, 10);
    // One for the change to 9 and one for the return to 10.
    EXPECT_EQ(view.Invalidates, 2);
    v.SetZoom(-2000);
    EXPECT_EQ(v.ZoomIndex, -942);
}

// At 100 ms after the fit a relayout keeps FitMode; at 160 ms it ends it, although only 60 ms have
// passed since the previous relayout. A relayout therefore does not renew the mode. A zoom ends it
// at once.
TEST_F(Viewport, FitModeLastsUntilTheNextZoomOrPastAFewRelayouts)
{
    TViewport v = Make(4000, 3000, 806, 606, 0);
    v.ZoomToFit();
    EXPECT_TRUE(v.FitMode);
    EXPECT_EQ(v.ZoomIndex, ScaleToZoomIndex((800 * 960) / 4000));
    clock_.AdvanceMs(100);
    v.UpdateLayout();
    EXPECT_TRUE(v.FitMode);
    clock_.AdvanceMs(60);
    v.UpdateLayout();
    EXPECT_FALSE(v.FitMode);
    v.ZoomToFit();
    v.SetZoom(-100);
    EXPECT_FALSE(v.FitMode);
}

TEST_F(Viewport, FitScalesAndFitOrActual)
{
    TViewport v = Make(1000, 500, 506, 506, 0);
    EXPECT_EQ(v.FitScale(506, 506, false), 500 * 960 / 1000);
    // With true the larger of the two axis scales counts and room for the bars is taken off: 484 *
    // 960 / 500 = 929, where the width alone would give 464.
    EXPECT_EQ(v.FitScale(506, 506, true), (506 - 22) * 960 / 500);
    // At 1:1: fits.
    EXPECT_TRUE(v.ZoomFitOrActual());
    EXPECT_EQ(v.ZoomIndex, ScaleToZoomIndex(480));
    // Fitted, no bar, touching the left edge: back to 1:1.
    ASSERT_EQ(v.PBoxLeft, 3);
    EXPECT_FALSE(v.ZoomFitOrActual());
    EXPECT_EQ(v.ZoomIndex, 0);
    // Zoomed out well inside the window: fits.
    TViewport w = Make(100, 100, 506, 506, -480);
    EXPECT_TRUE(w.ZoomFitOrActual());
    EXPECT_EQ(w.ZoomIndex, 3); // 400 %: 600 % would not fit

    // The image is 50 pixels wide at 50 % and needs more than 10 to spare, so 61 passes and 60
    // fails. At 100 % the answer is false however large the window.
    EXPECT_TRUE(Make(100, 100, 500, 500, -480).FitsInsideZoomedOut(61, 61));
    EXPECT_FALSE(Make(100, 100, 500, 500, -480).FitsInsideZoomedOut(60, 61));
    EXPECT_FALSE(Make(100, 100, 500, 500, 0).FitsInsideZoomedOut(600, 600));
}

// Zoomed out, the size grows in full proportion: 10 at 50 % becomes 20. Zoomed in, it shrinks more
// slowly than the zoom grows: 10 at 200 % becomes 7, not 5. Results stay within 2 and 99, so 10 at
// scale 60 gives 99 instead of 160.
TEST_F(Viewport, ToolSizesFollowADampedZoom)
{
    struct TCase
    {
        int32_t Index;
        int32_t N;
        int32_t Expected;
    };
    const std::vector<TCase> cases = {{0, 10, 10},    {1, 10, 7},     {4, 30, 9}, {10, 30, 6},
                                      {-480, 10, 20}, {-900, 10, 99}, {0, 1, 2},  {0, 500, 99}};
    for (const TCase& c : cases)
        EXPECT_EQ(Make(100, 100, 500, 500, c.Index).ZoomAdjustedSize(c.N), c.Expected) << c.Index;
}

TEST_F(Viewport, ScrollingMovesTheBarsAndTheOffsets)
{
    TViewport v = Make(1000, 1000, 506, 506, 0);
    TCountingView view;
    view.Width = v.ClientWidth;
    view.Height = v.ClientHeight;
    v.View = &view;
    v.ScrollToImagePos(100, 2000, false, false);
    EXPECT_EQ(v.OffsetX, 100);
    EXPECT_EQ(v.OffsetY, 516); // clamped by the bar
    EXPECT_EQ(view.Paints, 1);
    v.SetOffsetBias(5, -5);
    v.ScrollToImagePos(100, 100, true, true);
    // The bias is added to the requested position on both axes: 100 + 5 and 100 - 5.
    EXPECT_EQ(v.OffsetX, 105);
    EXPECT_EQ(v.OffsetY, 95);
    v.HBarMoved(40);
    EXPECT_EQ(v.OffsetX, 40);
    EXPECT_EQ(view.Paints, 3);

    // Without bars OnlyWithBars scrolls nothing; without it an axis that
    // shows the whole image keeps it in place.
    TViewport small = Make(100, 1000, 506, 506, 0);
    ASSERT_FALSE(small.HBarState.Visible);
    ASSERT_TRUE(small.VBarState.Visible);
    small.ScrollToImagePos(50, 50, false, false);
    EXPECT_EQ(small.OffsetX, 0);
    EXPECT_EQ(small.OffsetY, 50);
}

TEST_F(Viewport, CenterOnPutsAPointInTheMiddle)
{
    TViewport v = Make(2000, 2000, 506, 506, 0);
    v.CenterOn(1000, 1000, 2000, 2000, false);
    const TPoint c = v.GetViewCenter();
    EXPECT_EQ(c.x, 1000);
    EXPECT_EQ(c.y, 1000);
    // Near the middle with OnlyNearEdge: stays.
    v.CenterOn(1050, 1000, 2000, 2000, true);
    EXPECT_EQ(v.GetViewCenter().x, 1000);
    // Near the edge: centred.
    v.CenterOn(1000 + 230, 1000, 2000, 2000, true);
    // The view shows columns 758 up to 1242, so 1230 is 12 pixels from its right edge and gets
    // centred, while 1050 was far enough inside to leave the view alone.
    EXPECT_EQ(v.GetViewCenter().x, 1230);
}

} // namespace
