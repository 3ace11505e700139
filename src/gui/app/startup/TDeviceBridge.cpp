/*
 * Carries out device requests by driving the program's own windows and global device facades. The
 * connect methods make the connection through a window, a facade or a script class, and several of
 * them then let an existing window of that device update its controls. The show methods click the
 * matching control of the camera window and afterwards read back the device's state, so their
 * answer does not tell whether a window opened. The bridge keeps no state itself: connections live
 * in the facades and windows, settings in GlobalOptions. One static instance, handed over by
 * InstallDeviceBridge, serves every caller.
 */
#include "app/startup/TDeviceBridge.h"

#include "devicewindows/fGUIFocuser.h"
#include "devicewindows/fGUIMain.h"

#include "base/options/TOVOptions.h"
#include "devices/IFormGUITelescope.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalCover.h"
#include "devices/TGlobalDome.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TGlobalRotator.h"
#include "devices/TGlobalSafetyMonitor.h"
#include "devices/TGlobalSwitch.h"
#include "devices/TGlobalWeather.h"
#include "devicewindows/IFormGUIWheel.h"
#include "devicewindows/fGUICover.h"
#include "devicewindows/fGUIDome.h"
#include "devicewindows/fGUIRotator.h"
#include "devicewindows/fGUISafety.h"
#include "devicewindows/fGUISwitch.h"
#include "devicewindows/fGUIWeather.h"
#include "script/DeviceScriptSupport.h"
#include "script/TFCamera.h"
#include "script/TFFocuser.h"
#include "script/TFGuider.h"
#include "vcl/Application.h"

