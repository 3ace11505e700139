/*
 * Adds mouse events to a button and a label by passing Qt's press and release events on to
 * handlers in VCL form. The base class handles each event first, so the handler meets a control
 * already in its new state.
 */
#include "devicewindows/TelescopeMoveControls.h"

#include "vcl/QtInput.h"

#include <QMouseEvent>

namespace ov {

namespace {

void ReportTelescopeMouse(const vcl::TMouseEvent& handler, vcl::TComponent* sender, QMouseEvent* event)
{
    vcl::TMouseButton button{};
    // Without a handler, or for a button with no VCL counterpart, nothing is reported.
    if (!handler || !vcl::MouseButtonOf(event->button(), button)) return;
    const QPoint at = event->position().toPoint();
    handler(sender, button, vcl::ShiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
}

} // namespace

void TMoveButton::mousePressEvent(QMouseEvent* event)
{
    vcl::TButton::mousePressEvent(event);
    ReportTelescopeMouse(OnMouseDown, this, event);
}

void TMoveButton::mouseReleaseEvent(QMouseEvent* event)
{
    vcl::TButton::mouseReleaseEvent(event);
    ReportTelescopeMouse(OnMouseUp, this, event);
}

void TMouseLabel::mousePressEvent(QMouseEvent* event)
{
    vcl::TLabel::mousePressEvent(event);
    ReportTelescopeMouse(OnMouseDown, this, event);
}

} // namespace ov
