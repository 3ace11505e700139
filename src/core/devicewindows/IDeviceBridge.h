#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The observatory device windows a script's change may have to refresh.
enum class TDeviceWindowKind : uint8_t
{
    Rotator,
    Switch1,
    Switch2,
    Weather,
    Safety,
    Dome,
    Cover,
};

// The device operations of the script language's bridge classes: connect and
// show-window for every device the camera window owns. Scripts and the
// connect-all dialog both go through it, so that a device is connected the
// same way whoever asks. Every connect is the "direct" kind: a failure is told
// by the result, never by a box of the device's own. Every operation returns
// the device's connected state afterwards.
//
//   IDeviceBridge& bridge = *DeviceBridge();
//   if (!bridge.CameraConnect("")) ...   // the camera window's chosen driver
class IDeviceBridge
{
public:
    virtual ~IDeviceBridge() = default;

    // The camera window exists and its main camera is connected.
    virtual bool CameraIsConnected() = 0;
    // Opens the camera window and connects the main (guide) camera with the
    // driver of that name in its list, or with the selected one for an empty
    // name, as its SETUP button does.
    virtual bool CameraConnect(const std::string& driverName) = 0;
    virtual bool GuiderConnect(const std::string& driverName) = 0;

    // Through the filter-wheel window.
    virtual bool FilterWheelConnect() = 0;
    virtual bool FilterWheelShowWindow() = 0;
    // Opens the camera window; the mount through the telescope window.
    virtual bool TelescopeConnect() = 0;
    virtual bool TelescopeShowWindow() = 0;

    // The other devices with the protocol of their options.
    virtual bool ConnectFocuser() = 0;
    virtual bool FocuserShowWindow() = 0;
    virtual bool Focuser2Connect() = 0;
    virtual bool Focuser2ShowWindow() = 0;
    // Also applies the options' reverse movement.
    virtual bool RotatorConnect() = 0;
    virtual bool RotatorShowWindow() = 0;
    virtual bool Switch1Connect() = 0;
    virtual bool Switch1ShowWindow() = 0;
    virtual bool Switch2Connect() = 0;
    virtual bool Switch2ShowWindow() = 0;
    virtual bool SafetyMonitorConnect() = 0;
    virtual bool SafetyMonitorShowWindow() = 0;
    virtual bool WeatherConnect() = 0;
    virtual bool WeatherShowWindow() = 0;

    // The flat panel and the dome choose their driver kind: from the options'
    // protocol (UseOptionsKind), the chooser anew, or the simulator. A
    // non-empty driver name is stored in the device's options first.
    virtual bool CoverConnect(bool useOptionsKind, bool chooseAnew, bool simulator,
                              const std::string& driverName) = 0;
    virtual bool CoverShowWindow() = 0;
    virtual bool DomeConnect(bool useOptionsKind, bool chooseAnew, bool simulator,
                             const std::string& driverName) = 0;
    virtual bool DomeShowWindow() = 0;

    // Lets pending window messages run (timers, the windows just opened).
    virtual void ProcessMessages() = 0;

    // --- What the windows show of a script's changes (nothing without the
    // windows) ---
    // The device window of Kind, when it exists, shows the connection anew.
    virtual void RefreshDeviceWindow(TDeviceWindowKind kind) { (void)kind; }
    // Switch box Box (1 or 2) was told to set switch N (Accepted: the driver
    // took it): its window repaints that row as a state, or as a value.
    virtual void ShowSwitchState(int32_t box, int32_t n, int32_t state, bool accepted)
    {
        (void)box;
        (void)n;
        (void)state;
        (void)accepted;
    }
    virtual void ShowSwitchValue(int32_t box, int32_t n, double value, bool accepted)
    {
        (void)box;
        (void)n;
        (void)value;
        (void)accepted;
    }
    // The flat panel accepted a brightness, or a cover move.
    virtual void ShowCoverBrightness() {}
    virtual void ShowCoverMoving() {}
    // Focuser 1 or 2 was connected, disconnected or had its compensation
    // switched by a script: its window, where one exists, shows it.
    virtual void FocuserChanged(int32_t number) { (void)number; }
};

// The bridge the program installed; null before.
inline IDeviceBridge*& DeviceBridgeSlot()
{
    static IDeviceBridge* bridge = nullptr;
    return bridge;
}
inline IDeviceBridge* DeviceBridge()
{
    return DeviceBridgeSlot();
}
inline void SetDeviceBridge(IDeviceBridge* bridge)
{
    DeviceBridgeSlot() = bridge;
}

} // namespace ov
