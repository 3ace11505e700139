#include "vcl/TListBox.h"

#include "vcl/ControlColors.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ov::vcl {

namespace {

constexpr int kObjectRole = Qt::UserRole + 0x4F42;

} // namespace

// The delegate of owner-drawn lists: every item through the list's DrawItem.
class TListBoxItemPainter : public QStyledItemDelegate
{
public:
    explicit TListBoxItemPainter(TListBox& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (list_.style_ != lbOwnerDrawFixed) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        list_.PaintOwnerDrawItem(*painter, option.rect, index.row(),
                                 (option.state & QStyle::State_Selected) != 0);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (list_.style_ != lbOwnerDrawFixed) return QStyledItemDelegate::sizeHint(option, index);
        return {std::max(list_.scrollWidth_, 1), list_.itemHeight_};
    }

private:
    TListBox& list_;
};

TListBox::TListBox(QWidget* parent)
    : QListWidget(parent), TControl(*this, ParentForm(parent)), canvas_(buffer_)
{
    setItemDelegate(new TListBoxItemPainter(*this));
    setResizeMode(QListView::Adjust);
}

void TListBox::SetItemIndex(int32_t index)
{
    if (MultiSelect())
        setCurrentRow(index, QItemSelectionModel::NoUpdate);
    else
        setCurrentRow(index);
}

QString TListBox::Item(int32_t index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void TListBox::SetItem(int32_t index, const QString& text)
{
    if (QListWidgetItem* it = item(index)) it->setText(text);
}

void TListBox::AddObject(const QString& text, TObject* object)
{
    InsertItem(count(), text, object);
}

void TListBox::InsertItem(int32_t index, const QString& text, TObject* object)
{
    auto* it = new QListWidgetItem(text);
    it->setData(kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    insertItem(std::clamp(index, 0, static_cast<int32_t>(count())), it);
}

void TListBox::DeleteItem(int32_t index)
{
    delete takeItem(index);
}

TObject* TListBox::Object(int32_t index) const
{
    const QListWidgetItem* it = item(index);
    return it ? reinterpret_cast<TObject*>(it->data(kObjectRole).value<quintptr>()) : nullptr;
}

void TListBox::SetObject(int32_t index, TObject* object)
{
    if (QListWidgetItem* it = item(index))
        it->setData(kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

int32_t TListBox::IndexOf(const QString& text) const
{
    for (int32_t i = 0; i < count(); ++i)
        if (item(i)->text() == text) return i;
    return -1;
}

void TListBox::SetMultiSelect(bool multiSelect)
{
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int32_t index) const
{
    const QListWidgetItem* it = item(index);
    return it != nullptr && it->isSelected();
}

void TListBox::SetSelected(int32_t index, bool selected)
{
    if (QListWidgetItem* it = item(index)) it->setSelected(selected);
}

int32_t TListBox::SelCount() const
{
    return static_cast<int32_t>(selectionModel()->selectedRows().size());
}

int32_t TListBox::TopIndex() const
{
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void TListBox::SetTopIndex(int32_t index)
{
    if (QListWidgetItem* it = item(index)) scrollToItem(it, QAbstractItemView::PositionAtTop);
}

int32_t TListBox::ItemAtPos(TPoint pos, bool existing) const
{
    const QModelIndex at = indexAt(QPoint(pos.x, pos.y));
    if (at.isValid()) return at.row();
    return existing ? -1 : count();
}

TRect TListBox::ItemRect(int32_t index) const
{
    const QListWidgetItem* it = item(index);
    if (it == nullptr) return {};
    const QRect r = visualItemRect(it);
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void TListBox::SetStyle(TListBoxStyle style)
{
    style_ = style;
    setUniformItemSizes(style == lbOwnerDrawFixed);
    doItemsLayout();
}

int32_t TListBox::ItemHeight() const
{
    if (style_ == lbOwnerDrawFixed) return itemHeight_;
    return count() > 0 ? sizeHintForRow(0) : fontMetrics().height();
}

void TListBox::SetItemHeight(int32_t height)
{
    itemHeight_ = std::max(height, 1);
    if (style_ == lbOwnerDrawFixed) doItemsLayout();
}

void TListBox::SetScrollWidth(int32_t width)
{
    scrollWidth_ = std::max(width, 0);
    if (style_ == lbOwnerDrawFixed) doItemsLayout();
}

void TListBox::BeginUpdate()
{
    if (updates_++ == 0) viewport()->setUpdatesEnabled(false);
}

void TListBox::EndUpdate()
{
    if (updates_ > 0 && --updates_ == 0) {
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }
}

void TListBox::DrawItem(int32_t index, const TRect& rect, TOwnerDrawState state)
{
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    canvas_.FillRect(rect);
    canvas_.Brush.Style = bsClear;
    canvas_.TextOut(rect.Left + 2, rect.Top, Item(index));
    canvas_.Brush.Style = bsSolid;
}

void TListBox::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    if (style_ == lbOwnerDrawFixed) doItemsLayout();
}

void TListBox::PaintOwnerDrawItem(QPainter& painter, const QRect& rect, int32_t row, bool selected)
{
    // Items are painted in the client area's pixels (the viewport's), like
    // mouse positions; the buffer covers it and the item's rectangle.
    PrepareItemCanvas(canvas_, buffer_,
                      viewport()->size().expandedTo(QSize(rect.right() + 1, rect.bottom() + 1)), *this,
                      selected);
    TOwnerDrawState state = 0;
    if (selected) state |= odSelected;
    if (row == currentRow() && hasFocus()) state |= odFocused;
    if (!isEnabled()) state |= odDisabled;
    DrawItem(row, {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, state);
    painter.drawImage(rect, buffer_, rect);
}

} // namespace ov::vcl
