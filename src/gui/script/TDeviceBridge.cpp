/*
 * Carries out device requests from scripts through the device windows and the global device
 * objects. Camera, guider and filter wheel requests open the camera window first, because their
 * controls are reached through it; most other devices are connected directly, and their window, if
 * there is one, is refreshed afterwards. Methods that show a window return the connection or
 * driver state, not whether a window appeared. A missing window or device is tolerated throughout:
 * the step is skipped or the answer is false. InstallDeviceBridge registers the one bridge object
 * through which these calls arrive.
 */
#include "script/TDeviceBridge.h"

#include "devicewindows/fGUIMain.h"

#include "base/options/TOVOptions.h"
#include "devices/CameraPluginNames.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalCover.h"
#include "devices/TGlobalDome.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TGlobalRotator.h"
#include "devices/TGlobalSafetyMonitor.h"
#include "devices/TGlobalSwitch.h"
#include "devices/TGlobalWeather.h"
#include "devicewindows/IFormGUITelescope.h"
#include "devicewindows/IFormGUIWheel.h"
#include "devicewindows/fGUICover.h"
#include "devicewindows/fGUIDome.h"
#include "devicewindows/fGUIRotator.h"
#include "devicewindows/fGUISafety.h"
#include "devicewindows/fGUISwitch.h"
#include "devicewindows/fGUIWeather.h"
#include "vcl/Application.h"

#include <functional>

