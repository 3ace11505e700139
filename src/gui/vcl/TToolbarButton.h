#pragma once

#include "vcl/TComponent.h"

#include <QAction>
#include <QString>

#include <cstdint>

class QToolBar;

namespace ov::vcl {

class TMenuItem;

// A toolbar button made from a menu item: a caption and hint of its own,
// the item's handler and Tag, and the item's enabled, visible and checked
// states kept in step. Its click runs the item's handler with the button as
// sender; IsItemSender lets a handler that tests its sender take the button
// for the item.
class TToolbarButton : public TComponent
{
public:
    TToolbarButton(TMenuItem& item, QToolBar& bar, const QString& caption, const QString& hint);
    ~TToolbarButton() override;

    TMenuItem& Item() const { return item_; }
    int32_t Tag = 0;
    QAction& Action() { return action_; }
    // Runs the item's handler with this button as sender.
    void Click();
    // Takes the item's states (called when the item changes).
    void TakeItemState();

private:
    TMenuItem& item_;
    QAction action_;
    QMetaObject::Connection itemChanged_;
};

// Sender is Item or a toolbar button made from it.
bool IsItemSender(const TComponent* sender, const TMenuItem& item);

} // namespace ov::vcl
