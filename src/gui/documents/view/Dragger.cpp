/*
 * Connects an image panel's three mouse events to the shared drag controller, replacing the
 * handlers set before, so that a press begins a drag, motion feeds it and a release ends it.
 */
#include "documents/view/Dragger.h"

#include "documents/view/ImaPanel.h"

namespace ov {

void DragWithController(TImaPanel& panel, std::function<void()> moved)
{
    panel.OnPBoxMouseDown = [&panel](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                     int32_t y) { DragController().BeginDrag(button, &panel, x, y); };
    panel.OnPBoxMouseMove = [moved = std::move(moved)](vcl::TComponent*, vcl::TShiftState, int32_t x,
                                                       int32_t y) {
        // The controller moves first, so the callback runs after the drag step.
        DragController().DragMove(x, y);
        if (moved) moved();
    };
    panel.OnPBoxMouseUp = [](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                             int32_t y) {
        DragController().EndDrag(button, x, y, true);
        DragController().Cancel();
    };
}

} // namespace ov
