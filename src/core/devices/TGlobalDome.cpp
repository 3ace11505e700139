#include "devices/TGlobalDome.h"

#include "base/EOrvetica.h"
#include "base/NumberTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/ObservatoryAscom.h"
#include "devices/TAscomDome.h"
#include "vcl/MessageBoxes.h"

namespace ov {

TGlobalDome::TGlobalDome() = default;

TGlobalDome::~TGlobalDome()
{
    Disconnect();
}

bool TGlobalDome::Connect(bool useOptionsKind, bool direct, bool chooseAnew, bool simulator)
{
    if (driver_) {
        if (driver_->Connected()) return true;
        Disconnect();
    }
    TDomeOptions& options = GlobalOptions.Dome;
    std::string progId = options.AscomName;
    driver_ = MakeDome(RequestedDeviceKind(useOptionsKind, options.Protocol, progId, chooseAnew, simulator));
    if (!driver_) return false;
    if (chooseAnew) {
        progId.clear();
        direct = false;
    }
    if (driver_->Connect(progId, direct)) {
        if (IsAscom()) {
            options.AscomName = driver_->ProgId;
            LogWrite(LogDome, "Connected: " + driver_->ProgId, false);
        } else {
            LogWrite(LogDome, "Connected: Simulator", false);
        }
        return true;
    }
    if (!direct) {
        if (driver_->ErrorText.empty())
            vcl::Beep();
        else
            vcl::ShowErrorBox("Dome", driver_->ErrorText);
    }
    Disconnect();
    return false;
}

void TGlobalDome::Disconnect()
{
    if (!driver_) return;
    driver_->Disconnect();
    driver_.reset();
    LogWrite(LogDome, "Disconnected", false);
}

bool TGlobalDome::IsConnected()
{
    return driver_ && driver_->Connected();
}

void TGlobalDome::CheckConnected()
{
    if (!IsConnected()) throw EOrvetica("Dome not connected");
}

double TGlobalDome::Azimuth()
{
    return IsConnected() ? driver_->Azimuth() : 0.0;
}

template <class TCommand> bool TGlobalDome::Command(const char* label, TCommand&& command)
{
    CheckConnected();
    const bool ok = command(*driver_);
    if (LogEnabled()) LogWrite(LogDome, std::string(label) + (ok ? "OK" : "Error"), !ok);
    return ok;
}

bool TGlobalDome::FindHome()
{
    return Command("Home: ", [](TDome& d) { return d.FindHome(); });
}

bool TGlobalDome::Park()
{
    return Command("Park: ", [](TDome& d) { return d.Park(); });
}

bool TGlobalDome::OpenShutter()
{
    return Command("Open shutter: ", [](TDome& d) { return d.OpenShutter(); });
}

bool TGlobalDome::CloseShutter()
{
    return Command("Close shutter: ", [](TDome& d) { return d.CloseShutter(); });
}

int32_t TGlobalDome::ShutterStatus()
{
    CheckConnected();
    return driver_->ShutterStatus();
}

void TGlobalDome::SetupDialog()
{
    if (driver_) driver_->SetupDialog();
}

std::string TGlobalDome::DriverName()
{
    return driver_ ? driver_->Name() : std::string("Dome not connected");
}

bool TGlobalDome::AtHome()
{
    return driver_ && driver_->AtHome();
}

bool TGlobalDome::AtPark()
{
    return driver_ && driver_->AtPark();
}

bool TGlobalDome::Slewing()
{
    return driver_ && driver_->Slewing();
}

bool TGlobalDome::Slaved()
{
    return driver_ && driver_->Slaved();
}

bool TGlobalDome::SetSlaved(bool on)
{
    const bool ok = driver_ && driver_->SetSlaved(on);
    if (LogEnabled()) LogWrite(LogDome, "Set Slaved: " + BoolToText(on), !ok);
    return ok;
}

bool TGlobalDome::IsAscom() const
{
    return dynamic_cast<const TAscomDome*>(driver_.get()) != nullptr;
}

} // namespace ov
