/*
 * Shows an engine's frames on a zoomable panel and turns keys and wheel turns into zoom or stretch
 * changes. Show renders a frame into Bitmap, which the owner paints on the panel. The wheel,
 * PageUp and PageDown meet in Notch, where the options decide between zoom and stretch. Autozoom
 * is read when the frame size changes: the fit key sets it and the manual zoom keys clear it.
 */
#include "devicewindows/RunFrameView.h"

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/view/ImaPanel.h"
#include "vcl/QtInput.h"
#include "vcl/TPaintBox.h"

#include <QWheelEvent>
#include <QWidget>

#include <utility>

namespace ov {

namespace {

// Function key codes follow one another, so F11 is ten after F1.
constexpr int32_t kRunFrameF11 = vcl::VK_F1 + 10;
constexpr int32_t kRunFrameF12 = vcl::VK_F1 + 11;

} // namespace

TRunFrameView::TRunFrameView(TImaPanel& panel, std::function<void(int32_t notches)> stretch)
    : panel_(panel), stretch_(std::move(stretch))
{
}

bool TRunFrameView::PanelFocused() const
{
    return panel_.hasFocus() || panel_.PBox->hasFocus();
}

void TRunFrameView::KeyDown(int32_t& key, vcl::TShiftState shift, QWidget& window)
{
    if (!PanelFocused()) return;
    // Rewritten before the chain below, so that Ctrl+F12 reaches the branch of the numpad "*".
    if (key == kRunFrameF12 && shift.Contains(vcl::ssCtrl)) key = vcl::VK_MULTIPLY;
    if (key == vcl::VK_PRIOR || key == vcl::VK_NEXT) {
        Notch(key == vcl::VK_PRIOR ? 1 : -1, shift);
    } else if (key == 'F') {
        Autozoom = true;
        panel_.ZoomToFit();
    } else if (key == 'R' || key == vcl::VK_NUMPAD0) {
        Autozoom = false;
        panel_.SetZoom(0);
    } else if (key == vcl::VK_MULTIPLY) {
        Autozoom = panel_.ZoomFitOrActual();
    } else if (key == vcl::VK_ADD || key == vcl::VK_OEM_PLUS) {
        Autozoom = false;
        panel_.ZoomIn(!shift.Contains(vcl::ssShift));
    } else if (key == vcl::VK_SUBTRACT || key == vcl::VK_OEM_MINUS) {
        Autozoom = false;
        panel_.ZoomOut(!shift.Contains(vcl::ssShift));
    } else if (key == kRunFrameF11) {
        if (window.isMaximized())
            window.showNormal();
        else
            window.showMaximized();
    } else {
        // A key not used here keeps its code, so others can still handle it.
        return;
    }
    key = 0;
}

void TRunFrameView::Wheel(QWheelEvent* event)
{
    const int32_t delta = event->angleDelta().y();
    if (delta == 0) return;
    Notch(delta > 0 ? 1 : -1, vcl::ShiftStateOf(event->modifiers()));
    event->accept();
}

void TRunFrameView::Notch(int32_t steps, vcl::TShiftState shift)
{
    if (!GlobalOptions.WheelZooms(shift)) {
        if (stretch_) stretch_(steps);
    } else if (steps > 0) {
        panel_.ZoomIn(true);
    } else {
        panel_.ZoomOut(true);
    }
}

void TRunFrameView::Show(const TAImage& frame)
{
    const int32_t w = frame.Width();
    const int32_t h = frame.Height();
    Bitmap.SetSize(w, h);
    frame.DrawBitmap32(Bitmap);
    // Frames of an unchanged size leave zoom and position alone. The stored size starts at 0 x 0,
    // so the first real frame comes through here.
    if (w != width_ || h != height_) {
        width_ = w;
        height_ = h;
        panel_.SetImageSizeAndZoom(w, h, panel_.GetZoom());
        if (Autozoom) panel_.ZoomToFit();
    }
    panel_.update();
}

} // namespace ov
