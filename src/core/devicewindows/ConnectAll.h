#pragma once

#include <array>
#include <cstdint>

namespace ov {

class IDeviceBridge;

// The devices of the connect-all dialog, in the order they are connected.
enum class TConnectAllDevice : uint8_t
{
    MainCamera,
    GuideCamera,
    FilterWheel,
    Telescope,
    Focuser,
    Focuser2,
    Rotator,
    Switches1,
    Switches2,
    Cover,
    SafetyMonitor,
    Weather,
    Dome
};

// One row of the dialog: its caption, its bit in both option masks (the bits
// came about one device at a time, hence the order), whether it has a
// show-window button, and its name in the failure summary.
struct TConnectAllRow
{
    TConnectAllDevice Device;
    const char* Caption;
    int32_t Bit;
    bool HasShowButton;
    const char* FailureText;
};

inline constexpr std::array<TConnectAllRow, 13> kConnectAllRows{{
    {TConnectAllDevice::MainCamera, "Main camera", 0, false, "Camera"},
    {TConnectAllDevice::GuideCamera, "Guide camera", 1, false, "Guider  "},
    {TConnectAllDevice::FilterWheel, "Filter wheel", 2, true, "Filter Wheel  "},
    {TConnectAllDevice::Telescope, "Telescope", 3, true, "Telescope  "},
    {TConnectAllDevice::Focuser, "Focuser", 4, true, "Focuser  "},
    {TConnectAllDevice::Focuser2, "Focuser 2", 12, true, "Focuser 2  "},
    {TConnectAllDevice::Rotator, "Rotator", 5, true, "Rotator  "},
    {TConnectAllDevice::Switches1, "Switches", 6, true, "Switches  "},
    {TConnectAllDevice::Switches2, "Switches 2", 8, true, "Switches(2)  "},
    {TConnectAllDevice::Cover, "Flat panel", 9, true, "Flat panel  "},
    {TConnectAllDevice::SafetyMonitor, "Safety monitor", 10, true, "Safety monitor  "},
    {TConnectAllDevice::Weather, "Weather station", 7, true, "Weather  "},
    {TConnectAllDevice::Dome, "Dome", 11, true, "Dome  "},
}};

// The dialog's choices as the camera options keep them: bit n of Ticked for
// the device of bit n ticked, the same bit of ShowWindows for its
// show-window button on. The cameras have no button: bits 0 and 1 of
// ShowWindows are never set.
struct TConnectAllChoices
{
    int32_t Ticked = 0;
    int32_t ShowWindows = 0;

    bool IsTicked(const TConnectAllRow& row) const { return (Ticked >> row.Bit & 1) != 0; }
    bool ShowsWindow(const TConnectAllRow& row) const
    {
        return row.HasShowButton && (ShowWindows >> row.Bit & 1) != 0;
    }
};

// From and into the camera options (ConnectAll, ConnectAllDialog).
TConnectAllChoices LoadConnectAllChoices();
void StoreConnectAllChoices(const TConnectAllChoices& choices);

// How a Connect press ends.
enum class TConnectAllOutcome : uint8_t
{
    // Done (whatever failed was told): the dialog closes.
    Close,
    // Nothing tried: no camera is ticked or connected; the dialog ticks the
    // main camera and stays open.
    TickMainCamera
};

// The Connect button: stores the choices, then connects every ticked device
// in row order through the bridge and opens the windows asked for (also of a
// device that failed), letting messages run after each. A main camera that
// cannot be connected ends the run at once with the warning "Cannot connect:
// Camera"; every other failure is named in one warning at the end ("Cannot
// connect: " and the names, each followed by two blanks). Without a ticked or
// connected main camera nothing is connected: a beep, and TickMainCamera.
TConnectAllOutcome RunConnectAll(const TConnectAllChoices& choices, IDeviceBridge& bridge);

} // namespace ov
