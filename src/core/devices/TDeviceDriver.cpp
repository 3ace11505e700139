#include "devices/TDeviceDriver.h"

#include "devices/AscomChooser.h"
#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace ov {

namespace {

void LogAscomFailure(const TDeviceDriver& driver, const TAscomDeviceKind& kind, const char* text)
{
    if (kind.LogCategory != LogNone) LogWrite(kind.LogCategory, driver.LogPrefix + text, true);
}

bool FailConnect(TDeviceDriver& driver, const TAscomDeviceKind& kind, const char* text)
{
    driver.Ascom.reset();
    driver.ErrorText = text;
    LogAscomFailure(driver, kind, text);
    return false;
}

// The ProgID to connect: the stored one, or the user's choice (empty when
// cancelled). The chooser is made only when it is asked; raises when it
// cannot be.
std::string ChooseDeviceProgId(const TAscomDeviceKind& kind, const std::string& stored, bool direct)
{
    const bool usable = stored.size() >= 4;
    if (usable && direct) return stored;
    return ChooseAscomDevice(kind.DeviceType, usable ? stored : std::string());
}

// Connects may run on a worker while the GUI thread installs.
struct TDeviceAlpacaTimeoutsStore
{
    std::mutex Lock;
    TAlpacaTimeouts Timeouts;
};

TDeviceAlpacaTimeoutsStore& DeviceAlpacaTimeoutsStore()
{
    static TDeviceAlpacaTimeoutsStore store;
    return store;
}

// Connected := false, best effort, within kAbandonedConnectMs at most.
void TellDeviceDisconnected(const TAlpacaAddress& address, TAlpacaTimeouts timeouts)
{
    timeouts.MemberMs = std::min(timeouts.MemberMs, kAbandonedConnectMs);
    TAscomDriver teller(address, timeouts);
    try {
        teller.Put("Connected", {{"Connected", AlpacaBool(false)}});
    } catch (const EAscomError&) {
    }
}

// The disconnects under way while the program ends (TExitDisconnects).
struct TExitDisconnectStore
{
    std::mutex Lock;
    int32_t Scopes = 0;
    std::vector<std::thread> Tellers;
};

TExitDisconnectStore& ExitDisconnectStore()
{
    static TExitDisconnectStore store;
    return store;
}

// False, and nothing done, unless the program ends; then the device is told
// on a thread of its own and the driver object released.
bool TellDisconnectedAside(std::unique_ptr<TAscomDriver>& ascom)
{
    TExitDisconnectStore& store = ExitDisconnectStore();
    const std::lock_guard lock(store.Lock);
    if (store.Scopes == 0) return false;
    store.Tellers.emplace_back(TellDeviceDisconnected, ascom->Address(), ascom->Timeouts());
    ascom.reset();
    return true;
}

} // namespace

TExitDisconnects::TExitDisconnects()
{
    TExitDisconnectStore& store = ExitDisconnectStore();
    const std::lock_guard lock(store.Lock);
    ++store.Scopes;
}

TExitDisconnects::~TExitDisconnects()
{
    TExitDisconnectStore& store = ExitDisconnectStore();
    std::vector<std::thread> tellers;
    {
        const std::lock_guard lock(store.Lock);
        if (--store.Scopes > 0) return;
        tellers.swap(store.Tellers);
    }
    for (std::thread& teller : tellers)
        teller.join();
}

void SetDeviceAlpacaTimeouts(const TAlpacaTimeouts& timeouts)
{
    TDeviceAlpacaTimeoutsStore& store = DeviceAlpacaTimeoutsStore();
    const std::lock_guard lock(store.Lock);
    store.Timeouts = timeouts;
}

TAlpacaTimeouts DeviceAlpacaTimeouts()
{
    TDeviceAlpacaTimeoutsStore& store = DeviceAlpacaTimeoutsStore();
    const std::lock_guard lock(store.Lock);
    return store.Timeouts;
}

TDeviceDriver::TDeviceDriver() = default;
TDeviceDriver::~TDeviceDriver() = default;

