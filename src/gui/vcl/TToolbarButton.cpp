/*
 * Ties a toolbar action to a menu item. The item's QAction::changed signal pulls its states into
 * the button through TakeItemState, and a click goes back through Click to the item's OnClick. The
 * button keeps a reference to the item, so the item must outlive its use.
 */
#include "vcl/TToolbarButton.h"

#include "vcl/TMenus.h"

#include <QSignalBlocker>
#include <QToolBar>

namespace ov::vcl {

TToolbarButton::TToolbarButton(TMenuItem& item, QToolBar& bar, const QString& caption, const QString& hint)
    : TComponent(nullptr), Tag(item.Tag), item_(item)
{
    action_.setText(caption);
    SetHint(hint);
    QObject::connect(&action_, &QAction::triggered, [this] {
        if (action_.isCheckable()) {
            // Qt has already flipped a checkable action before triggered arrives. Flipping it back
            // leaves the check mark to the item, whose own change brings it here.
            const QSignalBlocker blocker(&action_);
            action_.setChecked(!action_.isChecked());
        }
        Click();
    });
    itemChanged_ = QObject::connect(&item.Action(), &QAction::changed, [this] { TakeItemState(); });
    TakeItemState();
    bar.addAction(&action_);
}

TToolbarButton::~TToolbarButton()
{
    // The lambda captures this without a context object, so Qt would go on calling it after the
    // button is gone.
    QObject::disconnect(itemChanged_);
}

void TToolbarButton::SetHint(const QString& hint)
{
    hint_ = hint;
    action_.setToolTip(ShortHint(hint));
    action_.setStatusTip(LongHint(hint));
}

void TToolbarButton::Click()
{
    if (item_.Enabled() && item_.OnClick) item_.OnClick(this);
}

void TToolbarButton::TakeItemState()
{
    action_.setEnabled(item_.Enabled());
    action_.setVisible(item_.Visible());
    action_.setCheckable(item_.Action().isCheckable());
    action_.setChecked(item_.Checked());
}

QString ShortHint(const QString& hint)
{
    return hint.section(u'|', 0, 0);
}

QString LongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    // "Open|Open a file" gives "Open a file"; "a|b|c" gives "b|c", as only the first bar splits.
    return bar < 0 ? hint : hint.mid(bar + 1);
}

bool IsItemSender(const TComponent* sender, const TMenuItem& item)
{
    if (sender == &item) return true;
    const auto* button = dynamic_cast<const TToolbarButton*>(sender);
    return button != nullptr && &button->Item() == &item;
}

} // namespace ov::vcl
