/*
 * Carries out mouse drags on an image panel: panning, zooming, selecting, editing the mask and
 * changing annotations. CreateDragger picks the tool; Begin records the panel, document and start
 * state, SetPosition marks the button press, Move follows the pointer and Finish ends the drag.
 * Begin must come first, since the other steps reach the view through Panel. The selection tools
 * apply their result in Finish, while the annotation tool edits in Move. TDragController runs pan
 * and zoom drags without a document. The record of the last click is shared by several draggers.
 */
#include "documents/view/uDragger.h"

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/IMainChild.h"
#include "documents/IOVMasterImages.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/drawing/TImg32.h"
#include "documents/forms/IFormAnnotate.h"
#include "documents/uAstroDoc.h"
#include "documents/view/TViewport.h"
#include "platform/Clock.h"
#include "ui/CommandSlot.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

using vcl::ssCtrl;
using vcl::ssShift;

// The last click of the brush, the fill tool and the drag controller.
struct TDragLastClick
{
    // Far in the past and at (-1, -1), so that the first click does not count as a repeat.
    double Time = -1e12;
    int32_t X = -1;
    int32_t Y = -1;
};

TDragLastClick dragLastClick;

double DragDistance(TPoint a, TPoint b)
{
    // Converting to double before subtracting keeps distant coordinates from overflowing int32_t.
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

bool SamePoint(TPoint a, TPoint b)
{
    return a.x == b.x && a.y == b.y;
}

int32_t RoundDrag(double v)
{
    // nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int32_t>(std::nearbyint(v));
}

// The arrow key for an overshoot beyond the edges: 0 inside.
uint16_t ScrollKeyFor(int32_t excess, uint16_t lessKey, uint16_t moreKey)
{
    if (excess < 0) return lessKey;
    if (excess > 0) return moreKey;
    return 0;
}

// How far S lies within 15 px of the start or 16 px of the end of 0..Size.
int32_t EdgeExcess(int32_t s, int32_t size)
{
    // With size 800, s = 10 gives -5, s = 790 gives 6 and 15 to 784 give 0. Where the two zones
    // overlap, the end test comes last and wins.
    int32_t e = s < 15 ? s - 15 : 0;
    if (s > size - 16) e = s - size + 16;
    return e;
}

bool InMaskMode()
{
    return GlobalOptions.InMaskMode();
}

// The mask is kept for undo and cleared; the views show it when it is shown.
void SaveAndClearMask(TAstroDocument& document, bool onlyAllocated)
{
    // The undo copy is taken before the mask is cleared, and also when the early return follows.
    // With onlyAllocated false the views are updated in any case.
    TAMask& mask = document.Image->Mask;
    mask.SaveToUndo();
    if (onlyAllocated && !mask.IsAllocated()) return;
    document.ClearMask();
    if (!onlyAllocated || GlobalOptions.MaskLayerView != 0) document.UpdateAllViews();
}

} // namespace

bool IsRepeatedClick(int32_t x, int32_t y)
{
    const double now = platform::MsClock();
    const bool twice = x == dragLastClick.X && y == dragLastClick.Y &&
                       now - dragLastClick.Time < vcl::UiServices().DoubleClickTime();
    // The record is replaced even after a match, so a quick third click at the same point is a
    // repeat as well. It lives outside the draggers, which lets a press in one match a press in
    // the next.
    dragLastClick = {now, x, y};
    return twice;
}

void ResetLastClick()
{
    dragLastClick = {};
}

// --- TDragger ---

TViewport& TDragger::View() const
{
    return Panel->Viewport();
}

TPoint TDragger::ScreenOf(int32_t x, int32_t y) const
{
    return View().ImageToScreen(x, y);
}

void TDragger::TrackTravel(int32_t x, int32_t y)
{
    CurrentScreen = ScreenOf(x, y);
    // MaxTravel only grows during a drag, so coming back to the press point does not hide that the
    // pointer was moved.
    MaxTravel = std::max(MaxTravel, DragDistance(CurrentScreen, PressScreen));
}

