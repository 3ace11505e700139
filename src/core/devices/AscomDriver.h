#pragma once

#include "platform/HttpClient.h"
#include "vcl/EOrvetica.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov {

// A failed call of an ASCOM member: the member's name and the cause (no
// answer, an HTTP error, a malformed answer, the device's own error).
class EAscomError : public EOrvetica
{
public:
    EAscomError(std::string member, std::string cause, bool deviceAnswered = false)
        : EOrvetica(member + ": " + cause), Member(std::move(member)), Cause(std::move(cause)),
          DeviceAnswered(deviceAnswered)
    {
    }
    std::string Member;
    std::string Cause;
    // The device answered with an error of its own (ErrorNumber): it is
    // there, the member is refused ("not implemented", ...).
    bool DeviceAnswered = false;
    // Nothing came back at all (no connection, a time-out, a stop): the
    // device may be gone. An answer that could not be used is not this.
    bool NoAnswer = false;
    // The device's ErrorNumber when DeviceAnswered, else 0.
    int64_t ErrorNumber = 0;
    // The HTTP status of an answer other than 200, else 0.
    int32_t HttpStatus = 0;
    // The device answered and turned the call down: an ErrorNumber or an
    // HTTP error status. It took nothing of the call.
    bool Refused() const { return DeviceAnswered || HttpStatus != 0; }
};

// The ErrorNumber of a member the device does not have.
inline constexpr int64_t kAlpacaNotImplemented = 0x400;

// Where an Alpaca device lives. Its ProgID, the name the options store, is
// "Alpaca." + type + "." + number + "@" + host + ":" + port
// ("Alpaca.telescope.0@127.0.0.1:11111").
struct TAlpacaAddress
{
    std::string Type; // lower case: "telescope", "focuser", ...
    int32_t Number = 0;
    std::string Host;
    int32_t Port = 0;
};

// False for anything but a well-formed ProgID: the type a word of letters,
// the number 0..2^31-1, a host of letters, digits, '.', '-' (or a bracketed
// IPv6 address), the port 1..65535.
bool ParseAlpacaProgId(std::string_view progId, TAlpacaAddress& address);
std::string AlpacaProgId(const TAlpacaAddress& address);

// How long the driver waits: for the connection, for an ordinary member, and
// for the members that return only when the mount has arrived.
struct TAlpacaTimeouts
{
    int32_t ConnectMs = 3000;
    int32_t MemberMs = 10000;
    int32_t LongMs = 600000;
};

// The parameters of one call, by their Alpaca names, already as text.
using TAlpacaParams = std::vector<std::pair<std::string, std::string>>;
// The wire forms: "True"/"False", and numbers with "." and 17 significant
// digits, whatever the locale.
std::string AlpacaBool(bool value);
std::string AlpacaNumber(double value);
std::string AlpacaNumber(int32_t value);

// How the GUI thread waits for a device call that can take minutes (a park,
// a search for home, a synchronous slew, a connect): Begin shows State and a
// way to stop, Pump lets the windows run for a moment and answers true once
// the user asked to stop, End takes the display away.
//
// Idle, when installed, lets the windows draw and their timers run for a
// moment while holding the user's clicks and keys back: an ordinary member
// asked on the thread that installed the wait runs on a worker too, and for
// its first second the caller only idles, so a quick answer shows no window.
struct TLongCallWait
{
    std::function<void(const std::string& state)> Begin;
    std::function<bool()> Pump;
    std::function<void()> End;
    std::function<void()> Idle;
};

// Installed by the windowed program on its GUI thread, the only thread that
// pumps. Without one (tests, headless runs) a long call runs on the caller's
// thread.
void SetLongCallWait(TLongCallWait wait);

// Runs Call on a worker thread while the caller's thread pumps through the
// installed wait, and returns once Call has returned; an exception of Call
// is raised here. Called on such a worker, it runs Call there at once. Call gets the stop flag it must hand
// to its transfers: a stop ends it within about a second. Call must own what it uses (the windows run
// meanwhile and may close the device).
//
//   RunLongDeviceCall("Parking ...", [&](const std::atomic<bool>& stop) {
//       client.Stop = &stop;
//       reply = client.PutForm(url, body, timeout);
//   });
// A long call is running: the code that started it waits in its pump, so the
// windows it works on must not be closed yet.
bool LongDeviceCallRunning();
void RunLongDeviceCall(const std::string& state,
                       const std::function<void(const std::atomic<bool>& stop)>& call);
