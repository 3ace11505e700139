#include "ui/QKButton.h"

namespace ov {

TMyToggleControl::TMyToggleControl(QWidget* parent) : vcl::TCustomControl(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TMyToggleControl::SetText(const QString& text)
{
    caption_ = text;
    Invalidate();
}

void TMyChkBox::SetChecked(bool checked)
{
    if (checked == checked_) return;
    checked_ = checked;
    Repaint();
    if (OnClick) OnClick(this);
}

void TMyChkBox::Click()
{
    checked_ = !checked_;
    Repaint();
    setFocus(Qt::MouseFocusReason);
    vcl::TCustomControl::Click();
}

void TMyChkBox::KeyPress(char16_t& key)
{
    vcl::TCustomControl::KeyPress(key);
    if (key == u' ') SetChecked(!checked_);
}

void TMyRadButton::SetChecked(bool checked)
{
    if (checked == checked_) return;
    checked_ = checked;
    Repaint();
    if (!checked_) return;
    UncheckSiblings();
    if (OnClick) OnClick(this);
}

void TMyRadButton::UncheckSiblings()
{
    const QWidget* parent = parentWidget();
    if (!parent) return;
    for (QObject* child : parent->children()) {
        auto* sibling = dynamic_cast<TMyRadButton*>(child);
        if (sibling && sibling != this) sibling->SetChecked(false);
    }
}

void TMyRadButton::CheckByUser(bool takeFocus)
{
    const bool wasChecked = checked_;
    checked_ = true;
    Repaint();
    if (!wasChecked) UncheckSiblings();
    if (takeFocus) setFocus(Qt::MouseFocusReason);
    if (!wasChecked && OnClick) OnClick(this);
}

void TMyRadButton::Click()
{
    CheckByUser(true);
}

void TMyRadButton::KeyPress(char16_t& key)
{
    vcl::TCustomControl::KeyPress(key);
    if (key == u' ') CheckByUser(false);
}

} // namespace ov
