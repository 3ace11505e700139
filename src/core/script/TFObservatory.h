#pragma once

#include "script/BuiltinRegistry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ov {

// The bridges of the script functions of the filter wheel, the rotator, the
// two switch boxes, the weather station, the safety monitor, the dome and
// the flat panel. They keep no state: the wheel is reached through its
// window (IFormGUIWheel), the others through their facades
// (ObservatoryFacades.h), connects through the device bridge (IDeviceBridge)
// so that scripts and the connect-all dialog connect alike. Without the
// camera window (and so without the facades) every reading answers as
// without a driver.

// The guards of the families: false, with the device's text as the error,
// unless the device is connected.
bool RequireFilterWheel(TFuncParams& params);   // "Filter wheel not connected"
bool RequireRotator(TFuncParams& params);       // "Rotator not connected"
bool RequireSwitch(TFuncParams& params);        // "Switch not connected"
bool RequireSwitch2(TFuncParams& params);       // "Switch2 not connected"
bool RequireWeather(TFuncParams& params);       // "Weather not connected"
bool RequireSafetyMonitor(TFuncParams& params); // "Safety monitor not connected"
bool RequireDome(TFuncParams& params);          // "Dome not connected"
bool RequireFlatPanel(TFuncParams& params);     // "Flat panel not connected"

// The rotator's and the switches' functions run their guard before they look
// at their arguments: a call on a device that is not connected fails with the
// device's text whatever its arguments. False, with the guard's error or the
// result left unset (wrong parameters), unless the device is connected and
// the call has Count numbers.
bool GuardedNumbers(TFuncParams& params, TBuiltinGuard guard, int32_t count);

// How "dome.connect" and "covercalibrator.connect" name their driver: no
// argument, the options' kind; "simulator" (any case) the simulator;
// "ascom.chooser" (any case) the chooser; any other text, that identifier.
struct TConnectChoice
{
    bool UseOptions = false;
    bool Chooser = false;
    bool Simulator = false;
    std::string Identifier;
};
TConnectChoice ReadConnectChoice(const TFuncParams& params);

bool RotatorIsConnected();
bool Switch1IsConnected();
bool Switch2IsConnected();
bool WeatherIsConnected();
bool SafetyMonitorIsConnected();
bool DomeIsConnected();
bool CoverIsConnected();

class TFFilterWheel
{
public:
    // Opens the camera window and connects the wheel through its window
    // when it is not connected; the connected state.
    static bool Connect();
    static bool Connected();
    static void Disconnect();
    static bool ShowWindow();
    static int32_t Filters();
    static int32_t Position();
    // The letter of the current filter, "X" for none.
    static std::string PositionName();
    static bool IsMoving();
    // Filter N (1..12) through the window; false, moving nothing, outside.
    // Moved, when given, tells whether the filter is now known to be in
    // place (false when the wheel refused the move).
    static bool Goto(int32_t n, bool* moved = nullptr);
    // The lowest filter whose letter is the first character of Name
    // upper-cased; false when none is (an empty name included).
    static bool GotoByName(const std::string& name, bool* moved = nullptr);
};

class TFRotator
{
public:
    // Opens the camera window, connects quietly and silently with the
    // options' protocol (true at once when connected).
    static bool Connect();
    static void Disconnect();
    static bool ShowWindow();
    // The sky angle; none when the rotator did not tell it.
    static std::optional<double> Position();
    static void Move(double angle);
    // False when the rotator could not tell the angle to offset from.
    static bool SyncSoftware(double angle);
    static void SyncHardware(double angle);
};

// Switch box 1 (TFSwitch1) or 2 (TFSwitch2): the same operations on the box
// of its number.
template <int32_t Box> class TFSwitch
{
public:
    static bool Connect();
    static void Disconnect();
    static bool ShowWindow();
    // 1 on, 0 off, -1 when it cannot be read.
    static int32_t Get(int32_t n);
    // The window repaints the row; the driver's acceptance.
    static bool Set(int32_t n, int32_t state);
    static double GetValue(int32_t n);
    static bool SetValue(int32_t n, double value);
    static std::string GetName(int32_t n);
};
using TFSwitch1 = TFSwitch<1>;
using TFSwitch2 = TFSwitch<2>;

class TFWeather
{
public:
    static bool Connect();
    static void Disconnect();
    static bool ShowWindow();
    // Reading Index (0 temperature .. 12 sky quality, the order of the
    // "weather." readers); the unknown value of the facade when unread.
    static double GetValue(int32_t index);
};

class TFSafetyMonitor
{
public:
    static bool Connect();
    static void Disconnect();
    static bool ShowWindow();
    // 1 safe, 0 not safe, -1 unknown.
    static int32_t Status();
};

class TFDome
{
public:
    // Opens the camera window, stores a non-empty identifier as the dome's
    // driver and connects (see TGlobalDome::Connect); the success.
    static bool Connect(bool useOptions, bool chooser, bool simulator, const std::string& identifier);
    static void Disconnect();
    static bool ShowWindow();
    static bool OpenShutter();
    static bool CloseShutter();
    static int32_t ShutterStatus();
    static bool GetSlaved();
    static bool SetSlaved(bool on);
    static bool FindHome();
    static bool AtHome();
    static bool Park();
    static bool AtPark();
    static bool Slewing();
    // "???" without the dome's facade.
    static std::string Name();
};

class TFCover
{
public:
    static bool Connect(bool useOptions, bool chooser, bool simulator, const std::string& identifier);
    static void Disconnect();
    static bool ShowWindow();
    static bool Light(double brightness);
    static std::string Name();
    // 4 (unknown) without a driver.
    static int32_t State();
    static bool Open();
    static bool Close();
    static bool Stop();
};

} // namespace ov
