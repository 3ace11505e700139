/*
 * Broadcasts mount moves as number codes on the message bus: SharedMove sends the start codes,
 * waits, then sends the stops.
 */
#include "devices/TSharedTE.h"

#include "platform/MessageBus.h"

namespace ov {

std::string_view RegisterSharedPortMessage()
{
    return "MESSAGE_LOGGER";
}

void BroadcastSharedPortMove(int32_t code)
{
    platform::BroadcastMessage(RegisterSharedPortMessage(), code, 1);
}

bool TSharedTE::Connect(int32_t port, bool, bool)
{
    PortNumber = port;
    return true;
}

void TSharedTE::StopAll()
{
    BroadcastSharedPortMove(9);
}

void TSharedTE::SharedMove(int32_t start1, int32_t start2, int32_t stop1, int32_t stop2, int32_t ms)
{
    BroadcastSharedPortMove(start1);
    if (start2 != 0) BroadcastSharedPortMove(start2);
    // A negative time returns before the stops, so the move stays on until a later call such as
    // StopAll.
    if (ms < 0) return;
    DriverWait(ms);
    BroadcastSharedPortMove(stop1);
    if (stop2 != 0) BroadcastSharedPortMove(stop2);
}

} // namespace ov
