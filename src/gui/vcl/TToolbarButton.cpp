#include "vcl/TToolbarButton.h"

#include "vcl/TMenus.h"

#include <QSignalBlocker>
#include <QToolBar>

namespace ov::vcl {

TToolbarButton::TToolbarButton(TMenuItem& item, QToolBar& bar, const QString& caption, const QString& hint)
    : TComponent(nullptr), Tag(item.Tag), item_(item)
{
    action_.setText(caption);
    action_.setStatusTip(hint);
    action_.setToolTip(caption);
    QObject::connect(&action_, &QAction::triggered, [this] {
        if (action_.isCheckable()) {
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
    QObject::disconnect(itemChanged_);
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

bool IsItemSender(const TComponent* sender, const TMenuItem& item)
{
    if (sender == &item) return true;
    const auto* button = dynamic_cast<const TToolbarButton*>(sender);
    return button != nullptr && &button->Item() == &item;
}

} // namespace ov::vcl
