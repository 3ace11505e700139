#include "ui/Look.h"

#include "ui/QKButton.h"
#include "ui/ScreenScale.h"
#include "vcl/Rounding.h"
#include "vcl/Screen.h"
#include "vcl/SystemPalette.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

namespace ov {

namespace {

constexpr vcl::TColor kCalendarTitleColor = 0xC8A820;

// The item height of a drop-down list.
class TFixedItemHeight : public QStyledItemDelegate
{
public:
    TFixedItemHeight(QObject* parent, int height) : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

// The font's height as the platform's Height: its negative pixel size.
int32_t FontHeightOf(const QFont& font)
{
    if (font.pixelSize() > 0) return -font.pixelSize();
    return -RoundClamped(font.pointSizeF() * vcl::ScreenPixelsPerInch() / 72.0);
}

void SetFontHeight(QFont& font, int32_t height)
{
    font.setPixelSize(std::max(1, -height));
}

} // namespace

void ApplySysColorScheme(int32_t n)
{
    if (n < 0 || n >= kSchemeCount) return;
    vcl::SetSysColors(kSchemeElements, SysColorScheme(n));
}

void JoinButtons(TXMButton& left, TXMButton& right)
{
    left.RoundRight = false;
    right.RoundLeft = false;
    left.resize(right.x() - left.x() + 1, left.height());
    left.update();
    right.update();
}

void JoinButtonRow(std::initializer_list<TXMButton*> buttons)
{
    const std::vector<TXMButton*> row(buttons);
    for (size_t i = 0; i + 1 < row.size(); ++i)
        JoinButtons(*row[i], *row[i + 1]);
}

void SetFontSizeStep(QFont& font, double step)
{
    int32_t height = FontHeightOf(font);
    SetFontSizeStep(height, step);
    SetFontHeight(font, height);
}

void ChangeFontSizeStep(QFont& font, bool up, double& step)
{
    int32_t height = FontHeightOf(font);
    ChangeFontSizeStep(height, up, step);
    SetFontHeight(font, height);
}

bool HandleFontZoomKey(int32_t& key, vcl::TShiftState shift, QFont& font, double defaultStep, double& step)
{
    int32_t height = FontHeightOf(font);
    if (!HandleFontZoomKey(key, shift, height, defaultStep, step)) return false;
    SetFontHeight(font, height);
    return true;
}

void SetComboItemHeight(QComboBox& combo)
{
    const int height = ScaleByDpi(17);
    combo.setItemDelegate(new TFixedItemHeight(&combo, height));
    const int frame = combo.style()->pixelMetric(QStyle::PM_ComboBoxFrameWidth, nullptr, &combo);
    combo.setFixedHeight(height + 2 * frame);
}

void SetCalendarColors(QCalendarWidget& calendar)
{
    QPalette palette = calendar.palette();
    palette.setColor(QPalette::Base, vcl::ToQColor(vcl::clWindow));
    palette.setColor(QPalette::Window, vcl::ToQColor(vcl::clWindow));
    palette.setColor(QPalette::Text, vcl::ToQColor(vcl::clWindowText));
    palette.setColor(QPalette::WindowText, vcl::ToQColor(vcl::clWindowText));
    // The days of the neighbouring months are drawn in the disabled text.
    palette.setColor(QPalette::Disabled, QPalette::Text, vcl::ToQColor(vcl::cl3DDkShadow));
    calendar.setPalette(palette);
    if (auto* title = calendar.findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        QPalette titlePalette = title->palette();
        titlePalette.setColor(QPalette::Window, vcl::ToQColor(kCalendarTitleColor));
        titlePalette.setColor(QPalette::Button, vcl::ToQColor(kCalendarTitleColor));
        titlePalette.setColor(QPalette::ButtonText, vcl::ToQColor(vcl::clWindowText));
        titlePalette.setColor(QPalette::WindowText, vcl::ToQColor(vcl::clWindowText));
        title->setPalette(titlePalette);
        title->setAutoFillBackground(true);
    }
}

} // namespace ov
