#pragma once

#include "base/TickTimer.h"
#include "devices/TDome.h"

#include <optional>

namespace ov {

// A dome in memory. It starts open at azimuth 0; the shutter takes 3.3 s to
// open or close, home, park and sync report slewing for 3 s, a slew to an
// azimuth and slaving arrive at once.
class TSimulatorDome final : public TDome
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override {}
    bool Connected() override { return true; }
    void SetupDialog() override {}
    bool OpenShutter() override;
    bool CloseShutter() override;
    int32_t ShutterStatus() override;
    void SlewToAzimuth(double azimuth) override { azimuth_ = azimuth; }
    bool FindHome() override;
    bool AtHome() override { return azimuth_ == 0.0; }
    bool Park() override;
    bool AtPark() override { return azimuth_ == 0.0; }
    bool Slewing() override;
    double Azimuth() override { return azimuth_; }
    bool SetSlaved(bool on) override;
    bool Slaved() override { return slaved_; }
    void SyncToAzimuth(double azimuth) override;
    std::string Name() override { return "Orvetica.Dome.Simulator"; }

private:
    void MoveShutter(int32_t state);
    void StartMotion(double azimuth);

    double azimuth_ = 0.0;
    int32_t shutter_ = ShutterOpen;
    bool slaved_ = false;
    // Started by the last home, park or sync, and by the last shutter change;
    // none until the first, so a dome that never moved never reports moving.
    std::optional<TTickTimer> motion_;
    std::optional<TTickTimer> shutterChange_;
};

} // namespace ov
