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
    // The hint as "short|long": the short half is the tooltip, the long
    // half the text the status bar shows while the pointer is on the button.
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);
    QAction& Action() { return action_; }
    // Runs the item's handler with this button as sender.
    void Click();
    // Takes the item's states (called when the item changes).
    void TakeItemState();

private:
    TMenuItem& item_;
    QAction action_;
    QString hint_;
    QMetaObject::Connection itemChanged_;
};

// The halves of a "short|long" hint; a hint without "|" is both.
QString ShortHint(const QString& hint);
QString LongHint(const QString& hint);

// Sender is Item or a toolbar button made from it.
bool IsItemSender(const TComponent* sender, const TMenuItem& item);

} // namespace ov::vcl
