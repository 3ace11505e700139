#pragma once

#include "base/TickTimer.h"
#include "devices/TGlobalDevice.h"

#include <cstdint>
#include <memory>

namespace ov {

class TSafetyMonitor;

// The safety monitor (ObservatoryFacades.h) as its window, the scripts and
// connect-all reach it. IsSafe logs a change between safe and not safe at the
// first poll after it, and repeats a lasting state every 120 s (safe) or
// 30 s (not safe).
class TGlobalSafetyMonitor final : public TGlobalDevice
{
public:
    static const TDeviceFamily kFamily;

    TGlobalSafetyMonitor();

    // The common connect (TGlobalDevice), kind 0 simulator, 1 ASCOM, caption
    // "SafetyMonitor".
    bool Connect(int32_t kind, bool direct, bool silent);
    void SetupDialog();
    // 1 safe, 0 not safe, -1 unknown (also without a driver, unlogged).
    int32_t IsSafe();
    // A state read elsewhere (the window reads off the GUI thread), logged
    // as IsSafe logs its own; returns it.
    int32_t TakeState(int32_t state);
    // The driver; null without one.
    TSafetyMonitor* Monitor() const;

protected:
    std::unique_ptr<TDeviceDriver> MakeDriver(int32_t kind) override;

private:
    // Kept across connects: a reconnect does not repeat a recent line.
    TTickTimer safe_;
    TTickTimer notSafe_;
};

} // namespace ov