void TDragger::AutoScroll(int32_t x, int32_t y)
{
    // Works out which arrow keys and modifiers would scroll towards the pointer and leaves them in
    // these fields; nothing is scrolled here.
    ScrollKeyX = ScrollKeyY = 0;
    ScrollShift = {};
    const TViewport& view = View();
    const TPoint s = ScreenOf(x, y);
    // An axis without a visible scroll bar gives no excess and so no key.
    const int32_t ex = view.HBarState.Visible ? EdgeExcess(s.x, view.PBoxWidth) : 0;
    const int32_t ey = view.VBarState.Visible ? EdgeExcess(s.y, view.PBoxHeight) : 0;
    ScrollKeyX = ScrollKeyFor(ex, vcl::VK_LEFT, vcl::VK_RIGHT);
    ScrollKeyY = ScrollKeyFor(ey, vcl::VK_UP, vcl::VK_DOWN);
    // The larger overshoot sets the modifiers for both axes. With s.x = -50, ex is -65, which
    // gives the left key with Shift and Ctrl; from 200 on Shift stands alone, and up to 40 there
    // is neither.
    const int32_t m = std::max(std::abs(ex), std::abs(ey));
    if (m > 40) {
        ScrollShift.Include(ssShift);
        if (m < 200) ScrollShift.Include(ssCtrl);
    }
}

void TDragger::Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y, vcl::TShiftState)
{
    // Panel has to be set first, because View() and ScreenOf() below go through it.
    Panel = panel;
    Document = document;
    MaxTravel = 0.0;
    ScrollKeyX = ScrollKeyY = 0;
    ScrollShift = {};
    DoubleClick = false;
    // StartZoom and StartOffset are the fixed base from which zoom and pan work out each later
    // position.
    StartZoom = View().GetZoom();
    StartPos = CurrentPos = {x, y};
    PressScreen = CurrentScreen = ScreenOf(x, y);
    StartOffset = {View().OffsetX, View().OffsetY};
}

void TDragger::SetPosition(int32_t x, int32_t y, vcl::TShiftState)
{
    // Moves the press point only; StartPos and MaxTravel stay as they were.
    PressScreen = ScreenOf(x, y);
}

void TDragger::Finish(int32_t, int32_t, vcl::TShiftState, vcl::TMouseButton) {}

void TDragger::GetCenter(int32_t& x, int32_t& y) const
{
    x = 0;
    y = 0;
}

// --- TDraggerPan ---

void TDraggerPan::Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
                        vcl::TShiftState shift)
{
    TDragger::Begin(panel, document, x, y, shift);
    Panel->SetScreenCursor(kCursorNone);
}

void TDraggerPan::SetPosition(int32_t x, int32_t y, vcl::TShiftState shift)
{
    TDragger::SetPosition(x, y, shift);
    // Taken here and not in Begin, so SetPosition has to run before the first Move for MaxTravel
    // to count from the press.
    PressCursor = vcl::UiServices().CursorPos();
    if (shift.Contains(ssCtrl) && Document && CommandSlot<IOVMasterImages>())
        CommandSlot<IOVMasterImages>()->AlignScrollToDocument(Document);
}

void TDraggerPan::Move(int32_t x, int32_t y, vcl::TShiftState shift)
{
    CurrentScreen = ScreenOf(x, y);
    // Travel is measured with the cursor itself, since panning shifts the screen place of image
    // points.
    MaxTravel = std::max(MaxTravel, DragDistance(vcl::UiServices().CursorPos(), PressCursor));
    const double d = 2.0 / View().GetScale();
    // The offset is worked out from StartOffset each time and not added up step by step, so
    // rounding errors do not build up. With GetScale() at 1, a pointer 10 px left of the press
    // moves the offset by 20.
    const int32_t ox = StartOffset.x + RoundDrag((PressScreen.x - CurrentScreen.x) * d);
    const int32_t oy = StartOffset.y + RoundDrag((PressScreen.y - CurrentScreen.y) * d);
    View().ScrollToImagePos(ox, oy, false, true);
    // Ctrl hands the same offset to ScrollAll. Document is null in drags begun by TDragController,
    // hence the test.
    if (shift.Contains(ssCtrl) && Document && CommandSlot<IOVMasterImages>())
        CommandSlot<IOVMasterImages>()->ScrollAll(ox, oy, Document, shift.Contains(ssShift));
}

