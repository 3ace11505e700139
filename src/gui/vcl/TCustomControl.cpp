#include "vcl/TCustomControl.h"

#include "vcl/QtInput.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ov::vcl {

namespace {

bool IsDialogKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

TCustomControl::TCustomControl(QWidget* parent) : TCustomControl(parent, ParentForm(parent)) {}

TCustomControl::TCustomControl(QWidget* parent, TCustomForm* owner)
    : QWidget(parent), TControl(*this, owner), buffer_(1, 1, QImage::Format_RGB32), canvas_(buffer_)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCustomControl::Invalidate()
{
    dirty_ = true;
    update();
}

void TCustomControl::Repaint()
{
    PaintBuffer();
    update();
}

void TCustomControl::PaintBuffer()
{
    const QSize size(std::max(1, width()), std::max(1, height()));
    if (buffer_.size() != size) {
        QImage resized(size, QImage::Format_RGB32);
        resized.fill(Qt::white);
        buffer_ = resized;
    }
    dirty_ = false;
    Paint();
}

void TCustomControl::paintEvent(QPaintEvent*)
{
    if (dirty_ || buffer_.size() != size()) PaintBuffer();
    QPainter painter(this);
    painter.drawImage(0, 0, buffer_);
}

void TCustomControl::Click()
{
    if (OnClick) OnClick(this);
}

void TCustomControl::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

void TCustomControl::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y)
{
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TCustomControl::MouseMove(TShiftState shift, int32_t x, int32_t y)
{
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TCustomControl::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y)
{
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TCustomControl::KeyDown(int32_t& key, TShiftState shift)
{
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TCustomControl::KeyPress(char16_t& key)
{
    if (OnKeyPress) OnKeyPress(this, key);
}

void TCustomControl::KeyUp(int32_t& key, TShiftState shift)
{
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TCustomControl::Press(QMouseEvent& event, bool doubleClick)
{
    TMouseButton button;
    if (!MouseButtonOf(event.button(), button)) return;
    captured_ = true;
    TShiftState shift = ShiftStateOf(event.modifiers(), event.buttons());
    if (button == mbLeft) {
        clicked_ = !doubleClick;
        if (doubleClick) DblClick();
    }
    if (doubleClick) shift.Include(ssDouble);
    const QPoint p = event.position().toPoint();
    MouseDown(button, shift, p.x(), p.y());
}

void TCustomControl::mousePressEvent(QMouseEvent* event)
{
    Press(*event, false);
}

void TCustomControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    Press(*event, true);
}

void TCustomControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseMove(ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TCustomControl::mouseReleaseEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!MouseButtonOf(event->button(), button)) return;
    captured_ = event->buttons() != Qt::NoButton;
    const QPoint p = event->position().toPoint();
    if (button == mbLeft && clicked_) {
        clicked_ = false;
        if (rect().contains(p)) Click();
    }
    MouseUp(button, ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TCustomControl::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    int32_t key = VirtualKeyOf(*event);
    if (key != 0) {
        KeyDown(key, ShiftStateOf(event->modifiers()));
        if (key == 0) return;
    }
    char16_t ch = KeyCharOf(*event);
    if (ch != 0) {
        KeyPress(ch);
        if (ch == 0) return;
    }
    if (IsDialogKey(event->key())) event->ignore();
}

void TCustomControl::keyReleaseEvent(QKeyEvent* event)
{
    int32_t key = VirtualKeyOf(*event);
    if (key != 0) KeyUp(key, ShiftStateOf(event->modifiers()));
    event->accept();
}

TGraphicControl::TGraphicControl(QWidget* parent) : TCustomControl(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

} // namespace ov::vcl
