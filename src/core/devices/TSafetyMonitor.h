#pragma once

#include "devices/TDeviceDriver.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

// The states IsSafe answers.
constexpr int32_t SafetySafe = 1;
constexpr int32_t SafetyNotSafe = 0;
constexpr int32_t SafetyUnknown = -1;

// A safety monitor: whether it is safe to observe.
class TSafetyMonitor : public TDeviceDriver
{
public:
    // 1. Connect, 2. Disconnect (TDeviceDriver).
    virtual void SetupDialog() = 0;
    // 1 safe, 0 not safe, -1 unknown.
    virtual int32_t IsSafe() = 0;
    virtual std::string Name() = 0;
};

// A safety monitor the user trips from the keyboard: safe, unless Ctrl and
// Shift are held (not safe), with Alt as well (unknown).
class TSimulatorSafetyMonitor final : public TSafetyMonitor
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override {}
    void SetupDialog() override {}
    int32_t IsSafe() override;
    std::string Name() override { return "Orvetica.SafetyMonitor.Simulator"; }
};

// A safety monitor reached through its ASCOM (Alpaca) driver.
class TAscomSafetyMonitor final : public TSafetyMonitor
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    void SetupDialog() override;
    // -1 and an error line when the device does not answer.
    int32_t IsSafe() override;
    std::string Name() override { return ProgId; }
};

// The driver of a kind index: 0 simulator, 1 ASCOM; none for any other.
std::unique_ptr<TSafetyMonitor> MakeSafetyMonitor(int32_t kind);

} // namespace ov
