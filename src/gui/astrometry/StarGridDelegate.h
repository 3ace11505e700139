#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>

namespace ov {

class TFormStars;

// The Stars window's table as Qt sees it: one row per star and an empty
// last row (the header row is the view's header), one column per field
// shown. The texts come from the window's table; the delegate paints them.
class TStarGridModel : public QAbstractTableModel
{
public:
    explicit TStarGridModel(const TFormStars& form, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The row and column counts changed.
    void Reset();

private:
    const TFormStars& form_;
};

// The header row: the field names, drawn pressed (blue, one pixel down and
// right) while the mouse is held on it.
class TStarGridHeader : public QHeaderView
{
public:
    explicit TStarGridHeader(const TFormStars& form, QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    const TFormStars& form_;
};

// The cells: the current row and the marked stars tinted, the row number in
// its own colour, a tick for the reference flags, the grid lines below and
// right of each cell.
class TStarGridDelegate : public QStyledItemDelegate
{
public:
    explicit TStarGridDelegate(const TFormStars& form, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const TFormStars& form_;
};

} // namespace ov
