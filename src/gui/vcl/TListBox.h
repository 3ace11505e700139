#pragma once

#include "vcl/Events.h"
#include "vcl/TCanvas.h"
#include "vcl/TControl.h"
#include "vcl/TObject.h"
#include "vcl/TRect.h"

#include <QImage>
#include <QListWidget>

class QPainter;

#include <cstdint>
#include <functional>

namespace ov::vcl {

// How list items are painted: by the platform, or each by the program
// (DrawItem, OnDrawItem) in rows of ItemHeight.
enum TListBoxStyle : uint8_t
{
    lbStandard,
    lbOwnerDrawFixed
};

// An item's text and object, as SortItems compares them.
struct TListEntry
{
    QString Text;
    TObject* Object = nullptr;
};

// A list of text items, each of which may carry an object (TObject, not
// owned). With MultiSelect any items may be selected and ItemIndex is the
// focused item only; otherwise ItemIndex is the one selected item.
//
// Owner drawing: with lbOwnerDrawFixed every visible item is painted by
// DrawItem, which calls OnDrawItem, into rows of ItemHeight pixels, on a
// Canvas whose font is the list's and whose brush is the list's colour (the
// highlight for a selected item, its font then in the highlight text).
// Painting happens in an item buffer the size of the visible area, copied to
// the screen; no focus frame is added to what the painter drew.
class TListBox : public QListWidget, public TControl
{
public:
    explicit TListBox(QWidget* parent = nullptr);

    // The focused item (the selected one without MultiSelect), -1 for none.
    // With MultiSelect, setting it leaves the selection alone.
    int32_t ItemIndex() const { return currentRow(); }
    void SetItemIndex(int32_t index);

    int32_t ItemCount() const { return count(); }
    QString Item(int32_t index) const;
    void SetItem(int32_t index, const QString& text);
    void AddItem(const QString& text) { addItem(text); }
    void ClearItems() { clear(); }
    void AddObject(const QString& text, TObject* object);
    // Inserts before Index (appends for Index >= ItemCount).
    void InsertItem(int32_t index, const QString& text, TObject* object = nullptr);
    void DeleteItem(int32_t index);
    // The object of item Index; nullptr for none or an index out of range.
    TObject* Object(int32_t index) const;
    void SetObject(int32_t index, TObject* object);
    // The first item whose text is exactly Text; -1 when none.
    int32_t IndexOf(const QString& text) const;

    bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    void SetMultiSelect(bool multiSelect);
    bool Selected(int32_t index) const;
    void SetSelected(int32_t index, bool selected);
    int32_t SelCount() const;

    // The first visible item (0 for an empty list).
    int32_t TopIndex() const;
    void SetTopIndex(int32_t index);
    // The item under Pos (client pixels); -1 for none, or ItemCount below
    // the last item when Existing is false.
    int32_t ItemAtPos(TPoint pos, bool existing) const;
    // The rectangle of item Index in client pixels.
    TRect ItemRect(int32_t index) const;

    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle style);
    // The height of the rows: the owner-drawn rows', else the platform's.
    int32_t ItemHeight() const;
    void SetItemHeight(int32_t height);
    // How wide the items may be scrolled horizontally (0: the list's width).
    int32_t ScrollWidth() const { return scrollWidth_; }
    void SetScrollWidth(int32_t width);

    // Paints of the list are held back until the matching EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // The owner-draw canvas (valid while items are painted, and kept).
    TCanvas& Canvas() { return canvas_; }

    TDrawItemEvent OnDrawItem;

    // Multi-select lists: a click with these selects or marks all items.
    // A press (a right one, say) at (X, Y): two on the same row within
    // 400 ms select all items (or none when nearly all were), one inverts
    // the selection of the item under the point.
    void ClickSelect(int32_t x, int32_t y);
    // The same on the marks of the items' file records (TFileItem): all
    // marked (or unmarked when two or more were), or one inverted.
    void ClickMark(int32_t x, int32_t y);
    // A press beside the items (none under the point) clears the focus and
    // the selection.
    void ClickDeselect(int32_t x, int32_t y);
    // All items selected, or none when all were; focus and scrolling kept.
    void ToggleSelectAll();
    // The selected items leave, last first; the focus comes back when its
    // index is still valid.
    void DeleteSelected();
    // The item under (8, SourceY) moves to where the item under (8, TargetY)
    // is, or to the end below the last item.
    void DragMoveItem(int32_t targetY, int32_t sourceY);
    // With two items or more, sorts them with Less (texts and objects move
    // together; the selection is cleared).
    void SortItems(const std::function<bool(const TListEntry&, const TListEntry&)>& less);
    // The marks of the items' file records.
    int32_t MarkedCount() const;
    void UnmarkAll();
    void InvertMarks();

protected:
    // Paints one owner-drawn item: OnDrawItem, or the text on the brush.
    virtual void DrawItem(int32_t index, const TRect& rect, TOwnerDrawState state);

    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TListBoxItemPainter;

    // Paints item Row through DrawItem into the buffer and copies it.
    void PaintOwnerDrawItem(QPainter& painter, const QRect& rect, int32_t row, bool selected);

    TListBoxStyle style_ = lbStandard;
    int32_t itemHeight_ = 16;
    int32_t scrollWidth_ = 0;
    int32_t updates_ = 0;
    QImage buffer_;
    TCanvas canvas_;
};

} // namespace ov::vcl
