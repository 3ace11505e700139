#pragma once

#include <cstdint>

namespace ov {

// The channel to the telescope client program as the interprocess mount
// driver reaches it; the remote-control link provides it.
class TTelescopeClientLink
{
public:
    virtual ~TTelescopeClientLink() = default;

    // The telescope client's handle (its process id, 0 none) and the
    // capability byte of its last reply.
    int32_t TelescopeClient = 0;
    uint8_t TelescopeCapability = 0;

    // True when a client answered the handshake.
    virtual bool FindTelescopeClient() = 0;
    // The client's answer to one message; 0 without an answer.
    virtual int32_t SendToTelescopeClient(int32_t wParam, int32_t lParam) = 0;
};

} // namespace ov
