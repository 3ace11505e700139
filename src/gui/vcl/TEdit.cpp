#include "vcl/TEdit.h"

namespace ov::vcl {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), TControl(*this, ParentForm(parent))
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) OnChange(this);
    });
}

} // namespace ov::vcl
