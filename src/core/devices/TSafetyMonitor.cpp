/*
 * Answers whether it is safe to observe, either from keys held on the keyboard or from an ASCOM
 * device. Both drivers give one of three states, and a failed device query comes out as unknown,
 * so a caller must not treat the answer as a plain yes or no: -1 would count as true. The
 * simulator keeps no state between calls and looks at the keys afresh each time.
 */
#include "devices/TSafetyMonitor.h"

#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"
#include "vcl/KeyCodes.h"
#include "vcl/UiServices.h"

namespace ov {

namespace {

constexpr TAscomDeviceKind kAscomSafetyMonitorKind{"SafetyMonitor",
                                                   "safetymonitor",
                                                   "ASCOM driver not found.",
                                                   "ASCOM safety monitor not found.",
                                                   "ASCOM safety monitor is not responding.",
                                                   LogSafetyMonitor};

} // namespace

bool TSimulatorSafetyMonitor::Connect(const std::string& progId, bool)
{
    ErrorText.clear();
    ProgId = progId;
    return true;
}

int32_t TSimulatorSafetyMonitor::IsSafe()
{
    vcl::IUiServices& ui = vcl::UiServices();
    // Alt is looked at only once Ctrl and Shift are both down, so Alt alone, or with just one of
    // them, still answers safe.
    if (!ui.IsKeyDown(vcl::VK_CONTROL) || !ui.IsKeyDown(vcl::VK_SHIFT)) return SafetySafe;
    return ui.IsKeyDown(vcl::VK_MENU) ? SafetyUnknown : SafetyNotSafe;
}

bool TAscomSafetyMonitor::Connect(const std::string& progId, bool direct)
{
    return AscomConnectDevice(*this, kAscomSafetyMonitorKind, progId, direct);
}

void TAscomSafetyMonitor::Disconnect()
{
    if (!AscomDisconnectDevice(*this))
        LogWrite(LogSafetyMonitor, "ASCOM exception during disconnection", true);
}

void TAscomSafetyMonitor::SetupDialog()
{
    AscomSetupDialog(*this);
}

int32_t TAscomSafetyMonitor::IsSafe()
{
    // This starting value is never the answer by itself: it is looked at only when the guarded
    // call succeeded, so a failure cannot pass for "not safe".
    bool safe = false;
    if (AscomGuarded(*this, [&](TAscomDriver& d) { safe = d.GetBool("IsSafe"); }))
        return safe ? SafetySafe : SafetyNotSafe;
    LogWrite(LogSafetyMonitor, "ASCOM exception while reading the Safe status", true);
    return SafetyUnknown;
}

std::unique_ptr<TSafetyMonitor> MakeSafetyMonitor(int32_t kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<TSimulatorSafetyMonitor>();
    case 1:
        return std::make_unique<TAscomSafetyMonitor>();
    default:
        // The caller has to test for null before using the driver.
        return nullptr;
    }
}

} // namespace ov
