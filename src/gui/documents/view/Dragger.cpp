#include "documents/view/Dragger.h"

#include "documents/view/ImaPanel.h"
#include "platform/Clock.h"
#include "vcl/TPaintBox.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QCursor>

#include <cmath>

namespace ov {

namespace {

// The last click of any tool, for the double-click test.
struct TLastClick
{
    double Time = -1e12;
    int32_t X = -1;
    int32_t Y = -1;
};

TLastClick lastClick;

// Whether a press at (X, Y) completes a double click; it becomes the last
// click either way.
bool IsDoubleClick(int32_t x, int32_t y)
{
    const double now = platform::MsClock();
    const bool twice =
        x == lastClick.X && y == lastClick.Y && now - lastClick.Time < QApplication::doubleClickInterval();
    lastClick = {now, x, y};
    return twice;
}

TPoint CursorScreenPos()
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

double Distance(TPoint a, TPoint b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

int32_t RoundToInt(double v)
{
    return static_cast<int32_t>(std::nearbyint(v));
}

void HideCursor(TImaPanel* panel)
{
    panel->PBox->setCursor(Qt::BlankCursor);
}

void RestoreCursor(TImaPanel* panel)
{
    panel->PBox->unsetCursor();
}

} // namespace

// --- TDragger ---

TPoint TDragger::ScreenOf(int32_t x, int32_t y) const
{
    return Panel->ImageToScreen(x, y);
}

void TDragger::Travel(TPoint from, TPoint to)
{
    MaxTravel = std::max(MaxTravel, Distance(from, to));
}

void TDragger::Begin(TImaPanel* panel, int32_t x, int32_t y, vcl::TShiftState)
{
    Panel = panel;
    MaxTravel = 0.0;
    DoubleClick = false;
    StartZoom = panel->GetZoom();
    StartPos = CurrentPos = {x, y};
    PressScreen = CurrentScreen = ScreenOf(x, y);
    StartOffset = {panel->OffsetX, panel->OffsetY};
}

void TDragger::SetPosition(int32_t x, int32_t y, vcl::TShiftState)
{
    PressScreen = ScreenOf(x, y);
}

void TDragger::Finish(int32_t, int32_t, vcl::TShiftState, vcl::TMouseButton) {}

// --- TDraggerPan ---

void TDraggerPan::Begin(TImaPanel* panel, int32_t x, int32_t y, vcl::TShiftState shift)
{
    TDragger::Begin(panel, x, y, shift);
    HideCursor(panel);
}

void TDraggerPan::SetPosition(int32_t x, int32_t y, vcl::TShiftState shift)
{
    TDragger::SetPosition(x, y, shift);
    PressCursor = CursorScreenPos();
}

void TDraggerPan::Move(int32_t x, int32_t y, vcl::TShiftState)
{
    CurrentScreen = ScreenOf(x, y);
    Travel(PressCursor, CursorScreenPos());
    const double d = 2.0 / Panel->GetScale();
    Panel->ScrollToImagePos(StartOffset.x + RoundToInt((PressScreen.x - CurrentScreen.x) * d),
                            StartOffset.y + RoundToInt((PressScreen.y - CurrentScreen.y) * d), false, true);
}

void TDraggerPan::Finish(int32_t x, int32_t y, vcl::TShiftState, vcl::TMouseButton)
{
    RestoreCursor(Panel);
    CurrentScreen = ScreenOf(x, y);
}

// --- TDraggerZoom ---

void TDraggerZoom::Begin(TImaPanel* panel, int32_t x, int32_t y, vcl::TShiftState shift)
{
    TDragger::Begin(panel, x, y, shift);
    PressScreen = CurrentScreen = CursorScreenPos();
    LastStepY = PressScreen.y;
}

void TDraggerZoom::SetPosition(int32_t, int32_t, vcl::TShiftState)
{
    PressScreen = CursorScreenPos();
}

void TDraggerZoom::Move(int32_t, int32_t, vcl::TShiftState)
{
    CurrentScreen = CursorScreenPos();
    Travel(PressScreen, CurrentScreen);
    const double u = (StartZoom > 0 ? StartZoom * 80.0 : StartZoom) + (PressScreen.y - CurrentScreen.y) * 5.4;
    const int32_t index = u > 0 ? RoundToInt(u / 80.0) : RoundToInt(u);
    if (index == Panel->GetZoom() || std::abs(CurrentScreen.y - LastStepY) <= 1) return;
    Panel->SetZoom(index);
    LastStepY = CurrentScreen.y;
    HideCursor(Panel);
}

void TDraggerZoom::Finish(int32_t, int32_t, vcl::TShiftState, vcl::TMouseButton)
{
    RestoreCursor(Panel);
}

std::unique_ptr<TDragger> CreateDragger(int32_t kind)
{
    if (kind == kDraggerPan) return std::make_unique<TDraggerPan>();
    if (kind == kDraggerZoom) return std::make_unique<TDraggerZoom>();
    return nullptr;
}

// --- TDragController ---

bool TDragController::BeginDrag(vcl::TMouseButton button, TImaPanel* panel, int32_t x, int32_t y)
{
    if (Dragger) {
        Dragger.reset();
        vcl::UiServices().Beep();
    }
    Dragger = CreateDragger(button == vcl::mbMiddle ? kDraggerZoom : kDraggerPan);
    Dragger->Begin(panel, x, y, {});
    Dragger->SetPosition(x, y, {});
    DoubleClick = IsDoubleClick(x, y);
    return true;
}

void TDragController::DragMove(int32_t x, int32_t y)
{
    if (Dragger) Dragger->Move(x, y, {});
}

void TDragController::EndDrag(vcl::TMouseButton button, int32_t x, int32_t y, bool focus)
{
    if (!Dragger) return;
    Dragger->Finish(x, y, {}, vcl::mbLeft);
    if (focus && button == vcl::mbLeft) Dragger->Panel->setFocus();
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
    return IsPanning() && Dragger->IsClick() && button == vcl::mbRight;
}

TDragController& DragController()
{
    static TDragController controller;
    return controller;
}

void DragWithController(TImaPanel& panel, std::function<void()> moved)
{
    panel.OnPBoxMouseDown = [&panel](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                     int32_t y) { DragController().BeginDrag(button, &panel, x, y); };
    panel.OnPBoxMouseMove = [moved = std::move(moved)](vcl::TComponent*, vcl::TShiftState, int32_t x,
                                                       int32_t y) {
        DragController().DragMove(x, y);
        if (moved) moved();
    };
    panel.OnPBoxMouseUp = [](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                             int32_t y) {
        DragController().EndDrag(button, x, y, true);
        DragController().Cancel();
    };
}

} // namespace ov
