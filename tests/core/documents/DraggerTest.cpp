/*
 * Drives the mouse tools of the image panel and the drag controller with made-up presses, moves
 * and releases, and checks what they draw, select and report. Positions are given in paint-box
 * pixels and turned into image pixels through the viewport of a recording panel, because the tools
 * take image coordinates. A tool gets Begin and SetPosition on the press, Move while the mouse
 * travels and Finish on the release. Time comes from a manual clock and the controller's mouse
 * position from the recorded UI services, so double clicks and pans are repeatable. The edit mode
 * and mask tool are global options and must be set before the press that depends on them.
 */
#include "core/documents/DocumentTestSupport.h"
#include "documents/view/TViewport.h"
#include "documents/view/uDragger.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ov::test {
namespace dragger_test {

// A viewport with the drawing and cursor calls of the image panel recorded.
class TRecordingDragPanel : public IDragPanel
{
public:
    // The image of 1000 by 800 is larger than the client area of 300 by 200, so both scroll bars
    // show, which the auto-scroll test needs.
    TRecordingDragPanel()
    {
        View.ClientWidth = 300;
        View.ClientHeight = 200;
        View.SetImageSizeAndZoom(1000, 800, 0);
    }

    TViewport View;
    std::vector<std::string> Calls;
    bool Captured = false;
    int32_t Cursor = kCursorScreenDefault;
    bool Cross = false;
    bool FocusRect = false;
    // Dotted lines drawn without highlight are counted here and kept out of Calls, so Calls lists
    // only the highlighted ones.
    int32_t CopyLines = 0;

    TViewport& Viewport() override { return View; }
    void DrawSelection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool highlight, bool ellipse) override
    {
        // A highlighted rectangle from (1,2) to (3,4) is logged as "Rect 1,2-3,4 xor"; the suffix
        // tells a band that erases itself when drawn twice from a plain outline.
        Calls.push_back(std::string(ellipse ? "Ellipse " : "Rect ") + Coords(x1, y1, x2, y2) +
                        (highlight ? " xor" : ""));
    }
    void DrawDottedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool highlight) override
    {
        if (!highlight) {
            ++CopyLines;
            return;
        }
        Calls.push_back("Line " + Coords(x1, y1, x2, y2));
    }
    void SetSelectionCross(bool on) override { Cross = on; }
    void SetSelectionFocusRect(bool on) override { FocusRect = on; }
    void SetMouseCapture(bool on) override { Captured = on; }
    void SetScreenCursor(int32_t cursor) override { Cursor = cursor; }
    // Taking the focus goes into the same list as the drawing calls, so a test can check that it
    // came last.
    void TakeFocus() override { Calls.push_back("Focus"); }

    // The image pixel under paint-box pixel (X, Y).
    TPoint At(int32_t x, int32_t y) const { return View.ScreenToImage(x, y); }

private:
    static std::string Coords(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        return std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
               std::to_string(y2);
    }
};

// The fixture gives each test a 1000 by 800 document, a fresh panel and its own clock.
class DraggerTest : public ShownDocumentTest
{
protected:
    void SetUp() override
    {
        // The base set-up resets the global options and the call log, so it runs before anything
        // here builds on them.
        ShownDocumentTest::SetUp();
        platform::SetClock(&Clock);
        // Every test's clock starts at the same 100000, so a click remembered from an earlier test
        // could otherwise pass for the first half of a double click.
        ResetLastClick();
        // The document's window owns it from here on, so this pointer must not be deleted by a
        // test.
        doc = Shown(1000, 800);
    }
    void TearDown() override
    {
        // The controller is shared between tests while the panel dies with the fixture, so a drag
        // still running is ended while its panel exists.
        DragController().Cancel();
        // The clock is a member of the fixture and must be withdrawn before the fixture is
        // destroyed.
        platform::SetClock(nullptr);
        ShownDocumentTest::TearDown();
    }

