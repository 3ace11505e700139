#pragma once

#include "devices/TGlobalDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ov {

class TFocuser;
class TFocuserOptions;

// The facade of focuser 1 or 2 (ObservatoryFacades.h): windows, scripts and
// the camera window's timer reach the focuser only through it. It also runs
// the software temperature compensation, which stays on across disconnects.
//
//   TGlobalFocuser& focuser = *GlobalFocuser(1);
//   if (focuser.Connect(0, true, true)) focuser.GotoAbsolute(12000);
class TGlobalFocuser final : public TGlobalDevice
{
public:
    // The family's caption and log category.
    static const TDeviceFamily kFamily;
    // Steps 30 s apart: the compensation's checks.
    static constexpr double kCompensationIntervalMs = 30000.0;

    // Number 1 or 2: which options it uses and its log prefix.
    explicit TGlobalFocuser(int32_t number);

    // The common connect (TGlobalDevice) with kind 0 simulator, 1 LX200,
    // 2 ASCOM and the caption "Focuser".
    bool Connect(int32_t kind, bool direct, bool silent);
    // Nothing without a driver.
    void SetupDialog();
    // The driver's ReadPosition; 0 without a driver.
    int32_t GetPosition();
    // The driver's ReadPosition; none without a driver or when the device
    // did not answer.
    std::optional<int32_t> ReadPosition();
    // The driver's Temperature to 0.001 degree; 99 without a driver.
    double GetTemperature();
    bool GetTempComp();
    bool TempCompAvailable();
    // Hardware compensation; logged.
    void SetTempComp(bool on);
    // Software compensation on or off; logged. Switching it on takes the
    // present temperature as the reference and the next check 30 s later.
    void SetSoftwareTempComp(bool on);
    bool SoftwareTempComp() const { return softwareTempComp_; }
    // One step of the software compensation; waits up to 1.5 s for its move.
    void SoftwareTempCompTick();
    // Raises "Focuser not connected" without a driver.
    void CheckConnected() const;
    // False without a driver; the simulator also updates its sky. True while
    // the device cannot be asked (see Silent).
    bool IsMoving();
    // IsMoving has not been able to ask the device for more than SilentMs:
    // a wait for the focuser to stop ends with a failure.
    static constexpr uint32_t SilentMs = 30000;
    bool Silent() const;
    // The autofocus codes (IsNoFocusMove) do nothing.
    void GotoAbsolute(int32_t position);
    void GotoRelative(int32_t steps);
    void FocuserMotion(int32_t code);
    // The driver's Name; "???" without a driver.
    std::string DriverName();
    bool IsSimulator() const;
    bool IsLX200() const;
    // The options of this focuser (1: Focuser, 2: Focuser2).
    TFocuserOptions& Options() const;
    int32_t Number() const { return number_; }

    // Called with this facade at a compensation move, with none when the
    // compensation is switched on (the focuser windows log it).
    std::function<void(TGlobalFocuser*)> OnCompensate;
    // MsClock of the next compensation check.
    double NextCompensationMs = 0.0;
    // Degrees Celsius.
    double ReferenceTemperature = 0.0;
    // The steps of the last compensation move.
    int32_t LastCompensationSteps = 0;
    // Set by the scripts when they switch the compensation; the focuser
    // windows read and clear it to redraw their buttons.
    bool Refresh = false;

    // The driver (the window's timer reads it off the GUI thread); null
    // without one.
    TFocuser* Focuser() const;

protected:
    std::unique_ptr<TDeviceDriver> MakeDriver(int32_t kind) override;
    std::string ConnectedName() const override;

private:
    int32_t number_;
    bool softwareTempComp_ = false;
    // MsClock when IsMoving first could not ask the device; 0 while it can.
    double unknownSinceMs_ = 0.0;
};

} // namespace ov
