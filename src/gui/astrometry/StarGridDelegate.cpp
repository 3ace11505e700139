/*
 * Supplies and paints the star table. The model turns stars into cell texts, while the header and
 * the delegate do their own drawing. All three read the form's Table at each call and keep no
 * copy, so the form must outlive them, and a change in the number of rows reaches the view through
 * Reset. Table rows count the header as row 0, whereas model rows and star indexes start at the
 * first star.
 */
#include "astrometry/StarGridDelegate.h"

#include "astrometry/StarGridFields.h"
#include "astrometry/TFormStars.h"
#include "base/Colors.h"
#include "base/stars/TStarList.h"
#include "documents/uAstroDoc.h"
#include "vcl/QtColors.h"

#include <QPainter>
#include <QPainterPath>

namespace ov {

namespace {

// The header text while it is pressed.
constexpr vcl::TColor kHeaderPressedColor = 0xFF6030;

void DrawCellLines(QPainter& painter, const QRect& rect, vcl::TColor color)
{
    // Only the bottom and right edges are drawn, so neighbouring cells share one line instead of
    // showing two.
    painter.setPen(vcl::ToQColor(color));
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
}

void DrawCellText(QPainter& painter, const QRect& rect, const QString& text, vcl::TColor color, int32_t shift)
{
    painter.setPen(vcl::ToQColor(color));
    // Text starts 5 right and 1 down from the cell's corner; a shift of 1 makes that 6 and 2,
    // which gives the pressed look.
    const QRect area = rect.adjusted(5 + shift, 1 + shift, 0, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// The tick of the A and P columns, centred in the cell.
void DrawTick(QPainter& painter, const QRect& rect)
{
    const QPointF c = QRectF(rect).center();
    // A quarter of the shorter side, so the tick fits narrow and flat cells alike. In a cell of 40
    // by 20 at the origin s is 5, and the tick runs from (15, 10) down to about (18.3, 13.5) and
    // up to (25, 6).
    const qreal s = std::min(rect.width(), rect.height()) / 4.0;
    QPainterPath path;
    path.moveTo(c.x() - s, c.y());
    path.lineTo(c.x() - s / 3, c.y() + s * 0.7);
    path.lineTo(c.x() + s, c.y() - s * 0.8);
    // Saved and restored so that the smoothing and the thicker pen don't carry over to what is
    // drawn next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(vcl::ToQColor(vcl::clWindowText), 1.6));
    painter.drawPath(path);
    painter.restore();
}

} // namespace

TStarGridModel::TStarGridModel(const TFormStars& form, QObject* parent)
    : QAbstractTableModel(parent), form_(form)
{
}

int TStarGridModel::rowCount(const QModelIndex& parent) const
{
    // The header row is taken off: a RowCount of 11 means 10 stars. A valid parent gets 0 because
    // table cells have no children.
    return parent.isValid() ? 0 : form_.Table.RowCount - 1;
}

int TStarGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : StarGridColumnCount();
}

QVariant TStarGridModel::data(const QModelIndex& index, int role) const
{
    // Only the text comes from the model; colours and ticks are the delegate's work. No document
    // or no star at this row gives an empty value.
    if (role != Qt::DisplayRole || form_.Table.Document == nullptr) return {};
    const TStarItem* star = form_.Table.Document->Stars.GetItem(index.row());
    if (star == nullptr) return {};
    return QString::fromStdString(StarCellText(*star, index.row(), FieldOfColumn(index.column())));
}

void TStarGridModel::Reset()
{
    // The pair makes attached views drop what they know and ask for rows, columns and texts again.
    beginResetModel();
    endResetModel();
}

TStarGridHeader::TStarGridHeader(const TFormStars& form, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), form_(form)
{
    setSectionsClickable(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
}

void TStarGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->fillRect(rect, vcl::ToQColor(vcl::clBtnFace));
    // The press is read from the form and applies to every section, so the whole header looks
    // pressed at once.
    const int32_t shift = form_.HeaderPressed ? 1 : 0;
    const vcl::TColor text = form_.HeaderPressed ? kHeaderPressedColor : vcl::clWindowText;
    const std::string header = StarFieldHeader(FieldOfColumn(logicalIndex), form_.NameTitle);
    DrawCellText(*painter, rect, QString::fromStdString(header), text, shift);
    // SysColor comes first so that the shading works on an actual colour and not on a system
    // colour's number.
    DrawCellLines(*painter, rect, ColorShadeSub(vcl::SysColor(vcl::clBtnShadow), 8));
}

TStarGridDelegate::TStarGridDelegate(const TFormStars& form, QObject* parent)
    : QStyledItemDelegate(parent), form_(form)
{
}

void TStarGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const TStarTable& table = form_.Table;
    const QRect& rect = option.rect;
    const vcl::TColor window = vcl::SysColor(vcl::clWindow);
    // A row without a star is filled with the window colour and gets no grid lines.
    const TStarItem* star = table.Document != nullptr ? table.Document->Stars.GetItem(index.row()) : nullptr;
    if (star == nullptr) {
        painter->fillRect(rect, vcl::ToQColor(window));
        return;
    }
    const bool dark = IsDarkSkin();
    // Row counts the header, IsMarked does not: model row 4 is current when Row is 5, but is
    // marked under index 4.
    const bool current = index.row() + 1 == table.Row;
    const bool marked = table.IsMarked(index.row());
    vcl::TColor back = window;
    if (current || marked) back = StarCellBackground(window, current, marked, dark);
    painter->fillRect(rect, vcl::ToQColor(back));
    const int32_t field = FieldOfColumn(index.column());
    if (field == kStarFieldAstroRef || field == kStarFieldPhotoRef) {
        // A reference column shows a tick or nothing; a star without the flag leaves just the
        // background.
        if (field == kStarFieldAstroRef ? star->AstroRef : star->PhotoRef) DrawTick(*painter, rect);
    } else {
        const vcl::TColor color = field == kStarFieldRow ? StarRowNumberColor(dark) : vcl::clWindowText;
        DrawCellText(*painter, rect, QString::fromStdString(StarCellText(*star, index.row(), field)),
                     vcl::SysColor(color), 0);
    }
    // Drawn last, since the fill covers the whole cell and would wipe the lines out.
    DrawCellLines(*painter, rect, ColorShadeSub(vcl::SysColor(vcl::clBtnFace), 8));
}

} // namespace ov
