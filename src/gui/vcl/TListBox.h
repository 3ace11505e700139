#pragma once

#include "vcl/TControl.h"

#include <QListWidget>

#include <cstdint>

namespace ov::vcl {

// A list of text items of which one may be selected.
class TListBox : public QListWidget, public TControl
{
public:
    explicit TListBox(QWidget* parent = nullptr);

    // The selected item, -1 for none.
    int32_t ItemIndex() const { return currentRow(); }
    void SetItemIndex(int32_t index) { setCurrentRow(index); }

    int32_t ItemCount() const { return count(); }
    QString Item(int32_t index) const;
    void SetItem(int32_t index, const QString& text);
    void AddItem(const QString& text) { addItem(text); }
    void ClearItems() { clear(); }
};

} // namespace ov::vcl
