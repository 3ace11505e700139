#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TCover;

// The cover/calibrator as the cover window, the scripts and connect-all reach
// it. It writes nothing to the night log.
class TGlobalCover
{
public:
    TGlobalCover();
    ~TGlobalCover();
    TGlobalCover(const TGlobalCover&) = delete;
    TGlobalCover& operator=(const TGlobalCover&) = delete;

    // True at once while a connected driver exists. The kind comes from the
    // options with UseOptionsKind, else Simulator, else ASCOM when the stored
    // ProgID holds "." or ChooseAnew asks for the chooser (with nothing
    // preselected, never direct); otherwise false and nothing is made. A
    // failure shows its box (or a beep) unless Direct.
    bool Connect(bool useOptionsKind, bool direct, bool chooseAnew, bool simulator);
    void Disconnect();
    bool HasDriver() const { return driver_ != nullptr; }
    bool IsConnected() const { return driver_ != nullptr; }
    bool IsAscom() const;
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

    TCover* Driver() const { return driver_.get(); }

private:
    std::unique_ptr<TCover> driver_;
};

} // namespace ov
