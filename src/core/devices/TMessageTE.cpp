/*
 * Turns each mount operation into one code and one 32-bit value for the client program, and reads
 * the result from its 32-bit answer. Messages leave through Send, which yields 0 without a link,
 * so reads and confirmed operations then fail. Positions travel in both directions as two packed
 * 16-bit halves.
 */
#include "devices/TMessageTE.h"

#include "devices/TTelescopeClientLink.h"
#include "vcl/MessageBoxes.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

uint32_t MessageHalf(double value)
{
    // Clamping comes first because converting a double outside the range of uint32_t is undefined.
    return static_cast<uint32_t>(std::nearbyint(std::clamp(value, 0.0, 65535.0)));
}

// The capability code answered by each bit of the client's byte, bit 0 first.
constexpr uint8_t kMessageCapabilities[8] = {CanChooseSpeed,     CanGoto, CanSync,     CanInterprocess,
                                             CanReadCoordinates, CanPark, CanTracking, CanFindHome};

} // namespace

uint32_t PackMessagePosition(double ra, double dec)
{
    // RA 6 h and Dec 0 give 16200 and 32400, so 32400 x 65536 + 16200 = 2123382600.
    return (MessageHalf((dec + 90.0) * 360.0) << 16) + MessageHalf(ra * 2700.0);
}

void UnpackMessagePosition(uint32_t value, double& ra, double& dec)
{
    ra = (value & 0xFFFFu) / 2700.0;
    dec = (value >> 16) / 360.0 - 90.0;
}

int32_t TMessageTE::Send(int32_t code, int32_t value)
{
    return link_ != nullptr ? link_->SendToTelescopeClient(code, value) : 0;
}

bool TMessageTE::Connect(int32_t port, bool interactive, bool)
{
    PortNumber = port;
    if (link_ != nullptr && link_->FindTelescopeClient()) return true;
    if (interactive) vcl::ShowErrorBox("Telescope", "Client not found");
    return false;
}

bool TMessageTE::Can(uint8_t code)
{
    if (link_ == nullptr) return false;
    for (int32_t bit = 0; bit < 8; ++bit)
        if (kMessageCapabilities[bit] == code) return (link_->TelescopeCapability >> bit) & 1;
    return false;
}

void TMessageTE::MessageMove(int32_t bits, int32_t ms)
{
    Send(MsgMove, bits);
    // A negative time leaves the motion running until StopAll or another move replaces it.
    if (ms < 0) return;
    DriverWait(ms);
    Send(MsgMove, 0);
}

bool TMessageTE::ReadRaDec(double& ra, double& dec)
{
    const auto reply = static_cast<uint32_t>(Send(MsgReadRaDec, 0));
    if (reply == 0) return false;
    UnpackMessagePosition(reply, ra, dec);
    return true;
}

bool TMessageTE::ReadAltAz(double& az, double& alt)
{
    const auto reply = static_cast<uint32_t>(Send(MsgReadAltAz, 0));
    if (reply == 0) return false;
    UnpackMessagePosition(reply, az, alt);
    // The first half unpacks on the hour scale: 32400 becomes 12, which is azimuth 180 degrees.
    az *= 15.0;
    return true;
}

bool TMessageTE::Goto(double ra, double dec)
{
    return Send(MsgGoto, static_cast<int32_t>(PackMessagePosition(ra, dec))) == 2;
}

bool TMessageTE::Sync(double ra, double dec)
{
    Send(MsgSync, static_cast<int32_t>(PackMessagePosition(ra, dec)));
    return true;
}

} // namespace ov
