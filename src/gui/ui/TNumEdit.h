#pragma once

#include "vcl/Events.h"
#include "vcl/LookControl.h"
#include "vcl/TEdit.h"

#include <cstdint>

namespace ov {

class TBiButton;

// The numeric input of the program's windows: a one-line edit holding a
// floating-point value as text, with a spin pair at its right edge. Callers
// read and write it through Value (GetValue, SetValue) and GetIntValue; the
// text may hold anything typed or assigned, including values out of range,
// which GetValue limits.
//
// Reading never fails: a text that is not a number gives ErrValue (and a beep
// with BeepError when the text is not empty). Writing formats with Precision
// significant digits and at least Decimals digits after the ".", always with
// "." whatever the locale. OnChange follows every change of the text, from
// code as well as from typing. When the focus leaves after something was
// typed, the text is rewritten from its value (limited and formatted).
//
// Keys: only "+", "-", digits and the decimal separators are typed (digits
// and signs with AlwaysInteger); Up and Down step; Enter fires OnConfirm and
// goes no further. The wheel steps with ChangeOnWheel. With EditorEnabled off
// nothing can be typed, deleted, cut or pasted, yet the steps still work.
class TNumEdit : public vcl::TEdit, public vcl::ILookControl
{
public:
    explicit TNumEdit(QWidget* parent = nullptr);
    ~TNumEdit() override;

    // Lower and upper bound; equal bounds mean none.
    double MinValue = 0.0;
    double MaxValue = 0.0;
    // The value of a text that is not a number.
    double ErrValue = 0.0;
    // The step of one spin click.
    double Increment = 0.5;
    bool EditorEnabled = true;
    bool ChangeOnWheel = true;
    bool BeepError = false;
    // "+" in front of values >= 0.
    bool AlwaysSign = false;
    // Only signs and digits are typed.
    bool AlwaysInteger = false;
    // All text is selected when the focus comes other than by a click on the edit.
    bool AutoSelect = true;

    // The text read as a number (ErrValue when it is none), limited to the
    // bounds; sets InRange.
    double GetValue();
    double Value() { return GetValue(); }
    // Writes V, limited to the bounds, into the text and forgets what was
    // typed.
    void SetValue(double v);
    // The value limited to +-2147483647 and rounded, halves to even.
    int32_t GetIntValue();

    // X limited to MinValue..MaxValue when they differ, else X; InRange then
    // tells whether MinValue <= X <= MaxValue.
    double CheckRange(double x);
    // The result of the last range check (set true by every step).
    bool InRange() const { return inRange_; }

    // One step up or down (Increment × the spin pair's Multiplier, × 5 with
    // Ctrl), or OnIncDecClick instead when assigned; a read-only edit only
    // beeps.
    void StepUp();
    void StepDown();
    // The direction of the step in progress, for OnIncDecClick handlers.
    bool StepIsUp() const { return stepIsUp_; }

    // Significant digits of the text (below 2 counts as 2, 15 or more is 15).
    int32_t Precision() const { return precision_; }
    void SetPrecision(int32_t precision);
    // Minimum digits after the "." (0: none).
    int32_t Decimals() const { return decimals_; }
    void SetDecimals(int32_t decimals);

    bool ButtonsHidden() const { return buttonsHidden_; }
    void SetButtonsHidden(bool hidden);
    // The spin pair's arrows in the disabled shades; it repaints on its own
    // next paint.
    void SetArrowsGrey(bool grey);

    // The disabled look keeps the edit enabled and focusable: only its
    // colours and arrows turn grey.
    void SetEnabledLook(bool enabled) override;
    bool IsLookInput() const override { return true; }

    // The spin pair, a part of the edit (not one of the form's components).
    TBiButton* Button() const { return button_; }

    // The smallest height that shows the font with the edit's frame.
    int32_t MinimumHeight() const;
    // The width that shows Text whole beside the spin pair, in the edit's
    // font and frame.
    int32_t WidthToShow(const QString& text) const;

    // Enter pressed.
    vcl::TNotifyEvent OnConfirm;
    // Replaces the built-in step; StepIsUp tells the direction.
    vcl::TNotifyEvent OnIncDecClick;
    vcl::TNotifyEvent OnEnter;
    vcl::TNotifyEvent OnExit;
    vcl::TKeyEvent OnKeyDown;
    vcl::TKeyPressEvent OnKeyPress;
    vcl::TKeyEvent OnKeyUp;

protected:
    // Whether the typed character C goes into the text.
    virtual bool IsValidChar(char16_t c) const;
    // The spin pair's OnButtonClick: steps in the direction of the held half.
    virtual void ButtonClick(vcl::TComponent* sender);

    virtual void KeyDown(int32_t& key, vcl::TShiftState shift);
    virtual void KeyPress(char16_t& key);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Step(bool up);
    // Places the spin pair at the right edge, or grows a too low edit.
    void LayoutButton();
    // Leaves room for the spin pair right of the text.
    void SetEditRect();
    bool EditingAllowed() const;

    TBiButton* button_;
    int32_t precision_ = 15;
    int32_t decimals_ = 0;
    bool typed_ = false;
    bool buttonsHidden_ = false;
    bool inRange_ = false;
    bool stepIsUp_ = false;
};

} // namespace ov