    // Begin and SetPosition at paint-box pixel (X, Y).
    std::unique_ptr<TDragger> Press(int32_t kind, int32_t x, int32_t y, vcl::TShiftState shift = {})
    {
        std::unique_ptr<TDragger> tool = CreateDragger(kind);
        // The conversion uses the scroll position and zoom of this moment, so the same paint-box
        // pixel can mean another image pixel after scrolling.
        const TPoint p = panel.At(x, y);
        tool->Begin(&panel, doc, p.x, p.y, shift);
        tool->SetPosition(p.x, p.y, shift);
        return tool;
    }
    // Passes a move with the button held; at zoom 0 one paint-box pixel is one image pixel, so
    // distances carry over unchanged.
    void MoveTo(TDragger& tool, int32_t x, int32_t y, vcl::TShiftState shift = {})
    {
        const TPoint p = panel.At(x, y);
        tool.Move(p.x, p.y, shift);
    }
    // Finishes with no modifier keys, whatever the moves before it held.
    void Release(TDragger& tool, int32_t x, int32_t y, vcl::TMouseButton button = vcl::mbLeft)
    {
        const TPoint p = panel.At(x, y);
        tool.Finish(p.x, p.y, {}, button);
    }
    // A click (press and release) at paint-box pixel (X, Y) on a live tool.
    void Click(TDragger& tool, int32_t x, int32_t y, vcl::TMouseButton button = vcl::mbLeft)
    {
        const TPoint p = panel.At(x, y);
        // There is no Begin here: a polygon tool lives through several clicks, and a second Begin
        // would be a new press on a new path.
        tool.SetPosition(p.x, p.y, {});
        tool.Finish(p.x, p.y, {}, button);
    }

    // Time stands still until a test calls AdvanceMs, so two clicks without it happen at the same
    // millisecond.
    platform::TManualClock Clock{100000};
    TRecordingDragPanel panel;
    TAstroDocument* doc = nullptr;
};

// Kinds 0 to 9 each give a tool; the neighbours -1 and 10 give null instead of failing.
TEST_F(DraggerTest, CreateDraggerKnowsTenKinds)
{
    for (int32_t kind = 0; kind <= 9; ++kind)
        EXPECT_NE(CreateDragger(kind), nullptr) << kind;
    EXPECT_EQ(CreateDragger(-1), nullptr);
    EXPECT_EQ(CreateDragger(10), nullptr);
}

// Both rounds of the loop end on a diagonal: 4 pixels on each axis make 5.66 and 5 make 7.07, so
// both expect a selection. The click is checked by the purely horizontal drag of 4 pixels after
// the loop.
TEST_F(DraggerTest, RectangleOfFourPixelsIsAClickAndOfFiveSelects)
{
    struct Case
    {
        int32_t travel;
        bool click;
    };
    for (const Case c : {Case{4, true}, Case{5, false}}) {
        // Resetting the kind drops the rectangle of the round before, so HasRectSelection answers
        // for this drag alone.
        doc->SetSelectionKind(0);
        auto tool = Press(kDraggerRect, 50, 50);
        MoveTo(*tool, 50 + c.travel, 50);
        MoveTo(*tool, 50 + c.travel, 50 + c.travel);
        Release(*tool, 50 + c.travel, 50 + c.travel);
        // The travel is the largest distance, not the last one.
        EXPECT_EQ(tool->IsClick(), c.travel < 5 && c.travel * 1.4143 < 5) << c.travel;
        EXPECT_EQ(doc->HasRectSelection(), !tool->IsClick()) << c.travel;
    }
    // A pure four-pixel drag stays a click.
    doc->SetSelectionKind(0);
    auto tool = Press(kDraggerRect, 50, 50);
    MoveTo(*tool, 54, 50);
    Release(*tool, 54, 50);
    EXPECT_TRUE(tool->IsClick());
    EXPECT_FALSE(doc->HasRectSelection());
    EXPECT_EQ(tool->StatusText(), "");
}

