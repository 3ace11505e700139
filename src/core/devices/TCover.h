#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TAscomDriver;

// Cover states as ASCOM defines them; calibrator states use the same numbers
// (0 not present, 1 off, 2 not ready, 3 ready, 4 unknown, 5 error).
constexpr int32_t CoverNotPresent = 0;
constexpr int32_t CoverClosed = 1;
constexpr int32_t CoverMoving = 2;
constexpr int32_t CoverOpen = 3;
constexpr int32_t CoverUnknown = 4;
constexpr int32_t CoverError = 5;
constexpr int32_t CalibratorReady = 3;

// A cover/calibrator driver: a motorised telescope cover with a flat-field
// panel. Brightness is a fraction of the device's maximum, 0 off to 1 full.
class TCover
{
public:
    TCover();
    virtual ~TCover();

    virtual bool Connect(const std::string& progId, bool direct) = 0;
    virtual void Disconnect() = 0;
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

    // The ASCOM driver object; empty for the simulator.
    std::unique_ptr<TAscomDriver> Driver;
    std::string ErrorText;
    std::string ProgId;
};

// The driver of a kind index: 0 simulator, 1 ASCOM; null for any other.
std::unique_ptr<TCover> MakeCover(int32_t kind);

} // namespace ov