void TDraggerPan::Finish(int32_t x, int32_t y, vcl::TShiftState, vcl::TMouseButton)
{
    Panel->SetScreenCursor(kCursorScreenDefault);
    CurrentScreen = ScreenOf(x, y);
}

// --- TDraggerZoom ---

void TDraggerZoom::Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
                         vcl::TShiftState shift)
{
    TDragger::Begin(panel, document, x, y, shift);
    // Replaces the image-based points set by the base class: zooming changes where an image point
    // lies on screen, so distances here use the cursor.
    PressScreen = CurrentScreen = vcl::UiServices().CursorPos();
    LastStepY = PressScreen.y;
}

void TDraggerZoom::SetPosition(int32_t, int32_t, vcl::TShiftState)
{
    PressScreen = vcl::UiServices().CursorPos();
}

void TDraggerZoom::Move(int32_t, int32_t, vcl::TShiftState shift)
{
    CurrentScreen = vcl::UiServices().CursorPos();
    MaxTravel = std::max(MaxTravel, DragDistance(CurrentScreen, PressScreen));
    // u puts both halves of the zoom range on one line, with 80 units per zoom-in index, 1 per
    // zoom-out index and 5.4 per pixel upwards. From zoom 2, 30 px up gives 160 + 162 = 322 and
    // index 4; from 0, 10 px down gives index -54.
    const double u = (StartZoom > 0 ? StartZoom * 80.0 : StartZoom) + (PressScreen.y - CurrentScreen.y) * 5.4;
    const int32_t index = u > 0 ? RoundDrag(u / 80.0) : RoundDrag(u);
    // LastStepY changes only when a zoom is set, so slow moves add up until they pass 1 px, while
    // a 1 px tremble does not flip the zoom back and forth.
    if (index == View().GetZoom() || std::abs(CurrentScreen.y - LastStepY) <= 1) return;
    if (Document) {
        Document->SetZoom(index);
        if (shift.Contains(ssCtrl) && CommandSlot<IOVMasterImages>())
            CommandSlot<IOVMasterImages>()->ZoomAll(index, Document, shift.Contains(ssShift));
    } else {
        View().SetZoom(index);
    }
    LastStepY = CurrentScreen.y;
    // Set only once the zoom has changed, so a mere click leaves the cursor as it was.
    Panel->SetScreenCursor(kCursorNone);
}

void TDraggerZoom::Finish(int32_t, int32_t, vcl::TShiftState, vcl::TMouseButton)
{
    Panel->SetScreenCursor(kCursorScreenDefault);
}

// --- TDraggerRect ---

void TDraggerRect::Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
                         vcl::TShiftState shift)
{
    TDragger::Begin(panel, document, x, y, shift);
    const bool points = Document && Document->HasSelectedPoints();
    // With selected points the focus rectangle is switched on and Shift brings no cross. Finish
    // switches both off again.
    Panel->SetSelectionCross(shift.Contains(ssShift) && !points);
    Panel->SetSelectionFocusRect(points);
    DrawFeedback();
}

void TDraggerRect::MoveBand(int32_t x, int32_t y, vcl::TShiftState shift)
{
    // Ctrl makes the band a square of the longer side and keeps its direction: from (0, 0), the
    // point (-4, 9) becomes (-9, 9).
    if (shift.Contains(ssCtrl)) {
        const int32_t e = std::max(std::abs(x - StartPos.x), std::abs(y - StartPos.y));
        x = x >= StartPos.x ? StartPos.x + e : StartPos.x - e;
        y = y >= StartPos.y ? StartPos.y + e : StartPos.y - e;
    }
    TrackTravel(x, y);
    // CurrentPos must change between the two calls: the first draws the band where it was, the
    // second where it is now. Begin has drawn the one that the first move starts from.
    DrawFeedback();
    CurrentPos = {x, y};
    DrawFeedback();
    AutoScroll(x, y);
}

void TDraggerRect::Move(int32_t x, int32_t y, vcl::TShiftState shift)
{
    MoveBand(x, y, shift);
}

