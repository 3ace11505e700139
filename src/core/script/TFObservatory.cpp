/*
 * Carries the device calls of scripts to the filter wheel's window, the device facades and the
 * device bridge, which are looked up and checked for null on each call. The Require guards turn a
 * missing connection into an error on the call's parameters, while the operations themselves only
 * give a fallback answer when their device is not there. Connects open the camera control window
 * first; apart from the wheel's, they then go through the bridge and use the facade directly only
 * without one. Changes are made on the device first, and the bridge is told afterwards where a
 * window has to follow.
 */
#include "script/TFObservatory.h"

#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/SequenceSteps.h"
#include "devices/TGlobalCover.h"
#include "devices/TGlobalDome.h"
#include "devices/TGlobalRotator.h"
#include "devices/TGlobalSafetyMonitor.h"
#include "devices/TGlobalSwitch.h"
#include "devices/TGlobalWeather.h"
#include "devicewindows/IDeviceBridge.h"
#include "devicewindows/IFormGUIWheel.h"
#include "script/DeviceScriptSupport.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

namespace ov {

namespace {

// Returns Connected unchanged, so that a Require function can hand the result straight back to its
// caller; the error is set only on the false path.
bool DeviceGuard(TFuncParams& params, bool connected, const char* text)
{
    if (!connected) params.Fail(text);
    return connected;
}

// Without a bridge there is no window to refresh, and the call does nothing.
void RefreshScriptDeviceWindow(TDeviceWindowKind kind)
{
    if (IDeviceBridge* bridge = DeviceBridge()) bridge->RefreshDeviceWindow(kind);
}

TDeviceWindowKind SwitchWindowKind(int32_t box)
{
    return box == 2 ? TDeviceWindowKind::Switch2 : TDeviceWindowKind::Switch1;
}

} // namespace

// The guard runs first, so a device that is not connected gives its own error even when the
// arguments are wrong as well.
bool GuardedNumbers(TFuncParams& params, TBuiltinGuard guard, int32_t count)
{
    if (!guard(params)) return false;
    // The count is settled before the loop, so that Args is read only within ArgCount. One number
    // where Count is 2 ends here, and no error text is set.
    if (params.ArgCount != count) return false;
    for (int32_t i = 0; i < count; ++i)
        if (ArgumentCode(*params.Args[static_cast<size_t>(i)]) != acNumber) return false;
    return true;
}

TConnectChoice ReadConnectChoice(const TFuncParams& params)
{
    TConnectChoice choice;
    // No argument and an empty text differ: the first sets UseOptions, the second leaves the flags
    // false and the identifier empty.
    if (params.ArgCount == 0) {
        choice.UseOptions = true;
        return choice;
    }
    const std::string text = params.TextUtf8(0);
    // The lower-case copy serves the comparisons only. "ASCOM.Chooser" matches the chooser, while
    // any other text is kept in Identifier with its case as given.
    const std::string lower = LowerCaseAscii(text);
    if (lower == "simulator")
        choice.Simulator = true;
    else if (lower == "ascom.chooser")
        choice.Chooser = true;
    else
        choice.Identifier = text;
    return choice;
}

// A missing facade counts as not connected. The checks below follow the same rule, so the guards
// built on them need no null test of their own.
bool RotatorIsConnected()
{
    const TGlobalRotator* rotator = GlobalRotator();
    return rotator != nullptr && rotator->IsConnected();
}

bool Switch1IsConnected()
{
    const TGlobalSwitch* box = GlobalSwitch(1);
    return box != nullptr && box->IsConnected();
}

bool Switch2IsConnected()
{
    const TGlobalSwitch* box = GlobalSwitch(2);
    return box != nullptr && box->IsConnected();
}

bool WeatherIsConnected()
{
    const TGlobalWeather* weather = GlobalWeather();
    return weather != nullptr && weather->IsConnected();
}

bool SafetyMonitorIsConnected()
{
    const TGlobalSafetyMonitor* monitor = GlobalSafetyMonitor();
    return monitor != nullptr && monitor->IsConnected();
}

bool DomeIsConnected()
{
    TGlobalDome* dome = GlobalDome();
    return dome != nullptr && dome->IsConnected();
}

bool CoverIsConnected()
{
    const TGlobalCover* cover = GlobalCover();
    // The cover is judged by whether its facade holds a driver, where the other devices are asked
    // for IsConnected.
    return cover != nullptr && cover->HasDriver();
}

bool RequireFilterWheel(TFuncParams& params)
{
    // The wheel has no facade here; its state comes from its window through
    // TFFilterWheel::Connected.
    return DeviceGuard(params, TFFilterWheel::Connected(), "Filter wheel not connected");
}

bool RequireRotator(TFuncParams& params)
{
    return DeviceGuard(params, RotatorIsConnected(), "Rotator not connected");
}

bool RequireSwitch(TFuncParams& params)
{
    return DeviceGuard(params, Switch1IsConnected(), "Switch not connected");
}

// Each box has its own guard and text, so the script's error tells which of the two is not
// connected.
bool RequireSwitch2(TFuncParams& params)
{
    return DeviceGuard(params, Switch2IsConnected(), "Switch2 not connected");
}

bool RequireWeather(TFuncParams& params)
{
    return DeviceGuard(params, WeatherIsConnected(), "Weather not connected");
}

bool RequireSafetyMonitor(TFuncParams& params)
{
    return DeviceGuard(params, SafetyMonitorIsConnected(), "Safety monitor not connected");
}

bool RequireDome(TFuncParams& params)
{
    return DeviceGuard(params, DomeIsConnected(), "Dome not connected");
}

bool RequireFlatPanel(TFuncParams& params)
{
    return DeviceGuard(params, CoverIsConnected(), "Flat panel not connected");
}

// --- Filter wheel ---

bool TFFilterWheel::Connect()
{
    // The window is opened before the wheel is looked up, because the wheel is reached through it.
    // ConnectIfNeeded gives no result that is used here; the state is read back afterwards
    // instead.
    OpenCameraControlWindow();
    if (IFormGUIWheel* wheel = FormGUIWheel()) wheel->ConnectIfNeeded();
    return Connected();
}

bool TFFilterWheel::Connected()
{
    const IFormGUIWheel* wheel = FormGUIWheel();
    return wheel != nullptr && wheel->IsConnected();
}

void TFFilterWheel::Disconnect()
{
    if (IFormGUIWheel* wheel = FormGUIWheel()) wheel->DisconnectIfConnected();
}

bool TFFilterWheel::ShowWindow()
{
    IDeviceBridge* bridge = DeviceBridge();
    // With no bridge there is no window to show, and the connected state is the answer. The
    // ShowWindow methods of the other devices fall back in the same way.
    return bridge != nullptr ? bridge->FilterWheelShowWindow() : Connected();
}

int32_t TFFilterWheel::Filters()
{
    const IFormGUIWheel* wheel = FormGUIWheel();
    return wheel != nullptr ? wheel->FilterCount() : 0;
}

int32_t TFFilterWheel::Position()
{
    const IFormGUIWheel* wheel = FormGUIWheel();
    // The 0 given without a wheel lies outside the 1..12 that Goto takes, so it cannot be confused
    // with a filter that can be selected.
    return wheel != nullptr ? wheel->GetPosition() : 0;
}

std::string TFFilterWheel::PositionName()
{
    const IFormGUIWheel* wheel = FormGUIWheel();
    // The 'X' for a missing wheel passes through the same conversion to a string as a real filter
    // letter.
    return FrameTypeLetter(wheel != nullptr ? wheel->FilterLetter(wheel->GetPosition()) : U'X');
}

bool TFFilterWheel::IsMoving()
{
    const IFormGUIWheel* wheel = FormGUIWheel();
    return wheel != nullptr && wheel->IsMoving();
}

bool TFFilterWheel::Goto(int32_t n, bool* moved)
{
    IFormGUIWheel* wheel = FormGUIWheel();
    // A refusal here leaves Moved untouched, so a caller should read it only after a true result.
    if (wheel == nullptr || n <= 0 || n > 12) return false;
    // The result of the move goes to Moved alone. Goto gives true once the wheel has been asked,
    // even if the wheel reports that the filter is not in place.
    const bool inPlace = wheel->GotoFilter(n);
    if (moved != nullptr) *moved = inPlace;
    return true;
}

bool TFFilterWheel::GotoByName(const std::string& name, bool* moved)
{
    const IFormGUIWheel* wheel = FormGUIWheel();
    // The empty name is refused before FilterInitial has to take a first character from it.
    if (wheel == nullptr || name.empty()) return false;
    // Goto checks the range again, so a search result outside 1..12 ends as false and needs no
    // test here.
    return Goto(wheel->FindFilterByLetter(FilterInitial(name)), moved);
}

// --- Rotator ---

bool TFRotator::Connect()
{
    OpenCameraControlWindow();
    // An existing connection is kept: neither the bridge nor the facade is asked to connect a
    // second time.
    if (RotatorIsConnected()) return true;
    if (IDeviceBridge* bridge = DeviceBridge()) return bridge->RotatorConnect();
    // A run without windows has no bridge: the facade connects itself.
    TGlobalRotator* rotator = GlobalRotator();
    return rotator != nullptr && rotator->Connect(GlobalOptions.Rotator.Protocol, true, true);
}

void TFRotator::Disconnect()
{
    TGlobalRotator* rotator = GlobalRotator();
    if (rotator == nullptr) return;
    // The device is disconnected before the window is refreshed, so that a window reading the
    // facade finds the new state. The switch boxes, weather station, safety monitor and dome keep
    // the same order.
    rotator->Disconnect();
    RefreshScriptDeviceWindow(TDeviceWindowKind::Rotator);
}

bool TFRotator::ShowWindow()
{
    IDeviceBridge* bridge = DeviceBridge();
    return bridge != nullptr ? bridge->RotatorShowWindow() : RotatorIsConnected();
}

std::optional<double> TFRotator::Position()
{
    TGlobalRotator* rotator = GlobalRotator();
    // The empty result covers both a missing facade and a rotator that gave no angle.
    return rotator != nullptr ? rotator->ReadPosition() : std::nullopt;
}

void TFRotator::Move(double angle)
{
    if (TGlobalRotator* rotator = GlobalRotator()) rotator->GotoAbsolute(angle);
}

bool TFRotator::SyncSoftware(double angle)
{
    TGlobalRotator* rotator = GlobalRotator();
    // A missing facade counts as success; false is left for a facade that could not set the
    // offset.
    return rotator == nullptr || rotator->SetSkyOffset(angle);
}

void TFRotator::SyncHardware(double angle)
{
    if (TGlobalRotator* rotator = GlobalRotator()) rotator->Sync(angle);
}

// --- Switch boxes ---

template <int32_t Box> bool TFSwitch<Box>::Connect()
{
    OpenCameraControlWindow();
    const TGlobalSwitch* box = GlobalSwitch(Box);
    // Tested for this box alone, so a connection of the other box does not count.
    if (box != nullptr && box->IsConnected()) return true;
    if (IDeviceBridge* bridge = DeviceBridge())
        return Box == 2 ? bridge->Switch2Connect() : bridge->Switch1Connect();
    // Looked up again because the pointer above is const and allows reading only.
    TGlobalSwitch* device = GlobalSwitch(Box);
    // The protocol is taken from the options of this box, not from a setting shared by both.
    return device != nullptr && device->Connect(device->Options().Protocol, true, true);
}

template <int32_t Box> void TFSwitch<Box>::Disconnect()
{
    TGlobalSwitch* box = GlobalSwitch(Box);
    if (box == nullptr) return;
    box->Disconnect();
    RefreshScriptDeviceWindow(SwitchWindowKind(Box));
}

template <int32_t Box> bool TFSwitch<Box>::ShowWindow()
{
    IDeviceBridge* bridge = DeviceBridge();
    if (bridge != nullptr) return Box == 2 ? bridge->Switch2ShowWindow() : bridge->Switch1ShowWindow();
    return Box == 2 ? Switch2IsConnected() : Switch1IsConnected();
}

template <int32_t Box> int32_t TFSwitch<Box>::Get(int32_t n)
{
    TGlobalSwitch* box = GlobalSwitch(Box);
    int32_t state = -1;
    // A failed read gives -1 whatever GetSwitch may have left in State.
    if (box == nullptr || !box->GetSwitch(n, state)) return -1;
    return state;
}

template <int32_t Box> bool TFSwitch<Box>::Set(int32_t n, int32_t state)
{
    TGlobalSwitch* box = GlobalSwitch(Box);
    if (box == nullptr) return false;
    const bool accepted = box->SetSwitch(n, state);
    // The window is told after a refusal too; Accepted lets it tell a refused change from one that
    // was made.
    if (IDeviceBridge* bridge = DeviceBridge()) bridge->ShowSwitchState(Box, n, state, accepted);
    return accepted;
}

template <int32_t Box> double TFSwitch<Box>::GetValue(int32_t n)
{
    TGlobalSwitch* box = GlobalSwitch(Box);
    // This 0.0 is the answer when there is no facade or when the read leaves Value alone.
    double value = 0.0;
    if (box != nullptr) box->GetSwitchValue(n, value);
    return value;
}

template <int32_t Box> bool TFSwitch<Box>::SetValue(int32_t n, double value)
{
    TGlobalSwitch* box = GlobalSwitch(Box);
    if (box == nullptr) return false;
    // The driver gets Value unrounded. For the second box 0.7 goes to the driver as 0.7 and to the
    // window as 1.
    const bool accepted = box->SetSwitchValue(n, value);
    if (IDeviceBridge* bridge = DeviceBridge()) {
        // The second box's window shows on and off only.
        if (Box == 2)
            bridge->ShowSwitchState(Box, n, RoundClamped(value), accepted);
        else
            bridge->ShowSwitchValue(Box, n, value, accepted);
    }
    return accepted;
}

template <int32_t Box> std::string TFSwitch<Box>::GetName(int32_t n)
{
    TGlobalSwitch* box = GlobalSwitch(Box);
    return box != nullptr ? box->GetSwitchName(n) : std::string();
}

// The template's methods are defined in this source file and not in the header, so both boxes must
// be instantiated here. Use of another box number elsewhere would compile but fail to link.
template class TFSwitch<1>;
template class TFSwitch<2>;

// --- Weather station ---

bool TFWeather::Connect()
{
    // The order is that of TFRotator::Connect: open the window, keep an existing connection, then
    // the bridge, then the facade.
    OpenCameraControlWindow();
    if (WeatherIsConnected()) return true;
    if (IDeviceBridge* bridge = DeviceBridge()) return bridge->WeatherConnect();
    TGlobalWeather* weather = GlobalWeather();
    return weather != nullptr && weather->Connect(GlobalOptions.Weather.Protocol, true, true);
}

void TFWeather::Disconnect()
{
    TGlobalWeather* weather = GlobalWeather();
    if (weather == nullptr) return;
    weather->Disconnect();
    RefreshScriptDeviceWindow(TDeviceWindowKind::Weather);
}

bool TFWeather::ShowWindow()
{
    IDeviceBridge* bridge = DeviceBridge();
    return bridge != nullptr ? bridge->WeatherShowWindow() : WeatherIsConnected();
}

double TFWeather::GetValue(int32_t index)
{
    TGlobalWeather* weather = GlobalWeather();
    if (weather == nullptr) return -1.0;
    // The readers fill these variables by reference and their results are not looked at. A failed
    // reading therefore answers with what the facade wrote, or with 0.0 if it wrote nothing.
    double value = 0.0;
    double values[3] = {0.0, 0.0, 0.0};
    switch (index) {
    case 0:
        weather->Temperature(value);
        return value;
    case 1:
        weather->Humidity(value);
        return value;
    case 2:
        weather->DewPoint(value);
        return value;
    case 3:
        weather->RainRate(value);
        return value;
    case 4:
        weather->CloudCover(value);
        return value;
    case 5:
        weather->Pressure(value);
        return value;
    case 6:
        weather->StarFWHM(value);
        return value;
    // One call reads all three wind values, and the index picks one: 7 gives values[0], 8 gives
    // values[1] and 9 gives values[2].
    case 7:
    case 8:
    case 9:
        weather->Wind(values[0], values[1], values[2]);
        return values[index - 7];
    case 10:
        weather->Sky(values[0], values[1], values[2]);
        return values[0];
    case 11:
        // The sky reading gives temperature, quality, brightness.
        weather->Sky(values[0], values[1], values[2]);
        return values[2];
    // The script's order has brightness before quality, the sky reading has it after. Index 11
    // therefore takes values[2] and index 12 takes values[1]; do not replace this by index - 10.
    case 12:
        weather->Sky(values[0], values[1], values[2]);
        return values[1];
    default:
        // An index outside 0..12 reads no sensor and gives the same -1 as a missing facade.
        return -1.0;
    }
}

// --- Safety monitor ---

bool TFSafetyMonitor::Connect()
{
    OpenCameraControlWindow();
    if (SafetyMonitorIsConnected()) return true;
    if (IDeviceBridge* bridge = DeviceBridge()) return bridge->SafetyMonitorConnect();
    TGlobalSafetyMonitor* monitor = GlobalSafetyMonitor();
    return monitor != nullptr && monitor->Connect(GlobalOptions.SafetyMonitor.Protocol, true, true);
}

void TFSafetyMonitor::Disconnect()
{
    TGlobalSafetyMonitor* monitor = GlobalSafetyMonitor();
    if (monitor == nullptr) return;
    monitor->Disconnect();
    RefreshScriptDeviceWindow(TDeviceWindowKind::Safety);
}

bool TFSafetyMonitor::ShowWindow()
{
    IDeviceBridge* bridge = DeviceBridge();
    return bridge != nullptr ? bridge->SafetyMonitorShowWindow() : SafetyMonitorIsConnected();
}

int32_t TFSafetyMonitor::Status()
{
    TGlobalSafetyMonitor* monitor = GlobalSafetyMonitor();
    // The -1 keeps a missing facade apart from 0, which would claim that the monitor reports
    // unsafe conditions.
    return monitor != nullptr ? monitor->IsSafe() : -1;
}

// --- Dome ---

bool TFDome::Connect(bool useOptions, bool chooser, bool simulator, const std::string& identifier)
{
    OpenCameraControlWindow();
    // Stored even when no connect follows: the options remember the choice.
    if (!identifier.empty()) GlobalOptions.Dome.AscomName = identifier;
    // The bridge gets the three flags but no identifier, which already stands in the options.
    // There is no early return for a connected dome, so a call that names another driver still
    // reaches the connect.
    if (IDeviceBridge* bridge = DeviceBridge())
        return bridge->DomeConnect(useOptions, chooser, simulator, std::string());
    TGlobalDome* dome = GlobalDome();
    return dome != nullptr && dome->Connect(useOptions, true, chooser, simulator);
}

void TFDome::Disconnect()
{
    TGlobalDome* dome = GlobalDome();
    if (dome == nullptr) return;
    dome->Disconnect();
    RefreshScriptDeviceWindow(TDeviceWindowKind::Dome);
}

bool TFDome::ShowWindow()
{
    IDeviceBridge* bridge = DeviceBridge();
    return bridge != nullptr ? bridge->DomeShowWindow() : DomeIsConnected();
}

bool TFDome::OpenShutter()
{
    TGlobalDome* dome = GlobalDome();
    // False covers both a missing facade and a request the facade did not carry out. The other
    // dome commands answer likewise.
    return dome != nullptr && dome->OpenShutter();
}

bool TFDome::CloseShutter()
{
    TGlobalDome* dome = GlobalDome();
    return dome != nullptr && dome->CloseShutter();
}

int32_t TFDome::ShutterStatus()
{
    TGlobalDome* dome = GlobalDome();
    return dome != nullptr ? dome->ShutterStatus() : -1;
}

bool TFDome::GetSlaved()
{
    TGlobalDome* dome = GlobalDome();
    // False means either not slaved or no facade; AtHome, AtPark and Slewing share this, and
    // RequireDome is what tells the cases apart.
    return dome != nullptr && dome->Slaved();
}

bool TFDome::SetSlaved(bool on)
{
    TGlobalDome* dome = GlobalDome();
    return dome != nullptr && dome->SetSlaved(on);
}

bool TFDome::FindHome()
{
    TGlobalDome* dome = GlobalDome();
    return dome != nullptr && dome->FindHome();
}

bool TFDome::AtHome()
{
    TGlobalDome* dome = GlobalDome();
    return dome != nullptr && dome->AtHome();
}

bool TFDome::Park()
{
    TGlobalDome* dome = GlobalDome();
    return dome != nullptr && dome->Park();
}

bool TFDome::AtPark()
{
    TGlobalDome* dome = GlobalDome();
    return dome != nullptr && dome->AtPark();
}

bool TFDome::Slewing()
{
    TGlobalDome* dome = GlobalDome();
    return dome != nullptr && dome->Slewing();
}

std::string TFDome::Name()
{
    TGlobalDome* dome = GlobalDome();
    return dome != nullptr ? dome->DriverName() : std::string("???");
}

// --- Cover and flat-field calibrator ---

bool TFCover::Connect(bool useOptions, bool chooser, bool simulator, const std::string& identifier)
{
    OpenCameraControlWindow();
    // This must come before the connect, because neither the bridge nor the facade is given the
    // identifier below.
    if (!identifier.empty()) GlobalOptions.Cover.AscomName = identifier;
    if (IDeviceBridge* bridge = DeviceBridge())
        return bridge->CoverConnect(useOptions, chooser, simulator, std::string());
    TGlobalCover* cover = GlobalCover();
    return cover != nullptr && cover->Connect(useOptions, true, chooser, simulator);
}

void TFCover::Disconnect()
{
    // The cover window is not told: it finds out at its next poll.
    if (TGlobalCover* cover = GlobalCover()) cover->Disconnect();
}

bool TFCover::ShowWindow()
{
    IDeviceBridge* bridge = DeviceBridge();
    return bridge != nullptr ? bridge->CoverShowWindow() : CoverIsConnected();
}

bool TFCover::Light(double brightness)
{
    TGlobalCover* cover = GlobalCover();
    // The window hears only of a brightness the calibrator took; after a refusal it is left as it
    // was, unlike the switch windows.
    if (cover == nullptr || !cover->SetCalibrator(brightness)) return false;
    if (IDeviceBridge* bridge = DeviceBridge()) bridge->ShowCoverBrightness();
    return true;
}

std::string TFCover::Name()
{
    TGlobalCover* cover = GlobalCover();
    return cover != nullptr ? cover->DriverName() : std::string("CoverCalibrator not connected");
}

int32_t TFCover::State()
{
    TGlobalCover* cover = GlobalCover();
    return cover != nullptr ? cover->CoverState() : 4;
}

namespace {

// Shared by Open, Close and Stop, which differ only in the facade method they pass as a member
// pointer. The window is told only when the facade accepted the request.
bool CoverMove(bool (TGlobalCover::*move)())
{
    TGlobalCover* cover = GlobalCover();
    if (cover == nullptr || !(cover->*move)()) return false;
    if (IDeviceBridge* bridge = DeviceBridge()) bridge->ShowCoverMoving();
    return true;
}

} // namespace

bool TFCover::Open()
{
    return CoverMove(&TGlobalCover::OpenCover);
}

bool TFCover::Close()
{
    return CoverMove(&TGlobalCover::CloseCover);
}

// An accepted halt also ends in ShowCoverMoving, so the window is notified after a stop just as
// after opening or closing.
bool TFCover::Stop()
{
    return CoverMove(&TGlobalCover::HaltCover);
}

} // namespace ov
