/*
 * Carries out the connect-all dialog's Connect press, driven by the row table and two bit masks.
 * The choices are stored first, then the main camera is settled, since the other devices are tried
 * only once it is connected. The remaining ticked rows follow in table order, and their failures
 * are gathered into one message. Two switches translate a device into the matching bridge calls,
 * so a new device needs a table row and a case in both.
 */
#include "devicewindows/ConnectAll.h"

#include "base/options/TOVOptions.h"
#include "devicewindows/IDeviceBridge.h"
#include "vcl/MessageBoxes.h"

#include <string>

namespace ov {

namespace {

constexpr const char* kConnectAllCaption = "Connect devices";
constexpr const char* kCannotConnect = "Cannot connect: ";
// The cameras have no show-window button.
constexpr int32_t kCameraBits = 0b11;

// Returns what the bridge reports, which RunConnectAll uses to decide on a warning.
bool ConnectDevice(TConnectAllDevice device, IDeviceBridge& bridge)
{
    switch (device) {
    case TConnectAllDevice::MainCamera:
        return bridge.CameraConnect("");
    case TConnectAllDevice::GuideCamera:
        return bridge.GuiderConnect("");
    case TConnectAllDevice::FilterWheel:
        return bridge.FilterWheelConnect();
    case TConnectAllDevice::Telescope:
        return bridge.TelescopeConnect();
    case TConnectAllDevice::Focuser:
        return bridge.ConnectFocuser();
    case TConnectAllDevice::Focuser2:
        return bridge.Focuser2Connect();
    case TConnectAllDevice::Rotator:
        return bridge.RotatorConnect();
    case TConnectAllDevice::Switches1:
        return bridge.Switch1Connect();
    case TConnectAllDevice::Switches2:
        return bridge.Switch2Connect();
    case TConnectAllDevice::Cover:
        return bridge.CoverConnect(true, false, false, "");
    case TConnectAllDevice::SafetyMonitor:
        return bridge.SafetyMonitorConnect();
    case TConnectAllDevice::Weather:
        return bridge.WeatherConnect();
    case TConnectAllDevice::Dome:
        return bridge.DomeConnect(true, false, false, "");
    }
    // Reached only by a value outside the enumeration, which counts as a failure.
    return false;
}

void ShowDeviceWindow(TConnectAllDevice device, IDeviceBridge& bridge)
{
    switch (device) {
    // Listed without an action so that the switch names every device.
    case TConnectAllDevice::MainCamera:
    case TConnectAllDevice::GuideCamera:
        break;
    case TConnectAllDevice::FilterWheel:
        bridge.FilterWheelShowWindow();
        break;
    case TConnectAllDevice::Telescope:
        bridge.TelescopeShowWindow();
        break;
    case TConnectAllDevice::Focuser:
        bridge.FocuserShowWindow();
        break;
    case TConnectAllDevice::Focuser2:
        bridge.Focuser2ShowWindow();
        break;
    case TConnectAllDevice::Rotator:
        bridge.RotatorShowWindow();
        break;
    case TConnectAllDevice::Switches1:
        bridge.Switch1ShowWindow();
        break;
    case TConnectAllDevice::Switches2:
        bridge.Switch2ShowWindow();
        break;
    case TConnectAllDevice::Cover:
        bridge.CoverShowWindow();
        break;
    case TConnectAllDevice::SafetyMonitor:
        bridge.SafetyMonitorShowWindow();
        break;
    case TConnectAllDevice::Weather:
        bridge.WeatherShowWindow();
        break;
    case TConnectAllDevice::Dome:
        bridge.DomeShowWindow();
        break;
    }
}

} // namespace

TConnectAllChoices LoadConnectAllChoices()
{
    const TCameraOptions& options = GlobalOptions.Camera;
    // Clears bits 0 and 1: a stored 0b0111 is read as 0b0100, the filter wheel alone.
    return {options.ConnectAll, options.ConnectAllDialog & ~kCameraBits};
}

void StoreConnectAllChoices(const TConnectAllChoices& choices)
{
    TCameraOptions& options = GlobalOptions.Camera;
    options.ConnectAll = choices.Ticked;
    // Masked here too, so the camera bits stay clear in the options whatever the caller passes.
    options.ConnectAllDialog = choices.ShowWindows & ~kCameraBits;
}

TConnectAllOutcome RunConnectAll(const TConnectAllChoices& choices, IDeviceBridge& bridge)
{
    // Stored before the first attempt, so the choices are kept even when the run ends early.
    StoreConnectAllChoices(choices);
    // Relies on the main camera being the first row of the table; reordering the rows would break
    // this.
    const TConnectAllRow& camera = kConnectAllRows.front();
    // Ticked 0b1001 stands for the main camera and the telescope, bits 0 and 3.
    if (choices.IsTicked(camera)) {
        if (!ConnectDevice(camera.Device, bridge)) {
            vcl::ShowWarningBox(kConnectAllCaption, std::string(kCannotConnect) + camera.FailureText);
            return TConnectAllOutcome::Close;
        }
        // Lets the windows handle pending messages before the next connection starts.
        bridge.ProcessMessages();
    } else if (!bridge.CameraIsConnected()) {
        // An unticked camera is fine if it is already connected; only when it is neither does the
        // run stop here.
        vcl::Beep();
        return TConnectAllOutcome::TickMainCamera;
    }

    std::string failures;
    for (const TConnectAllRow& row : kConnectAllRows) {
        // The main camera was dealt with above and must not be connected twice.
        if (row.Device == TConnectAllDevice::MainCamera || !choices.IsTicked(row)) continue;
        if (!ConnectDevice(row.Device, bridge)) failures += row.FailureText;
        // Does not depend on the result above, but an unticked device never gets this far, even
        // with its window bit set.
        if (choices.ShowsWindow(row)) ShowDeviceWindow(row.Device, bridge);
        bridge.ProcessMessages();
    }
    // If the telescope and dome fail, the text is "Cannot connect: Telescope  Dome  ", the blanks
    // coming from the table.
    if (!failures.empty()) vcl::ShowWarningBox(kConnectAllCaption, kCannotConnect + failures);
    return TConnectAllOutcome::Close;
}

} // namespace ov