void TDraggerRect::DrawFeedback()
{
    const bool ellipse = InMaskMode() && GlobalOptions.MaskTool == 1;
    Panel->DrawSelection(StartPos.x, StartPos.y, CurrentPos.x, CurrentPos.y, true, ellipse);
}

std::string TDraggerRect::StatusText() const
{
    if (IsClick()) return {};
    TSelRect r{StartPos.x, CurrentPos.x, StartPos.y, CurrentPos.y};
    // Only this copy is put in order; StartPos and CurrentPos keep the direction of the drag.
    r.Normalize();
    return Translate("Rectangle") + ":  " + vcl::Format("%dx%d  ", {r.Width(), r.Height()}) + r.ToText();
}

void TDraggerRect::Finish(int32_t x, int32_t y, vcl::TShiftState, vcl::TMouseButton)
{
    Panel->SetSelectionCross(false);
    Panel->SetSelectionFocusRect(false);
    if (!Document) return;
    Document->SetSelectionKind(0);
    if (IsClick()) {
        // Outside mask mode a click only resets the selection kind; in mask mode it also clears an
        // allocated mask.
        if (!InMaskMode()) return;
        SaveAndClearMask(*Document, true);
        Document->UpdateMainMenu();
        return;
    }
    if (Document->HasSelectedPoints() && !InMaskMode()) {
        const double r = DragDistance(PressScreen, ScreenOf(x, y));
        // r is the distance from press to release, so pulling the band out and back to within 3 px
        // cancels. A travel of 12 with r = 8 goes through, but passes false as the last argument
        // below.
        if (MaxTravel <= 10 || r <= 3 || StartPos.x == CurrentPos.x || StartPos.y == CurrentPos.y) return;
        Document->RemovePointsInRect(StartPos.x, StartPos.y, CurrentPos.x, CurrentPos.y,
                                     MaxTravel > 20 && r > 5);
        Document->RedrawView();
        return;
    }
    // The band ends at CurrentPos and not at the x, y passed in, so a square made with Ctrl is
    // kept. Both x values come before both y values here, unlike in RemovePointsInRect.
    Document->SelectRect(StartPos.x, CurrentPos.x, StartPos.y, CurrentPos.y);
    Document->UpdateMainMenu();
}

// --- TDraggerRectMove ---

TSelRect TDraggerRectMove::Moved() const
{
    // Works on a copy, so the document keeps its old rectangle until Finish stores the moved one.
    // This tool needs a document: it must not be begun with null.
    TSelRect r = Document->SelRect;
    r.Offset(Dx(), Dy());
    return r;
}

void TDraggerRectMove::Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
                             vcl::TShiftState shift)
{
    TDragger::Begin(panel, document, x, y, shift);
    DrawFeedback();
    Panel->SetScreenCursor(kCursorSizeAll);
    Panel->SetSelectionCross(true);
    Document->RedrawView();
}

void TDraggerRectMove::Move(int32_t x, int32_t y, vcl::TShiftState)
{
    TrackTravel(x, y);
    DrawFeedback();
    CurrentPos = {x, y};
    DrawFeedback();
    AutoScroll(x, y);
}

void TDraggerRectMove::DrawFeedback()
{
    const TSelRect r = Moved();
    Panel->DrawSelection(r.X1, r.Y1, r.X2, r.Y2, true, false);
}

void TDraggerRectMove::Finish(int32_t, int32_t, vcl::TShiftState, vcl::TMouseButton)
{
    Panel->SetScreenCursor(kCursorScreenDefault);
    Panel->SetSelectionCross(false);
    const TSelRect r = Moved();
    // Takes the x pair and then the y pair, whereas DrawSelection takes corner by corner.
    Document->SetRectQuiet(r.X1, r.X2, r.Y1, r.Y2);
}

void TDraggerRectMove::GetCenter(int32_t& x, int32_t& y) const
{
    const TSelRect& r = Document->SelRect;
    x = (r.X1 + r.X2) / 2 + Dx();
    y = (r.Y1 + r.Y2) / 2 + Dy();
}

std::string TDraggerRectMove::StatusText() const
{
    return Moved().ToText() + "   DX DY = " + vcl::Format("%d %d  ", {Dx(), Dy()});
}

// --- TDraggerLine ---