// The band is drawn in xor mode, so drawing it a second time at the old place removes it. One move
// therefore makes two calls: the old band, still a single point from the press, and then the new
// one.
TEST_F(DraggerTest, RectangleBandIsDrawnAndErasedInPairsWithItsStatusText)
{
    auto tool = Press(kDraggerRect, 50, 50, {vcl::ssShift});
    EXPECT_TRUE(panel.Cross);
    const TPoint a = panel.At(50, 50);
    const TPoint b = panel.At(60, 45);
    // Drops what the press itself drew, so that the list holds the calls of the single move.
    panel.Calls.clear();
    MoveTo(*tool, 60, 45);
    const std::string first = "Rect " + std::to_string(a.x) + "," + std::to_string(a.y) + "-" +
                              std::to_string(a.x) + "," + std::to_string(a.y) + " xor";
    const std::string second = "Rect " + std::to_string(a.x) + "," + std::to_string(a.y) + "-" +
                               std::to_string(b.x) + "," + std::to_string(b.y) + " xor";
    EXPECT_EQ(panel.Calls, (std::vector<std::string>{first, second}));
    // The size counts both end pixels: from x 50 to 60 is 11 and from y 50 to 45 is 6.
    EXPECT_EQ(tool->StatusText(), "Rectangle:  11x6  [" + std::to_string(a.x) + "," + std::to_string(a.y) +
                                      "] [" + std::to_string(b.x) + "," + std::to_string(b.y) + "]");
    Release(*tool, 60, 45);
    EXPECT_FALSE(panel.Cross);
    EXPECT_EQ(doc->SelRect.X1, a.x);
    EXPECT_EQ(doc->SelRect.X2, b.x);
}

// The longer side sets the size and each axis keeps its own sign: an offset of (-3, 10) becomes
// (-10, 10).
TEST_F(DraggerTest, CtrlSquaresTheRectangleOnThePointersSide)
{
    auto tool = Press(kDraggerRect, 100, 100);
    const TPoint p = panel.At(100, 100);
    tool->Move(p.x - 3, p.y + 10, {vcl::ssCtrl});
    EXPECT_EQ(tool->CurrentPos.x, p.x - 10);
    EXPECT_EQ(tool->CurrentPos.y, p.y + 10);
}

// Each drag goes out by travel and comes back to releaseOffset before the button is let go, so the
// result depends on more than the end point. Going out 10 or 11 and ending at 4 keeps the points,
// going out 21 and ending at 6 clears them, and none of the drags leaves a rectangle.
TEST_F(DraggerTest, RectangleOverSelectedPointsKeepsOrClearsThePoints)
{
    struct Case
    {
        int32_t travel;
        int32_t releaseOffset;
        bool cleared;
    };
    for (const Case c : {Case{11, 4, false}, Case{21, 6, true}, Case{10, 4, false}}) {
        doc->ClearPoints();
        // This point lies well outside the area dragged over, so the points are kept or cleared by
        // the drag itself and not by what the rectangle covers.
        const TPoint far = panel.At(250, 150);
        doc->SelectPoint(far.x, far.y);
        ASSERT_TRUE(doc->HasSelectedPoints());
        auto tool = Press(kDraggerRect, 50, 50);
        EXPECT_TRUE(panel.FocusRect);
        MoveTo(*tool, 50 + c.travel, 50 + 2);
        MoveTo(*tool, 50 + c.releaseOffset, 50 + 2);
        Release(*tool, 50 + c.releaseOffset, 50 + 2);
        EXPECT_EQ(doc->HasSelectedPoints(), !c.cleared) << c.travel;
        EXPECT_FALSE(doc->HasRectSelection());
    }
}

TEST_F(DraggerTest, MaskModeClickClearsTheMaskForUndo)
{
    // The mode must be set before the press, since the click's effect on the mask depends on it.
    GlobalOptions.EditMode = 3;
    doc->Image->Mask.Allocate();
    doc->Image->Mask.SetValue(5, 5, 1000);
    auto tool = Press(kDraggerRect, 50, 50);
    Release(*tool, 50, 50);
    EXPECT_TRUE(tool->IsClick());
    // A freed mask and an allocated one with the pixel back at 0 both pass; the pixel is read only
    // while the mask is allocated.
    EXPECT_FALSE(doc->Image->Mask.IsAllocated() && doc->Image->Mask.GetValue(5, 5) != 0);
    // The ellipse tool draws an ellipse band.
    GlobalOptions.MaskTool = 1;
    // After this the first entry belongs to the ellipse press, which draws its band before any
    // move.
    panel.Calls.clear();
    auto ellipse = Press(kDraggerRect, 50, 50);
    ASSERT_FALSE(panel.Calls.empty());
    EXPECT_EQ(panel.Calls[0].rfind("Ellipse", 0), 0u);
}

