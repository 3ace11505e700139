#pragma once

#include "vcl/TComponent.h"

#include <QString>
#include <QWidget>

#include <cstdint>

namespace ov::vcl {

// The common part of our controls, each of which is also a Qt widget
// (class TButton : public QPushButton, public TControl). It gives the
// properties the program's code and the translation walk use under their VCL
// names; everything else is the widget's own Qt interface.
//
// Events are std::function members of each control (OnClick, OnChange, …),
// fired exactly at the moments the VCL fires them; they are never plain
// forwards of Qt signals that fire at other moments (setting a value from code,
// say).
class TControl : public TComponent
{
public:
    QWidget& Widget() const { return widget_; }

    // The text the control shows: the caption of labels, buttons, check boxes
    // and forms, the edit text of edits and combo boxes; empty for controls
    // without one. Caption is the same text under its other VCL name.
    virtual QString Text() const { return {}; }
    virtual void SetText(const QString&) {}
    QString Caption() const { return Text(); }
    void SetCaption(const QString& caption) { SetText(caption); }

    // The tool tip.
    QString Hint() const { return widget_.toolTip(); }
    void SetHint(const QString& hint) { widget_.setToolTip(hint); }

    // The control's own switches: a control may be enabled and visible and
    // still not usable or shown because a parent is not.
    bool Enabled() const { return !widget_.testAttribute(Qt::WA_ForceDisabled); }
    void SetEnabled(bool enabled) { widget_.setEnabled(enabled); }
    bool Visible() const { return !widget_.isHidden(); }
    void SetVisible(bool visible) { widget_.setVisible(visible); }

    // Position in the parent and size, in pixels.
    int32_t Left() const { return widget_.x(); }
    int32_t Top() const { return widget_.y(); }
    int32_t Width() const { return widget_.width(); }
    int32_t Height() const { return widget_.height(); }
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
    {
        widget_.setGeometry(left, top, width, height);
    }

protected:
    // Self is the widget that is this control, still under construction: only
    // its address is kept.
    TControl(QWidget& self, TCustomForm* owner) : TComponent(owner), widget_(self) {}

private:
    QWidget& widget_;
};

} // namespace ov::vcl