void TDraggerLine::Move(int32_t x, int32_t y, vcl::TShiftState shift)
{
    if (shift.Contains(ssCtrl)) {
        const int32_t dx = std::abs(x - StartPos.x);
        const int32_t dy = std::abs(y - StartPos.y);
        // A line close to an axis snaps to it: 30 across and 5 down becomes horizontal. Ctrl is
        // then taken out of this local copy, since MoveBand would otherwise turn the flat line
        // into a diagonal. At 20 and 15 neither case holds, so Ctrl stays and MoveBand makes it 20
        // by 20.
        if (3 * dy < dx) {
            y = StartPos.y;
            shift.Exclude(ssCtrl);
        } else if (3 * dx < dy) {
            x = StartPos.x;
            shift.Exclude(ssCtrl);
        }
    }
    MoveBand(x, y, shift);
}

void TDraggerLine::DrawFeedback()
{
    Panel->DrawDottedLine(StartPos.x, StartPos.y, CurrentPos.x, CurrentPos.y, true);
}

std::string TDraggerLine::StatusText() const
{
    if (IsClick()) return {};
    TSelRect r{StartPos.x, CurrentPos.x, StartPos.y, CurrentPos.y};
    const double length = r.Length();
    r.Normalize();
    return Translate("Line") + ":  " + vcl::Format("%3.1f  ", {length}) + r.ToText();
}

void TDraggerLine::Finish(int32_t, int32_t, vcl::TShiftState, vcl::TMouseButton)
{
    Panel->SetSelectionCross(false);
    Panel->SetSelectionFocusRect(false);
    if (!Document) return;
    Document->SetSelectionKind(0);
    if (IsClick()) return;
    // With points selected, drawing a line clears them and selects no line.
    if (Document->HasSelectedPoints()) {
        Document->ClearPoints();
        Document->RedrawView();
        return;
    }
    Document->SelectLine(StartPos, CurrentPos);
}

// --- TDraggerMaskPath ---

TDraggerMaskPath::~TDraggerMaskPath()
{
    // Releases the mouse even when the tool is dropped halfway through a path.
    Capture(false);
}

void TDraggerMaskPath::Capture(bool on)
{
    // Repeated requests are ignored, which keeps capture and release in pairs. Before Begin there
    // is no Panel and nothing to release.
    if (on == captured_ || !Panel) return;
    captured_ = on;
    Panel->SetMouseCapture(on);
}

void TDraggerMaskPath::Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
                             vcl::TShiftState shift)
{
    TDraggerRect::Begin(panel, document, x, y, shift);
    // Vertices count from 1: slot 0 stays unused, and Count is also the index of the last vertex.
    Vertices.assign(MaxVertices + 2, TPoint{});
    Count = 1;
    Vertices[1] = CurrentPos;
    Finished = false;
    FreehandCount = 0;
    // A deadline already past, so that the first press, which falls on vertex 1, is not taken for
    // a double click.
    Stamp = platform::MsClock() - 1000.0;
}

void TDraggerMaskPath::SetPosition(int32_t x, int32_t y, vcl::TShiftState shift)
{
    TDragger::SetPosition(x, y, shift);
    ButtonDown = true;
    Capture(true);
    const double now = platform::MsClock();
    // A second press on the only vertex before the deadline is a double click; the next Finish
    // then clears the mask.
    if (Count == 1 && SamePoint(Vertices[1], {x, y}) && !platform::DeadlineReached(now, Stamp)) {
        Finished = true;
        DoubleClick = true;
    }
    Stamp = now + vcl::UiServices().DoubleClickTime();
}

void TDraggerMaskPath::Move(int32_t x, int32_t y, vcl::TShiftState shift)
{
    TDraggerLine::Move(x, y, shift);
    CurrentScreen = ScreenOf(x, y);
    // With the button held, each 4 px of screen travel ends one segment and starts the next, which
    // makes a freehand stroke. FreehandCount is set after Finish, which lowers it; the value 2
    // keeps the release that ends the stroke, and the one after it, from closing the path.
    if (ButtonDown && DragDistance(CurrentScreen, PressScreen) >= 4.0) {
        Finish(x, y, {}, vcl::mbLeft);
        SetPosition(x, y, {});
        FreehandCount = 2;
    }
}

