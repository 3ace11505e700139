#pragma once

#include "vcl/Events.h"
#include "vcl/TCustomControl.h"

#include <QPointer>

#include <cstdint>
#include <memory>

namespace ov {

namespace vcl {
class TTimer;
}

// The flat frame of the spin faces; off at start, switched on by the main
// window while it is created, before any other window.
bool SpinModernStyle();
void SetSpinModernStyle(bool on);

// A pair of spin buttons side by side: the left half steps down, the right
// half up. Holding a half fires OnButtonClick at once, after 500 ms and then
// every 100 ms; dragging the mouse away from the pair's centre while holding
// raises Multiplier by one per 18 px (dragging back lowers it, down to 0 and
// below). Handlers read UpPressed, DownPressed, Multiplier and the Tag.
//
//   TBiButton stepper{form};
//   stepper.OnButtonClick = [&](vcl::TComponent*) {
//       hours += (stepper.UpPressed() ? 1 : -1) * stepper.Multiplier();
//   };
class TBiButton : public vcl::TCustomControl
{
public:
    // On a form: listed among the form's components.
    explicit TBiButton(QWidget* parent = nullptr);
    // As a part of another control: listed by Owner (nullptr: by no form).
    TBiButton(QWidget* parent, vcl::TCustomForm* owner);
    ~TBiButton() override;

    // The step multiplier set by dragging; 1 at each press and after the
    // release.
    int32_t Multiplier() const { return multiplier_; }
    // The right (increasing) half is held.
    bool UpPressed() const { return upPressed_; }
    // The left (decreasing) half is held.
    bool DownPressed() const { return downPressed_; }

    // Arrows in the disabled shades (faces unlit); set without a repaint.
    bool ArrowsGrey = false;

    // Gradient faces instead of flat framed faces; setting it repaints.
    bool DrawGradient() const { return drawGradient_; }
    void SetDrawGradient(bool on);

    // The control that takes the focus when a half is pressed; cleared when
    // that control is destroyed.
    QWidget* FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget* control) { focusControl_ = control; }

    // Fired at the press and at every repeat.
    vcl::TNotifyEvent OnButtonClick;

protected:
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(vcl::TShiftState shift, int32_t x, int32_t y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;

private:
    void RepeatTick();
    // The mouse still belongs to the pair: pressed, released nowhere yet, and
    // the pair can still take the release.
    bool HoldsMouse() const;
    void FocusTheControl();
    void PaintFace(const TRect& r, bool pressed);
    void PaintFramedFace(const TRect& r, vcl::TColor c, bool pressed);
    void PaintGradientFace(const TRect& r, vcl::TColor c, bool pressed);
    void PaintArrow(int32_t cx, int32_t cy, bool right, bool held);

    int32_t multiplier_ = 1;
    bool upPressed_ = false;
    bool downPressed_ = false;
    bool drawGradient_ = false;
    int32_t pressX_ = 0;
    std::unique_ptr<vcl::TTimer> repeatTimer_;
    QPointer<QWidget> focusControl_;
};

} // namespace ov
