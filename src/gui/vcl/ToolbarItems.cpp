/*
 * Builds menu trees in which each item's QAction is shown by its parent's QMenu, while parent_ and
 * items_ record the same tree in raw, non-owning pointers. Add, Remove and the destructor keep the
 * two in step, and a triggered action ends in OnClick. A popup's root shows its items in the
 * popup's own menu.
 */
#include "vcl/ToolbarItems.h"

#include <QMenu>

#include <algorithm>

namespace ov::vcl {

namespace {

// The invisible root of a popup menu's items.
class TTBRootItem : public TTBCustomItem
{
public:
    explicit TTBRootItem(QMenu& menu) : TTBCustomItem(nullptr) { SetItemsMenu(&menu); }
};

} // namespace

TTBCustomItem::TTBCustomItem(TCustomForm* owner) : TComponent(owner)
{
    QObject::connect(&action_, &QAction::triggered, [this] { Click(); });
}

TTBCustomItem::~TTBCustomItem()
{
    if (parent_) parent_->Remove(this);
    // A sub-item that outlives this one would otherwise call Remove on a dead parent.
    for (TTBCustomItem* item : items_)
        item->parent_ = nullptr;
    // subMenu_ is destroyed before action_, which is declared first, so the action lets go of the
    // menu here.
    if (subMenu_) action_.setMenu(static_cast<QMenu*>(nullptr));
}

void TTBCustomItem::SetHint(const QString& hint)
{
    action_.setStatusTip(hint);
    action_.setToolTip(hint);
}

void TTBCustomItem::SetChecked(bool checked)
{
    // Unchecking leaves the item checkable.
    if (checked) action_.setCheckable(true);
    action_.setChecked(checked);
}

void TTBCustomItem::Add(TTBCustomItem* item)
{
    // Adding an item again to the same parent moves it to the end.
    if (item->parent_) item->parent_->Remove(item);
    items_.push_back(item);
    item->parent_ = this;
    ItemsMenu().addAction(&item->action_);
}

void TTBCustomItem::Remove(TTBCustomItem* item)
{
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    item->parent_ = nullptr;
    if (itemsMenu_) itemsMenu_->removeAction(&item->action_);
}

void TTBCustomItem::Click()
{
    if (OnClick) OnClick(this);
}

QMenu& TTBCustomItem::ItemsMenu()
{
    if (!itemsMenu_) {
        subMenu_ = std::make_unique<QMenu>();
        action_.setMenu(subMenu_.get());
        itemsMenu_ = subMenu_.get();
    }
    return *itemsMenu_;
}

TTBPopupMenu::TTBPopupMenu(TCustomForm* owner)
    : TComponent(owner), menu_(std::make_unique<QMenu>()), root_(std::make_unique<TTBRootItem>(*menu_))
{
}

TTBPopupMenu::~TTBPopupMenu() = default;

void TTBPopupMenu::Popup(int32_t x, int32_t y)
{
    menu_->popup(QPoint(x, y));
}

} // namespace ov::vcl