void TDraggerMaskPath::DrawFeedback()
{
    Panel->DrawDottedLine(StartPos.x, StartPos.y, CurrentPos.x, CurrentPos.y, true);
    // Runs from the first vertex to the pointer and shows the edge that would close the polygon.
    if (Count > 1) Panel->DrawDottedLine(Vertices[1].x, Vertices[1].y, CurrentPos.x, CurrentPos.y, true);
}

void TDraggerMaskPath::Finish(int32_t x, int32_t y, vcl::TShiftState, vcl::TMouseButton button)
{
    ButtonDown = false;
    if (Document) Document->SetSelectionKind(0);
    StartPos = {x, y};
    // From three vertices on, releasing again on the last one closes the path.
    if (Count > 2 && FreehandCount <= 0 && SamePoint(Vertices[Count], {x, y})) Finished = true;
    if (button == vcl::mbRight || button == vcl::mbMiddle) Finished = true;
    if (Finished) {
        Capture(false);
        if (!Document) return;
        // A double click clears the mask, the middle button gives the path up, and other finishes
        // build the mask from vertices 1 to Count. The point of the finishing release is not
        // added.
        if (DoubleClick)
            SaveAndClearMask(*Document, false);
        else if (button != vcl::mbMiddle)
            Document->MaskFromPolygon(&Vertices[1], Count);
        Document->UpdateMainMenu();
        return;
    }
    const TPoint last = Vertices[Count];
    // Skips a repeat of the last vertex. Once MaxVertices is reached further points are dropped,
    // which keeps the index inside Vertices.
    if (Count < MaxVertices && DragDistance(last, {x, y}) > 0.5) Vertices[++Count] = {x, y};
    // With Count 3 this draws edges 1-2 and 2-3; the closing edge is left to DrawFeedback.
    for (int32_t i = 1; i < Count; ++i)
        Panel->DrawDottedLine(Vertices[i].x, Vertices[i].y, Vertices[i + 1].x, Vertices[i + 1].y, false);
    --FreehandCount;
}

std::string TDraggerMaskPath::StatusText() const
{
    std::string text = Translate("Points") + " = " + std::to_string(Count);
    if (Count > 2) text += "   (" + Translate("right click to finish") + ")";
    return text;
}

// --- TDraggerMaskMove ---

void TDraggerMaskMove::Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
                             vcl::TShiftState shift)
{
    TDragger::Begin(panel, document, x, y, shift);
    Panel->SetScreenCursor(kCursorSizeAll);
}

void TDraggerMaskMove::Move(int32_t x, int32_t y, vcl::TShiftState)
{
    TrackTravel(x, y);
    DrawFeedback();
    CurrentPos = {x, y};
    DrawFeedback();
    AutoScroll(x, y);
}

void TDraggerMaskMove::DrawFeedback()
{
    // Only asks for a redraw; the mask data stays unshifted until Finish.
    if (Document) Document->RedrawView();
}

void TDraggerMaskMove::Finish(int32_t, int32_t, vcl::TShiftState, vcl::TMouseButton)
{
    if (Document) {
        Document->ShiftMask(Dx(), Dy());
        // Reset before the redraw, so that Dx() and Dy() no longer add the offset ShiftMask has
        // just applied.
        CurrentPos = StartPos;
        if (GlobalOptions.MaskLayerView != 0)
            Document->UpdateAllViews();
        else
            Document->RedrawView();
    }
    Panel->SetScreenCursor(kCursorScreenDefault);
}

std::string TDraggerMaskMove::StatusText() const
{
    return "DX DY = " + vcl::Format("%d %d  ", {Dx(), Dy()});
}

// --- TDraggerMaskBrush ---

TDraggerMaskBrush::TDraggerMaskBrush() : Surface(std::make_unique<TImg32>(true)) {}

// Defined here, where TImg32 is a complete type, as the deleter of unique_ptr needs.
TDraggerMaskBrush::~TDraggerMaskBrush() = default;

