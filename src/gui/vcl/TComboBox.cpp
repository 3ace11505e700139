#include "vcl/TComboBox.h"

#include "vcl/ControlColors.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ov::vcl {

namespace {

constexpr int kComboObjectRole = Qt::UserRole + 0x4F42;

} // namespace

// The delegate of the drop-down list of owner-drawn boxes.
class TComboItemPainter : public QStyledItemDelegate
{
public:
    explicit TComboItemPainter(TComboBox& combo) : QStyledItemDelegate(&combo), combo_(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!combo_.ownerDraw_) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        TOwnerDrawState state = 0;
        if (option.state & QStyle::State_Selected) state |= odSelected | odFocused;
        const QWidget* view = combo_.view() != nullptr ? combo_.view()->viewport() : nullptr;
        const QSize area = view != nullptr ? view->size() : option.rect.size();
        combo_.PaintOwnerDrawItem(*painter, option.rect, area, index.row(), state);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!combo_.ownerDraw_) return QStyledItemDelegate::sizeHint(option, index);
        return {combo_.width(), combo_.itemHeight_};
    }

private:
    TComboBox& combo_;
};

TComboBox::TComboBox(QWidget* parent, TComboBoxStyle style)
    : QComboBox(parent), TControl(*this, ParentForm(parent)), canvas_(buffer_)
{
    connect(this, &QComboBox::activated, this, [this] {
        if (OnClick) OnClick(this);
        if (OnChange) OnChange(this);
    });
    SetStyle(style);
    setItemDelegate(new TComboItemPainter(*this));
}

TComboBox::~TComboBox() = default;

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

void TComboBox::AddObject(const QString& text, TObject* object)
{
    addItem(text);
    setItemData(count() - 1, QVariant::fromValue(reinterpret_cast<quintptr>(object)), kComboObjectRole);
}

TObject* TComboBox::Object(int32_t index) const
{
    if (index < 0 || index >= count()) return nullptr;
    return reinterpret_cast<TObject*>(itemData(index, kComboObjectRole).value<quintptr>());
}

void TComboBox::SetIndexClamped(int32_t index)
{
    if (count() == 0) return;
    setCurrentIndex(std::clamp(index, 0, static_cast<int32_t>(count()) - 1));
}

void TComboBox::SetOwnerDraw(bool ownerDraw)
{
    ownerDraw_ = ownerDraw;
    if (ownerDraw) SetStyle(csDropDownList);
    update();
}

void TComboBox::SetItemHeight(int32_t height)
{
    itemHeight_ = std::max(height, 1);
    update();
}

void TComboBox::DrawItem(int32_t index, const TRect& rect, TOwnerDrawState state)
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

void TComboBox::PaintOwnerDrawItem(QPainter& painter, const QRect& rect, QSize area, int32_t index,
                                   TOwnerDrawState state)
{
    PrepareItemCanvas(canvas_, buffer_, area.expandedTo(QSize(rect.right() + 1, rect.bottom() + 1)), *this,
                      (state & odSelected) != 0);
    if (!isEnabled()) state |= odDisabled;
    DrawItem(index, {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, state);
    painter.drawImage(rect, buffer_, rect);
}

void TComboBox::paintEvent(QPaintEvent* event)
{
    if (!ownerDraw_) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0) return;
    const QRect edit =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    TOwnerDrawState state = odComboBoxEdit;
    if (hasFocus()) state |= odSelected | odFocused;
    PaintOwnerDrawItem(painter, edit, size(), currentIndex(), state);
}

} // namespace ov::vcl
