#pragma once

#include "vcl/Events.h"
#include "vcl/TCanvas.h"
#include "vcl/TControl.h"
#include "vcl/TObject.h"

#include <QComboBox>
#include <QImage>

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
//
// An owner-drawn list-only box paints its items, in the list and in the
// closed box (state odComboBoxEdit, selected while focused), through
// DrawItem and OnDrawItem on its Canvas, rows ItemHeight high.
class TComboBox : public QComboBox, public TControl
{
public:
    explicit TComboBox(QWidget* parent = nullptr, TComboBoxStyle style = csDropDownList);
    ~TComboBox() override;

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
    void AddObject(const QString& text, TObject* object);
    // The object of item Index (not owned); nullptr for none.
    TObject* Object(int32_t index) const;

    // The current item becomes Index clamped to the items; nothing without
    // items.
    void SetIndexClamped(int32_t index);

    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool ownerDraw);
    int32_t ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int32_t height);
    TCanvas& Canvas() { return canvas_; }

    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TDrawItemEvent OnDrawItem;

protected:
    // Paints one owner-drawn item: OnDrawItem, or the text on the brush.
    virtual void DrawItem(int32_t index, const TRect& rect, TOwnerDrawState state);

    void paintEvent(QPaintEvent* event) override;

private:
    friend class TComboItemPainter;

    // Paints item Index through DrawItem into the buffer (Area covers Rect)
    // and copies Rect with Painter.
    void PaintOwnerDrawItem(QPainter& painter, const QRect& rect, QSize area, int32_t index,
                            TOwnerDrawState state);

    TComboBoxStyle style_ = csDropDownList;
    bool ownerDraw_ = false;
    int32_t itemHeight_ = 16;
    QImage buffer_;
    TCanvas canvas_;
};

} // namespace ov::vcl