void TDraggerMaskBrush::Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
                              vcl::TShiftState shift)
{
    TDragger::Begin(panel, document, x, y, shift);
    // Without a display bitmap nothing is attached, and the strokes and MaskFromBitmap are
    // skipped.
    vcl::TBitmap* bitmap = Document && Document->View ? Document->View->DisplayBitmap() : nullptr;
    if (bitmap) {
        Surface->AttachBitmap(*bitmap);
        attached_ = true;
    }
}

void TDraggerMaskBrush::SetPosition(int32_t x, int32_t y, vcl::TShiftState shift)
{
    TDragger::SetPosition(x, y, shift);
    if (IsRepeatedClick(x, y)) DoubleClick = true;
    if (attached_) Surface->MarkBrushArea(x, y, GlobalOptions.BrushSize, GlobalOptions.BrushFigure == 0);
    LastX = x;
    LastY = y;
    if (Document) Document->RedrawView();
}

void TDraggerMaskBrush::Move(int32_t x, int32_t y, vcl::TShiftState)
{
    TrackTravel(x, y);
    // Joins the last point to this one, so a fast pointer leaves no gaps in the stroke.
    if (attached_)
        Surface->MarkBrushLine(LastX, LastY, x, y, GlobalOptions.BrushSize, GlobalOptions.BrushFigure == 0);
    LastX = x;
    LastY = y;
    if (Document) Document->RedrawView();
}

void TDraggerMaskBrush::Finish(int32_t, int32_t, vcl::TShiftState, vcl::TMouseButton)
{
    if (!Document) return;
    if (DoubleClick) {
        Document->ClearMask();
        Document->UpdateDisplay();
    } else if (attached_) {
        Document->MaskFromBitmap(*Surface->Bitmap);
    }
    Document->UpdateMainMenu();
}

// --- TDraggerMaskFillPick ---

void TDraggerMaskFillPick::SetPosition(int32_t x, int32_t y, vcl::TShiftState shift)
{
    TDragger::SetPosition(x, y, shift);
    if (IsRepeatedClick(x, y)) DoubleClick = true;
}

void TDraggerMaskFillPick::Move(int32_t x, int32_t y, vcl::TShiftState)
{
    TrackTravel(x, y);
}

void TDraggerMaskFillPick::Finish(int32_t x, int32_t y, vcl::TShiftState, vcl::TMouseButton)
{
    if (!Document) return;
    // The first click of a pair has already built a mask by value, and the second clears it. A
    // real drag leaves the mask alone.
    if (DoubleClick) {
        Document->ClearMask();
        Document->UpdateAllViews();
    } else if (IsClick()) {
        Document->MaskByValueAt(x, y, GlobalOptions.Filters.MaskTolerance, GlobalOptions.MaskTool == 3);
    }
    Document->UpdateMainMenu();
}

// --- TDraggerAnnotate ---

void TDraggerAnnotate::Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
                             vcl::TShiftState shift)
{
    TDragger::Begin(panel, document, x, y, shift);
    // Move starts over from these rectangles each time, so they are saved before anything changes.
    if (Document) SaveAnnotationRects(*Document->Annotations);
}

void TDraggerAnnotate::SetPosition(int32_t x, int32_t y, vcl::TShiftState shift)
{
    TDragger::SetPosition(x, y, shift);
    const TAnnotation* last = Document ? LastSelectedAnnotation(*Document->Annotations) : nullptr;
    // Only the last selected annotation can be resized; Corner 0 moves the whole selection
    // instead.
    if (last) Corner = last->Rect.HitCorner(x, y);
}

