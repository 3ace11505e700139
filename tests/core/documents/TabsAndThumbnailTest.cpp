/*
 * Pins down the arithmetic behind document tabs, their captions and colours, thumbnails, telescope
 * centring and the display range with small worked cases. The tab tests share a fixture that owns
 * the fake windows and one document, while the cache under test is handed raw pointers to those
 * windows. The other tests call free functions, mostly with tables of inputs and expected results.
 */
#include "core/documents/FakeWindows.h"

#include "documents/uAstroDoc.h"
#include "documents/view/ChildPopup.h"
#include "documents/view/TTabCache.h"
#include "documents/view/ThumbnailGeometry.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ov::test {
namespace {

class TabsTest : public ::testing::Test
{
protected:
    TTabCache tabs;
    TAstroDocument document;
    // Held by pointer so that a window's address stays valid while the vector grows. Declared
    // after the document, the windows are destroyed before the document they point to.
    std::vector<std::unique_ptr<TFakeMainChild>> windows;

    // Creates a window but does not add it to the cache; the test does that itself.
    TFakeMainChild* Window(bool withDocument = true)
    {
        windows.push_back(std::make_unique<TFakeMainChild>("w" + std::to_string(windows.size())));
        if (withDocument) windows.back()->Document = &document;
        return windows.back().get();
    }
};

TEST_F(TabsTest, NextAndPrevWrapAndNeedTwoTabs)
{
    TFakeMainChild* a = Window();
    tabs.Add(a);
    EXPECT_EQ(tabs.NextChild(a), nullptr);
    EXPECT_EQ(tabs.PrevChild(a), nullptr);
    TFakeMainChild* b = Window();
    TFakeMainChild* c = Window();
    tabs.Add(b);
    tabs.Add(c);
    tabs.Add(Window(false)); // no document, no tab
    EXPECT_EQ(tabs.Count(), 3);
    EXPECT_EQ(tabs.NextChild(a), b);
    EXPECT_EQ(tabs.NextChild(c), a);
    EXPECT_EQ(tabs.PrevChild(a), c);
    EXPECT_EQ(tabs.PrevChild(b), a);
    tabs.Remove(b);
    EXPECT_EQ(tabs.IndexOf(c), 1);
    // Removing b moved c down to slot 1. Slot 2 is now empty but still exists, whereas 101 lies
    // past the last slot and gives null.
    EXPECT_EQ(tabs.Item(2)->Child, nullptr);
    EXPECT_EQ(tabs.Item(101), nullptr);
}

TEST_F(TabsTest, The102ndWindowOpensAndClosesWithoutATab)
{
    for (int32_t i = 0; i < TTabCache::kCapacity; ++i)
        tabs.Add(Window());
    TFakeMainChild* extra = Window();
    tabs.Add(extra);
    EXPECT_EQ(tabs.IndexOf(extra), -1);
    // A window without a tab must be removable too, and must not take another window's tab with
    // it.
    tabs.Remove(extra);
    EXPECT_EQ(tabs.Count(), TTabCache::kCapacity);
    EXPECT_EQ(tabs.Item(0)->Child, windows[0].get());
}

TEST_F(TabsTest, ChildAtXWalksTheMeasuredWidths)
{
    TFakeMainChild* a = Window();
    TFakeMainChild* b = Window();
    tabs.Add(a);
    tabs.Add(b);
    // Tab a covers x from 0 to 49 and b from 50 to 79, so 80 is the first position past the tabs.
    tabs.Item(0)->Width = 50;
    tabs.Item(1)->Width = 30;
    EXPECT_EQ(tabs.ChildAtX(0), a);
    EXPECT_EQ(tabs.ChildAtX(49), a);
    EXPECT_EQ(tabs.ChildAtX(50), b);
    EXPECT_EQ(tabs.ChildAtX(80), nullptr);
    tabs.Item(0)->Caption = "x";
    tabs.ResetWidths();
    EXPECT_EQ(tabs.Item(0)->Width, 0);
    EXPECT_TRUE(tabs.Item(0)->Caption.empty());
}

TEST(TabCaptionTest, CaptionsLoseFolderAndExtensionAndKeepAReadableLength)
{
    EXPECT_EQ(TabCaption("/data/M1.fit"), " M1 ");
    EXPECT_EQ(TabCaption("/data/NGC7000.fits"), "NGC7000");
    const std::string name31 = "abcdefghijklmnopqrstuvwxyz01234";
    // A name of 31 characters is already shortened: its first 14, three dots and its last 14 make
    // 31 again.
    EXPECT_EQ(TabCaption("/x/" + name31 + ".fts"), "abcdefghijklmn...rstuvwxyz01234");
    EXPECT_EQ(TabCaption("/x/" + name31 + ".fts").size(), 31u);
}

TEST(TabCaptionTest, ActiveFillDependsOnTheFacesGreen)
{
    // Red is the low byte. The high byte F0 + 12 would pass 255 and is held at FF, the middle one
    // becomes FC and the low one F0 - 6 = EA.
    EXPECT_EQ(ActiveTabFill(0xF0F0F0), 0xFFFCEAu); // + $120C00, then red - 6
    EXPECT_EQ(ActiveTabFill(0x303030), 0x563C30u); // + $120C00 + $140000
    EXPECT_EQ(InactiveTabFill(0x303030), 0x2A2A2Au);
}

TEST(ThumbnailTest, SizesAndReducedCopy)
{
    const struct
    {
        int32_t Size, W, H, TW, TH, RW, RH;
    } cases[] = {
        {100, 4000, 1000, 202, 50, 600, 150},  {100, 1200, 1200, 202, 202, 0, 0},
        {150, 1000, 2000, 151, 302, 300, 600}, {200, 3000, 9000, 134, 402, 200, 600},
        {100, 4000, 10, 202, 3, 600, 1},
    };
    // The thumbnail's longer side is 2 * Size + 2 and the other follows in proportion, but not
    // below 3. The reduced copy's longer side is 600; 0 x 0 means that there is none.
    for (const auto& c : cases) {
        const TThumbExtent t = ThumbnailExtent(c.Size, c.W, c.H);
        const TThumbExtent r = ReducedThumbExtent(c.W, c.H);
        EXPECT_EQ(t.Width, c.TW) << c.W << " x " << c.H;
        EXPECT_EQ(t.Height, c.TH) << c.W << " x " << c.H;
        EXPECT_EQ(r.Width, c.RW) << c.W << " x " << c.H;
        EXPECT_EQ(r.Height, c.RH) << c.W << " x " << c.H;
    }
}

TEST(ThumbnailTest, FrameFollowsTheVisiblePartAndStaysInside)
{
    // Image rows count upwards and thumbnail rows downwards, so Y1 gives Top, Y2 gives Bottom, and
    // Top is the larger number.
    const struct
    {
        TThumbExtent Thumb;
        int32_t W, H, X1, Y1, X2, Y2;
        TRect Frame;
    } cases[] = {
        // The left half, all rows, of a 400 x 100 image on 202 x 52.
        {{202, 52}, 400, 100, 0, 0, 199, 99, {1, 50, 101, 1}},
        // The top-right quarter.
        {{202, 52}, 400, 100, 200, 50, 399, 99, {100, 26, 200, 1}},
        // Scrolled past the edges: clamped.
        {{202, 52}, 400, 100, -50, -20, 500, 130, {1, 50, 200, 1}},
        // The thinnest thumbnail keeps its bounds in order.
        {{202, 3}, 4000, 10, 0, 0, 100, 9, {1, 1, 6, 1}},
    };
    for (const auto& c : cases) {
        const TRect f = ThumbnailFrame(c.Thumb, c.W, c.H, c.X1, c.Y1, c.X2, c.Y2);
        EXPECT_EQ(f.Left, c.Frame.Left) << c.X1;
        EXPECT_EQ(f.Top, c.Frame.Top) << c.X1;
        EXPECT_EQ(f.Right, c.Frame.Right) << c.X1;
        EXPECT_EQ(f.Bottom, c.Frame.Bottom) << c.X1;
    }
    const TPoint p = ThumbnailImagePoint({202, 52}, 400, 100, 101, 26);
    // 101 * 400 / 202 = 200, and 26 of 52 rows is the middle of 100.
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 50);
    const TPoint s = ThumbnailScrollTarget(p, 300, 200, 50);
    // The target may be negative: 200 - 300 and 50 - 200 are not clamped here.
    EXPECT_EQ(s.x, -100);
    EXPECT_EQ(s.y, -150);
}

