#pragma once

#include "vcl/Events.h"
#include "vcl/TCanvas.h"
#include "vcl/TControl.h"

#include <QImage>
#include <QWidget>

namespace ov::vcl {

// The base of the program's own drawn controls. The control paints with its
// Canvas into a buffer of its size, which paintEvent only copies to the
// screen: Paint draws over what the last paint left, as on a Windows screen,
// and tests read the painted pixels from Buffer.
//
// Qt's mouse and key events arrive in VCL shape: MouseDown, MouseMove and
// MouseUp with the button, the shift state (held buttons included, ssDouble on
// a double click) and pixel coordinates; KeyDown, KeyPress and KeyUp with a VK_
// key number or a character. The default implementations call the On…
// events. Keys a control leaves alone go no further, except Enter and Esc,
// which go on to the form's Default and Cancel buttons. The control takes the
// focus only when it asks for it (setFocus), unless a focus policy is set.
//
// A left press released over the control is a Click, called before its
// MouseUp; the second press of a double click is no click but a DblClick,
// called before its MouseDown. A double click thus gives
//   MouseDown, Click, MouseUp, DblClick, MouseDown (ssDouble), MouseUp.
//
// A control that is a part of another (the spin pair inside a number edit)
// is made with the owner given: nullptr keeps it out of the form's
// components, so the translation walk and the control-state store see only
// the control it belongs to.
class TCustomControl : public QWidget, public TControl
{
public:
    explicit TCustomControl(QWidget* parent = nullptr);
    TCustomControl(QWidget* parent, TCustomForm* owner);

    TCanvas& Canvas() { return canvas_; }
    const QImage& Buffer() const { return buffer_; }

    // Paints at the next paint event.
    void Invalidate();
    // Paints into the buffer now (and copies it to the screen at the next
    // paint event).
    void Repaint();

    // A mouse button went down on the control and is still held.
    bool MouseCapture() const { return captured_; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

protected:
    virtual void Paint() {}
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    virtual void MouseMove(TShiftState shift, int32_t x, int32_t y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    virtual void KeyDown(int32_t& key, TShiftState shift);
    virtual void KeyPress(char16_t& key);
    virtual void KeyUp(int32_t& key, TShiftState shift);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void PaintBuffer();
    void Press(QMouseEvent& event, bool doubleClick);

    QImage buffer_;
    TCanvas canvas_;
    bool dirty_ = true;
    bool captured_ = false;
    // A left press that a release over the control makes a click.
    bool clicked_ = false;
};

// A drawn control that never takes the focus.
class TGraphicControl : public TCustomControl
{
public:
    explicit TGraphicControl(QWidget* parent = nullptr);
};

} // namespace ov::vcl