void TDraggerAnnotate::Move(int32_t x, int32_t y, vcl::TShiftState)
{
    TrackTravel(x, y);
    // A mere click stops here, so it does not mark the annotations as modified.
    if (IsClick() || !Document) return;
    TAnnotationList& list = *Document->Annotations;
    TAnnotation* last = LastSelectedAnnotation(list);
    if (!last) return;
    if (Corner != 0)
        Document->Image->ClampToMargin(x, y, static_cast<int32_t>(last->Rect.Width() / 2),
                                       static_cast<int32_t>(last->Rect.Height() / 2));
    else
        Document->Image->ClampToMargin(x, y, -1, -1);
    // dx and dy are the whole way from StartPos, so adding them to rectangles already moved would
    // count earlier moves twice.
    RestoreAnnotationRects(list);
    const int32_t dx = x - StartPos.x;
    const int32_t dy = y - StartPos.y;
    TAnnRect& r = last->Rect;
    // Each corner changes just its own two coordinates: with corner 3, dx = 5 and dy = -2, x1
    // grows by 5 and y2 shrinks by 2.
    switch (Corner) {
    case 0:
        MoveSelectedAnnotations(list, dx, dy);
        break;
    case 1:
        r.x1 += dx, r.y1 += dy;
        break;
    case 2:
        r.x2 += dx, r.y2 += dy;
        break;
    case 3:
        r.x1 += dx, r.y2 += dy;
        break;
    case 4:
        r.x2 += dx, r.y1 += dy;
        break;
    default:
        break;
    }
    Document->SetAnnotationsModified(true);
    Document->UpdateAllViews();
    if (IFormAnnotate* editor = FormAnnotate()) editor->ShowAnnotation(last);
    if (Corner == 0) AutoScroll(x, y);
}

// --- CreateDragger ---

std::unique_ptr<TDragger> CreateDragger(int32_t kind)
{
    switch (kind) {
    case kDraggerPan:
        return std::make_unique<TDraggerPan>();
    case kDraggerZoom:
        return std::make_unique<TDraggerZoom>();
    case kDraggerRect:
        return std::make_unique<TDraggerRect>();
    case kDraggerRectMove:
        return std::make_unique<TDraggerRectMove>();
    case kDraggerLine:
        return std::make_unique<TDraggerLine>();
    case kDraggerMaskPath:
        return std::make_unique<TDraggerMaskPath>();
    case kDraggerMaskMove:
        return std::make_unique<TDraggerMaskMove>();
    case kDraggerMaskBrush:
        return std::make_unique<TDraggerMaskBrush>();
    case kDraggerMaskFillPick:
        return std::make_unique<TDraggerMaskFillPick>();
    case kDraggerAnnotate:
        return std::make_unique<TDraggerAnnotate>();
    default:
        // An unknown kind gives null, which the caller has to test for unless it passes a fixed
        // kind.
        return nullptr;
    }
}

// --- TDragController ---

bool TDragController::BeginDrag(vcl::TMouseButton button, IDragPanel* panel, int32_t x, int32_t y)
{
    if (Dragger) {
        // A dragger still present is dropped without Finish.
        Dragger.reset();
        vcl::UiServices().Beep();
    }
    Dragger = CreateDragger(button == vcl::mbMiddle ? kDraggerZoom : kDraggerPan);
    // Without a document, zoom acts on the panel's view alone and pan skips the master image
    // calls. Begin comes before SetPosition, which needs Panel.
    Dragger->Begin(panel, nullptr, x, y, {});
    Dragger->SetPosition(x, y, {});
    DoubleClick = IsRepeatedClick(x, y);
    return true;
}

void TDragController::DragMove(int32_t x, int32_t y)
{
    if (Dragger) Dragger->Move(x, y, {});
}

void TDragController::EndDrag(vcl::TMouseButton button, int32_t x, int32_t y, bool focus)
{
    if (!Dragger) return;
    // Finish is told the left button whichever one ended the drag; pan and zoom ignore it. Dragger
    // is kept afterwards, so PanFinished can still ask it about the drag.
    Dragger->Finish(x, y, {}, vcl::mbLeft);
    if (focus && button == vcl::mbLeft) Dragger->Panel->TakeFocus();
}

bool TDragController::IsZooming() const
{
    return dynamic_cast<const TDraggerZoom*>(Dragger.get()) != nullptr;
}

bool TDragController::IsPanning() const
{
    return dynamic_cast<const TDraggerPan*>(Dragger.get()) != nullptr;
}

bool TDragController::PanFinished(vcl::TMouseButton button) const
{
    // True only for a pan that stayed a click and ended with the right button.
    return IsPanning() && Dragger->IsClick() && button == vcl::mbRight;
}

TDragController& DragController()
{
    // Built on the first call and shared by all callers, so they work on one common drag state.
    static TDragController controller;
    return controller;
}

} // namespace ov