// With Ctrl the longer axis gives the length and the shorter one picks the direction. For a length
// of 10, a side offset of 3 snaps to the axis and 4 snaps to the diagonal; (-10, -4) becomes (-10,
// -10), so the signs are kept.
TEST_F(DraggerTest, CtrlLineSnapsHorizontalVerticalOrDiagonal)
{
    struct Case
    {
        int32_t dx, dy, ex, ey;
    };
    for (const Case c :
         {Case{10, 3, 10, 0}, Case{10, 4, 10, 10}, Case{3, 10, 0, 10}, Case{-10, -4, -10, -10}}) {
        auto tool = Press(kDraggerLine, 100, 100);
        const TPoint p = tool->StartPos;
        tool->Move(p.x + c.dx, p.y + c.dy, {vcl::ssCtrl});
        EXPECT_EQ(tool->CurrentPos.x, p.x + c.ex) << c.dx << " " << c.dy;
        EXPECT_EQ(tool->CurrentPos.y, p.y + c.ey) << c.dx << " " << c.dy;
    }
    auto tool = Press(kDraggerLine, 100, 100);
    const TPoint p = tool->StartPos;
    // Without Ctrl the end point stays as given, and the length is the square root of 900 + 1600,
    // which is 50. Only the start of the text is compared, as the coordinates follow it.
    tool->Move(p.x + 30, p.y + 40, {});
    EXPECT_EQ(tool->StatusText().rfind("Line:  50.0  [", 0), 0u);
    tool->Finish(p.x + 30, p.y + 40, {}, vcl::mbLeft);
    EXPECT_TRUE(doc->HasLineSelection());
}

// AutoScroll only sets the key and modifier fields that say how to scroll. The rows expect 37 at
// the left edge, 39 at the right, 38 at the top, 40 at the bottom and 0 where nothing should
// scroll.
TEST_F(DraggerTest, AutoScrollZonesAndModifiers)
{
    auto tool = Press(kDraggerRect, 100, 100);
    ASSERT_TRUE(panel.View.HBarState.Visible);
    ASSERT_TRUE(panel.View.VBarState.Visible);
    const int32_t w = panel.View.PBoxWidth;
    const int32_t h = panel.View.PBoxHeight;
    struct Case
    {
        int32_t sx, sy;
        uint16_t keyX, keyY;
        bool shift, ctrl;
    };
    // The zones are 15 pixels wide, so x = 14 scrolls and 15 does not, and w - 15 scrolls while w
    // - 16 does not. Depth counts from the last quiet pixel: at the bottom that is h - 16, so h +
    // 183 is 199 deep and h + 184 is 200. Shift and Ctrl together start at 41, Shift alone at 200.
    const Case cases[] = {
        {100, 100, 0, 0, false, false},
        {15, 100, 0, 0, false, false},
        {14, 100, 37, 0, false, false},
        {w - 16, 100, 0, 0, false, false},
        {w - 15, 100, 39, 0, false, false},
        {100, 14, 0, 38, false, false},
        {100, h - 15, 0, 40, false, false},
        {-25, 100, 37, 0, false, false}, // 40 beyond the zone: still creeping
        {-26, 100, 37, 0, true, true},   // 41: a sixth of the view
        {100, h + 183, 0, 40, true, true},
        {100, h + 184, 0, 40, true, false}, // 200: a fifth
        {-30, h + 30, 37, 40, true, true},
    };
    // One tool serves every row, so a key or modifier set by one row has to be cleared by the
    // next, as w - 16 shows right after the left edge.
    for (const Case& c : cases) {
        const TPoint p = panel.At(c.sx, c.sy);
        tool->AutoScroll(p.x, p.y);
        EXPECT_EQ(tool->ScrollKeyX, c.keyX) << c.sx << "," << c.sy;
        EXPECT_EQ(tool->ScrollKeyY, c.keyY) << c.sx << "," << c.sy;
        EXPECT_EQ(tool->ScrollShift.Contains(vcl::ssShift), c.shift) << c.sx << "," << c.sy;
        EXPECT_EQ(tool->ScrollShift.Contains(vcl::ssCtrl), c.ctrl) << c.sx << "," << c.sy;
    }
    // Without bars nothing scrolls.
    TRecordingDragPanel small;
    // An image of 100 by 80 fits the client area, so no bar shows, and even a pointer far beyond
    // the left edge sets no key.
    small.View.SetImageSizeAndZoom(100, 80, 0);
    ASSERT_FALSE(small.View.HBarState.Visible);
    auto still = CreateDragger(kDraggerRect);
    still->Begin(&small, nullptr, 10, 10, {});
    still->AutoScroll(-500, 10);
    EXPECT_EQ(still->ScrollKeyX, 0);
}

