/*
 * Holds one radio button per item in a vector whose order is both the item numbering and the order
 * in the column. The checked state lives in the buttons alone, so ItemIndex searches them and a
 * user's click needs no bookkeeping here.
 */
#include "vcl/TRadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace ov::vcl {

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), TControl(*this, ParentForm(parent)), layout_(new QVBoxLayout(this))
{
}

int32_t TRadioGroup::ItemIndex() const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return static_cast<int32_t>(i);
    return -1;
}

void TRadioGroup::SetItemIndex(int32_t index)
{
    // Qt keeps an exclusive button checked when it is unchecked alone: -1
    // unchecks them all only with the exclusion lifted.
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setAutoExclusive(false);
        // An index that matches no button clears the group just as -1 does.
        buttons_[i]->setChecked(static_cast<int32_t>(i) == index);
        buttons_[i]->setAutoExclusive(true);
    }
}

QString TRadioGroup::Item(int32_t index) const
{
    if (index < 0 || index >= ItemCount()) return {};
    return buttons_[static_cast<size_t>(index)]->text();
}

void TRadioGroup::SetItem(int32_t index, const QString& text)
{
    if (index >= 0 && index < ItemCount()) buttons_[static_cast<size_t>(index)]->setText(text);
}

void TRadioGroup::AddItem(const QString& text)
{
    // The group box is the button's parent and frees it; the vector merely points to it.
    auto* button = new QRadioButton(text, this);
    layout_->addWidget(button);
    buttons_.push_back(button);
}

} // namespace ov::vcl
