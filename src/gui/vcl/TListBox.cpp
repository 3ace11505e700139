#include "vcl/TListBox.h"

namespace ov::vcl {

TListBox::TListBox(QWidget* parent) : QListWidget(parent), TControl(*this, ParentForm(parent)) {}

QString TListBox::Item(int32_t index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void TListBox::SetItem(int32_t index, const QString& text)
{
    if (QListWidgetItem* it = item(index)) it->setText(text);
}

} // namespace ov::vcl