TEST_F(DraggerTest, RectangleMoveShiftsTheSelectionQuietly)
{
    // The arguments are x1, x2, y1, y2: the corners are (100,300) and (200,400), as the status
    // text after the move shows.
    doc->SelectRect(100, 200, 300, 400);
    auto tool = Press(kDraggerRectMove, 100, 100);
    EXPECT_EQ(panel.Cursor, kCursorSizeAll);
    EXPECT_TRUE(panel.Cross);
    const TPoint p = tool->StartPos;
    tool->Move(p.x + 7, p.y - 3, {});
    EXPECT_EQ(tool->StatusText(), "[107,297] [207,397]   DX DY = 7 -3  ");
    int32_t cx = 0, cy = 0;
    // The centre is that of the shifted rectangle: (107 + 207) / 2 = 157 and (297 + 397) / 2 =
    // 347.
    tool->GetCenter(cx, cy);
    EXPECT_EQ(cx, 157);
    EXPECT_EQ(cy, 347);
    tool->Finish(p.x + 7, p.y - 3, {}, vcl::mbLeft);
    EXPECT_FALSE(tool->IsClick());
    // The drag borrowed the screen cursor, so the end of the drag has to give the default one
    // back.
    EXPECT_EQ(panel.Cursor, kCursorScreenDefault);
    EXPECT_EQ(doc->SelRect.X1, 107);
    EXPECT_EQ(doc->SelRect.Y2, 397);
}

// Runs the polygon tests in the mask mode with the path tool chosen.
class MaskPathTest : public DraggerTest
{
protected:
    void SetUp() override
    {
        DraggerTest::SetUp();
        // Set after the base set-up, which resets the options and would wipe these two.
        GlobalOptions.EditMode = 3;
        GlobalOptions.MaskTool = 2;
    }
};

// The press places the first vertex and its release leaves the path open, with the mouse still
// captured. Two clicks make three vertices, and the repeated click at the last one closes the path
// instead of adding a fourth.
TEST_F(MaskPathTest, ClickOnTheLastVertexClosesThePolygon)
{
    auto tool = Press(kDraggerMaskPath, 50, 50);
    Release(*tool, 50, 50);
    EXPECT_FALSE(tool->IsFinished());
    EXPECT_TRUE(panel.Captured);
    auto* path = static_cast<TDraggerMaskPath*>(tool.get());
    // A long pause keeps the next click from being taken as the second half of a double click.
    Clock.AdvanceMs(1000);
    Click(*tool, 150, 50);
    Click(*tool, 150, 150);
    EXPECT_EQ(path->Count, 3);
    EXPECT_EQ(tool->StatusText(), "Points = 3   (right click to finish)");
    EXPECT_FALSE(tool->IsFinished());
    Click(*tool, 150, 150);
    EXPECT_TRUE(tool->IsFinished());
    EXPECT_FALSE(panel.Captured);
    // The triangle (50,50), (150,50), (150,150) covers the side where x is larger than y, so
    // (140,60) is inside and (60,140) outside.
    const TPoint inside = panel.At(140, 60);
    EXPECT_TRUE(doc->Image->Mask.IsSelected(inside.x, inside.y));
    const TPoint outside = panel.At(60, 140);
    EXPECT_FALSE(doc->Image->Mask.IsSelected(outside.x, outside.y));
}

