#pragma once

#include "vcl/TCustomControl.h"

#include <QString>

namespace ov {

// The program's drawn check box and radio button. Unlike the platform's
// controls, setting Checked from code calls OnClick (the radio button only
// when it becomes checked), so a form's handler runs whether the user or the
// code changed the state; forms rely on this while they fill their controls.

// What both share: the caption, the one Checked flag, the focus by Tab and
// by a click, and a double click that counts as two clicks.
class TMyToggleControl : public vcl::TCustomControl
{
public:
    QString Text() const override { return caption_; }
    void SetText(const QString& text) override;

    bool Checked() const { return checked_; }

protected:
    explicit TMyToggleControl(QWidget* parent);

    void DblClick() override { Click(); }

    bool checked_ = false;

private:
    QString caption_;
};

// A check box: a click or Space toggles it and calls OnClick.
class TMyChkBox : public TMyToggleControl
{
public:
    explicit TMyChkBox(QWidget* parent = nullptr) : TMyToggleControl(parent) {}

    // Nothing when unchanged; otherwise stores, repaints and calls OnClick.
    void SetChecked(bool checked);

protected:
    void Click() override;
    void KeyPress(char16_t& key) override;
};

// A radio button. The TMyRadButton children of one parent form a group: the
// one that becomes checked unchecks the others, which call no OnClick for it.
// A click or Space on the checked button calls no OnClick either.
class TMyRadButton : public TMyToggleControl
{
public:
    explicit TMyRadButton(QWidget* parent = nullptr) : TMyToggleControl(parent) {}

    // Nothing when unchanged; otherwise stores and repaints, and when it
    // became checked unchecks the siblings and calls OnClick.
    void SetChecked(bool checked);

protected:
    void Click() override;
    void KeyPress(char16_t& key) override;

private:
    void UncheckSiblings();
    // The user checks the button (click or Space).
    void CheckByUser(bool takeFocus);
};

} // namespace ov
