#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TAscomDriver;

// A switch box driver: numbered outputs (from 0) that are switched on and off
// or set to a value. A state is 1 on, 0 off, -1 not readable.
class TSwitch
{
public:
    TSwitch();
    virtual ~TSwitch();

    virtual bool Connect(const std::string& progId, bool direct) = 0;
    virtual void Disconnect() = 0;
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

    // The ASCOM driver object; empty for the simulator.
    std::unique_ptr<TAscomDriver> Driver;
    // Begins every log line of the driver and its facade.
    std::string LogPrefix;
    std::string ErrorText;
    std::string ProgId;
};

// The driver of a kind index: 0 simulator, 1 ASCOM; null for any other.
std::unique_ptr<TSwitch> MakeSwitch(int32_t kind);

} // namespace ov