TEST_F(MaskPathTest, FreehandReleaseDoesNotCloseButRightAndMiddleEnd)
{
    auto tool = Press(kDraggerMaskPath, 50, 50);
    auto* path = static_cast<TDraggerMaskPath*>(tool.get());
    // The button held: a vertex every 4 pixels.
    MoveTo(*tool, 54, 50);
    MoveTo(*tool, 58, 54);
    MoveTo(*tool, 58, 58);
    // The press gave the first vertex and each of the three moves one more.
    EXPECT_EQ(path->Count, 4);
    EXPECT_EQ(path->FreehandCount, 2);
    Release(*tool, 58, 58);
    EXPECT_FALSE(tool->IsFinished());
    // A middle release ends the path without a mask.
    Click(*tool, 70, 70, vcl::mbMiddle);
    EXPECT_TRUE(tool->IsFinished());
    EXPECT_FALSE(doc->Image->Mask.IsAllocated());

    auto right = Press(kDraggerMaskPath, 50, 50);
    Release(*right, 50, 50);
    Clock.AdvanceMs(1000);
    Click(*right, 150, 50);
    // A left click here would add a vertex and leave the path open; the right button ends it and
    // fills the mask at once.
    Click(*right, 150, 150, vcl::mbRight);
    EXPECT_TRUE(right->IsFinished());
    EXPECT_TRUE(doc->Image->Mask.IsAllocated());
}

// The second click at the same place counts as a double click after 200 ms but not after 600 ms,
// where the path simply stays open.
TEST_F(MaskPathTest, DoubleClickOnTheFirstVertexClearsTheMask)
{
    doc->Image->Mask.Allocate();
    doc->Image->Mask.SetValue(3, 3, 1000);
    auto tool = Press(kDraggerMaskPath, 50, 50);
    Release(*tool, 50, 50);
    Clock.AdvanceMs(200);
    Click(*tool, 50, 50);
    EXPECT_TRUE(tool->IsFinished());
    EXPECT_TRUE(tool->DoubleClick);
    EXPECT_FALSE(doc->Image->Mask.IsAllocated() && doc->Image->Mask.GetValue(3, 3) != 0);
    // Too slow: no double click.
    auto slow = Press(kDraggerMaskPath, 50, 50);
    Release(*slow, 50, 50);
    Clock.AdvanceMs(600);
    Click(*slow, 50, 50);
    EXPECT_FALSE(slow->IsFinished());
}

// The press and 5001 clicks offer 5002 points, and Count has to stop at MaxVertices without ending
// the path.
TEST_F(MaskPathTest, TakesAtMostFiveThousandVertices)
{
    auto tool = Press(kDraggerMaskPath, 0, 0);
    auto* path = static_cast<TDraggerMaskPath*>(tool.get());
    Release(*tool, 0, 0);
    for (int32_t i = 1; i <= 5001; ++i) {
        // Changing x between 10 and 20 keeps each click away from the vertex before it, since a
        // click on the last vertex would close the path.
        const int32_t x = i % 2 == 0 ? 10 : 20;
        tool->SetPosition(x, i, {});
        tool->Finish(x, i, {}, vcl::mbLeft);
    }
    EXPECT_EQ(path->Count, TDraggerMaskPath::MaxVertices);
    EXPECT_FALSE(tool->IsFinished());
}

// The path holds the mouse between clicks, so the tool's destructor has to release it when the
// tool goes before the path is finished.
TEST_F(MaskPathTest, ToolFreedMidPathLeavesNoGrab)
{
    auto tool = Press(kDraggerMaskPath, 50, 50);
    Release(*tool, 50, 50);
    EXPECT_TRUE(panel.Captured);
    tool.reset();
    EXPECT_FALSE(panel.Captured);
}

// The first press and release paint a spot; a second press 100 ms later at the same place clears
// the mask. The two presses use separate tools, so the last click is remembered outside the tool
// object.
TEST_F(DraggerTest, BrushDoubleClickClearsTheMaskInsteadOfPainting)
{
    GlobalOptions.EditMode = 3;
    GlobalOptions.MaskTool = 6;
    auto* child = static_cast<TFakeMainChild*>(doc->View);
    // The fake window's own display bitmap is only 4 by 4 pixels, so it gets the size of the image
    // before the brush is used.
    child->Display.SetSize(1000, 800);
    auto first = Press(kDraggerMaskBrush, 100, 100);
    Release(*first, 100, 100);
    const TPoint p = panel.At(100, 100);
    EXPECT_TRUE(doc->Image->Mask.IsSelected(p.x, p.y));
    Clock.AdvanceMs(100);
    auto second = Press(kDraggerMaskBrush, 100, 100);
    EXPECT_TRUE(second->DoubleClick);
    Release(*second, 100, 100);
    EXPECT_FALSE(doc->Image->Mask.IsAllocated() && doc->Image->Mask.IsSelected(p.x, p.y));
}

