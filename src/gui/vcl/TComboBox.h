#pragma once

#include "vcl/Events.h"
#include "vcl/TControl.h"

#include <QComboBox>

#include <cstdint>

namespace ov::vcl {

enum TComboBoxStyle : uint8_t
{
    csDropDown,    // an edit with a list to choose from
    csDropDownList // a list only
};

// A combo box with VCL events: choosing an item (even the one already chosen)
// calls OnClick and then OnChange, typing into the edit calls OnChange;
// setting ItemIndex, the items or the text from code calls neither.
class TComboBox : public QComboBox, public TControl
{
public:
    explicit TComboBox(QWidget* parent = nullptr, TComboBoxStyle style = csDropDownList);

    // The edit text; for a list-only box the chosen item's text. Setting the
    // text of a list-only box chooses the item with exactly that text, if any.
    QString Text() const override { return currentText(); }
    void SetText(const QString& text) override;

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);

    // The chosen item, -1 for none.
    int32_t ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int32_t index) { setCurrentIndex(index); }

    int32_t ItemCount() const { return count(); }
    QString Item(int32_t index) const { return itemText(index); }
    void SetItem(int32_t index, const QString& text) { setItemText(index, text); }
    void AddItem(const QString& text) { addItem(text); }
    void ClearItems() { clear(); }

    TNotifyEvent OnChange;
    TNotifyEvent OnClick;

private:
    TComboBoxStyle style_ = csDropDownList;
};

} // namespace ov::vcl
