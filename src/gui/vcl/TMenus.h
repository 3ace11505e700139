#pragma once

#include "vcl/Events.h"
#include "vcl/TComponent.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;

namespace ov::vcl {

// One entry of a menu: a Qt action shown in its parent's menu, with the
// sub-items of its own sub-menu. Items are made with their owner form (they
// are in its Components) and put in place with Add:
//
//   TMainMenu MainMenu1{this};
//   TMenuItem File1{this};
//   TMenuItem Open1{this};
//   MainMenu1.Items().Add(&File1);
//   File1.Add(&Open1);
//
// An item does not own its sub-items; an item that is destroyed leaves its
// parent's menu, and its sub-items are left without a parent.
class TMenuItem : public TComponent
{
public:
    explicit TMenuItem(TCustomForm* owner = nullptr);
    ~TMenuItem() override;

    // The text; "-" makes the item a separator line. "&" marks the access key.
    QString Caption() const;
    void SetCaption(const QString& caption);
    // The help text shown while the pointer is on the item.
    QString Hint() const { return action_.statusTip(); }
    void SetHint(const QString& hint) { action_.setStatusTip(hint); }

    // The number the handler reads (a code, a slot, a zoom step).
    int32_t Tag = 0;
    // The glyph of the image list the menu shows; -1 none.
    int32_t ImageIndex = -1;

    // A disabled item does nothing, its shortcut included.
    bool Enabled() const { return action_.isEnabled(); }
    void SetEnabled(bool enabled) { action_.setEnabled(enabled); }
    bool Visible() const { return action_.isVisible(); }
    void SetVisible(bool visible) { action_.setVisible(visible); }
    // A check mark, set by code only (a click leaves it to the handler);
    // SetChecked makes the item checkable.
    bool Checked() const { return action_.isChecked(); }
    void SetChecked(bool checked);
    // The shortcut runs the item from anywhere in the window.
    void SetShortCut(const QKeySequence& key);
    QKeySequence ShortCut() const { return action_.shortcut(); }

    // The sub-items, in menu order.
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TMenuItem* Items(int32_t index) const { return items_.at(static_cast<size_t>(index)); }
    // Appends Item to this item's sub-menu, taking it from its former parent.
    void Add(TMenuItem* item);
    TMenuItem* Parent() const { return parent_; }

    // Called when the user chooses the item, or by Click.
    TNotifyEvent OnClick;
    void Click();

    QAction& Action() { return action_; }

private:
    friend class TMenu;

    void Remove(TMenuItem* item);
    // The widget that shows the sub-items: the menu bar or popup of a menu's
    // root item, else a sub-menu made on the first Add.
    QWidget& ItemsWidget();

    QAction action_;
    std::unique_ptr<QMenu> subMenu_;
    QWidget* itemsWidget_ = nullptr;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

// What main menus and popup menus share: an invisible root item whose
// sub-items are the menu's top-level items.
class TMenu : public TComponent
{
public:
    TMenuItem& Items() { return items_; }
    const TMenuItem& Items() const { return items_; }

protected:
    // ItemsWidget shows the top-level items; the derived class owns it.
    TMenu(TCustomForm* owner, QWidget& itemsWidget);

private:
    TMenuItem items_;
};

// The menu bar of a form; the form's Menu. The bar is a child of the owner
// form until the window that shows it takes it (a main window's setMenuBar,
// a form's layout).
class TMainMenu : public TMenu
{
public:
    // Becomes Owner's Menu when the form has none yet.
    explicit TMainMenu(TCustomForm* owner = nullptr);
    ~TMainMenu() override;

    QMenuBar* Bar() const;

private:
    explicit TMainMenu(TCustomForm* owner, QMenuBar* bar);

    QPointer<QMenuBar> bar_;
};

// A menu that pops up where a control asks for it.
class TPopupMenu : public TMenu
{
public:
    explicit TPopupMenu(TCustomForm* owner = nullptr);
    ~TPopupMenu() override;

    // Shows the menu with its top-left corner at the screen position (x, y),
    // after OnPopup.
    void Popup(int32_t x, int32_t y);
    // Called before the menu shows, to set its items' states; tests call
    // DoPopup to read those states without showing the menu.
    std::function<void()> OnPopup;
    void DoPopup()
    {
        if (OnPopup) OnPopup();
    }
    // Called when the menu goes away, chosen from or not.
    std::function<void()> OnClose;

private:
    explicit TPopupMenu(TCustomForm* owner, std::unique_ptr<QMenu> menu);

    std::unique_ptr<QMenu> menu_;
};

} // namespace ov::vcl
