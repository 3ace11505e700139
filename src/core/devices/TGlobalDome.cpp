#include "devices/TGlobalDome.h"

#include "base/NumberTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TDome.h"
#include "vcl/EOrvetica.h"

namespace ov {

const TDeviceFamily TGlobalDome::kFamily{"Dome", LogDome};

TGlobalDome::TGlobalDome() : TGlobalChosenDevice(kFamily, 1) {}

TDome* TGlobalDome::Dome() const
{
    return static_cast<TDome*>(Driver());
}

std::unique_ptr<TDeviceDriver> TGlobalDome::MakeDriver(int32_t kind)
{
    return MakeDome(kind);
}

bool TGlobalDome::DriverConnected()
{
    return Dome()->Connected();
}

bool TGlobalDome::Connect(bool useOptionsKind, bool direct, bool chooseAnew, bool simulator)
{
    TDomeOptions& options = GlobalOptions.Dome;
    return ConnectChosen(useOptionsKind, direct, chooseAnew, simulator, options.Protocol, options.AscomName);
}

bool TGlobalDome::IsConnected()
{
    TDome* dome = Dome();
    return dome != nullptr && dome->Connected();
}

void TGlobalDome::CheckConnected()
{
    if (!IsConnected()) throw EOrvetica("Dome not connected");
}

double TGlobalDome::Azimuth()
{
    return IsConnected() ? Dome()->Azimuth() : 0.0;
}

bool TGlobalDome::Command(const char* label, bool (TDome::*command)())
{
    CheckConnected();
    const bool ok = (Dome()->*command)();
    if (LogEnabled()) Log(std::string(label) + (ok ? "OK" : "Error"), !ok);
    return ok;
}

bool TGlobalDome::FindHome()
{
    return Command("Home: ", &TDome::FindHome);
}

bool TGlobalDome::Park()
{
    return Command("Park: ", &TDome::Park);
}

bool TGlobalDome::OpenShutter()
{
    return Command("Open shutter: ", &TDome::OpenShutter);
}

bool TGlobalDome::CloseShutter()
{
    return Command("Close shutter: ", &TDome::CloseShutter);
}

int32_t TGlobalDome::ShutterStatus()
{
    CheckConnected();
    return Dome()->ShutterStatus();
}

void TGlobalDome::SetupDialog()
{
    if (TDome* dome = Dome()) dome->SetupDialog();
}

std::string TGlobalDome::DriverName()
{
    TDome* dome = Dome();
    return dome ? dome->Name() : std::string("Dome not connected");
}

bool TGlobalDome::AtHome()
{
    TDome* dome = Dome();
    return dome != nullptr && dome->AtHome();
}

bool TGlobalDome::AtPark()
{
    TDome* dome = Dome();
    return dome != nullptr && dome->AtPark();
}

bool TGlobalDome::Slewing()
{
    TDome* dome = Dome();
    return dome != nullptr && dome->Slewing();
}

bool TGlobalDome::Slaved()
{
    TDome* dome = Dome();
    return dome != nullptr && dome->Slaved();
}

bool TGlobalDome::SetSlaved(bool on)
{
    TDome* dome = Dome();
    const bool ok = dome != nullptr && dome->SetSlaved(on);
    if (LogEnabled()) Log("Set Slaved: " + BoolToText(on), !ok);
    return ok;
}

} // namespace ov