namespace ov {

namespace {

TFormGUIMain* OpenCameraWindow()
{
    // The cast gives null when the opened window is not a TFormGUIMain or there is none, so
    // callers test the result before they click anything.
    return dynamic_cast<TFormGUIMain*>(OpenCameraControlWindow());
}

bool HasDriver(const TGlobalDevice* device)
{
    // Null counts as no driver, which lets the show methods pass a facade lookup straight in.
    return device != nullptr && device->HasDriver();
}

// A device window that exists shows the connection a script made.
void RefreshWindow(TFormGUIDevice* window)
{
    // No window is made here: a null pointer means the device has none at present, and a connect
    // leaves it so.
    if (window != nullptr) window->UpdateControls();
}

bool ConnectSwitchNumber(int32_t number)
{
    TGlobalSwitch* box = GlobalSwitch(number);
    // The box brings its own protocol from its own options. A missing box gives false without a
    // connect being tried.
    const bool connected = box != nullptr && box->Connect(box->Options().Protocol, true, true);
    // The window is refreshed after a failed connect too, so that it does not go on showing an
    // earlier state. Any number but 2 goes to the first switches window.
    if (number == 2)
        RefreshWindow(FormGUISwitch2());
    else
        RefreshWindow(FormGUISwitch1());
    return connected;
}

} // namespace

bool TDeviceBridge::CameraIsConnected()
{
    // The ov:: prefix is needed: without it the name would find this very method and call itself
    // without end. ConnectFocuser below has the same need.
    return ov::CameraIsConnected();
}

bool TDeviceBridge::CameraConnect(const std::string& driverName)
{
    return TFCamera::Connect(driverName);
}

bool TDeviceBridge::GuiderConnect(const std::string& driverName)
{
    return TFGuider::Connect(driverName);
}

bool TDeviceBridge::FilterWheelConnect()
{
    // The wheel's window belongs to the camera window.
    OpenCameraControlWindow();
    // Looked up only after the camera window has been opened, since the wheel's window comes with
    // it; still null means there is no wheel to connect.
    IFormGUIWheel* wheel = FormGUIWheel();
    if (wheel == nullptr) return false;
    // This call's outcome is taken from IsConnected afterwards, so a wheel that was connected
    // already also answers true.
    wheel->ConnectIfNeeded();
    return wheel->IsConnected();
}

bool TDeviceBridge::FilterWheelShowWindow()
{
    if (TFormGUIMain* window = OpenCameraWindow()) window->ButWheelClick();
    // The wheel is looked up after the click, not before, so that a window the click brought up
    // counts as well.
    return FormGUIWheel() != nullptr && FormGUIWheel()->IsConnected();
}

bool TDeviceBridge::TelescopeConnect()
{
    OpenCameraControlWindow();
    // The answer comes from TelescopeIsConnected and not from this call, so without a telescope
    // window it is simply the mount's present state.
    if (IFormGUITelescope* telescope = FormGUITelescope()) telescope->Connect();
    return TelescopeIsConnected();
}

bool TDeviceBridge::TelescopeShowWindow()
{
    if (IFormGUIMain* window = FormGUIMain()) window->ClickTelescope();
    return TelescopeIsConnected();
}

bool TDeviceBridge::ConnectFocuser()
{
    return ov::ConnectFocuser();
}

bool TDeviceBridge::FocuserShowWindow()
{
    // The camera window is opened for this if need be, and the focuser state is read only after
    // the click.
    if (TFormGUIMain* window = OpenCameraWindow()) window->ButFocClick();
    return FocuserIsConnected();
}

bool TDeviceBridge::Focuser2Connect()
{
    return TFFocuser2::Connect();
}

bool TDeviceBridge::Focuser2ShowWindow()
{
    if (TFormGUIMain* window = OpenCameraWindow()) window->MenuFocuser21Click();
    return Focuser2IsConnected();
}

void TDeviceBridge::FocuserChanged(int32_t number)
{
    // The conditions make one of the two pointers null, so at most one window updates: number 2
    // skips this line and takes the next, every other number stops at the first focuser's window.
    if (TFormGUIFocuser* window = number == 2 ? nullptr : FormGUIFocuser()) window->UpdateControls();
    if (TFormGUIFocuser2* window = number == 2 ? FormGUIFocuser2() : nullptr) window->UpdateControls();
}

bool TDeviceBridge::RotatorConnect()
{
    TGlobalRotator* rotator = GlobalRotator();
    // A failed connect leaves here, before the direction is set and the window refreshed.
    if (rotator == nullptr || !rotator->Connect(GlobalOptions.Rotator.Protocol, true, true)) return false;
    // A rotator connected before keeps the direction it had: the options may
    // have changed since.
    rotator->SetReverse(GlobalOptions.Rotator.ReverseMovement);
    RefreshWindow(FormGUIRotator());
    return true;
}

bool TDeviceBridge::RotatorShowWindow()
{
    // Without a camera window the click is skipped, and the answer still tells whether the rotator
    // has a driver. The switch, safety, weather, cover and dome methods work the same way.
    if (TFormGUIMain* window = FormGUIMainWindow()) window->MenuRotator1Click();
    return HasDriver(GlobalRotator());
}

bool TDeviceBridge::Switch1Connect()
{
    return ConnectSwitchNumber(1);
}

bool TDeviceBridge::Switch1ShowWindow()
{
    if (TFormGUIMain* window = FormGUIMainWindow()) window->MenuSwitches1Click();
    return HasDriver(GlobalSwitch(1));
}

bool TDeviceBridge::Switch2Connect()
{
    return ConnectSwitchNumber(2);
}

bool TDeviceBridge::Switch2ShowWindow()
{
    if (TFormGUIMain* window = FormGUIMainWindow()) window->MenuSwitches2Click();
    return HasDriver(GlobalSwitch(2));
}

bool TDeviceBridge::SafetyMonitorConnect()
{
    TGlobalSafetyMonitor* monitor = GlobalSafetyMonitor();
    // The result is kept in a variable so that the window can be refreshed on success and failure
    // alike before it is returned.
    const bool connected =
        monitor != nullptr && monitor->Connect(GlobalOptions.SafetyMonitor.Protocol, true, true);
    RefreshWindow(FormGUISafety());
    return connected;
}

bool TDeviceBridge::SafetyMonitorShowWindow()
{
    if (TFormGUIMain* window = FormGUIMainWindow()) window->MenuSafety1Click();
    return HasDriver(GlobalSafetyMonitor());
}

bool TDeviceBridge::WeatherConnect()
{
    TGlobalWeather* weather = GlobalWeather();
    const bool connected = weather != nullptr && weather->Connect(GlobalOptions.Weather.Protocol, true, true);
    RefreshWindow(FormGUIWeather());
    return connected;
}

bool TDeviceBridge::WeatherShowWindow()
{
    if (TFormGUIMain* window = FormGUIMainWindow()) window->MenuWeather1Click();
    return HasDriver(GlobalWeather());
}

bool TDeviceBridge::CoverConnect(bool useOptionsKind, bool chooseAnew, bool simulator,
                                 const std::string& driverName)
{
    TGlobalCover* cover = GlobalCover();
    if (cover == nullptr) return false;
    // An empty name keeps the stored driver. Any other name replaces it in the shared options
    // before the connect, and nothing here puts the old one back if the connect fails.
    if (!driverName.empty()) GlobalOptions.Cover.AscomName = driverName;
    // The fixed true sits in second place, so chooseAnew and simulator each move one place to the
    // right of their position in this method's own parameters.
    const bool connected = cover->Connect(useOptionsKind, true, chooseAnew, simulator);
    RefreshWindow(FormGUICover());
    return connected;
}

bool TDeviceBridge::CoverShowWindow()
{
    if (TFormGUIMain* window = FormGUIMainWindow()) window->MenuCover1Click();
    return HasDriver(GlobalCover());
}

bool TDeviceBridge::DomeConnect(bool useOptionsKind, bool chooseAnew, bool simulator,
                                const std::string& driverName)
{
    TGlobalDome* dome = GlobalDome();
    if (dome == nullptr) return false;
    // Handled as for the cover: the name is stored first, and only when one was given.
    if (!driverName.empty()) GlobalOptions.Dome.AscomName = driverName;
    const bool connected = dome->Connect(useOptionsKind, true, chooseAnew, simulator);
    RefreshWindow(FormGUIDome());
    return connected;
}

bool TDeviceBridge::DomeShowWindow()
{
    if (TFormGUIMain* window = FormGUIMainWindow()) window->MenuDome1Click();
    return HasDriver(GlobalDome());
}

void TDeviceBridge::ProcessMessages()
{
    // The vcl:: prefix keeps this from calling itself.
    vcl::ProcessMessages();
}

void TDeviceBridge::RefreshDeviceWindow(TDeviceWindowKind kind)
{
    // Each case returns, so nothing falls through to the next device. A value outside the listed
    // kinds refreshes nothing.
    switch (kind) {
    case TDeviceWindowKind::Rotator:
        return RefreshWindow(FormGUIRotator());
    case TDeviceWindowKind::Switch1:
        return RefreshWindow(FormGUISwitch1());
    case TDeviceWindowKind::Switch2:
        return RefreshWindow(FormGUISwitch2());
    case TDeviceWindowKind::Weather:
        return RefreshWindow(FormGUIWeather());
    case TDeviceWindowKind::Safety:
        return RefreshWindow(FormGUISafety());
    case TDeviceWindowKind::Dome:
        return RefreshWindow(FormGUIDome());
    case TDeviceWindowKind::Cover:
        return RefreshWindow(FormGUICover());
    }
}

namespace {

// The switches window of box 1 or 2 with a row for switch N; null otherwise.
TFormGUISwitch* SwitchWindowRow(int32_t box, int32_t n)
{
    // The casts bring both results to the shared base class, since a conditional needs one pointer
    // type for its two branches.
    TFormGUISwitch* window = box == 2 ? static_cast<TFormGUISwitch*>(FormGUISwitch2())
                                      : static_cast<TFormGUISwitch*>(FormGUISwitch1());
    // Valid rows run from 0 to kSwitchRows - 1. A negative n, or n equal to kSwitchRows, gives
    // null, and the callers then paint nothing.
    return window != nullptr && n >= 0 && n < kSwitchRows ? window : nullptr;
}

} // namespace

void TDeviceBridge::ShowSwitchState(int32_t box, int32_t n, int32_t state, bool accepted)
{
    // Any state other than 0 is painted as on; 0 is off.
    if (TFormGUISwitch* window = SwitchWindowRow(box, n)) window->PaintSwitch(n, state != 0, accepted);
}

void TDeviceBridge::ShowSwitchValue(int32_t box, int32_t n, double value, bool accepted)
{
    if (TFormGUISwitch* window = SwitchWindowRow(box, n)) window->PaintValue(n, value, accepted);
}

void TDeviceBridge::ShowCoverBrightness()
{
    if (TFormGUICover* window = FormGUICover()) window->ShowBrightness();
}

void TDeviceBridge::ShowCoverMoving()
{
    // The argument is fixed, so this reports only that the cover moves, not that it has stopped.
    if (TFormGUICover* window = FormGUICover()) window->ShowMoving(true);
}

void InstallDeviceBridge()
{
    // Made at the first call and kept until the process ends, so the pointer given out stays
    // valid. Later calls hand over the same object.
    static TDeviceBridge bridge;
    SetDeviceBridge(&bridge);
}

} // namespace ov
