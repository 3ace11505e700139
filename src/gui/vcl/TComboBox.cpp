#include "vcl/TComboBox.h"

#include <QLineEdit>

namespace ov::vcl {

TComboBox::TComboBox(QWidget* parent, TComboBoxStyle style)
    : QComboBox(parent), TControl(*this, ParentForm(parent))
{
    connect(this, &QComboBox::activated, this, [this] {
        if (OnClick) OnClick(this);
        if (OnChange) OnChange(this);
    });
    SetStyle(style);
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    style_ = style;
    const QLineEdit* before = lineEdit();
    setEditable(style == csDropDown);
    QLineEdit* edit = lineEdit();
    if (edit && edit != before) {
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (OnChange) OnChange(this);
        });
    }
}

void TComboBox::SetText(const QString& text)
{
    if (style_ == csDropDown) {
        setEditText(text);
        return;
    }
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) setCurrentIndex(index);
}

} // namespace ov::vcl
