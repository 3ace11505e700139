#pragma once

#include "base/TickTimer.h"
#include "devices/TDeviceDriver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ov {

// Cover states as ASCOM defines them.
constexpr int32_t CoverNotPresent = 0;
constexpr int32_t CoverClosed = 1;
constexpr int32_t CoverMoving = 2;
constexpr int32_t CoverOpen = 3;
constexpr int32_t CoverUnknown = 4;
constexpr int32_t CoverError = 5;
// Calibrator states use the same numbers: 0 not present, 1 off, 2 not
// ready, 3 ready, 4 unknown, 5 error.
constexpr int32_t CalibratorReady = 3;

// A cover/calibrator: a motorised telescope cover with a flat-field panel.
// Brightness is a fraction of the device's maximum, 0 off to 1 full.
class TCover : public TDeviceDriver
{
public:
    // 1. Connect, 2. Disconnect (TDeviceDriver).
    virtual bool Connected() = 0;
    virtual void SetupDialog() = 0;
    virtual bool SetCalibrator(double brightness) = 0;
    virtual bool GetBrightness(double& brightness) = 0;
    virtual std::string Name() = 0;
    virtual int32_t CoverState() = 0;
    virtual int32_t CalibratorState() = 0;
    virtual bool OpenCover() = 0;
    virtual bool CloseCover() = 0;
    virtual bool HaltCover() = 0;
};

// A cover in memory: a command moves it for 6 s; the calibrator is always
// ready and keeps the last brightness set.
class TSimulatorCover final : public TCover
{
public:
    static constexpr uint32_t kMoveMs = 6000;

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
    void Command(int32_t state);

    bool connected_ = false;
    int32_t state_ = CoverNotPresent;
    // Started by the last open or close; none before the first and after a
    // halt, so a cover that never moved never reports moving.
    std::optional<TTickTimer> command_;
    double brightness_ = 0.0;
};

// A cover/calibrator reached through its ASCOM (Alpaca) driver. It writes
// nothing to the night log; Connected, CoverState, CalibratorState and
// SetupDialog raise when the device fails.
class TAscomCover final : public TCover
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    bool Connected() override;
    void SetupDialog() override;
    // Off for 0 and below, else on at Round(brightness clamped to 0..1 x
    // MaxBrightness); false and nothing sent without a calibrator
    // (MaxBrightness 0 or unreadable).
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
    // MaxBrightness, 0 when it cannot be read.
    int32_t MaxBrightness();
    // Member called without parameters; false when it failed.
    bool Call(const char* member);
    int32_t ReadUnguarded(const char* member);
};

// The driver of a kind index: 0 simulator, 1 ASCOM; none for any other.
std::unique_ptr<TCover> MakeCover(int32_t kind);

} // namespace ov
