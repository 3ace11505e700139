#pragma once

#include "vcl/Events.h"
#include "vcl/TControl.h"

#include <QLineEdit>

namespace ov::vcl {

// A one-line text edit. OnChange follows every change of the text, typed or
// set from code (handlers that must act on typing alone check the focus).
class TEdit : public QLineEdit, public TControl
{
public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const override { return text(); }
    void SetText(const QString& text) override { setText(text); }

    TNotifyEvent OnChange;
};

} // namespace ov::vcl
