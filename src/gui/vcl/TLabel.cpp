#include "vcl/TLabel.h"

namespace ov::vcl {

TLabel::TLabel(QWidget* parent) : QLabel(parent), TControl(*this, ParentForm(parent))
{
    setTextFormat(Qt::PlainText);
}

} // namespace ov::vcl
