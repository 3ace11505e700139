/*
 * Finds Alpaca devices on the network in two stages. One UDP question collects the servers that
 * answer before a deadline, then each server is asked over HTTP for its configured devices. The
 * entries of the wanted type become labels with ProgIDs, in the form ParseAlpacaProgId reads back.
 * Network failures and malformed answers are not raised by the checks here: they shorten the
 * result or leave it empty.
 */
#include "devices/AlpacaDiscovery.h"

#include "devices/AscomDriver.h"
#include "platform/HttpClient.h"
#include "vcl/TextHelpers.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace ov {

namespace {

// Closes the discovery socket on every way out.
struct TAlpacaUdpSocket
{
    int Fd = -1;
    ~TAlpacaUdpSocket()
    {
        if (Fd >= 0) close(Fd);
    }
};

} // namespace

std::string TAlpacaDeviceEntry::ProgId(const TAlpacaServer& server) const
{
    // The type is lowered because it becomes part of the request path: "Telescope" number 0 gives
    // "Alpaca.telescope.0@host:port".
    return AlpacaProgId({LowerCaseAscii(Type), Number, server.Host, server.Port});
}

int32_t ParseAlpacaDiscoveryAnswer(std::string_view datagram)
{
    // With exceptions switched off, bad JSON comes back as a discarded value, so a stray datagram
    // cannot end the discovery.
    const nlohmann::json answer = nlohmann::json::parse(datagram, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) return 0;
    const auto port = answer.find("AlpacaPort");
    if (port == answer.end() || !port->is_number_integer()) return 0;
    // Read as 64 bits and checked before narrowing: 70000 gives 0 instead of wrapping to some
    // other port.
    const int64_t value = port->get<int64_t>();
    return value >= 1 && value <= 65535 ? static_cast<int32_t>(value) : 0;
}

std::vector<TAlpacaServer> DiscoverAlpacaServers(const TAlpacaDiscoveryOptions& options)
{
    std::vector<TAlpacaServer> servers;
    TAlpacaUdpSocket socket{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    if (socket.Fd < 0) return servers;
    const int on = 1;
    // Without this option the system refuses to send to a broadcast address.
    setsockopt(socket.Fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(options.Port));
    // Takes a dotted IPv4 address only; a host name is not resolved and gives an empty list.
    if (inet_pton(AF_INET, options.Address.c_str(), &to.sin_addr) != 1) return servers;
    static constexpr std::string_view kQuestion = "alpacadiscovery1";
    if (sendto(socket.Fd, kQuestion.data(), kQuestion.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) < 0)
        return servers;
    // One deadline for all answers, on a clock that does not jump when the system time is set.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.WaitMs);
    // The max keeps a negative MaxServers from turning into a huge unsigned limit.
    for (int32_t answers = 0; answers < options.MaxAnswers &&
                              servers.size() < static_cast<size_t>(std::max(options.MaxServers, 0));) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) break;
        pollfd p{socket.Fd, POLLIN, 0};
        // A time-out or an interrupted wait goes round again, and the time left decides whether to
        // stop.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[1024];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            recvfrom(socket.Fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Counted before any check, so invalid datagrams use up MaxAnswers as well.
        ++answers;
        if (n <= 0 || fromLength != sizeof from) continue;
        const int32_t port = ParseAlpacaDiscoveryAnswer(std::string_view(buffer, static_cast<size_t>(n)));
        if (port == 0) continue;
        char host[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &from.sin_addr, host, sizeof host) == nullptr) continue;
        // The host is the sender's address, since the answer carries only the port. A repeated
        // answer from the same host and port is dropped.
        TAlpacaServer server{host, port};
        if (std::none_of(servers.begin(), servers.end(), [&](const TAlpacaServer& s) {
                return s.Host == server.Host && s.Port == server.Port;
            }))
            servers.push_back(std::move(server));
    }
    return servers;
}

std::vector<TAlpacaDeviceEntry> AlpacaConfiguredDevices(const TAlpacaServer& server, int32_t timeoutMs)
{
    std::vector<TAlpacaDeviceEntry> devices;
    platform::THttpClient http;
    const platform::THttpReply reply =
        http.Get("http://" + server.Host + ":" + std::to_string(server.Port) +
                     "/management/v1/configureddevices?ClientID=" + std::to_string(AlpacaClientId()) +
                     "&ClientTransactionID=" + std::to_string(NextAlpacaTransactionId()),
                 timeoutMs);
    if (!reply.Transported || reply.Status != 200) return devices;
    const nlohmann::json answer = nlohmann::json::parse(reply.Body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) return devices;
    const auto value = answer.find("Value");
    if (value == answer.end() || !value->is_array()) return devices;
    for (const nlohmann::json& item : *value) {
        if (!item.is_object()) continue;
        const auto name = item.find("DeviceName");
        const auto type = item.find("DeviceType");
        const auto number = item.find("DeviceNumber");
        const auto unique = item.find("UniqueID");
        // The number must fit an int32_t, and the type checks come before each get, which would
        // throw on a mismatch.
        if (name == item.end() || !name->is_string() || type == item.end() || !type->is_string() ||
            number == item.end() || !number->is_number_integer() || number->get<int64_t>() < 0 ||
            number->get<int64_t>() > 2147483647)
            continue;
        const std::string typeText = type->get<std::string>();
        // The type ends up in the ProgID, where a dot or '@' would shift the separators;
        // ParseAlpacaProgId accepts letters only.
        if (typeText.empty() || typeText.size() > 40 ||
            !std::all_of(typeText.begin(), typeText.end(),
                         [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }))
            continue;
        TAlpacaDeviceEntry entry;
        entry.Name = name->get<std::string>();
        entry.Type = typeText;
        entry.Number = static_cast<int32_t>(number->get<int64_t>());
        // The UniqueID is optional: an entry without one is kept with an empty text.
        if (unique != item.end() && unique->is_string()) entry.UniqueId = unique->get<std::string>();
        devices.push_back(std::move(entry));
    }
    return devices;
}

std::vector<TAlpacaChoice> FindAlpacaDevices(const std::string& deviceType,
                                             const TAlpacaDiscoveryOptions& options)
{
    const std::vector<TAlpacaServer> servers = DiscoverAlpacaServers(options);
    // Sized before the threads start, so each thread writes only its own slot and the vector never
    // moves under them. No lock is needed.
    std::vector<std::vector<TAlpacaDeviceEntry>> lists(servers.size());
    {
        // The jthreads join at the end of this block, so the lists are complete before they are
        // read below.
        std::vector<std::jthread> askers;
        askers.reserve(servers.size());
        for (size_t i = 0; i < servers.size(); ++i)
            askers.emplace_back([&lists, &servers, i, &options] {
                lists[i] = AlpacaConfiguredDevices(servers[i], options.ListMs);
            });
    }
    std::vector<TAlpacaChoice> choices;
    // Walks the servers by index, not by who finished first, which keeps the choices in discovery
    // order.
    for (size_t i = 0; i < servers.size(); ++i)
        for (const TAlpacaDeviceEntry& device : lists[i]) {
            const TAlpacaServer& server = servers[i];
            if (SameTextIgnoringCase(device.Type, deviceType))
                choices.push_back({device.Name + " (" + server.Host + ":" + std::to_string(server.Port) +
                                       ", #" + std::to_string(device.Number) + ")",
                                   device.ProgId(server)});
        }
    return choices;
}

} // namespace ov
