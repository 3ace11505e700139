#pragma once

#include "tools/WindowPlacement.h"

class QWidget;

namespace ov {

// Shows Window where the free-window rule puts it beside the last one of its
// family (Last) or near the main window.
void ShowFreeWindowPlaced(QWidget& window, const TPlacementMemory& last);
// Applies the family's last size to a new window (when one was kept).
void ApplyLastSize(QWidget& window, const TPlacementMemory& last);
// Records a move or resize of a visible window of the family.
void RememberPosition(const QWidget& window, TPlacementMemory& last);
void RememberSize(const QWidget& window, TPlacementMemory& last);

} // namespace ov
