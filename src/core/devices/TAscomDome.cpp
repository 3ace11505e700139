/*
 * Drives an observatory dome through an ASCOM driver and reports several of its failures to the
 * dome log. Connect fills Driver and ProgId, and the other members reach the device through
 * Device(). Its EAscomError for a missing driver is the type the catch blocks handle, so an
 * unconnected dome gives the same defaults as a failing one. Homing and parking first release the
 * dome from slaving.
 */
#include "devices/TAscomDome.h"

#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"
#include "devices/ObservatoryAscom.h"
#include "vcl/UiServices.h"

namespace ov {

namespace {

void DomeError(const char* text)
{
    LogWrite(LogDome, text, true);
}

} // namespace

TAscomDriver& TAscomDome::Device()
{
    if (!Driver) throw EAscomError("Connected", "not connected");
    return *Driver;
}

bool TAscomDome::Connect(const std::string& progId, bool direct)
{
    ErrorText.clear();
    switch (OpenAscomDevice("Dome", "dome", progId, direct, Driver, ProgId)) {
    case TDeviceOpening::Connected:
        return true;
    case TDeviceOpening::Cancelled:
        // Leaves before the log call below: cancelling the chooser is no error and writes no line.
        return false;
    case TDeviceOpening::NoChooser:
    case TDeviceOpening::NotCreated:
        ErrorText = "ASCOM dome not found.";
        break;
    case TDeviceOpening::NotResponding:
        ErrorText = "ASCOM dome is not responding.";
        break;
    }
    DomeError(ErrorText.c_str());
    return false;
}

void TAscomDome::Disconnect()
{
    if (!CloseAscomDevice(Driver)) DomeError("ASCOM exception during disconnection");
}

bool TAscomDome::Connected()
{
    return Device().GetBool("Connected");
}

void TAscomDome::SetupDialog()
{
    vcl::UiServices().OpenUrl(Device().SetupUrl());
}

bool TAscomDome::Call(const char* member)
{
    try {
        Device().Put(member);
        return true;
    } catch (const EAscomError&) {
        return false;
    }
}

// False means either that the device said no or that the read failed; nothing is logged to tell
// them apart.
bool TAscomDome::ReadBool(const char* member)
{
    try {
        return Device().GetBool(member);
    } catch (const EAscomError&) {
        return false;
    }
}

bool TAscomDome::OpenShutter()
{
    return Call("OpenShutter");
}

bool TAscomDome::CloseShutter()
{
    return Call("CloseShutter");
}

int32_t TAscomDome::ShutterStatus()
{
    try {
        return Device().GetInt("ShutterStatus");
    } catch (const EAscomError&) {
        return ShutterError;
    }
}

void TAscomDome::SlewToAzimuth(double azimuth)
{
    try {
        Device().Put("SlewToAzimuth", {{"Azimuth", AlpacaNumber(azimuth)}});
    } catch (const EAscomError&) {
        DomeError("ASCOM exception while SlewToAzimuth()");
    }
}

// The caller supplies the log line, so a failure shows whether homing or parking was under way.
void TAscomDome::Unslave(const char* failureLine)
{
    try {
        TAscomDriver& d = Device();
        // CanSlave is asked first and short-circuits, so a dome without slaving is never asked for
        // Slaved. The write is skipped when the dome is not slaved.
        if (d.GetBool("CanSlave") && d.GetBool("Slaved")) d.Put("Slaved", {{"Slaved", AlpacaBool(false)}});
    } catch (const EAscomError&) {
        DomeError(failureLine);
    }
}

bool TAscomDome::FindHome()
{
    // Unslave swallows its own failure, so FindHome is still sent and alone decides the result.
    Unslave("ASCOM exception while setting Slaved");
    return Call("FindHome");
}

bool TAscomDome::Park()
{
    Unslave("ASCOM exception while Parking");
    return Call("Park");
}

bool TAscomDome::AtHome()
{
    return ReadBool("AtHome");
}

bool TAscomDome::AtPark()
{
    return ReadBool("AtPark");
}

bool TAscomDome::Slewing()
{
    try {
        return Device().GetBool("Slewing");
    } catch (const EAscomError&) {
        DomeError("ASCOM exception while Slewing");
        // A failed read gives the same answer as a dome at rest; the log line marks the
        // difference.
        return false;
    }
}

double TAscomDome::Azimuth()
{
    try {
        return Device().GetDouble("Azimuth");
    } catch (const EAscomError&) {
        // 0.0 is also a valid azimuth, so the value alone does not reveal a failed read.
        return 0.0;
    }
}

bool TAscomDome::SetSlaved(bool on)
{
    try {
        Device().Put("Slaved", {{"Slaved", AlpacaBool(on)}});
        return true;
    } catch (const EAscomError&) {
        return false;
    }
}

bool TAscomDome::Slaved()
{
    return Device().GetBool("Slaved");
}

void TAscomDome::SyncToAzimuth(double azimuth)
{
    try {
        Device().Put("SyncToAzimuth", {{"Azimuth", AlpacaNumber(azimuth)}});
    } catch (const EAscomError&) {
        DomeError("ASCOM exception while Sync");
    }
}

} // namespace ov
