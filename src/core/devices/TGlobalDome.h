#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TDome;

// The dome as its window, the scripts and connect-all reach it: shutter,
// home, park, slaving and its state. Home, park and the shutter need a
// connected dome; the other reads give defaults without one.
class TGlobalDome
{
public:
    TGlobalDome();
    ~TGlobalDome();
    TGlobalDome(const TGlobalDome&) = delete;
    TGlobalDome& operator=(const TGlobalDome&) = delete;

    // True at once while a connected driver exists. The kind comes from the
    // options with UseOptionsKind, else Simulator, else ASCOM when the stored
    // ProgID holds "." or ChooseAnew asks for the chooser (with nothing
    // preselected, never direct); otherwise false and nothing is made. A
    // failure shows its box (or a beep) unless Direct.
    bool Connect(bool useOptionsKind, bool direct, bool chooseAnew, bool simulator);
    void Disconnect();
    // The driver's Connected (which may raise for ASCOM); false without one.
    bool IsConnected();
    // Raises "Dome not connected" unless IsConnected.
    void CheckConnected();
    double Azimuth();
    bool FindHome();
    bool Park();
    bool OpenShutter();
    bool CloseShutter();
    int32_t ShutterStatus();
    void SetupDialog();
    std::string DriverName();
    bool AtHome();
    bool AtPark();
    bool Slewing();
    bool Slaved();
    bool SetSlaved(bool on);
    bool IsAscom() const;

    TDome* Driver() const { return driver_.get(); }

private:
    // Runs Command of the connected driver and logs Label + "OK" or "Error".
    template <class TCommand> bool Command(const char* label, TCommand&& command);

    std::unique_ptr<TDome> driver_;
};

} // namespace ov
