#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TAscomDriver;

// The states IsSafe answers.
constexpr int32_t SafetySafe = 1;
constexpr int32_t SafetyNotSafe = 0;
constexpr int32_t SafetyUnknown = -1;

// A safety monitor driver: whether it is safe to observe.
class TSafetyMonitor
{
public:
    TSafetyMonitor();
    virtual ~TSafetyMonitor();

    virtual bool Connect(const std::string& progId, bool direct) = 0;
    virtual void Disconnect() = 0;
    virtual void SetupDialog() = 0;
    // 1 safe, 0 not safe, -1 unknown.
    virtual int32_t IsSafe() = 0;
    virtual std::string Name() = 0;

    // The ASCOM driver object; empty for the simulator.
    std::unique_ptr<TAscomDriver> Driver;
    std::string ErrorText;
    std::string ProgId;
};

// The driver of a kind index: 0 simulator, 1 ASCOM; null for any other.
std::unique_ptr<TSafetyMonitor> MakeSafetyMonitor(int32_t kind);

} // namespace ov
