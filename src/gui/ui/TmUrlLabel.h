#pragma once

#include "vcl/Events.h"
#include "vcl/SystemColors.h"
#include "vcl/TLabel.h"

#include <QString>

namespace ov {

// A label that opens its web address when clicked (about and information
// windows): blue, bold and underlined, vertically centred, with the hand
// cursor; ActiveColor while the mouse is over it.
//
// Only http, https and mailto addresses are opened, through the services'
// OpenUrl: the captions come from catalogues and downloaded texts, and a
// path or another scheme there must not start a program or open a file.
class TmUrlLabel : public vcl::TLabel
{
public:
    explicit TmUrlLabel(QWidget* parent = nullptr);

    // The address; empty: the caption is the address. Setting it also sets
    // the caption while the caption is still the label's name.
    const QString& URL() const { return url_; }
    void SetURL(const QString& url);
    vcl::TColor ActiveColor = 0x800080;

    // Runs OnClick, then opens the trimmed URL, or the trimmed caption when
    // the URL is empty; nothing when both are empty or not a web address.
    void Click();
    vcl::TNotifyEvent OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString url_;
    vcl::TColor normalColor_;
    bool over_ = false;
};

// Whether Text is an address a label may open: an http or https address
// with a host, or a mailto address, as QUrl reads it.
bool IsOpenableWebAddress(const QString& text);

} // namespace ov
