#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The seam of "udp.send": one datagram to a dotted IPv4 address (never a
// name looked up), nothing kept between calls.
class TFNetworkUDP
{
public:
    // At most MaxBytes characters of Data, each as its low byte, in one
    // datagram to Address:Port. True when at least one byte went; false for
    // an address that is not dotted IPv4, a port outside 1..65535, no socket,
    // a failed send or empty data. Pauses 50 ms before the socket, before
    // the send and at the end, as the datagram's receivers expect.
    static bool Send(const std::string& address, int32_t port, std::u16string_view data);

    static constexpr size_t MaxBytes = 256;
    static constexpr uint32_t PauseMs = 50;
};

} // namespace ov
