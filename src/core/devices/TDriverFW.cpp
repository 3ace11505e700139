/*
 * Works a camera's built-in filter wheel through relay codes: Connect reads the filter count and
 * opens the wheel, GotoFilter sends the move.
 */
#include "devices/TDriverFW.h"

#include "devices/TACamera.h"

namespace ov {

namespace {

constexpr int32_t kRelayCount = 0;
constexpr int32_t kRelayOpen = 2;
constexpr int32_t kRelayMove = 4;

} // namespace

bool TDriverFW::Connect(int32_t port, int32_t parameter, bool)
{
    PortNumber = port;
    Parameter = parameter;
    CurrentFilter = 0;
    if (camera_ == nullptr) return false;
    const intptr_t count = camera_->FilterWheelRelay(kRelayCount, 0, true).Value;
    // A negative or oversized count becomes 0, which fails the connect.
    FilterCount = count > 0 && count <= INT32_MAX ? static_cast<int32_t>(count) : 0;
    if (FilterCount == 0) return false;
    camera_->FilterWheelRelay(kRelayOpen, 0, true);
    return true;
}

bool TDriverFW::GotoFilter(int32_t n, bool)
{
    StartMoveTimer();
    if (camera_) camera_->FilterWheelRelay(kRelayMove, n, false);
    // The move is not waited for, so this is the filter requested.
    CurrentFilter = n;
    return true;
}

} // namespace ov
