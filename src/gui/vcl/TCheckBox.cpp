#include "vcl/TCheckBox.h"

namespace ov::vcl {

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent), TControl(*this, ParentForm(parent))
{
    connect(this, &QCheckBox::clicked, this, [this] {
        if (OnClick) OnClick(this);
    });
}

void TCheckBox::SetChecked(bool checked)
{
    if (checked == isChecked()) return;
    setChecked(checked);
    if (OnClick) OnClick(this);
}

} // namespace ov::vcl
