#include "vcl/TButton.h"

#include "vcl/TForm.h"

namespace ov::vcl {

TButton::TButton(QWidget* parent) : QPushButton(parent), TControl(*this, ParentForm(parent))
{
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

void TButton::SetDefault(bool isDefault)
{
    default_ = isDefault;
    setDefault(isDefault);
}

void TButton::Click()
{
    if (auto* form = dynamic_cast<TForm*>(ParentForm(this))) form->SetModalResult(ModalResult);
    if (OnClick) OnClick(this);
}

} // namespace ov::vcl
