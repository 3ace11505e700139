#pragma once

#include "vcl/Events.h"
#include "vcl/TControl.h"

#include <QCheckBox>

namespace ov::vcl {

// A check box. OnClick follows every change of Checked: a click or Space by
// the user, and SetChecked from code when it changes the state. Forms rely on
// the latter to run their handlers while they fill their controls.
class TCheckBox : public QCheckBox, public TControl
{
public:
    explicit TCheckBox(QWidget* parent = nullptr);

    QString Text() const override { return text(); }
    void SetText(const QString& text) override { setText(text); }

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);

    TNotifyEvent OnClick;
};

} // namespace ov::vcl