// The middle button zooms and the left one pans. During the zoom the image point passed to
// DragMove stays the same, so the changes come from the mouse position alone, measured from the
// press at y = 500.
TEST_F(DraggerTest, ControllerZoomFollowsTheCursorAndPanMovesTwiceAsFast)
{
    TDragController& drag = DragController();
    Ui.MousePos = {500, 500};
    drag.BeginDrag(vcl::mbMiddle, &panel, 100, 100);
    EXPECT_TRUE(drag.IsZooming());
    struct Step
    {
        int32_t y, zoom;
    };
    // One pixel since the last step changes nothing; 15 up: u = 81 -> 1;
    // 10 below the press: u = -54.
    for (const Step s : {Step{499, 0}, Step{485, 1}, Step{510, -54}}) {
        Ui.MousePos = {500, s.y};
        drag.DragMove(100, 100);
        EXPECT_EQ(panel.View.GetZoom(), s.zoom) << s.y;
    }
    drag.EndDrag(vcl::mbMiddle, 100, 100, false);
    EXPECT_FALSE(drag.Dragger->IsClick());

    panel.View.SetZoom(0);
    // Scrolls away from the edge first, so that the pan has room to move the offset.
    panel.View.ScrollToImagePos(300, 300, false, false);
    const int32_t startX = panel.View.OffsetX;
    drag.BeginDrag(vcl::mbLeft, &panel, 400, 400);
    EXPECT_EQ(panel.Cursor, kCursorNone);
    const TPoint press = panel.View.ImageToScreen(400, 400);
    // The image point under a pointer 10 pixels left of the press; the mouse position below moves
    // by the same 10 pixels. The offset has to grow by twice that, 20.
    const TPoint image = panel.View.ScreenToImage(press.x - 10, press.y);
    Ui.MousePos = {490, 500};
    drag.DragMove(image.x, image.y);
    EXPECT_EQ(panel.View.OffsetX, startX + 20);
    drag.EndDrag(vcl::mbLeft, image.x, image.y, true);
    EXPECT_EQ(panel.Cursor, kCursorScreenDefault);
    EXPECT_EQ(panel.Calls.back(), "Focus");
    // The pan was made with the left button, so asking about the right one gives false.
    EXPECT_FALSE(drag.PanFinished(vcl::mbRight));
}

// A right press that moves only 2 and 1 pixels leaves a finished pan for the right button alone.
// The middle press 100 ms later beeps once and counts as a double click although it uses another
// button.
TEST_F(DraggerTest, ControllerRightClickSecondPressAndDoubleClick)
{
    TDragController& drag = DragController();
    Ui.MousePos = {500, 500};
    drag.BeginDrag(vcl::mbRight, &panel, 50, 50);
    EXPECT_FALSE(drag.DoubleClick);
    Ui.MousePos = {502, 501};
    drag.DragMove(50, 50);
    drag.EndDrag(vcl::mbRight, 50, 50, false);
    EXPECT_TRUE(drag.PanFinished(vcl::mbRight));
    EXPECT_FALSE(drag.PanFinished(vcl::mbLeft));
    EXPECT_EQ(Ui.Beeps, 0);
    Clock.AdvanceMs(100);
    drag.BeginDrag(vcl::mbMiddle, &panel, 50, 50);
    EXPECT_EQ(Ui.Beeps, 1);
    EXPECT_TRUE(drag.IsZooming());
    EXPECT_TRUE(drag.DoubleClick);
    // Cancel leaves neither a running pan nor a finished one to ask about.
    drag.Cancel();
    EXPECT_FALSE(drag.IsPanning());
    EXPECT_FALSE(drag.PanFinished(vcl::mbRight));
}

} // namespace dragger_test
} // namespace ov::test