// How long an ordinary member asked on the pumping thread runs before the
// wait shows its state and a way to stop.
constexpr int32_t kQuietDeviceCallMs = 1000;
// As RunLongDeviceCall for an ordinary member: on the thread that installed
// a wait with Idle, Call runs on a worker while this thread idles, and once
// it has lasted kQuietDeviceCallMs the wait shows State and pumps as for a
// long call; an exception of Call is raised here. Elsewhere (a worker, a
// headless run, no Idle) it returns false without running Call: the caller
// asks the device itself.
bool RunDeviceCallAside(const std::string& state,
                        const std::function<void(const std::atomic<bool>& stop)>& call);
// Runs Call on this thread, a worker of the caller's own that nobody waits
// for in a pump: the long calls made inside it run here at once, under Stop,
// as on RunLongDeviceCall's own worker.
void RunLongCallsHere(const std::atomic<bool>& stop, const std::function<void()>& call);

// The late-bound driver object of one device: property reads, property
// writes and method calls by member name over the Alpaca protocol. Every
// call raises EAscomError on a transport failure or time-out, an HTTP status
// other than 200, a body over 1 MiB or not a JSON object, an ErrorNumber
// other than 0, or a missing or mistyped Value. The members that can take
// minutes (the connect, park, findhome, synchronous slews) run through
// RunLongDeviceCall.
//
//   TAscomDriver scope(TAscomDriver::Create("Alpaca.telescope.0@127.0.0.1:11111"));
//   scope.Put("Connected", {{"Connected", AlpacaBool(true)}});
//   double ra = scope.GetDouble("RightAscension");
class TAscomDriver
{
public:
    // Raises EAscomError ("create") for a malformed ProgID.
    static TAscomDriver Create(std::string_view progId, const TAlpacaTimeouts& timeouts = {});
    TAscomDriver(TAlpacaAddress address, const TAlpacaTimeouts& timeouts);
    TAscomDriver(TAscomDriver&&) = default;

    const TAlpacaAddress& Address() const { return address_; }
    std::string ProgId() const { return AlpacaProgId(address_); }

    bool GetBool(std::string_view member, const TAlpacaParams& params = {});
    int32_t GetInt(std::string_view member, const TAlpacaParams& params = {});
    double GetDouble(std::string_view member, const TAlpacaParams& params = {});
    std::string GetText(std::string_view member, const TAlpacaParams& params = {});
    // A property write or a method call; a Value in the answer is ignored.
    void Put(std::string_view member, const TAlpacaParams& params = {});
    // A method call that answers text (CommandString).
    std::string PutText(std::string_view member, const TAlpacaParams& params);
    // The URL of the device's own setup page (what SetupDialog opens).
    std::string SetupUrl() const;
    const TAlpacaTimeouts& Timeouts() const { return timeouts_; }
    // While set and true, the call in flight (a long member's own transfer
    // excepted) ends within about a second as a failed call.
    void SetStop(const std::atomic<bool>* stop) { http_->Stop = stop; }

    // What a call expects as its Value.
    enum class TValueKind : uint8_t
    {
        None,
        Bool,
        Int,
        Double,
        Text,
    };
    struct TValue
    {
        bool Bool = false;
        int32_t Int = 0;
        double Double = 0.0;
        std::string Text;
    };

private:
    TValue Invoke(bool put, std::string_view member, const TAlpacaParams& params, TValueKind kind);
    std::string BaseUrl() const;
    int32_t TimeoutFor(std::string_view member) const;

    TAlpacaAddress address_;
    TAlpacaTimeouts timeouts_;
    std::unique_ptr<platform::THttpClient> http_;
};

// UTCDate's text (ISO 8601, "2026-12-15T21:30:00.5Z") as a date-time value;
// false when it is not such a text.
bool ParseAlpacaUtcDate(std::string_view text, double& dateTime);

// The ClientID every request of this process carries (random, fixed for the
// run), and the next ClientTransactionID (1, 2, ...).
uint32_t AlpacaClientId();
uint32_t NextAlpacaTransactionId();

} // namespace ov
