#pragma once

#include "devices/TSafetyMonitor.h"

namespace ov {

// A safety monitor the user can trip from the keyboard: safe, unless Ctrl
// and Shift are held (not safe), with Alt as well (unknown).
class TSimulatorSafetyMonitor final : public TSafetyMonitor
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override {}
    void SetupDialog() override {}
    int32_t IsSafe() override;
    std::string Name() override { return "Orvetica.SafetyMonitor.Simulator"; }
};

} // namespace ov
