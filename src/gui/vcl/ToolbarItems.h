#pragma once

#include "vcl/Events.h"
#include "vcl/TComponent.h"

#include <QAction>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QMenu;

namespace ov::vcl {

// The menu items of the main window's toolbars and of the toolbar-style
// popup menus: Qt actions with a caption, a hint, a Tag, a checked and a
// visible state, and sub-items. They are components of their owner form
// (the translation walk hands them to its OnUnknownComponent) and are put in
// place with Add, as platform menu items are:
//
//   TTBPopupMenu PMFav{this};
//   TTBItem fav1{this};
//   fav1.Tag = 1;
//   PMFav.Items().Add(&fav1);
//
// An item does not own its sub-items; an item that is destroyed leaves its
// parent, and its sub-items are left without one.
class TTBCustomItem : public TComponent
{
public:
    ~TTBCustomItem() override;

    QString Caption() const { return action_.text(); }
    void SetCaption(const QString& caption) { action_.setText(caption); }
    QString Hint() const { return action_.statusTip(); }
    void SetHint(const QString& hint);
    // Checking makes the item checkable.
    bool Checked() const { return action_.isChecked(); }
    void SetChecked(bool checked);
    bool Visible() const { return action_.isVisible(); }
    void SetVisible(bool visible) { action_.setVisible(visible); }
    bool Enabled() const { return action_.isEnabled(); }
    void SetEnabled(bool enabled) { action_.setEnabled(enabled); }

    // The sub-items, in order.
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TTBCustomItem* Items(int32_t index) const { return items_.at(static_cast<size_t>(index)); }
    // Appends Item, taking it from its former parent.
    void Add(TTBCustomItem* item);
    TTBCustomItem* Parent() const { return parent_; }

    // Called when the user chooses the item, or by Click.
    TNotifyEvent OnClick;
    void Click();

    QAction& Action() { return action_; }

protected:
    explicit TTBCustomItem(TCustomForm* owner);
    // The menu that shows the sub-items, made on the first Add unless the
    // derived class gives one.
    void SetItemsMenu(QMenu* menu) { itemsMenu_ = menu; }

private:
    void Remove(TTBCustomItem* item);
    QMenu& ItemsMenu();

    QAction action_;
    std::unique_ptr<QMenu> subMenu_;
    QMenu* itemsMenu_ = nullptr;
    TTBCustomItem* parent_ = nullptr;
    std::vector<TTBCustomItem*> items_;
};

// An item that runs a command.
class TTBItem : public TTBCustomItem
{
public:
    explicit TTBItem(TCustomForm* owner = nullptr) : TTBCustomItem(owner) {}
};

// An item that opens a sub-menu of its items.
class TTBSubmenuItem : public TTBCustomItem
{
public:
    explicit TTBSubmenuItem(TCustomForm* owner = nullptr) : TTBCustomItem(owner) {}
};

// A popup menu of toolbar items: Items is its invisible root.
class TTBPopupMenu : public TComponent
{
public:
    explicit TTBPopupMenu(TCustomForm* owner = nullptr);
    ~TTBPopupMenu() override;

    TTBCustomItem& Items() { return *root_; }
    const TTBCustomItem& Items() const { return *root_; }
    QMenu& Menu() { return *menu_; }
    // Shows the menu with its top-left corner at the screen position (x, y).
    void Popup(int32_t x, int32_t y);

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<TTBCustomItem> root_;
};

} // namespace ov::vcl
