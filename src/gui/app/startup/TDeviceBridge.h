#pragma once

#include "devicewindows/IDeviceBridge.h"

namespace ov {

// The device bridge over the program's windows: the cameras through the
// camera window's driver lists and SETUP buttons, the mount through the
// telescope window, the filter wheel through its window, the other devices
// through their facades. A show-window opens the device's window where the
// program has one. Without the camera window (and so without its devices)
// every connect but the cameras' and the mount's answers false.
class TDeviceBridge final : public IDeviceBridge
{
public:
    bool CameraIsConnected() override;
    bool CameraConnect(const std::string& driverName) override;
    bool GuiderConnect(const std::string& driverName) override;
    bool FilterWheelConnect() override;
    bool FilterWheelShowWindow() override;
    bool TelescopeConnect() override;
    bool TelescopeShowWindow() override;
    bool ConnectFocuser() override;
    bool FocuserShowWindow() override;
    bool Focuser2Connect() override;
    bool Focuser2ShowWindow() override;
    bool RotatorConnect() override;
    bool RotatorShowWindow() override;
    bool Switch1Connect() override;
    bool Switch1ShowWindow() override;
    bool Switch2Connect() override;
    bool Switch2ShowWindow() override;
    bool SafetyMonitorConnect() override;
    bool SafetyMonitorShowWindow() override;
    bool WeatherConnect() override;
    bool WeatherShowWindow() override;
    bool CoverConnect(bool useOptionsKind, bool chooseAnew, bool simulator,
                      const std::string& driverName) override;
    bool CoverShowWindow() override;
    bool DomeConnect(bool useOptionsKind, bool chooseAnew, bool simulator,
                     const std::string& driverName) override;
    bool DomeShowWindow() override;
    void ProcessMessages() override;
    void RefreshDeviceWindow(TDeviceWindowKind kind) override;
    void ShowSwitchState(int32_t box, int32_t n, int32_t state, bool accepted) override;
    void ShowSwitchValue(int32_t box, int32_t n, double value, bool accepted) override;
    void ShowCoverBrightness() override;
    void ShowCoverMoving() override;
    void FocuserChanged(int32_t number) override;
};

// Installs the program's bridge (one for the process).
void InstallDeviceBridge();

} // namespace ov
