#pragma once

#include "vcl/KeyCodes.h"
#include "vcl/TRect.h"

#include <cstdint>
#include <functional>

namespace ov::vcl {

class TComponent;

// The event types of our components. Sender is the component that fires the
// event; Key and the key character may be changed by the handler, and 0 means
// the key is consumed.
using TNotifyEvent = std::function<void(TComponent* sender)>;
using TKeyEvent = std::function<void(TComponent* sender, int32_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TComponent* sender, char16_t& key)>;
using TMouseEvent =
    std::function<void(TComponent* sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y)>;
using TMouseMoveEvent = std::function<void(TComponent* sender, TShiftState shift, int32_t x, int32_t y)>;

// The state of an item being painted by its owner.
enum TOwnerDrawStateFlag : uint32_t
{
    odSelected = 0x0001,
    odDisabled = 0x0004,
    odFocused = 0x0010,
    odComboBoxEdit = 0x1000 // the edit part of a closed combo box
};
using TOwnerDrawState = uint32_t;

// Paints item Index into Rect on the control's Canvas. Item rectangles and
// mouse positions of lists are in the pixels of the client area (inside the
// border).
using TDrawItemEvent =
    std::function<void(TComponent* control, int32_t index, const TRect& rect, TOwnerDrawState state)>;

} // namespace ov::vcl
