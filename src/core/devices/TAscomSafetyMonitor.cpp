/*
 * Reports an observatory's safe or unsafe state through an ASCOM driver. Connect has to fill
 * Driver before SetupDialog or IsSafe can reach the device; without it SetupDialog raises, while
 * IsSafe gives SafetyUnknown.
 */
#include "devices/TAscomSafetyMonitor.h"

#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"
#include "devices/ObservatoryAscom.h"
#include "vcl/UiServices.h"

namespace ov {

bool TAscomSafetyMonitor::Connect(const std::string& progId, bool direct)
{
    ErrorText.clear();
    switch (OpenAscomDevice("SafetyMonitor", "safetymonitor", progId, direct, Driver, ProgId)) {
    case TDeviceOpening::Connected:
        return true;
    case TDeviceOpening::Cancelled:
        // ErrorText stays empty and nothing is logged, so a caller can tell a cancelled choice
        // from a failed connect.
        return false;
    case TDeviceOpening::NoChooser:
        ErrorText = "ASCOM driver not found.";
        break;
    case TDeviceOpening::NotCreated:
        ErrorText = "ASCOM safety monitor not found.";
        break;
    case TDeviceOpening::NotResponding:
        ErrorText = "ASCOM safety monitor is not responding.";
        break;
    }
    LogWrite(LogSafetyMonitor, ErrorText, true);
    return false;
}

void TAscomSafetyMonitor::Disconnect()
{
    if (!CloseAscomDevice(Driver)) LogWrite(LogSafetyMonitor, "ASCOM exception during disconnection", true);
}

void TAscomSafetyMonitor::SetupDialog()
{
    if (!Driver) throw EAscomError("SetupDialog", "not connected");
    vcl::UiServices().OpenUrl(Driver->SetupUrl());
}

int32_t TAscomSafetyMonitor::IsSafe()
{
    try {
        // Thrown inside the try on purpose: a missing driver ends in the same handler as a failed
        // read, so neither can pass for safe or unsafe.
        if (!Driver) throw EAscomError("IsSafe", "not connected");
        return Driver->GetBool("IsSafe") ? SafetySafe : SafetyNotSafe;
    } catch (const EAscomError&) {
        LogWrite(LogSafetyMonitor, "ASCOM exception while reading the Safe status", true);
        return SafetyUnknown;
    }
}

} // namespace ov
