#pragma once

#include "devices/TDeviceDriver.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ov {

// A switch box: numbered outputs (from 0) that are switched on and off or set
// to a value between the switch's minimum and maximum. A state is 1 on, 0
// off, -1 not readable.
class TSwitch : public TDeviceDriver
{
public:
    // 1. Connect, 2. Disconnect (TDeviceDriver).
    virtual void SetupDialog() = 0;
    virtual bool SetSwitch(int32_t id, bool on) = 0;
    virtual bool GetSwitch(int32_t id, int32_t& state) = 0;
    virtual bool SetSwitchValue(int32_t id, double value) = 0;
    virtual bool GetSwitchValue(int32_t id, double& value) = 0;
    virtual bool MaxSwitchValue(int32_t id, double& value) = 0;
    virtual bool MinSwitchValue(int32_t id, double& value) = 0;
    virtual std::string GetSwitchName(int32_t id) = 0;
    virtual bool CanWrite(int32_t id) = 0;
    // The number of switches.
    virtual int32_t MaxSwitch() = 0;
};

// The values of one simulated switch box.
using TSwitchBank = std::array<double, 16>;

// The two process-wide banks: 1 for the switch box without a log prefix,
// 2 for the other. They keep their values across connects.
TSwitchBank& SimulatedSwitchBank(int32_t number);
// Both banks as at program start: bank 1 has switches 1, 4, 6 and 9 on,
// bank 2 switches 2, 5, 7 and 10.
void ResetSimulatedSwitchBanks();

// A switch box in memory: sixteen writable switches from 0 to 1.
class TSimulatorSwitch final : public TSwitch
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override {}
    void SetupDialog() override {}
    bool SetSwitch(int32_t id, bool on) override;
    bool GetSwitch(int32_t id, int32_t& state) override;
    bool SetSwitchValue(int32_t id, double value) override;
    bool GetSwitchValue(int32_t id, double& value) override;
    bool MaxSwitchValue(int32_t id, double& value) override;
    bool MinSwitchValue(int32_t id, double& value) override;
    std::string GetSwitchName(int32_t id) override;
    bool CanWrite(int32_t) override { return true; }
    int32_t MaxSwitch() override { return 16; }

private:
    TSwitchBank& Bank() const;
};

// A switch box reached through its ASCOM (Alpaca) driver. Every failed member
// but MaxSwitch and SetupDialog gives its default and a prefixed log line.
class TAscomSwitch final : public TSwitch
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    void SetupDialog() override;
    bool SetSwitch(int32_t id, bool on) override;
    bool GetSwitch(int32_t id, int32_t& state) override;
    bool SetSwitchValue(int32_t id, double value) override;
    bool GetSwitchValue(int32_t id, double& value) override;
    bool MaxSwitchValue(int32_t id, double& value) override;
    bool MinSwitchValue(int32_t id, double& value) override;
    std::string GetSwitchName(int32_t id) override;
    bool CanWrite(int32_t id) override;
    // Raises when the device does not answer.
    int32_t MaxSwitch() override;

private:
    // Runs Call; a failure writes prefix + Line with the error flag and gives false.
    bool Guarded(const char* line, const std::function<void(TAscomDriver&)>& call);
};

// The driver of a kind index: 0 simulator, 1 ASCOM; none for any other.
std::unique_ptr<TSwitch> MakeSwitch(int32_t kind);

} // namespace ov
