#pragma once

#include "documents/view/uDragger.h"

#include <functional>

namespace ov {

class TImaPanel;

// Hands the mouse gestures on Panel's image to the drag controller (the
// middle button zooms, the others pan); Moved, when given, runs after
// every move.
//
//   DragWithController(*panel, [this] { if (DragController().IsZooming()) ShowZoom(); });
void DragWithController(TImaPanel& panel, std::function<void()> moved = {});

} // namespace ov
