#pragma once

#include "devices/TGlobalChosenDevice.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TCover;

// The cover/calibrator (ObservatoryFacades.h) as the cover window, the
// scripts and connect-all reach it. It writes nothing to the night log.
class TGlobalCover final : public TGlobalChosenDevice
{
public:
    static const TDeviceFamily kFamily;

    TGlobalCover();

    // The chosen connect (TGlobalChosenDevice) with the cover's options and
    // the caption "CoverCalibrator". The cover window calls (true, not its
    // "ASCOM Chooser" box, false, false), connect-all (true, true, false,
    // false).
    bool Connect(bool useOptionsKind, bool direct, bool chooseAnew, bool simulator);
    void SetupDialog();
    // Raises "Cover not connected" without a driver.
    void CheckConnected() const;

    bool SetCalibrator(double brightness);
    // -1 and false when it cannot be read.
    bool GetBrightness(double& brightness);
    std::string DriverName();
    // 4 (unknown) without a driver.
    int32_t CoverState();
    int32_t CalibratorState();
    bool OpenCover();
    bool CloseCover();
    bool HaltCover();

    // The driver (the window's timer reads it off the GUI thread); null
    // without one.
    TCover* Cover() const;

protected:
    std::unique_ptr<TDeviceDriver> MakeDriver(int32_t kind) override;
    bool DriverConnected() override;

private:
};

} // namespace ov
