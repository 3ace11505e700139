/*
 * Hands out the state of one safety monitor driver and writes it to the log at a limited rate. A
 * state passes through TakeState whether IsSafe asked the driver or a caller brought it along. Two
 * timers, one for safe and one for not safe, decide if a line is due, and starting one invalidates
 * the other. An unknown state is returned unlogged and leaves both timers as they were.
 */
#include "devices/TGlobalSafetyMonitor.h"

#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TSafetyMonitor.h"

namespace ov {

namespace {

constexpr int32_t kSafeLogMs = 120000;
constexpr int32_t kNotSafeLogMs = 30000;

} // namespace

const TDeviceFamily TGlobalSafetyMonitor::kFamily{"SafetyMonitor", LogSafetyMonitor};

TGlobalSafetyMonitor::TGlobalSafetyMonitor() : TGlobalDevice(kFamily, 1)
{
    safe_.Invalidate();
    notSafe_.Invalidate();
}

TSafetyMonitor* TGlobalSafetyMonitor::Monitor() const
{
    return static_cast<TSafetyMonitor*>(Driver());
}

std::unique_ptr<TDeviceDriver> TGlobalSafetyMonitor::MakeDriver(int32_t kind)
{
    return MakeSafetyMonitor(kind);
}

bool TGlobalSafetyMonitor::Connect(int32_t kind, bool direct, bool silent)
{
    return ConnectCommon(kind, direct, silent, GlobalOptions.SafetyMonitor.AscomName);
}

void TGlobalSafetyMonitor::SetupDialog()
{
    if (TSafetyMonitor* monitor = Monitor()) monitor->SetupDialog();
}

int32_t TGlobalSafetyMonitor::IsSafe()
{
    TSafetyMonitor* monitor = Monitor();
    if (!monitor) return SafetyUnknown;
    return TakeState(monitor->IsSafe());
}

int32_t TGlobalSafetyMonitor::TakeState(int32_t state)
{
    // Safe logged at 0 s stays quiet at 100 s. Not safe at 101 s logs at once, and safe again at
    // 105 s logs too, because the line between them invalidated safe_.
    if (state == SafetySafe && !safe_.Within(kSafeLogMs, nullptr)) {
        safe_.Start(nullptr);
        notSafe_.Invalidate();
        Log("Status: Safe");
    } else if (state == SafetyNotSafe && !notSafe_.Within(kNotSafeLogMs, nullptr)) {
        notSafe_.Start(nullptr);
        safe_.Invalidate();
        Log("Status: NOT SAFE");
    }
    return state;
}

} // namespace ov
