#include "devices/TGlobalSafetyMonitor.h"

#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TAscomSafetyMonitor.h"
#include "vcl/MessageBoxes.h"

namespace ov {

namespace {

constexpr int32_t kSafeLogMs = 120000;
constexpr int32_t kNotSafeLogMs = 30000;

} // namespace

TGlobalSafetyMonitor::TGlobalSafetyMonitor()
{
    safe_.Invalidate();
    notSafe_.Invalidate();
}

TGlobalSafetyMonitor::~TGlobalSafetyMonitor()
{
    Disconnect();
}

bool TGlobalSafetyMonitor::Connect(int32_t kind, bool direct, bool silent)
{
    if (driver_) return true;
    driver_ = MakeSafetyMonitor(kind);
    if (!driver_) return false;
    TSafetyMonitorOptions& options = GlobalOptions.SafetyMonitor;
    if (driver_->Connect(options.AscomName, direct)) {
        if (IsAscom()) {
            options.AscomName = driver_->ProgId;
            LogWrite(LogSafetyMonitor, "Connected: " + driver_->ProgId, false);
        } else {
            LogWrite(LogSafetyMonitor, "Connected: Simulator", false);
        }
        return true;
    }
    if (!silent) {
        if (driver_->ErrorText.empty())
            vcl::Beep();
        else
            vcl::ShowErrorBox("SafetyMonitor", driver_->ErrorText);
    }
    Disconnect();
    return false;
}

void TGlobalSafetyMonitor::Disconnect()
{
    if (!driver_) return;
    driver_->Disconnect();
    driver_.reset();
    LogWrite(LogSafetyMonitor, "Disconnected", false);
}

void TGlobalSafetyMonitor::SetupDialog()
{
    if (driver_) driver_->SetupDialog();
}

bool TGlobalSafetyMonitor::IsAscom() const
{
    return dynamic_cast<const TAscomSafetyMonitor*>(driver_.get()) != nullptr;
}

int32_t TGlobalSafetyMonitor::IsSafe()
{
    if (!driver_) return SafetyUnknown;
    const int32_t state = driver_->IsSafe();
    if (state == SafetySafe && !safe_.Within(kSafeLogMs, nullptr)) {
        safe_.Start(nullptr);
        notSafe_.Invalidate();
        LogWrite(LogSafetyMonitor, "Status: Safe", false);
    } else if (state == SafetyNotSafe && !notSafe_.Within(kNotSafeLogMs, nullptr)) {
        notSafe_.Start(nullptr);
        safe_.Invalidate();
        LogWrite(LogSafetyMonitor, "Status: NOT SAFE", false);
    }
    return state;
}

} // namespace ov
