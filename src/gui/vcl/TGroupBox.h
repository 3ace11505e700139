#pragma once

#include "vcl/TControl.h"

#include <QGroupBox>

namespace ov::vcl {

// A framed group of controls under a caption.
class TGroupBox : public QGroupBox, public TControl
{
public:
    explicit TGroupBox(QWidget* parent = nullptr);

    QString Text() const override { return title(); }
    void SetText(const QString& text) override { setTitle(text); }

    // SetControlEnabledLook on every child control but Except (the check box
    // that switches the group, say).
    void SetChildrenEnabledLook(bool enabled, const QWidget* except = nullptr);
    // SetControlEnabledLook on the children that are number edits, drawn
    // push buttons or labels.
    void SetInputsEnabledLook(bool enabled);
    // Takes Other's left, top and width, keeping its own height.
    void TakeBoundsOf(const QWidget& other) { setGeometry(other.x(), other.y(), other.width(), height()); }
};

} // namespace ov::vcl
