#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TSwitch;
class TSwitchOptions;

// Switch box 1 or 2 as the switch windows, the scripts and connect-all reach
// it. Without a driver every read gives its default; nothing raises "not
// connected".
class TGlobalSwitch
{
public:
    // Number 1 or 2: its options object, and the log prefix "(2) " of box 2.
    explicit TGlobalSwitch(int32_t number);
    ~TGlobalSwitch();
    TGlobalSwitch(const TGlobalSwitch&) = delete;
    TGlobalSwitch& operator=(const TGlobalSwitch&) = delete;

    // Kind 0 simulator, 1 ASCOM; true at once when a driver exists.
    bool Connect(int32_t kind, bool direct, bool silent);
    void Disconnect();
    bool HasDriver() const { return driver_ != nullptr; }
    bool IsConnected() const { return driver_ != nullptr; }
    void SetupDialog();
    bool IsAscom() const;

    // The driver's number of switches, 16 without a driver.
    int32_t SwitchCount();
    bool SetSwitch(int32_t id, int32_t on);
    bool SetSwitchValue(int32_t id, double value);
    bool GetSwitch(int32_t id, int32_t& state);
    bool GetSwitchValue(int32_t id, double& value);
    bool GetMinValue(int32_t id, double& value);
    bool GetMaxValue(int32_t id, double& value);
    std::string GetSwitchName(int32_t id);
    bool CanWrite(int32_t id);

    TSwitch* Driver() const { return driver_.get(); }
    TSwitchOptions& Options() const;
    const std::string& Prefix() const { return prefix_; }

private:
    void Log(const std::string& text, bool isError = false) const;

    int32_t number_;
    std::string prefix_;
    std::unique_ptr<TSwitch> driver_;
};

} // namespace ov
