#pragma once

#include "base/TickTimer.h"

#include <cstdint>
#include <memory>

namespace ov {

class TSafetyMonitor;

// The safety monitor as its window, the scripts and connect-all reach it.
// IsSafe logs a change between safe and not safe at the first poll after it,
// and repeats a lasting state every 120 s (safe) or 30 s (not safe).
class TGlobalSafetyMonitor
{
public:
    TGlobalSafetyMonitor();
    ~TGlobalSafetyMonitor();
    TGlobalSafetyMonitor(const TGlobalSafetyMonitor&) = delete;
    TGlobalSafetyMonitor& operator=(const TGlobalSafetyMonitor&) = delete;

    // Kind 0 simulator, 1 ASCOM; true at once when a driver exists.
    bool Connect(int32_t kind, bool direct, bool silent);
    void Disconnect();
    bool HasDriver() const { return driver_ != nullptr; }
    bool IsConnected() const { return driver_ != nullptr; }
    void SetupDialog();
    bool IsAscom() const;
    // 1 safe, 0 not safe, -1 unknown (also without a driver, unlogged).
    int32_t IsSafe();

    TSafetyMonitor* Driver() const { return driver_.get(); }

private:
    std::unique_ptr<TSafetyMonitor> driver_;
    // Kept across connects: a reconnect does not repeat a recent line.
    TTickTimer safe_;
    TTickTimer notSafe_;
};

} // namespace ov