namespace ov {

namespace {

// The cast gives null both when there is no camera window and when the one found is another
// implementation of the interface, so callers need a single null test.
TFormGUIMain* BridgeCameraWindow()
{
    return dynamic_cast<TFormGUIMain*>(FormGUIMain());
}

// Made when missing, and shown.
TFormGUIMain* OpenCameraControlWindow()
{
    // The maker may be unset, so it is tested before it is called. In that case no window is made
    // and the caller gets null.
    if (FormGUIMain() == nullptr && FormGUIMainMaker()) FormGUIMainMaker()();
    TFormGUIMain* camera = BridgeCameraWindow();
    if (camera != nullptr) {
        if (camera->isMinimized()) camera->showNormal();
        camera->Show();
    }
    return camera;
}

// The entry of a driver list for a name: the selected one for an empty name,
// else the entry showing it. A plug-in's stem and its shown name both find
// the entry, which shows the shown name; -1 when none does.
int32_t DriverEntry(const vcl::TComboBox& list, const std::string& name)
{
    // A negative index, from here or from the search below, makes ConnectCameraRole give up before
    // it touches the list.
    if (name.empty()) return list.ItemIndex();
    // The name goes to its plug-in form and back, so either spelling ends as the text the list
    // shows. The comparison with the entries is then exact, including upper and lower case.
    const QString shown = QString::fromStdString(CameraPluginToDisplayName(CameraDisplayToPluginName(name)));
    for (int32_t i = 0; i < list.ItemCount(); ++i)
        if (list.Item(i) == shown) return i;
    return -1;
}

// Selects the driver and presses SETUP as a script does (no sender, no
// driver dialog), unless that driver is connected already.
bool ConnectCameraRole(vcl::TComboBox& list, TACamera& camera, const std::function<void()>& setup,
                       const std::string& name)
{
    const int32_t wanted = DriverEntry(list, name);
    if (wanted < 0) return false;
    // Both conditions are needed. With entry 3 selected and connected, a request for entry 3 ends
    // here, but a request for entry 5 goes on to select 5 and run the setup, although a camera is
    // connected.
    if (wanted == list.ItemIndex() && camera.CameraOK()) return true;
    // The setup callback is given no driver name, so the selection must be in place before it
    // runs.
    list.SetItemIndex(wanted);
    setup();
    // The callback returns nothing, so success is read from the camera itself once the setup has
    // returned.
    return camera.CameraOK();
}

// A null device counts as having no driver, which lets the callers pass a lookup result straight
// in.
bool HasDriver(const TGlobalDevice* device)
{
    return device != nullptr && device->HasDriver();
}

// The protocol comes from the options of the focuser with that number, so focusers 1 and 2 can use
// different ones. A number without a focuser gives false.
bool ConnectFocuserNumber(int32_t number)
{
    TGlobalFocuser* focuser = GlobalFocuser(number);
    return focuser != nullptr && focuser->Connect(focuser->Options().Protocol, true, true);
}

// A device window that exists shows the connection a script made.
void RefreshWindow(TFormGUIDevice* window)
{
    if (window != nullptr) window->UpdateControls();
}

// The window is refreshed after a failed attempt too, so it doesn't go on showing an earlier
// state. A number other than 2 refreshes the window of the first box.
bool ConnectSwitchNumber(int32_t number)
{
    TGlobalSwitch* box = GlobalSwitch(number);
    const bool connected = box != nullptr && box->Connect(box->Options().Protocol, true, true);
    if (number == 2)
        RefreshWindow(FormGUISwitch2());
    else
        RefreshWindow(FormGUISwitch1());
    return connected;
}

} // namespace

// Asks without opening the camera window, so a script can poll this without bringing a window up.
// No window means not connected.
bool TDeviceBridge::CameraIsConnected()
{
    return FormGUIMain() != nullptr && FormGUIMain()->CameraConnected();
}

// The driver list and the setup button belong to the camera window, so without that window there
// is nothing to connect with. An empty driver name keeps the entry selected in the list.
bool TDeviceBridge::CameraConnect(const std::string& driverName)
{
    TFormGUIMain* window = OpenCameraControlWindow();
    if (window == nullptr) return false;
    return ConnectCameraRole(
        window->CBDriversCCD, window->MainCamera(), [window] { window->ButSetupCCDClick(nullptr); },
        driverName);
}

// Takes the same path as CameraConnect with the guider's own list, camera and setup button, so the
// main camera's selection is not changed here.
bool TDeviceBridge::GuiderConnect(const std::string& driverName)
{
    TFormGUIMain* window = OpenCameraControlWindow();
    if (window == nullptr) return false;
    return ConnectCameraRole(
        window->CBDriversGUD, window->GuideCamera(), [window] { window->ButSetupGUDClick(nullptr); },
        driverName);
}

bool TDeviceBridge::FilterWheelConnect()
{
    // The wheel's window belongs to the camera window.
    OpenCameraControlWindow();
    // Looked up only after the camera window has been opened; asked for earlier, it could still be
    // null on a first call.
    IFormGUIWheel* wheel = FormGUIWheel();
    if (wheel == nullptr) return false;
    wheel->ConnectIfNeeded();
    return wheel->IsConnected();
}

bool TDeviceBridge::FilterWheelShowWindow()
{
    // The wheel is looked up again after the click, so the answer reflects the state the click
    // left behind.
    if (TFormGUIMain* window = OpenCameraControlWindow()) window->ButWheelClick();
    return FormGUIWheel() != nullptr && FormGUIWheel()->IsConnected();
}

bool TDeviceBridge::TelescopeConnect()
{
    OpenCameraControlWindow();
    // Without a telescope window the connect step is skipped, and the answer comes from
    // TelescopeIsConnected in either case.
    if (IFormGUITelescope* telescope = FormGUITelescope()) telescope->Connect();
    return TelescopeIsConnected();
}

bool TDeviceBridge::TelescopeShowWindow()
{
    // Unlike TelescopeConnect, this doesn't create the camera window; when there is none, only the
    // state is reported.
    if (IFormGUIMain* window = FormGUIMain()) window->ClickTelescope();
    return TelescopeIsConnected();
}

bool TDeviceBridge::ConnectFocuser()
{
    return ConnectFocuserNumber(1);
}

bool TDeviceBridge::FocuserShowWindow()
{
    return HasDriver(GlobalFocuser(1));
}

bool TDeviceBridge::Focuser2Connect()
{
    return ConnectFocuserNumber(2);
}

bool TDeviceBridge::Focuser2ShowWindow()
{
    return HasDriver(GlobalFocuser(2));
}

bool TDeviceBridge::RotatorConnect()
{
    TGlobalRotator* rotator = GlobalRotator();
    // A failed connection leaves here, so the direction is only set on a rotator that has
    // connected.
    if (rotator == nullptr || !rotator->Connect(GlobalOptions.Rotator.Protocol, true, true)) return false;
    // A rotator connected before keeps the direction it had: the options may
    // have changed since.
    rotator->SetReverse(GlobalOptions.Rotator.ReverseMovement);
    RefreshWindow(FormGUIRotator());
    return true;
}

bool TDeviceBridge::RotatorShowWindow()
{
    // The window is opened through the camera window's menu handler. Without a camera window
    // nothing is opened, but the driver state is still returned.
    if (TFormGUIMain* window = BridgeCameraWindow()) window->MenuRotator1Click();
    return HasDriver(GlobalRotator());
}

bool TDeviceBridge::Switch1Connect()
{
    return ConnectSwitchNumber(1);
}

bool TDeviceBridge::Switch1ShowWindow()
{
    if (TFormGUIMain* window = BridgeCameraWindow()) window->MenuSwitches1Click();
    return HasDriver(GlobalSwitch(1));
}

bool TDeviceBridge::Switch2Connect()
{
    return ConnectSwitchNumber(2);
}

bool TDeviceBridge::Switch2ShowWindow()
{
    if (TFormGUIMain* window = BridgeCameraWindow()) window->MenuSwitches2Click();
    return HasDriver(GlobalSwitch(2));
}

bool TDeviceBridge::SafetyMonitorConnect()
{
    TGlobalSafetyMonitor* monitor = GlobalSafetyMonitor();
    const bool connected =
        monitor != nullptr && monitor->Connect(GlobalOptions.SafetyMonitor.Protocol, true, true);
    // Runs whether or not the connection succeeded, so an open window also shows a failure.
    RefreshWindow(FormGUISafety());
    return connected;
}

bool TDeviceBridge::SafetyMonitorShowWindow()
{
    if (TFormGUIMain* window = BridgeCameraWindow()) window->MenuSafety1Click();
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
    if (TFormGUIMain* window = BridgeCameraWindow()) window->MenuWeather1Click();
    return HasDriver(GlobalWeather());
}

bool TDeviceBridge::CoverConnect(bool useOptionsKind, bool chooseAnew, bool simulator,
                                 const std::string& driverName)
{
    TGlobalCover* cover = GlobalCover();
    if (cover == nullptr) return false;
    // Connect takes no driver name, so a given one must be in the options before the call. It
    // stays there even if connecting fails; an empty name keeps the stored one.
    if (!driverName.empty()) GlobalOptions.Cover.AscomName = driverName;
    const bool connected = cover->Connect(useOptionsKind, true, chooseAnew, simulator);
    RefreshWindow(FormGUICover());
    return connected;
}

bool TDeviceBridge::CoverShowWindow()
{
    if (TFormGUIMain* window = BridgeCameraWindow()) window->MenuCover1Click();
    return HasDriver(GlobalCover());
}

bool TDeviceBridge::DomeConnect(bool useOptionsKind, bool chooseAnew, bool simulator,
                                const std::string& driverName)
{
    TGlobalDome* dome = GlobalDome();
    if (dome == nullptr) return false;
    // As for the cover, the name has to be stored before Connect runs. A missing dome has already
    // returned, so the options are then left alone.
    if (!driverName.empty()) GlobalOptions.Dome.AscomName = driverName;
    const bool connected = dome->Connect(useOptionsKind, true, chooseAnew, simulator);
    RefreshWindow(FormGUIDome());
    return connected;
}

bool TDeviceBridge::DomeShowWindow()
{
    if (TFormGUIMain* window = BridgeCameraWindow()) window->MenuDome1Click();
    return HasDriver(GlobalDome());
}

void TDeviceBridge::ProcessMessages()
{
    vcl::ProcessMessages();
}

// There is no default case, so a compiler can warn when a new kind is not handled here. A window
// that doesn't exist is skipped by RefreshWindow.
void TDeviceBridge::RefreshDeviceWindow(TDeviceWindowKind kind)
{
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
    // The casts give both branches the same pointer type. A box number other than 2 means box 1.
    TFormGUISwitch* window = box == 2 ? static_cast<TFormGUISwitch*>(FormGUISwitch2())
                                      : static_cast<TFormGUISwitch*>(FormGUISwitch1());
    // Valid rows run from 0 to kSwitchRows - 1. For n equal to kSwitchRows, or for -1, the result
    // is null and the callers paint nothing.
    return window != nullptr && n >= 0 && n < kSwitchRows ? window : nullptr;
}

} // namespace

void TDeviceBridge::ShowSwitchState(int32_t box, int32_t n, int32_t state, bool accepted)
{
    // A nonzero state counts as on: 0 paints off, while 1 and -1 both paint on.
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
    // Only switches the moving display on; it is not cleared here.
    if (TFormGUICover* window = FormGUICover()) window->ShowMoving(true);
}

void InstallDeviceBridge()
{
    // A static local is built on the first call and lives until the program exits, so the
    // registered pointer outlasts this function. A second call registers the same object again.
    static TDeviceBridge bridge;
    SetDeviceBridge(&bridge);
}

} // namespace ov
