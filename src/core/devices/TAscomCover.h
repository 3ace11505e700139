#pragma once

#include "devices/TCover.h"

namespace ov {

// A cover/calibrator reached through its ASCOM driver (type
// "covercalibrator"). It writes nothing to the night log; Connected,
// CoverState, CalibratorState and SetupDialog raise when the device fails.
class TAscomCover final : public TCover
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    bool Connected() override;
    void SetupDialog() override;
    // Off for 0 and below, else on at Round(brightness clamped to 0..1 x
    // MaxBrightness); false without a calibrator (MaxBrightness 0 or unreadable).
    bool SetCalibrator(double brightness) override;
    // Brightness / MaxBrightness; -1 and false when it cannot be read.
    bool GetBrightness(double& brightness) override;
    std::string Name() override { return ProgId; }
    int32_t CoverState() override;
    int32_t CalibratorState() override;
    bool OpenCover() override;
    bool CloseCover() override;
    bool HaltCover() override;

private:
    TAscomDriver& Device();
    // MaxBrightness, 0 when it cannot be read.
    int32_t MaxBrightness();
    bool Call(const char* member);
};

} // namespace ov
