#pragma once

#include "devices/TGlobalChosenDevice.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TDome;

// The dome window's commands. Those of an ASCOM dome run off the GUI thread
// on a driver object of their own (RunDomeCommand), and their log lines are
// written back on the GUI thread (TGlobalDome::LogCommand), as the facade's
// own commands write them.
enum class TDomeCommand : uint8_t
{
    OpenShutter,
    CloseShutter,
    SlavedOn,
    SlavedOff,
    FindHome,
    Park,
};

struct TDomeCommandResult
{
    // False when the dome said it is not connected, or did not say (home,
    // park and the shutter ask first, as the facade does).
    bool Connected = true;
    bool Ok = false;
};

// Runs Command on Dome where it is called.
TDomeCommandResult RunDomeCommand(TDome& dome, TDomeCommand command);

// The dome (ObservatoryFacades.h) as its window, the scripts and connect-all
// reach it: shutter, home, park, slaving and its state. Home, park and the
// shutter need a connected dome; the other reads give defaults without one.
// It offers no slew or sync to an azimuth.
class TGlobalDome final : public TGlobalChosenDevice
{
public:
    static const TDeviceFamily kFamily;

    TGlobalDome();

    // The chosen connect (TGlobalChosenDevice) with the dome's options and
    // the caption "Dome". The dome window calls (true, not its "ASCOM
    // Chooser" box, false, false), connect-all (true, true, false, false).
    bool Connect(bool useOptionsKind, bool direct, bool chooseAnew, bool simulator);
    // The driver's Connected (which raises when an ASCOM dome does not
    // answer); false without a driver.
    bool IsConnected();
    // Raises "Dome not connected" unless IsConnected.
    void CheckConnected();
    // 0 unless connected.
    double Azimuth();
    // These four log "Home: ", "Park: ", "Open shutter: ", "Close shutter: "
    // + "OK" or "Error".
    bool FindHome();
    bool Park();
    bool OpenShutter();
    bool CloseShutter();
    int32_t ShutterStatus();
    void SetupDialog();
    std::string DriverName();
    bool AtHome();
    bool AtPark();
    // Raises kAscomDomeNotResponding when the dome could not tell.
    bool Slewing();
    bool Slaved();
    // Logs "Set Slaved: " + the state asked for, as an error when refused.
    bool SetSlaved(bool on);
    // The driver (the window's timer reads it off the GUI thread); null
    // without one.
    TDome* Dome() const;
    // The line the facade logs after Command, for a command run elsewhere.
    void LogCommand(TDomeCommand command, bool ok);

protected:
    std::unique_ptr<TDeviceDriver> MakeDriver(int32_t kind) override;
    bool DriverConnected() override;

private:
    // Runs Command of the connected driver and logs Label + "OK" or "Error".
    bool Command(const char* label, bool (TDome::*command)());
};

} // namespace ov
