/*
 * Runs dome commands along two paths that write the same log lines. On the facade, Command checks
 * the connection, calls the driver and logs the outcome. For a command run elsewhere,
 * RunDomeCommand makes the same check and call on a given dome without logging, and LogCommand
 * writes the line afterwards. State reads such as AtHome go straight to the driver and give a
 * default without one, but ShutterStatus raises.
 */
#include "devices/TGlobalDome.h"

#include "base/NumberTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TDome.h"
#include "vcl/EOrvetica.h"

#include <optional>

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
    // This hides the base class's IsConnected, which only tests for a driver; a call through a
    // TGlobalDevice reference still gets that one.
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
    // For example, Park with a driver that returns false logs "Park: Error" as an error line. A
    // command that raises leaves no line, since the exception passes before this point.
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
    if (dome == nullptr) return false;
    // A dome that could not tell is not one that stopped: a script waiting
    // for the end of a slew would go on while the dome still turns.
    const std::optional<bool> slewing = dome->ReadSlewing();
    if (!slewing) throw EOrvetica(kAscomDomeNotResponding);
    return *slewing;
}

bool TGlobalDome::Slaved()
{
    TDome* dome = Dome();
    return dome != nullptr && dome->Slaved();
}

void TGlobalDome::LogCommand(TDomeCommand command, bool ok)
{
    if (!LogEnabled()) return;
    // The labels below repeat the ones handed to Command and must change together with them.
    switch (command) {
    case TDomeCommand::OpenShutter:
        Log(std::string("Open shutter: ") + (ok ? "OK" : "Error"), !ok);
        return;
    case TDomeCommand::CloseShutter:
        Log(std::string("Close shutter: ") + (ok ? "OK" : "Error"), !ok);
        return;
    case TDomeCommand::SlavedOn:
    case TDomeCommand::SlavedOff:
        // The text carries the state asked for, not the outcome: a refused SlavedOff still names
        // false, and only the error flag shows the refusal.
        Log("Set Slaved: " + BoolToText(command == TDomeCommand::SlavedOn), !ok);
        return;
    case TDomeCommand::FindHome:
        Log(std::string("Home: ") + (ok ? "OK" : "Error"), !ok);
        return;
    case TDomeCommand::Park:
        Log(std::string("Park: ") + (ok ? "OK" : "Error"), !ok);
        return;
    }
}

TDomeCommandResult RunDomeCommand(TDome& dome, TDomeCommand command)
{
    TDomeCommandResult result;
    // Slaving skips the question, as SetSlaved on the facade does; Connected then keeps its
    // default of true and Ok alone tells the outcome.
    if (command != TDomeCommand::SlavedOn && command != TDomeCommand::SlavedOff) {
        try {
            result.Connected = dome.Connected();
        } catch (const EOrvetica&) {
            // Only EOrvetica counts as no answer; other exceptions, and those raised by the
            // command itself below, go to the caller.
            result.Connected = false;
        }
        if (!result.Connected) return result;
    }
    switch (command) {
    case TDomeCommand::OpenShutter:
        result.Ok = dome.OpenShutter();
        break;
    case TDomeCommand::CloseShutter:
        result.Ok = dome.CloseShutter();
        break;
    case TDomeCommand::SlavedOn:
    case TDomeCommand::SlavedOff:
        result.Ok = dome.SetSlaved(command == TDomeCommand::SlavedOn);
        break;
    case TDomeCommand::FindHome:
        result.Ok = dome.FindHome();
        break;
    case TDomeCommand::Park:
        result.Ok = dome.Park();
        break;
    }
    return result;
}

bool TGlobalDome::SetSlaved(bool on)
{
    TDome* dome = Dome();
    // Without a driver this is a refusal, not an exception: false is returned and the line is
    // logged as an error.
    const bool ok = dome != nullptr && dome->SetSlaved(on);
    if (LogEnabled()) Log("Set Slaved: " + BoolToText(on), !ok);
    return ok;
}

} // namespace ov
