/*
 * Turns guide moves and active-optics requests into numbered relay codes for a camera object it
 * does not own. Connect probes with code 0 and starts the relays with code 2; Disconnect sends
 * code 3. Moves are queued and not waited for, while the other codes wait for a reply.
 */
#include "devices/TDriverCCDTE.h"

#include "devices/TACamera.h"

namespace ov {

bool DecodeRelayAOPosition(int32_t reply, double& x, double& y)
{
    x = 0.0;
    y = 0.0;
    if (reply >= 0) return false;
    const auto bits = static_cast<uint32_t>(reply);
    // Maps 0..4095 to -1.0 up to just below 1.0: 3072 gives (3072 - 2048) / 2048 = 0.5.
    x = (static_cast<double>(bits & 0xFFFu) - 2048.0) / 2048.0;
    y = (static_cast<double>((bits >> 14) & 0xFFFu) - 2048.0) / 2048.0;
    return true;
}

intptr_t TDriverCCDTE::WaitedRelay(int32_t code, int32_t argument)
{
    if (camera_ == nullptr) return 0;
    const std::optional<TRelayReply> reply = camera_->TelescopeRelayWithin(code, argument, RelayWaitMs);
    return reply ? reply->Value : 0;
}

void TDriverCCDTE::RelayMove(int32_t code, int32_t ms)
{
    if (camera_ != nullptr) camera_->TelescopeRelay(code, ms, false);
}

bool TDriverCCDTE::Connect(int32_t port, bool, bool)
{
    PortNumber = port;
    if (camera_ == nullptr || !camera_->CameraOK()) return false;
    if (WaitedRelay(0, 0) == 0) return false;
    WaitedRelay(2, 0);
    return true;
}

void TDriverCCDTE::Disconnect()
{
    WaitedRelay(3, 0);
}

bool TDriverCCDTE::Can(uint8_t code)
{
    // Any other code answers false without queueing a relay call.
    return code == CanActiveOptics && WaitedRelay(12, 1) == 1;
}

bool TDriverCCDTE::AOCenter(bool slow)
{
    return WaitedRelay(12, slow ? 3 : 2) == 1;
}

bool TDriverCCDTE::AOPosition(double& x, double& y)
{
    return DecodeRelayAOPosition(static_cast<int32_t>(WaitedRelay(12, 4)), x, y);
}

} // namespace ov
