/*
 * Sends the low bytes of a UTF-16 text as one IPv4 datagram. Address and port are checked before
 * the first pause, so a refused call returns at once.
 */
#include "script/TFNetworkUDP.h"

#include "platform/Clock.h"
#include "platform/FileDescriptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace ov {

bool TFNetworkUDP::Send(const std::string& address, int32_t port, std::u16string_view data)
{
    in_addr host{};
    // inet_aton reads a C string and would stop at an embedded null character, so such an address
    // is refused first.
    if (address.find('\0') != std::string::npos || inet_aton(address.c_str(), &host) == 0) return false;
    if (port < 1 || port > 65535) return false;
    bool sent = false;
    platform::SleepMs(PauseMs);
    {
        const platform::TFd socketFd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
        if (socketFd.Get() >= 0) {
            platform::SleepMs(PauseMs);
            sockaddr_in target{};
            target.sin_family = AF_INET;
            target.sin_port = htons(static_cast<uint16_t>(port));
            target.sin_addr = host;
            std::string bytes;
            // Of 300 characters the first 256 go out; the unit 0x0141 goes as the byte 0x41.
            for (const char16_t unit : data.substr(0, std::min(data.size(), MaxBytes)))
                bytes.push_back(static_cast<char>(unit & 0xFF));
            const ssize_t n = sendto(socketFd.Get(), bytes.data(), bytes.size(), 0,
                                     reinterpret_cast<const sockaddr*>(&target), sizeof target);
            // An empty datagram gives 0 and a failure -1; both count as not sent.
            sent = n > 0;
        }
    }
    platform::SleepMs(PauseMs);
    return sent;
}

} // namespace ov
