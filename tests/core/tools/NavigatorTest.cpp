// The thumbnail navigator's geometry: panel size and place, the frame of the
// visible part, and where a click scrolls to.

#include "tools/uNavigator.h"

#include "documents/view/TViewport.h"

#include <gtest/gtest.h>

namespace ov {

namespace navigator_test {

TEST(Navigator, ThumbnailKeepsTheImageProportionOnItsLongSide)
{
    struct TCase
    {
        int32_t W, H, Size, Width, Height;
    };
    const TCase cases[] = {
        {4000, 2000, 100, 202, 101}, {2000, 4000, 100, 101, 202}, {3000, 3000, 150, 302, 302},
        {6000, 4000, 200, 402, 268}, {1, 30000, 100, 3, 202},     {1000, 10, 100, 202, 3},
        {100, 1, 150, 302, 3},
    };
    for (const TCase& c : cases) {
        const TNavigator::TThumbnailSize size = TNavigator::SizeThumbnail(c.W, c.H, c.Size);
        EXPECT_EQ(size.Width, c.Width) << c.W << "x" << c.H;
        EXPECT_EQ(size.Height, c.Height) << c.W << "x" << c.H;
    }
}

TEST(Navigator, ThumbnailSitsInTheTopCornerOrAboveTheScrollBar)
{
    EXPECT_EQ(TNavigator::PlaceThumbnail(true, 800, 17, 101), 0);
    EXPECT_EQ(TNavigator::PlaceThumbnail(false, 800, 17, 101), 682);
    EXPECT_EQ(TNavigator::PlaceThumbnail(false, 800, 0, 101), 699);
}

TEST(Navigator, TheFrameFollowsTheVisiblePartAndIsDrawnOnceWhileUnchanged)
{
    TNavigator nav;
    // A 4000 x 2000 image on a 202 x 101 panel; the view shows columns
    // 1000..1999 and rows 500..999 (counted upward).
    EXPECT_TRUE(nav.SetViewRect(1000, 500, 1999, 999, 4000, 2000, 202, 101, true));
    EXPECT_EQ(nav.Left, 50);
    EXPECT_EQ(nav.Right, 101);
    EXPECT_EQ(nav.Top, 75);
    EXPECT_EQ(nav.Bottom, 49);
    EXPECT_FALSE(nav.SetViewRect(1000, 500, 1999, 999, 4000, 2000, 202, 101, true));
    EXPECT_TRUE(nav.SetViewRect(1000, 500, 1999, 999, 4000, 2000, 202, 101, false));
    // A view past the image is held inside the panel's frame.
    EXPECT_TRUE(nav.SetViewRect(-500, -500, 5000, 3000, 4000, 2000, 202, 101, true));
    EXPECT_EQ(nav.Left, 1);
    EXPECT_EQ(nav.Right, 200);
    EXPECT_EQ(nav.Top, 99);
    EXPECT_EQ(nav.Bottom, 1);
}

TEST(Navigator, OnlyTheLeftButtonScrollsAndDrags)
{
    TNavigator nav;
    int32_t x = -1;
    int32_t y = -1;
    EXPECT_FALSE(nav.ScrollTo(false, 4000, 2000, 202, 101, 101, 50, 800, 600, 100, x, y));
    EXPECT_FALSE(nav.Dragging);
    EXPECT_FALSE(nav.DragTo(4000, 2000, 202, 101, 120, 60, 800, 600, 100, x, y));
    EXPECT_EQ(x, -1);

    // The panel's centre centres the view on the image centre.
    EXPECT_TRUE(nav.ScrollTo(true, 4000, 2000, 202, 101, 101, 50, 800, 600, 100, x, y));
    EXPECT_TRUE(nav.Dragging);
    EXPECT_EQ(x, 2000 - 400);
    EXPECT_EQ(y, 989 - 300);
    EXPECT_TRUE(nav.DragTo(4000, 2000, 202, 101, 1, 1, 800, 600, 200, x, y));
    EXPECT_EQ(x, -200);
    EXPECT_EQ(y, -150);
    nav.EndDrag();
    EXPECT_FALSE(nav.DragTo(4000, 2000, 202, 101, 50, 50, 800, 600, 100, x, y));
}

TEST(Navigator, AThinImageIsClickableEverywhereOnItsThumbnail)
{
    // 1000 x 10 would give a 2-pixel short side and nothing inside the
    // frame to divide by.
    const TNavigator::TThumbnailSize t = TNavigator::SizeThumbnail(1000, 10, 100);
    ASSERT_EQ(t.Height, 3);
    TNavigator nav;
    for (int32_t py = 0; py < t.Height; ++py)
        for (int32_t px = 0; px < t.Width; ++px) {
            int32_t x = 0;
            int32_t y = 0;
            ASSERT_TRUE(nav.ScrollTo(true, 1000, 10, t.Width, t.Height, px, py, 400, 300, 100, x, y));
            EXPECT_GE(x, -1000 / 200 - 200);
            EXPECT_LE(x, 1000 * 201 / 200 - 200);
            EXPECT_LE(y, 20 - 150);
        }
    // Degenerate panels keep every side of the frame on the border.
    EXPECT_TRUE(nav.SetViewRect(0, 0, 999, 9, 1000, 10, t.Width, t.Height, false));
    EXPECT_EQ(nav.Top, 1);
    EXPECT_EQ(nav.Bottom, 1);
}

TEST(Navigator, OnAViewportTheFrameShowsOnlyWithScrollBarsAndAClickCentresTheView)
{
    TViewport fits;
    fits.ClientWidth = 800;
    fits.ClientHeight = 600;
    fits.SetImageSizeAndZoom(400, 200, 0);
    EXPECT_FALSE(TNavigator::ShowsViewRect(fits));

    TViewport view;
    view.ClientWidth = 800;
    view.ClientHeight = 600;
    view.SetImageSizeAndZoom(4000, 2000, 0);
    ASSERT_TRUE(TNavigator::ShowsViewRect(view));
    const int32_t bar = view.HBarState.Height;
    EXPECT_EQ(TNavigator::PlaceThumbnail(false, view, 600, 101), 600 - bar - 101);
    EXPECT_EQ(TNavigator::PlaceThumbnail(true, view, 600, 101), 0);

    TNavigator nav;
    EXPECT_FALSE(nav.ScrollTo(false, 4000, 2000, view, 202, 101, 101, 50));
    ASSERT_TRUE(nav.ScrollTo(true, 4000, 2000, view, 202, 101, 101, 50));
    const TPoint centre = view.GetViewCenter();
    EXPECT_NEAR(centre.x, 2000, 2);
    // Thumbnail rows count from the top like the view's.
    EXPECT_NEAR(centre.y, 2000 - 990, 3);
    EXPECT_TRUE(nav.SetViewRect(4000, 2000, view, 202, 101, true));
    EXPECT_FALSE(nav.SetViewRect(4000, 2000, view, 202, 101, true));
    EXPECT_NEAR((nav.Left + nav.Right) / 2, 101, 1);
    EXPECT_NEAR((nav.Top + nav.Bottom) / 2, 50, 1);
}

} // namespace navigator_test

} // namespace ov
