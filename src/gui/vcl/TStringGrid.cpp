/*
 * Puts column-first access and key, edit and draw callbacks on top of a QTableWidget. A key
 * reaches FilterKey from the grid's keyPressEvent or, while a cell is being edited, from the
 * delegate's event filter, so both routes obey the same handlers. Text changes come back through
 * Qt's cellChanged signal, where fromCode_ tells the user's edits from those made by SetCell.
 */
#include "vcl/TStringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ov::vcl {

// Draws each cell, then OnDrawCell over it; the cell editor's keys go
// through the grid's filter first.
class TStringGridDelegate : public QStyledItemDelegate
{
public:
    explicit TStringGridDelegate(TStringGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!grid_.OnDrawCell) return;
        // Saved and restored so that a pen, brush or clip set by the handler does not carry over
        // into the cells painted next.
        painter->save();
        grid_.OnDrawCell(index.column(), index.row(), *painter, option.rect);
        painter->restore();
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor != nullptr) editor->installEventFilter(const_cast<TStringGridDelegate*>(this));
        return editor;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true ends the key here, before the editor and before the base filter, which
        // handles Tab, Enter and Escape.
        if (event->type() == QEvent::KeyPress && !grid_.FilterKey(static_cast<QKeyEvent&>(*event)))
            return true;
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    TStringGrid& grid_;
};

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent), TControl(*this, ParentForm(parent))
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setItemDelegate(new TStringGridDelegate(*this));
    connect(this, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // The signal gives row before column; the callback takes column first.
        if (!fromCode_ && OnSetEditText) OnSetEditText(column, row);
    });
}

void TStringGrid::SetSize(int32_t cols, int32_t rows)
{
    setColumnCount(cols);
    setRowCount(rows);
    // Applied after the counts are set, so that newly added columns and rows get the size too.
    SetDefaultColWidth(colWidth_);
    SetDefaultRowHeight(rowHeight_);
}

QString TStringGrid::Cell(int32_t col, int32_t row) const
{
    const QTableWidgetItem* it = item(row, col);
    // A cell that was never written has no item and reads as empty text.
    return it != nullptr ? it->text() : QString();
}

void TStringGrid::SetCell(int32_t col, int32_t row, const QString& text)
{
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return;
    // Qt emits cellChanged inside setText and setItem, so the flag has to be up around both.
    fromCode_ = true;
    if (QTableWidgetItem* it = item(row, col))
        it->setText(text);
    else
        setItem(row, col, new QTableWidgetItem(text));
    fromCode_ = false;
}

void TStringGrid::SetDefaultColWidth(int32_t width)
{
    colWidth_ = width;
    horizontalHeader()->setDefaultSectionSize(width);
    horizontalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, width);
}

void TStringGrid::SetDefaultRowHeight(int32_t height)
{
    rowHeight_ = height;
    verticalHeader()->setDefaultSectionSize(height);
    verticalHeader()->setMinimumSectionSize(1);
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, height);
}

bool TStringGrid::FilterKey(QKeyEvent& event)
{
    if (OnKeyDown && OnKeyDown(event.key(), event.modifiers())) return false;
    const QString text = event.text();
    // Keys without a character, such as arrows, and texts longer than one UTF-16 unit pass
    // unfiltered.
    if (text.size() != 1 || !OnKeyPress) return true;
    char16_t key = text.at(0).unicode();
    const char16_t typed = key;
    OnKeyPress(key);
    if (key == 0) return false;
    if (key == typed) return true;
    // A changed character goes on as the new one, to the cell's editor when
    // one is open (its filter sees it again and lets it pass).
    QKeyEvent changed(event.type(), event.key(), event.modifiers(), QString(QChar(key)));
    // If the handler turns ',' into '.', the '.' travels in the new event and the false below ends
    // the original ','. With the grid itself focused, the base handler is called directly, which
    // bypasses this class's keyPressEvent.
    QWidget* target = QApplication::focusWidget();
    if (target != nullptr && target != this)
        QCoreApplication::sendEvent(target, &changed);
    else
        QTableWidget::keyPressEvent(&changed);
    return false;
}

void TStringGrid::keyPressEvent(QKeyEvent* event)
{
    if (!FilterKey(*event)) {
        // Accepted so that Qt does not pass the consumed key on to the parent widget.
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

} // namespace ov::vcl
