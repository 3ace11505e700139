#include "vcl/TGroupBox.h"

#include "vcl/LookControl.h"
#include "vcl/TLabel.h"

namespace ov::vcl {

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent), TControl(*this, ParentForm(parent)) {}

void TGroupBox::SetChildrenEnabledLook(bool enabled, const QWidget* except)
{
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != except) SetControlEnabledLook(*child, enabled);
}

void TGroupBox::SetInputsEnabledLook(bool enabled)
{
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* own = dynamic_cast<const ILookControl*>(child);
        if ((own && own->IsLookInput()) || dynamic_cast<TLabel*>(child))
            SetControlEnabledLook(*child, enabled);
    }
}

} // namespace ov::vcl
