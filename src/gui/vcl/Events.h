#pragma once

#include "vcl/KeyCodes.h"

#include <cstdint>
#include <functional>

namespace ov::vcl {

class TComponent;

enum TMouseButton : uint8_t
{
    mbLeft,
    mbRight,
    mbMiddle
};

// The event types of our components. Sender is the component that fires the
// event; Key and the key character may be changed by the handler, and 0 means
// the key is consumed.
using TNotifyEvent = std::function<void(TComponent* sender)>;
using TKeyEvent = std::function<void(TComponent* sender, int32_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TComponent* sender, char16_t& key)>;
using TMouseEvent =
    std::function<void(TComponent* sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y)>;
using TMouseMoveEvent = std::function<void(TComponent* sender, TShiftState shift, int32_t x, int32_t y)>;

} // namespace ov::vcl
