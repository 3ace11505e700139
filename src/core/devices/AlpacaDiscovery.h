#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// An Alpaca server that answered the discovery.
struct TAlpacaServer
{
    std::string Host;
    int32_t Port = 0;
};

// One device a server has configured.
struct TAlpacaDeviceEntry
{
    std::string Name;
    std::string Type; // as the server spells it ("Telescope")
    int32_t Number = 0;
    std::string UniqueId;
    // The ProgID of this device on Server.
    std::string ProgId(const TAlpacaServer& server) const;
};

struct TAlpacaDiscoveryOptions
{
    // Where the question goes: the local broadcast address, or one host.
    std::string Address = "255.255.255.255";
    int32_t Port = 32227;
    // How long answers are collected.
    int32_t WaitMs = 1000;
    // At most this many servers are taken, and at most MaxAnswers datagrams
    // read: a flood of answers neither grows the list nor holds the wait.
    int32_t MaxServers = 32;
    int32_t MaxAnswers = 256;
    // How long the servers found may take, all together, to list their devices.
    int32_t ListMs = 3000;
};

// Sends "alpacadiscovery1" by UDP and collects the servers that answer
// within the wait, each once, in the order they answered, up to MaxServers.
// An answer counts only when it is a JSON object whose "AlpacaPort" is
// 1..65535.
std::vector<TAlpacaServer> DiscoverAlpacaServers(const TAlpacaDiscoveryOptions& options = {});
// The port of a discovery answer, 0 when it is not a valid one.
int32_t ParseAlpacaDiscoveryAnswer(std::string_view datagram);

// "/management/v1/configureddevices" of Server; empty when it cannot be read.
// Entries with a missing or mistyped field are skipped.
std::vector<TAlpacaDeviceEntry> AlpacaConfiguredDevices(const TAlpacaServer& server,
                                                        int32_t timeoutMs = 3000);

// One device a chooser offers: "Name (host:port, #n)" and its ProgID.
struct TAlpacaChoice
{
    std::string Label;
    std::string ProgId;
};
// The devices of DeviceType ("Telescope", ASCII case ignored) on every server
// that answers the discovery, in the servers' order. The servers are asked at
// once, each on its own thread, within the one ListMs: a server that does
// not answer costs that time once, not once per server. Only offered:
// nothing is connected.
std::vector<TAlpacaChoice> FindAlpacaDevices(const std::string& deviceType,
                                             const TAlpacaDiscoveryOptions& options = {});

} // namespace ov
