#include "documents/ChildWindowState.h"
#include "core/documents/FakeWindows.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace ov;

namespace child_window_state_test {

// A caption panel 300 pixels wide: the strip of four 30-pixel cells starts at 180.
constexpr int32_t kStrip = 180;
constexpr int32_t kCell = 30;

class ChildWindowState : public ::testing::Test
{
protected:
    ChildWindowState()
    {
        platform::SetClock(&clock_);
        ResetCaptionLastPress();
    }
    ~ChildWindowState() override
    {
        ResetCaptionLastPress();
        platform::SetClock(nullptr);
    }

    platform::TManualClock clock_{100000};
    TChildWindowState state_;
};

TEST(CaptionButtons, CellsCountFromTwoPixelsBeforeTheStrip)
{
    struct TCase
    {
        int32_t X;
        int32_t Button;
    };
    for (const TCase& c : {TCase{-3, 0}, TCase{-2, 1}, TCase{-1, 1}, TCase{0, 1}, TCase{29, 1}, TCase{30, 2},
                           TCase{90, 4}, TCase{119, 4}, TCase{500, 4}})
        EXPECT_EQ(CaptionButtonAt(c.X, 30), c.Button) << c.X;
}

TEST_F(ChildWindowState, TwoPressesOnTheTextMaximiseOrExpand)
{
    EXPECT_TRUE(state_.CaptionMouseDown(0, 50, kStrip, kCell)); // moves the window
    EXPECT_EQ(state_.CaptionMouseUp(0, 50, kStrip, kCell), crNone);
    clock_.AdvanceMs(300);
    // The second press starts no move; its release maximises.
    EXPECT_FALSE(state_.CaptionMouseDown(0, 60, kStrip, kCell));
    EXPECT_EQ(state_.CaptionMouseUp(0, 60, kStrip, kCell), crMaximize);

    // A collapsed window expands instead.
    clock_.AdvanceMs(2000);
    state_.Collapsed = true;
    EXPECT_TRUE(state_.CaptionMouseDown(0, 50, kStrip, kCell));
    clock_.AdvanceMs(449);
    EXPECT_FALSE(state_.CaptionMouseDown(0, 50, kStrip, kCell));
    EXPECT_EQ(state_.CaptionMouseUp(0, 50, kStrip, kCell), crCollapse);

    // 450 ms apart is no double click.
    state_.Collapsed = false;
    clock_.AdvanceMs(2000);
    EXPECT_TRUE(state_.CaptionMouseDown(0, 50, kStrip, kCell));
    clock_.AdvanceMs(450);
    EXPECT_TRUE(state_.CaptionMouseDown(0, 50, kStrip, kCell));
    EXPECT_EQ(state_.CaptionMouseUp(0, 50, kStrip, kCell), crNone);
}

TEST_F(ChildWindowState, ReleasesOnTheStripGiveThePressedButton)
{
    // A right release collapses wherever it is.
    EXPECT_EQ(state_.CaptionMouseUp(1, 10, kStrip, kCell), crCollapse);
    EXPECT_EQ(state_.CaptionMouseUp(1, 290, kStrip, kCell), crCollapse);
    // Press on close, release on maximise: nothing.
    EXPECT_FALSE(state_.CaptionMouseDown(0, kStrip + 100, kStrip, kCell));
    EXPECT_EQ(state_.PressedButton, 4);
    EXPECT_EQ(state_.CaptionMouseUp(0, kStrip + 70, kStrip, kCell), crNone);
    // Press and release on close.
    state_.CaptionMouseDown(0, kStrip + 100, kStrip, kCell);
    EXPECT_EQ(state_.CaptionMouseUp(0, kStrip + 119, kStrip, kCell), crClose);
    // The lock toggles Pinned.
    state_.CaptionMouseDown(0, kStrip + 5, kStrip, kCell);
    EXPECT_EQ(state_.CaptionMouseUp(0, kStrip + 5, kStrip, kCell), crLock);
    EXPECT_FALSE(state_.Pinned);
    state_.CaptionMouseDown(0, kStrip - 1, kStrip, kCell);
    EXPECT_EQ(state_.CaptionMouseUp(0, kStrip - 2, kStrip, kCell), crLock);
    EXPECT_TRUE(state_.Pinned);
    // Middle button: nothing; a right press is no press.
    EXPECT_EQ(state_.CaptionMouseUp(2, kStrip + 5, kStrip, kCell), crNone);
    EXPECT_FALSE(state_.CaptionMouseDown(1, 10, kStrip, kCell));
}

TEST_F(ChildWindowState, HotButtonFollowsTheMouseAndLeaves)
{
    EXPECT_TRUE(state_.CaptionMouseMove(kStrip + 40, kStrip, kCell));
    EXPECT_EQ(state_.HotButton, 2);
    EXPECT_FALSE(state_.CaptionMouseMove(kStrip + 45, kStrip, kCell));
    EXPECT_TRUE(state_.CaptionMouseMove(20, kStrip, kCell));
    EXPECT_EQ(state_.HotButton, 0);
    state_.CaptionMouseMove(kStrip + 95, kStrip, kCell);
    state_.CaptionMouseDown(0, kStrip + 95, kStrip, kCell);
    EXPECT_TRUE(state_.CaptionMouseLeave());
    EXPECT_EQ(state_.HotButton, 0);
    EXPECT_EQ(state_.PressedButton, 0);
    EXPECT_FALSE(state_.CaptionMouseLeave());
}

TEST_F(ChildWindowState, CollapsingKeepsOnlyTheCaption)
{
    const TFormSize collapsed = state_.ToggleCollapse({400, 300, 200, 150}, 3, 24);
    EXPECT_TRUE(state_.Collapsed);
    EXPECT_EQ(collapsed.Width, 11 * 24);
    EXPECT_EQ(collapsed.Height, 2 * 3 + 24);
    EXPECT_EQ(collapsed.MinWidth, 0);
    EXPECT_EQ(collapsed.MinHeight, 0);
    // Collapsed, every point is caption: moved, never resized.
    const TRect window{100, 100, 400, 300};
    EXPECT_EQ(state_.NCHitTest(HTCLIENT, 101, 101, window), HTCAPTION);
    EXPECT_FALSE(state_.SaveSize(400, 300));
    const TFormSize expanded = state_.ToggleCollapse(collapsed, 3, 24);
    EXPECT_FALSE(state_.Collapsed);
    EXPECT_EQ(expanded.Width, 400);
    EXPECT_EQ(expanded.Height, 300);
    EXPECT_EQ(expanded.MinWidth, 200);
    EXPECT_EQ(expanded.MinHeight, 150);
}

TEST_F(ChildWindowState, ResizeBandsOfABorderlessWindow)
{
    const TRect w{100, 200, 500, 600};
    struct TCase
    {
        int32_t X;
        int32_t Y;
        int32_t Hit;
    };
    for (const TCase& c : {TCase{105, 205, HTTOPLEFT}, TCase{300, 209, HTTOP}, TCase{300, 210, HTCLIENT},
                           TCase{109, 209, HTTOPLEFT}, TCase{110, 209, HTTOP}, TCase{491, 209, HTTOPRIGHT},
                           TCase{109, 591, HTBOTTOMLEFT}, TCase{491, 591, HTBOTTOMRIGHT},
                           TCase{300, 591, HTCLIENT}, TCase{300, 594, HTBOTTOM}, TCase{106, 400, HTLEFT},
                           TCase{107, 400, HTCLIENT}, TCase{494, 400, HTRIGHT}, TCase{493, 400, HTCLIENT}})
        EXPECT_EQ(state_.NCHitTest(HTCLIENT, c.X, c.Y, w), c.Hit) << c.X << "," << c.Y;
}

TEST_F(ChildWindowState, SizesAreKeptAboveOneHundredByFifty)
{
    EXPECT_TRUE(state_.SaveSize(101, 51));
    EXPECT_FALSE(state_.SaveSize(100, 400));
    EXPECT_FALSE(state_.SaveSize(400, 50));
    state_.Maximized = true;
    EXPECT_FALSE(state_.SaveSize(800, 600));
    EXPECT_FALSE(TChildWindowState::RestoreSizeApplies(100, 400));
    EXPECT_TRUE(TChildWindowState::RestoreSizeApplies(101, 51));
}

TEST_F(ChildWindowState, CaptionsNameTheDocumentAndThePosition)
{
    TAstroDocument document;
    document.Serial = 12;
    document.FilePath = "/data/m31_long.fits";
    state_.SetCaption("Statistics", nullptr, 2, 5);
    EXPECT_EQ(state_.CaptionText, "Statistics");
    state_.SetCaption("Statistics", &document, 2, 5);
    EXPECT_EQ(state_.CaptionText, "#12 m31_long.fits  [2/5]");
    state_.SetCaption("Statistics", &document, 0, 5);
    EXPECT_EQ(state_.CaptionText, "#12 m31_long.fits  [5]");
    state_.SetCaption("Statistics", &document, 6, 5);
    EXPECT_EQ(state_.CaptionText, "#12 m31_long.fits  [5]");
    state_.SetCaption("Statistics", &document, 0, 1);
    EXPECT_EQ(state_.CaptionText, "#12 m31_long.fits");
    state_.SetCaption("Statistics", &document, 1, 1);
    EXPECT_EQ(state_.CaptionText, "#12 m31_long.fits  [1/1]");
    state_.Pinned = false;
    state_.SetCaption("Statistics", &document, 0, 0);
    EXPECT_EQ(state_.CaptionText, "( #12 m31_long.fits )");
}

TEST_F(ChildWindowState, OffsetsFollowTheMainWindow)
{
    test::TFakeMainForm main;
    main.MainBounds = {100, 50, 1300, 950}; // 1200 wide
    state_.SetOffsetFromSlot(300, 5, 10, 80);
    EXPECT_EQ(state_.OffsetX, (1200 - 300) / 2 + 8 + 10);
    EXPECT_EQ(state_.OffsetY, 80);
    EXPECT_EQ(state_.PositionFromMain().x, 100 + state_.OffsetX);
    EXPECT_EQ(state_.PositionFromMain().y, 130);

    // A move by the user: snapped first, then stored from where it went.
    test::CallLog().clear();
    main.Snap = [](TRect& bounds, bool borderless) {
        EXPECT_TRUE(borderless);
        bounds.Left = 20;
        bounds.Top = 40;
    };
    TRect bounds{700, 700, 1000, 900};
    state_.Moved(bounds, true);
    EXPECT_EQ(test::CallLog(), std::vector<std::string>{"Main.SnapToDock"});
    EXPECT_EQ(state_.OffsetX, 20 - 100);
    EXPECT_EQ(state_.OffsetY, 40 - 50);

    // Following: only the active window's own moves, not while the main
    // window has the focus or is minimised.
    EXPECT_FALSE(state_.FollowMain({300, 300}));
    state_.Active = true;
    main.HasKeyboardFocus = true;
    EXPECT_FALSE(state_.FollowMain({300, 300}));
    main.HasKeyboardFocus = false;
    main.Minimized = true;
    EXPECT_FALSE(state_.FollowMain({300, 300}));
    main.Minimized = false;
    EXPECT_TRUE(state_.FollowMain({300, 300}));
    EXPECT_EQ(state_.OffsetX, 200);
    EXPECT_EQ(state_.OffsetY, 250);
}

} // namespace child_window_state_test
