#include "ui/MessagePump.h"

#include <utility>

namespace ov {

namespace {

std::function<void()>& MessagePump()
{
    static std::function<void()> pump;
    return pump;
}

} // namespace

void PumpMessages()
{
    if (MessagePump()) MessagePump()();
}

void SetMessagePump(std::function<void()> pump)
{
    MessagePump() = std::move(pump);
}

} // namespace ov