bool AscomConnectDevice(TDeviceDriver& driver, const TAscomDeviceKind& kind, const std::string& progId,
                        bool direct, const std::function<void(TAscomDriver&)>& inConnectStep)
{
    driver.ErrorText.clear();
    std::string chosen;
    try {
        chosen = ChooseDeviceProgId(kind, progId, direct);
    } catch (const std::exception&) {
        return FailConnect(driver, kind, kind.ChooserText);
    }
    if (chosen.empty()) return false;
    try {
        driver.Ascom = std::make_unique<TAscomDriver>(TAscomDriver::Create(chosen, DeviceAlpacaTimeouts()));
    } catch (const EAscomError&) {
        return FailConnect(driver, kind, kind.NotFoundText);
    }
    // A ProgID of another family's device is no device of this one.
    if (!SameTextIgnoringCase(driver.Ascom->Address().Type, kind.AlpacaType))
        return FailConnect(driver, kind, kind.NotFoundText);
    driver.ProgId = chosen;
    bool refused = false;
    const bool connected = AscomGuardedLong(driver, "Connecting ...", [&](TAscomDriver& ascom) {
        try {
            ascom.Put("Connected", {{"Connected", AlpacaBool(true)}});
        } catch (const EAscomError& e) {
            refused = e.Refused();
            throw;
        }
        if (inConnectStep) inConnectStep(ascom);
    });
    if (!connected) {
        // A device that turned our connection down took nothing to undo; on
        // a server shared with another program Connected is often the
        // device's own, and False would drop that program's connection.
        if (!refused) AscomAbandonConnect(driver);
        return FailConnect(driver, kind, kind.NotRespondingText);
    }
    return true;
}

void AscomAbandonConnect(std::unique_ptr<TAscomDriver>& ascom)
{
    if (!ascom) return;
    // A device left connected to nobody may refuse the next program that
    // asks; one that is silent or stopped must not hold the caller long.
    const TAlpacaAddress address = ascom->Address();
    const TAlpacaTimeouts timeouts = ascom->Timeouts();
    ascom.reset();
    TellDeviceDisconnected(address, timeouts);
}

void AscomAbandonConnect(TDeviceDriver& driver)
{
    AscomAbandonConnect(driver.Ascom);
}

bool AscomDisconnectDevice(TDeviceDriver& driver)
{
    // After a failed connect there is nothing left to tell.
    if (!driver.Ascom) return true;
    if (TellDisconnectedAside(driver.Ascom)) return true;
    const bool done = AscomGuarded(driver, [](TAscomDriver& ascom) {
        ascom.Put("Connected", {{"Connected", AlpacaBool(false)}});
    });
    driver.Ascom.reset();
    return done;
}

bool ShareAscomDevice(const TDeviceDriver& driver, TDeviceDriver& reader)
{
    if (!driver.Ascom) return false;
    reader.Ascom = std::make_unique<TAscomDriver>(driver.Ascom->Address(), driver.Ascom->Timeouts());
    reader.ProgId = driver.ProgId;
    reader.LogPrefix = driver.LogPrefix;
    return true;
}

void SetAscomStop(TDeviceDriver& driver, const std::atomic<bool>* stop)
{
    if (driver.Ascom) driver.Ascom->SetStop(stop);
}

void AscomSetupDialog(TDeviceDriver& driver)
{
    AscomUnguarded(driver, [](TAscomDriver& ascom) { vcl::UiServices().OpenUrl(ascom.SetupUrl()); });
}

bool AscomGuarded(TDeviceDriver& driver, const std::function<void(TAscomDriver&)>& call)
{
    if (!driver.Ascom) return false;
    try {
        call(*driver.Ascom);
        return true;
    } catch (const EAscomError&) {
        return false;
    }
}

bool AscomGuardedLong(TDeviceDriver& driver, const std::string& state,
                      const std::function<void(TAscomDriver&)>& call)
{
    if (!driver.Ascom) return false;
    const TAlpacaAddress address = driver.Ascom->Address();
    const TAlpacaTimeouts timeouts = driver.Ascom->Timeouts();
    bool done = false;
    RunLongDeviceCall(state, [&done, &call, address, timeouts](const std::atomic<bool>& stop) {
        TAscomDriver ascom(address, timeouts);
        ascom.SetStop(&stop);
        try {
            call(ascom);
            done = true;
        } catch (const EAscomError&) {
        }
    });
    return done;
}

void AscomUnguarded(TDeviceDriver& driver, const std::function<void(TAscomDriver&)>& call)
{
    if (!driver.Ascom) throw EAscomError("Connected", "not connected");
    call(*driver.Ascom);
}

} // namespace ov
