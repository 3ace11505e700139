#pragma once

#include <cstdint>
#include <string>

namespace ov {

class TATargetList;

// The bridges of the script functions of the mount and of the target list.
// They keep no state but the one mark below: the mount is reached through
// the telescope window (IFormGUITelescope) and its engine, which the camera
// window makes; the target list is the telescope engine's. Right ascension
// is in hours, declination, azimuth and altitude in degrees, times in
// milliseconds.
class TFTelescope
{
public:
    // Opens the camera window and connects the mount as the Connect button
    // does when it is not connected; the connected state.
    static bool Connect();
    static bool ShowWindow();
    static void Disconnect();
    // A slew the telescope window started is under way.
    static bool IsSlewing();
    // The window's arrival target (RA below 0: none, the mount's own report
    // ends the slew). True when a slew is tracked: the script waits for its
    // end; false when none is, and nothing would end the wait.
    static bool Wait(double ra, double dec, double tolerance);
    static bool Goto(double ra, double dec);
    static bool GotoAz(double az, double alt);
    // False without the window or a connected mount, or when it refused.
    static bool SyncTo(double ra, double dec);
    // Direction "E", "N", "S", "W" by its first letter in any case; a
    // negative time the other way; above 10 s a move that lasts until Stop.
    // False when the mount did not take the move (another letter moves
    // nothing and is no failure).
    static bool Pulse(const std::string& direction, int32_t ms);
    static void Stop();
    // The script stopped (an error, Stop, the program closing): a move that
    // Pulse left running is stopped.
    static void EndScriptMoves();
    // True while a move Pulse left running is not stopped.
    static bool MoveLeftRunning();
    static void Speed(int32_t n);
    static void StartTracking();
    static void StopTracking();
    // False when the mount did not park: it cannot, could not tell whether
    // it can, or refused.
    static bool Park();
    static void Unpark();
    static void FindHome();
    static bool AtHome();
    // 0 east, 1 west, -1 when the mount cannot tell.
    static int32_t PierSide();
    static bool SetPierSide(int32_t side);
    // -1 and -1 (and false) when the position cannot be read.
    static bool GetRaDec(double& ra, double& dec);
    static void Send(const std::string& text);
    static std::string Receive();
    static void AoCenter();
    // Starts a plate-solve-and-centre run (exposure and binning below 0: the
    // centre window's own; RA below 0: the mount's position); false while
    // the autofocus or centre window is open, and when no centre window
    // could be made.
    static bool AutoCenter(double exposure, int32_t binning, double ra, double dec);
    static bool AutoCenterOk();
    static double Jd();
    static bool RightAscensionRate(double rate);
    static bool DeclinationRate(double rate);
    // The meridian-flip monitor: the quiet start (refusals go to the device
    // log; a mount on the east side answers true and starts nothing), its
    // stop, whether its timer runs, and whether a flip is under way.
    static bool MeridianMonitorStart();
    static void MeridianMonitorStop();
    static bool MeridianMonitorActive();
    static bool MeridianMonitorFlipping();
};

bool TelescopeIsTracking();
bool TelescopeIsParked();

class TFTelescopeList
{
public:
    // The camera window opened first; null without a telescope window.
    static TATargetList* List();
    static void Clear();
    static int32_t Count();
    // Target N (from 1): false, -1 and -1 when there is none.
    static bool GetRaDec(int32_t n, double& ra, double& dec);
    // "-1" when there is no target N.
    static std::string Name(int32_t n);
    static bool Dynamic(int32_t n);
    // 1 when target N's position was computed anew, 0 when it is not a
    // moving target or could not be placed, -1 when the minor-planet table
    // stays empty.
    static int32_t UpdateDynamicItem(int32_t n);
    // 1 when any target was computed anew, 0 when none, -1 as above.
    static int32_t UpdateDynamicAll();
    static void Delete(int32_t n);
    // A name without a folder of its own is completed: ".txt" without an
    // extension, in the target-list folder. False when it cannot be read.
    static bool Open(const std::string& file, bool replace);
    static bool Save(const std::string& file);
    static void Sort();
    static void Add(const std::string& name, double ra, double dec, const std::string& sequence,
                    bool dynamic);
};

// Where "telescope.list.open" looks for File.
std::string TargetListFilePath(const std::string& file);

} // namespace ov
