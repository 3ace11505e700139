#pragma once

#include "base/TickTimer.h"
#include "devices/TCover.h"

#include <optional>

namespace ov {

// A cover in memory: a command moves it for 6 s; the calibrator is always
// ready and keeps the last brightness set.
class TSimulatorCover final : public TCover
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override { connected_ = false; }
    bool Connected() override { return connected_; }
    void SetupDialog() override {}
    bool SetCalibrator(double brightness) override;
    bool GetBrightness(double& brightness) override;
    std::string Name() override { return "Orvetica.CoverCalibrator.Simulator"; }
    // Moving while less than 6000 ms have passed since the last command.
    int32_t CoverState() override;
    int32_t CalibratorState() override { return CalibratorReady; }
    bool OpenCover() override;
    bool CloseCover() override;
    bool HaltCover() override;

private:
    bool connected_ = false;
    int32_t state_ = CoverNotPresent;
    // Started by the last open or close; none before the first and after a
    // halt, so a cover that never moved never reports moving.
    std::optional<TTickTimer> command_;
    double brightness_ = 0.0;
};

} // namespace ov
