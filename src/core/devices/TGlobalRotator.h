#pragma once

#include "devices/TGlobalDevice.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace ov {

class TRotator;

// The facade of the rotator (ObservatoryFacades.h), used by the rotator
// window, the atlas's rotator commands, the scripts and connect-all. The
// offset of a software sync lives in the driver: a new connect starts with
// none and the direction of the options.
class TGlobalRotator final : public TGlobalDevice
{
public:
    static const TDeviceFamily kFamily;

    TGlobalRotator();

    // The common connect (TGlobalDevice), kind 0 simulator, 1 ASCOM, caption
    // "Rotator"; a new driver then takes the direction of the options.
    bool Connect(int32_t kind, bool direct, bool silent);
    void SetupDialog();
    // The sky angle; 0 without a driver.
    double GetPosition();
    // The sky angle; none without a driver or when the device did not
    // answer.
    std::optional<double> ReadPosition();
    bool IsMoving();
    // Raises "Rotator not connected" without a driver.
    void CheckConnected() const;
    void GotoAbsolute(double skyAngle);
    // The line GotoAbsolute logs, for a move sent elsewhere (the window's
    // worker).
    void LogGotoAbsolute(double skyAngle) const;
    void GotoRelative(double degrees);
    // False, the offset unchanged, when the rotator could not tell its angle.
    bool SetSkyOffset(double skyAngle);
    void Sync(double skyAngle);
    // The direction of the driver, when one exists.
    void SetReverse(bool on);

    // The driver (the window's timer reads it off the GUI thread); null
    // without one.
    TRotator* Rotator() const;

protected:
    std::unique_ptr<TDeviceDriver> MakeDriver(int32_t kind) override;
};

} // namespace ov
