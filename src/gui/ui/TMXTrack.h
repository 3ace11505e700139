#pragma once

#include "vcl/Events.h"
#include "vcl/LookControl.h"
#include "vcl/TCustomControl.h"

#include <QImage>

#include <cstdint>

namespace ov {

// The slider that processing dialogs show beside the number edit of a
// parameter: a flat groove with tick marks and a round knob, integer values
// from MinValue to MaxValue, stepped by clicks beside the knob and by the
// arrow and page keys, or dragged by the knob. Vertical bars grow downward.
//
// OnChange follows the user's actions only (also a step that stays at a
// limit); setting a value from code never calls it.
class TMXTrack : public vcl::TCustomControl, public vcl::ILookControl
{
public:
    // 160 x 20, values 0..10 at 5, no ticks.
    explicit TMXTrack(QWidget* parent = nullptr);

    // Each setter keeps MinValue <= Value <= MaxValue: a new MinValue raises
    // MaxValue to it, a new MaxValue lowers MinValue to it, and Value is
    // clamped again (and repainted).
    int32_t MinValue() const { return minValue_; }
    void SetMinValue(int32_t value);
    int32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(int32_t value);
    int32_t Value() const { return value_; }
    // Stores Value clamped to the range and repaints at once; no OnChange.
    void SetValue(int32_t value);

    // The step of a click beside the knob and of the arrow keys (page keys
    // and Up/Down move twice as far).
    int32_t Increment = 2;

    // The number of tick intervals; no ticks below 2.
    int32_t Marks() const { return marks_; }
    void SetMarks(int32_t marks);
    // The fill of the groove.
    vcl::TColor BarColor() const { return barColor_; }
    void SetBarColor(vcl::TColor color);
    // The enabled look fills the groove in the window colour, the disabled
    // one in the button face.
    void SetEnabledLook(bool enabled) override;
    bool Vertical() const { return vertical_; }
    void SetVertical(bool vertical);
    // Ticks below (right of) the groove instead of above (left of) it.
    bool FlipMarks() const { return flipMarks_; }
    void SetFlipMarks(bool flip);

    vcl::TNotifyEvent OnChange;

    // The pixel along the bar of a value, within 4 .. length - 5.
    int32_t ValueToPixel(int32_t value) const;
    // The value of a pixel along the bar, within the range.
    int32_t PixelToValue(int32_t pixel) const;

protected:
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(vcl::TShiftState shift, int32_t x, int32_t y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;
    void KeyDown(int32_t& key, vcl::TShiftState shift) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Length along the bar and thickness across it.
    int32_t Length() const { return vertical_ ? Height() : Width(); }
    int32_t Thickness() const { return vertical_ ? Width() : Height(); }
    // The knob's offset across the bar.
    int32_t KnobOffset() const;
    // Value + Delta, clamped to the range.
    void AddToValue(int64_t delta);
    // A user's step: the value moves, OnChange, repaint.
    void StepBy(int64_t delta);
    void PaintTicks(int32_t knobOffset);

    int32_t minValue_ = 0;
    int32_t maxValue_ = 10;
    int32_t value_ = 5;
    int32_t marks_ = 0;
    vcl::TColor barColor_ = vcl::clWindow;
    bool vertical_ = false;
    bool flipMarks_ = false;
    QImage knob_;
    bool dragging_ = false;
    // The pointer's position along the bar minus the knob's at the press.
    int32_t grip_ = 0;
};

} // namespace ov
