#include "ui/TmUrlLabel.h"

#include "vcl/ControlColors.h"
#include "vcl/UiServices.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QUrl>

namespace ov {

namespace {

constexpr vcl::TColor kLinkColor = 0xFF0000; // blue

} // namespace

bool IsOpenableWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

TmUrlLabel::TmUrlLabel(QWidget* parent) : vcl::TLabel(parent), normalColor_(kLinkColor)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    QFont link = font();
    link.setBold(true);
    link.setUnderline(true);
    setFont(link);
    vcl::SetControlFontColor(*this, kLinkColor);
}

void TmUrlLabel::SetURL(const QString& url)
{
    url_ = url;
    if (text() == objectName()) SetText(url);
}

void TmUrlLabel::Click()
{
    if (OnClick) OnClick(this);
    const QString address = (url_.isEmpty() ? text() : url_).trimmed();
    if (address.isEmpty() || !IsOpenableWebAddress(address)) return;
    vcl::UiServices().OpenUrl(address.toStdString());
}

void TmUrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    vcl::TLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

void TmUrlLabel::enterEvent(QEnterEvent* event)
{
    vcl::TLabel::enterEvent(event);
    if (over_) return;
    over_ = true;
    normalColor_ = vcl::ControlFontColor(*this, kLinkColor);
    vcl::SetControlFontColor(*this, ActiveColor);
}

void TmUrlLabel::leaveEvent(QEvent* event)
{
    vcl::TLabel::leaveEvent(event);
    if (!over_) return;
    over_ = false;
    vcl::SetControlFontColor(*this, normalColor_);
}

} // namespace ov
