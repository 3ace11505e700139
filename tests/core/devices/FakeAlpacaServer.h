#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ov::test {

// An Alpaca telescope server on 127.0.0.1 (a free port) inside the test
// process. GET answers the member's value (SetValue, JSON text; members
// without one answer ErrorNumber 0x400 "not implemented"); PUT answers
// success and, for a property write, takes the written value as the
// member's new value. Every request is logged without the client's
// identification fields; Faults make one member fail in one way.
class TFakeAlpacaServer
{
public:
    enum class TFault
    {
        None,
        ErrorNumber, // ErrorNumber 0x400
        DeviceError, // ErrorNumber 0x4FF, an error of the device's own
        Http500,
        Stall, // answers after StallMs
        // ErrorNumber 0x400 after StallMs: a device silent past an ordinary
        // member's time-out that finally refuses a long one
        StallThenError,
        Malformed,   // not JSON
        Huge,        // a 2 MiB body
        WrongType,   // Value a text
        Http500Once, // HTTP 500 to the next request, then answers as before
    };

    struct TRequest
    {
        std::string Method;
        std::string Member; // lower case
        std::map<std::string, std::string> Params;
        uint32_t ClientId = 0;
        uint32_t TransactionId = 0;
    };

    TFakeAlpacaServer();
    ~TFakeAlpacaServer();

    int Port() const { return port_; }
    std::string ProgId(int32_t number = 0) const;
    // The ProgID of a device of another Alpaca type ("focuser") on this
    // server, which answers for every type alike.
    std::string ProgId(int32_t number, const std::string& type) const;

    void SetValue(const std::string& member, const std::string& json);
    // Sets the capability members ("CanPulseGuide" ...) named true, the
    // others false.
    void SetCapabilities(const std::vector<std::string>& trueOnes);
    void SetFault(const std::string& member, TFault fault);
    int32_t StallMs = 600;

    // A request the server held (Stall, StallThenError): from when it began
    // holding it to when it answered, End time_point::max() until then.
    struct TStall
    {
        std::string Member; // lower case
        std::chrono::steady_clock::time_point Begin;
        std::chrono::steady_clock::time_point End = std::chrono::steady_clock::time_point::max();
        bool Answered() const { return End != std::chrono::steady_clock::time_point::max(); }
    };

    std::vector<TRequest> Requests() const;
    // How many PUT connected requests asked for Connected=Value ("True",
    // "False") since the last ClearRequests.
    int32_t ConnectedWrites(const std::string& value) const;
    // The holds since the last ClearRequests, in the order they began.
    std::vector<TStall> Stalls() const;
    // "METHOD member Name=value ..." a line, requests of Skip ("canmoveaxis")
    // left out.
    std::string Log(const std::vector<std::string>& skip = {}) const;
    void ClearRequests();

    // The body of /management/v1/configureddevices.
    std::string Devices = "{\"Value\":[],\"ErrorNumber\":0}";

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
    int port_ = 0;
};

} // namespace ov::test
