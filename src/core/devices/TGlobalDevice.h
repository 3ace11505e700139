#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ov {

class TDeviceDriver;

// What a facade tells of its family: the caption of its error box ("Focuser")
// and the category of its log lines (LogNone: it writes none).
struct TDeviceFamily
{
    const char* Caption;
    uint8_t LogCategory;
};

// "(n) " for facade number n above 1, else empty: it begins every log line of
// that facade and of its driver.
std::string DevicePrefix(int32_t number);

// The facade of one observatory device: it owns at most one driver, a
// connected one, and is the only way in for windows and scripts. Each family
// derives its facade from it (TGlobalFocuser, TGlobalRotator, ...), makes its
// drivers in MakeDriver through the family's factory and reaches the driver
// through Driver() cast to its family's class. The destructor disconnects.
class TGlobalDevice
{
public:
    // Number 1 or 2 for the families with two facades (the prefix), else 1.
    TGlobalDevice(const TDeviceFamily& family, int32_t number);
    virtual ~TGlobalDevice();
    TGlobalDevice(const TGlobalDevice&) = delete;
    TGlobalDevice& operator=(const TGlobalDevice&) = delete;

    // When a driver exists: its Disconnect, then it is freed and
    // prefix + "Disconnected" logged.
    void Disconnect();
    bool HasDriver() const { return driver_ != nullptr; }
    bool IsConnected() const { return HasDriver(); }
    // The driver reaches an ASCOM device.
    bool IsAscom() const;
    const std::string& Prefix() const { return prefix_; }

protected:
    // The common connect of the focuser, rotator, switch box, weather
    // station and safety monitor:
    // 1. a driver exists: true, whatever Kind;
    // 2. the family's driver of Kind (MakeDriver); none: false;
    // 3. the driver gets the prefix and connects to AscomName with Direct;
    // 4. connected: an ASCOM driver's ProgID goes into AscomName and
    //    prefix + "Connected: " + ProgID is logged, else
    //    prefix + "Connected: " + ConnectedName();
    // 5. failed: unless Silent the error box (family caption, the driver's
    //    error text) or, for an empty text, a beep; then Disconnect.
    // A driver's Connect that raises is disconnected and freed before the
    // exception goes on.
    bool ConnectCommon(int32_t kind, bool direct, bool silent, std::string& ascomName);
    // The family's factory.
    virtual std::unique_ptr<TDeviceDriver> MakeDriver(int32_t kind) = 0;
    // How a connected driver other than ASCOM is named in the log.
    virtual std::string ConnectedName() const { return "Simulator"; }
    // Prefix + Text into the family's log category (nothing for LogNone).
    void Log(std::string_view text, bool isError = false) const;
    // Installs a connected driver (the cover's and the dome's own connects).
    void Adopt(std::unique_ptr<TDeviceDriver> driver);

    TDeviceDriver* Driver() const { return driver_.get(); }
    const TDeviceFamily& Family() const { return family_; }

private:
    TDeviceFamily family_;
    std::string prefix_;
    std::unique_ptr<TDeviceDriver> driver_;
};

} // namespace ov
