#pragma once

#include "devices/TGlobalDevice.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TSwitch;
class TSwitchOptions;

// Switch box 1 or 2 (ObservatoryFacades.h) as the switch windows, the
// scripts and connect-all reach it. Without a driver every read gives its
// default; nothing raises "not connected".
class TGlobalSwitch final : public TGlobalDevice
{
public:
    static const TDeviceFamily kFamily;

    // Number 1 or 2: its options object, and the log prefix "(2) " of box 2.
    explicit TGlobalSwitch(int32_t number);

    // The common connect (TGlobalDevice), kind 0 simulator, 1 ASCOM, caption
    // "Switch".
    bool Connect(int32_t kind, bool direct, bool silent);
    void SetupDialog();

    // The driver's number of switches, 16 without a driver.
    int32_t SwitchCount();
    // These two write their line, driver or not, when the night log is on.
    bool SetSwitch(int32_t id, int32_t on);
    bool SetSwitchValue(int32_t id, double value);
    // Their lines, for a switch set elsewhere (the window's worker).
    void LogSetSwitch(int32_t id, int32_t on, bool ok) const;
    void LogSetSwitchValue(int32_t id, double value, bool ok) const;
    // Without a driver the output is 0 and the result false.
    bool GetSwitch(int32_t id, int32_t& state);
    bool GetSwitchValue(int32_t id, double& value);
    bool GetMinValue(int32_t id, double& value);
    bool GetMaxValue(int32_t id, double& value);
    std::string GetSwitchName(int32_t id);
    bool CanWrite(int32_t id);

    TSwitchOptions& Options() const;
    // The driver (the window's timer reads it off the GUI thread); null
    // without one.
    TSwitch* Switch() const;

protected:
    std::unique_ptr<TDeviceDriver> MakeDriver(int32_t kind) override;

private:
    int32_t number_;
};

} // namespace ov
