/*
 * Builds menus as a tree of items, each wrapping a Qt action that is shown in its parent's widget.
 * A menu's root item is bound to a menu bar or popup from the start; other items make a sub-menu
 * when first added to. A choice reported by Qt goes through Click to OnClick. Add and Remove keep
 * the parent links and the widget's actions in step.
 */
#include "vcl/TMenus.h"

#include "vcl/TForm.h"

#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include <algorithm>

namespace ov::vcl {

TMenuItem::TMenuItem(TCustomForm* owner) : TComponent(owner)
{
    // A check mark changes only when the handler sets it: Qt has already
    // flipped it when it reports the choice, so it is put back first.
    QObject::connect(&action_, &QAction::triggered, [this] {
        if (action_.isCheckable()) {
            // Blocked, so that putting the mark back is not reported as a toggle; the handler then
            // sees the state from before the click.
            const QSignalBlocker blocker(&action_);
            action_.setChecked(!action_.isChecked());
        }
        Click();
    });
}

TMenuItem::~TMenuItem()
{
    if (parent_) parent_->Remove(this);
    // Only the links are cleared: a root item's bar or popup is already deleted by now, so
    // itemsWidget_ must not be used here.
    for (TMenuItem* item : items_)
        item->parent_ = nullptr;
    if (subMenu_) action_.setMenu(static_cast<QMenu*>(nullptr));
}

QString TMenuItem::Caption() const
{
    return action_.isSeparator() ? QStringLiteral("-") : action_.text();
}

void TMenuItem::SetCaption(const QString& caption)
{
    // Styles draw a separator's text on its line: a separator has none.
    const bool separator = caption == QLatin1String("-");
    action_.setSeparator(separator);
    action_.setText(separator ? QString() : caption);
}

void TMenuItem::SetChecked(bool checked)
{
    action_.setCheckable(true);
    action_.setChecked(checked);
}

void TMenuItem::SetShortCut(const QKeySequence& key)
{
    action_.setShortcut(key);
    // Items of closed menus still answer their keys.
    action_.setShortcutContext(Qt::WindowShortcut);
}

void TMenuItem::Add(TMenuItem* item)
{
    // Removing comes first because it clears parent_; an item added again to the same parent moves
    // to the end.
    if (item->parent_) item->parent_->Remove(item);
    items_.push_back(item);
    item->parent_ = this;
    ItemsWidget().addAction(&item->action_);
}

void TMenuItem::Remove(TMenuItem* item)
{
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    item->parent_ = nullptr;
    if (itemsWidget_) itemsWidget_->removeAction(&item->action_);
}

void TMenuItem::Click()
{
    if (OnClick) OnClick(this);
}

QWidget& TMenuItem::ItemsWidget()
{
    if (!itemsWidget_) {
        subMenu_ = std::make_unique<QMenu>();
        action_.setMenu(subMenu_.get());
        itemsWidget_ = subMenu_.get();
    }
    return *itemsWidget_;
}

TMenu::TMenu(TCustomForm* owner, QWidget& itemsWidget) : TComponent(owner)
{
    items_.itemsWidget_ = &itemsWidget;
}

TMainMenu::TMainMenu(TCustomForm* owner) : TMainMenu(owner, new QMenuBar(owner ? &owner->Widget() : nullptr))
{
}

TMainMenu::TMainMenu(TCustomForm* owner, QMenuBar* bar) : TMenu(owner, *bar), bar_(bar)
{
    if (owner && !owner->Menu) owner->Menu = this;
}

TMainMenu::~TMainMenu()
{
    // Another menu may hold the place, and must then keep it.
    if (Owner() && Owner()->Menu == this) Owner()->Menu = nullptr;
    // Null, and so a no-op, if the window that took the bar has already deleted it.
    delete bar_.data();
}

QMenuBar* TMainMenu::Bar() const
{
    return bar_.data();
}

TPopupMenu::TPopupMenu(TCustomForm* owner) : TPopupMenu(owner, std::make_unique<QMenu>()) {}

// The base is set up first, so it reads *menu before menu_ takes the pointer over.
TPopupMenu::TPopupMenu(TCustomForm* owner, std::unique_ptr<QMenu> menu)
    : TMenu(owner, *menu), menu_(std::move(menu))
{
    QObject::connect(menu_.get(), &QMenu::aboutToHide, [this] {
        if (OnClose) OnClose();
    });
}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int32_t x, int32_t y)
{
    DoPopup();
    menu_->popup(QPoint(x, y));
}

} // namespace ov::vcl
