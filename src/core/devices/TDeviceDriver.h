#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ov {

class TAscomDriver;
struct TAlpacaTimeouts;

// The root of the driver classes of the observatory device families
// (focuser, rotator, switch box, cover/calibrator, weather station, safety
// monitor, dome). Each family derives its abstract driver from it and
// declares its own operations after Connect and Disconnect, in the order of
// its dispatch table; a family's drivers are made by its factory
// (MakeFocuser, MakeRotator, ...: kind index to driver, none for an unknown
// index) and reached only through the family's facade (TGlobalDevice).
class TDeviceDriver
{
public:
    TDeviceDriver();
    virtual ~TDeviceDriver();
    TDeviceDriver(const TDeviceDriver&) = delete;
    TDeviceDriver& operator=(const TDeviceDriver&) = delete;

    // 1. True when connected; otherwise ErrorText says why (empty when the
    // user cancelled the chooser).
    virtual bool Connect(const std::string& progId, bool direct) = 0;
    // 2.
    virtual void Disconnect() = 0;

    // The ASCOM driver object; empty for the other drivers.
    std::unique_ptr<TAscomDriver> Ascom;
    // Why the last connect failed.
    std::string ErrorText;
    // The ASCOM driver's ProgID, else whatever the caller passed.
    std::string ProgId;
    // Begins every log line (focusers and switch boxes number 2: "(2) ").
    std::string LogPrefix;
};

// What an ASCOM driver of one family connects as.
struct TAscomDeviceKind
{
    // The chooser's device type: "Focuser", "Rotator", ...
    const char* DeviceType;
    // The Alpaca device type a ProgID must name: "focuser", "rotator", ...
    const char* AlpacaType;
    // Why a connect failed: at the chooser, at creating the driver object
    // (a ProgID that names no device of this family), at the connection.
    const char* ChooserText;
    const char* NotFoundText;
    const char* NotRespondingText;
    // The log category of the failure lines (prefix + text, error flag);
    // LogNone writes none.
    uint8_t LogCategory;
};

// The time-outs the driver objects of AscomConnectDevice are made with: the
// program keeps TAlpacaTimeouts' own; tests shorten them to meet a silent
// device in seconds, and put TAlpacaTimeouts{} back.
void SetDeviceAlpacaTimeouts(const TAlpacaTimeouts& timeouts);
TAlpacaTimeouts DeviceAlpacaTimeouts();

// The connect every ASCOM driver of the observatory families shares: the
// error text cleared; the ProgID taken as stored when Direct is set and it
// has 4 characters or more, else from the chooser (preselected with it when
// it has); an empty choice fails with an empty error text; the driver object
// made with DeviceAlpacaTimeouts and its ProgID kept in Driver.ProgId; then,
// in one guarded step run as AscomGuardedLong does, Connected := true and
// InConnectStep (which must own what it writes till the connect returns). A
// failure empties Driver.Ascom; one of that step abandons the connect
// (AscomAbandonConnect), unless the device refused Connected := true itself.
bool AscomConnectDevice(TDeviceDriver& driver, const TAscomDeviceKind& kind, const std::string& progId,
                        bool direct, const std::function<void(TAscomDriver&)>& inConnectStep = {});
// Connected := false and the driver object released, even when the write
// failed; false when it failed (true without a driver object: nothing to
// tell). While the program ends (TExitDisconnects) the write goes out aside
// and this returns true at once.
bool AscomDisconnectDevice(TDeviceDriver& driver);
// For a connect given up once Connected := true has gone out (a failed or
// stopped read of the connect, no answer to the write itself: the device may
// have taken it; not a write the device refused, EAscomError::Refused): the
// device is told Connected := false once, best effort and within
// kAbandonedConnectMs at most, and the driver object released. Nothing
// without a driver object.
constexpr int32_t kAbandonedConnectMs = 2000;
void AscomAbandonConnect(std::unique_ptr<TAscomDriver>& ascom);
void AscomAbandonConnect(TDeviceDriver& driver);

// Gives Reader, a driver object not connected, a connection of its own to
// Driver's ASCOM device (same address, time-outs, ProgID and log prefix),
// for reads on another thread beside Driver's own calls. It holds no
// connect of its own: dropping it disconnects nothing. False (Reader left
// alone) when Driver has no driver object.
bool ShareAscomDevice(const TDeviceDriver& driver, TDeviceDriver& reader);
// While set and true, the transfer in flight on the driver object ends
// (within about a second) as a failed call.
void SetAscomStop(TDeviceDriver& driver, const std::atomic<bool>* stop);
// Stop set for one call on a worker and cleared however the call ends, so
// the driver object never keeps a flag that dies with its worker.
class TAscomStopScope
{
public:
    TAscomStopScope(TDeviceDriver& driver, const std::atomic<bool>& stop) : driver_(driver)
    {
        SetAscomStop(driver_, &stop);
    }
    ~TAscomStopScope() { SetAscomStop(driver_, nullptr); }
    TAscomStopScope(const TAscomStopScope&) = delete;
    TAscomStopScope& operator=(const TAscomStopScope&) = delete;

private:
    TDeviceDriver& driver_;
};

// A reader of Driver when it is a TAscomKind with a driver object (see
// ShareAscomDevice), else null: such a device is read where it is asked.
//   std::shared_ptr<TAscomRotator> reader = AscomReaderOf<TAscomRotator>(rotator);
template <typename TAscomKind> std::shared_ptr<TAscomKind> AscomReaderOf(TDeviceDriver* driver)
{
    auto* ascom = dynamic_cast<TAscomKind*>(driver);
    if (ascom == nullptr) return nullptr;
    auto reader = std::make_shared<TAscomKind>();
    if (!ShareAscomDevice(*ascom, *reader)) return nullptr;
    return reader;
}

// Opens the device's own setup page (what SetupDialog shows); raises
// EAscomError when there is no driver object.
void AscomSetupDialog(TDeviceDriver& driver);

// Runs Call on the driver object: false when it fails (an EAscomError, or
// no driver object at all).
bool AscomGuarded(TDeviceDriver& driver, const std::function<void(TAscomDriver&)>& call);
// As AscomGuarded, but on a connection of its own to the same device, off
// this thread behind the installed long-call wait (State and a Stop), so a
// device that does not answer holds no window. Call runs on the worker and
// must own what it writes till this returns.
bool AscomGuardedLong(TDeviceDriver& driver, const std::string& state,
                      const std::function<void(TAscomDriver&)>& call);
// Runs Call on the driver object, passing its failure on; raises
// EAscomError when there is no driver object.
void AscomUnguarded(TDeviceDriver& driver, const std::function<void(TAscomDriver&)>& call);

// The program ends while one lives: each AscomDisconnectDevice hands its
// Connected := false to a thread of its own, bounded as an abandoned connect
// (kAbandonedConnectMs), and returns at once; the end of the outermost scope
// waits for all of them. The devices are told together, so the program ends
// within about that bound however many of them are silent, and a device that
// answers still hears it.
//
//   { const TExitDisconnects exiting; FreeObservatoryFacades(); }
class TExitDisconnects
{
public:
    TExitDisconnects();
    ~TExitDisconnects();
    TExitDisconnects(const TExitDisconnects&) = delete;
    TExitDisconnects& operator=(const TExitDisconnects&) = delete;
};

} // namespace ov