TEST(ThumbnailTest, ReducedCopyTakesTheNearestPixel)
{
    vcl::TBitmap src(8, 4, vcl::TPixelFormat::pf32bit);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            reinterpret_cast<uint32_t*>(src.ScanLine(y))[x] = static_cast<uint32_t>(y * 100 + x);
    vcl::TBitmap dst(3, 2, vcl::TPixelFormat::pf32bit);
    StretchNearest32(src, dst);
    const uint32_t* row0 = reinterpret_cast<const uint32_t*>(dst.ScanLine(0));
    const uint32_t* row1 = reinterpret_cast<const uint32_t*>(dst.ScanLine(1));
    // Column x reads source column x * 8 div 3, giving 0, 2 and 5; row 1 reads source row 2, hence
    // 205.
    EXPECT_EQ(row0[0], 0u);
    EXPECT_EQ(row0[1], 2u);
    EXPECT_EQ(row0[2], 5u);
    EXPECT_EQ(row1[2], 205u);
}

TEST(CenterTelescopeTest, NearnessScalesWithDeclinationAndWrapsAtZeroHours)
{
    const struct
    {
        double TelRa, TelDec, PRa, PDec;
        bool Near;
    } cases[] = {
        {101.2, 0.0, 100.0, 0.0, false},
        {101.2, 60.0, 100.0, 60.0, true},
        {359.9, 10.0, 0.1, 10.0, true},
        {100.0, 11.5, 100.0, 10.0, false},
    };
    // The difference in right ascension shrinks with the cosine of the declination: 1.2 degrees is
    // too far at 0 but counts as 0.6 at 60. From 359.9 to 0.1 is only 0.2.
    for (const auto& c : cases)
        EXPECT_EQ(PlanCenterTelescope(c.TelRa, c.TelDec, c.PRa, c.PDec, c.PRa, c.PDec).Near, c.Near)
            << c.TelRa;
    // The mount moves by the clicked point's offset from the centre.
    const TCenterMove move = PlanCenterTelescope(359.9, 10.0, 0.3, 10.2, 359.8, 10.0);
    ASSERT_TRUE(move.Near);
    // The click lies 0.5 degrees east of the centre across zero, so 359.9 + 0.5 wraps to 0.4.
    // RaHours is in hours, 15 degrees each.
    EXPECT_NEAR(move.RaHours * 15.0, 0.4, 1e-9);
    EXPECT_NEAR(move.Dec, 10.2, 1e-9);
}

TEST(CcdRangeTest, EightBitDataGets255AndEverythingElse65535)
{
    const struct
    {
        // A maximum up to 255 is not enough for the small range: a minimum of -3.5 leads to 65535.
        float Min, Max, High;
    } cases[] = {{0, 255, 255}, {0, 4095, 65535}, {-3.5f, 100, 65535}, {12, 200, 255}};
    for (const auto& c : cases) {
        // Starting at -1 shows whether the function really sets both results.
        float low = -1;
        float high = -1;
        CcdRangeOf(c.Min, c.Max, low, high);
        EXPECT_EQ(low, 0.0f);
        EXPECT_EQ(high, c.High) << c.Min << ".." << c.Max;
    }
}

} // namespace
} // namespace ov::test
