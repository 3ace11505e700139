#pragma once

#include "vcl/Events.h"
#include "vcl/ModalResult.h"
#include "vcl/TControl.h"

#include <QPushButton>

namespace ov::vcl {

// A push button. A click, by the user, by Enter or Esc through the form
// (Default, Cancel) or by Click from code, first sets the form's ModalResult to
// the button's ModalResult and then calls OnClick.
class TButton : public QPushButton, public TControl
{
public:
    explicit TButton(QWidget* parent = nullptr);

    QString Text() const override { return text(); }
    void SetText(const QString& text) override { setText(text); }

    // Enter presses this button when no control takes Enter and no other
    // button has the focus.
    bool Default() const { return default_; }
    void SetDefault(bool isDefault);

    // Esc presses this button.
    bool Cancel = false;
    TModalResult ModalResult = mrNone;
    TNotifyEvent OnClick;

    void Click();

private:
    bool default_ = false;
};

} // namespace ov::vcl
