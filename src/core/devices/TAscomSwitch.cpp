/*
 * Drives a switch box through its ASCOM driver, addressing each switch by a numeric id. Connect
 * fills Driver, and the later calls reach it through Device, which raises when there is none. Most
 * of them run inside Guarded, which turns an EAscomError into a log line and false; the getters
 * then put a fixed default in place of the value.
 */
#include "devices/TAscomSwitch.h"

#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"
#include "devices/ObservatoryAscom.h"
#include "vcl/UiServices.h"

namespace ov {

namespace {

TAlpacaParams SwitchIdParam(int32_t id)
{
    return {{"Id", AlpacaNumber(id)}};
}

} // namespace

TAscomDriver& TAscomSwitch::Device()
{
    if (!Driver) throw EAscomError("Connected", "not connected");
    return *Driver;
}

void TAscomSwitch::LogError(const char* text) const
{
    LogWrite(LogSwitch, LogPrefix + text, true);
}

// Device() is evaluated inside the try, so a call without a connection fails just as a device
// error does. Only EAscomError is caught; any other exception passes through to the caller.
template <class TCall> bool TAscomSwitch::Guarded(const char* line, TCall&& call)
{
    try {
        call(Device());
        return true;
    } catch (const EAscomError&) {
        LogError(line);
        return false;
    }
}

bool TAscomSwitch::Connect(const std::string& progId, bool direct)
{
    ErrorText.clear();
    switch (OpenAscomDevice("Switch", "switch", progId, direct, Driver, ProgId)) {
    case TDeviceOpening::Connected:
        return true;
    case TDeviceOpening::Cancelled:
        // A cancel leaves ErrorText empty and skips the log line below.
        return false;
    case TDeviceOpening::NoChooser:
        ErrorText = "ASCOM driver not found.";
        break;
    case TDeviceOpening::NotCreated:
        ErrorText = "ASCOM switch not found.";
        break;
    case TDeviceOpening::NotResponding:
        ErrorText = "ASCOM switch is not responding.";
        break;
    }
    LogError(ErrorText.c_str());
    return false;
}

void TAscomSwitch::Disconnect()
{
    CloseAscomDevice(Driver);
}

void TAscomSwitch::SetupDialog()
{
    vcl::UiServices().OpenUrl(Device().SetupUrl());
}

bool TAscomSwitch::SetSwitch(int32_t id, bool on)
{
    return Guarded("ASCOM exception when calling SetSwitch()", [&](TAscomDriver& d) {
        d.Put("SetSwitch", {{"Id", AlpacaNumber(id)}, {"State", AlpacaBool(on)}});
    });
}

bool TAscomSwitch::GetSwitch(int32_t id, int32_t& state)
{
    const bool ok = Guarded("ASCOM exception while reading value", [&](TAscomDriver& d) {
        state = d.GetBool("GetSwitch", SwitchIdParam(id)) ? 1 : 0;
    });
    // -1 marks an unread state, distinct from 0 (off) and 1 (on).
    if (!ok) state = -1;
    return ok;
}

bool TAscomSwitch::SetSwitchValue(int32_t id, double value)
{
    return Guarded("ASCOM exception while calling SetSwitchValue()", [&](TAscomDriver& d) {
        d.Put("SetSwitchValue", {{"Id", AlpacaNumber(id)}, {"Value", AlpacaNumber(value)}});
    });
}

bool TAscomSwitch::GetSwitchValue(int32_t id, double& value)
{
    const bool ok = Guarded("ASCOM exception while reading value", [&](TAscomDriver& d) {
        value = d.GetDouble("GetSwitchValue", SwitchIdParam(id));
    });
    if (!ok) value = -1.0;
    return ok;
}

bool TAscomSwitch::MaxSwitchValue(int32_t id, double& value)
{
    const bool ok = Guarded("ASCOM exception while reading MaxValue", [&](TAscomDriver& d) {
        value = d.GetDouble("MaxSwitchValue", SwitchIdParam(id));
    });
    // With the 0.0 that MinSwitchValue falls back to, an unreadable switch gets the range 0 to 1,
    // that of a plain on/off switch.
    if (!ok) value = 1.0;
    return ok;
}

bool TAscomSwitch::MinSwitchValue(int32_t id, double& value)
{
    const bool ok = Guarded("ASCOM exception while reading MinValue", [&](TAscomDriver& d) {
        value = d.GetDouble("MinSwitchValue", SwitchIdParam(id));
    });
    if (!ok) value = 0.0;
    return ok;
}

std::string TAscomSwitch::GetSwitchName(int32_t id)
{
    std::string name;
    // There is no success flag here: a caller sees a failure only as the name "Error".
    if (!Guarded("ASCOM exception while reading name",
                 [&](TAscomDriver& d) { name = d.GetText("GetSwitchName", SwitchIdParam(id)); }))
        return "Error";
    return name;
}

bool TAscomSwitch::CanWrite(int32_t id)
{
    try {
        return Device().GetBool("CanWrite", SwitchIdParam(id));
    } catch (const EAscomError&) {
        // A switch counts as writable when the read fails or no driver is open; a refused write
        // still shows up as false from the setters.
        return true;
    }
}

int32_t TAscomSwitch::MaxSwitch()
{
    // Not run through Guarded, so a caller must handle EAscomError, also when nothing is
    // connected. No count is made up for a failed read.
    return Device().GetInt("MaxSwitch");
}

} // namespace ov
