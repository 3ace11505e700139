#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;
class TTelescopeControl;

// The telescope window as the other windows and the scripts reach it: they
// never talk to a mount driver themselves. It registers itself with
// SetFormGUITelescope while it lives.
class IFormGUITelescope
{
public:
    virtual ~IFormGUITelescope() = default;

    // Disconnects and frees every mount driver.
    virtual void Disconnect() = 0;
    // Connects the mount as the Connect button does when a script presses it:
    // without the check of the relay cameras.
    virtual void Connect() {}
    virtual void ShowSimulatorWindow() = 0;
    virtual void UpdateRelayNames() = 0;
    virtual void ResetDither() = 0;
    // Hours and degrees; -1, -1 and false without a connected mount.
    virtual bool ReadRaDec(double& ra, double& dec) = 0;
    // "OK", or why not ("Plate solve: Cannot read telescope").
    virtual std::string PlateSolveAndSync(TAstroDocument* document) = 0;
    // True while a meridian flip runs.
    virtual bool MeridianFlipBusy() = 0;
    // A focuser code (16..20) for the mount's focuser.
    virtual void FocuserMotion(int32_t code) = 0;
    virtual bool IsConnected() = 0;
    // The mount speaks the LX200 command language.
    virtual bool IsLX200Protocol() = 0;
    // The object-name edit and the target, for the FITS object name.
    virtual std::string ObjectName() = 0;
    virtual std::string TargetName() = 0;
    virtual double TargetRa() = 0;
    virtual double TargetDec() = 0;

    // False when not connected or the mount refused; the slew is then
    // followed by the window's status timer.
    virtual bool GotoRaDec(double raHours, double decDeg) = 0;
    // The slew flag: a GOTO is under way (false without a connected mount).
    virtual bool IsSlewing() { return false; }
    // Syncs the mount to RA (hours), Dec (degrees); false without a
    // connected mount or when the mount refused.
    virtual bool SyncTo(double raHours, double decDeg)
    {
        (void)raHours;
        (void)decDeg;
        return false;
    }
    // Fills the GOTO page with the object; the user starts the slew.
    virtual void ShowGoto(const std::string& name, double raHours, double decDeg) = 0;
    // ReadRaDec, precessed to J2000 when the mount works in JNow.
    virtual bool ReadRaDecJ2000(double& raHours, double& decDeg) = 0;
    // Guide corrections in pixels; true when a pulse was sent, waitMs being
    // the pulse plus the pause after it.
    virtual bool GuideRA(double errorPixels, double decDeg, int32_t& waitMs) = 0;
    virtual bool GuideDec(double errorPixels, int32_t& waitMs) = 0;
    // Direction "N", "S", "E", "W" (any case), signed milliseconds; a
    // negative time reverses the direction.
    virtual void MoveDirection(const std::string& direction, int32_t milliseconds, bool guidePort) = 0;

    // Fills the target list with the demonstration targets.
    virtual void FillDemoTargets() {}
    // Rewrites the centring summary from the plate-solve options after they
    // changed; a window without the centring page has nothing to rewrite.
    virtual void ShowCalibration() {}
    // The last RA or Dec guide correction found the star lost.
    virtual bool IsStarLost() { return false; }

    // --- What scripts reach besides the operations above ---
    // The window's engine (drivers, slew state, target list); null for a
    // window without one.
    virtual TTelescopeControl* Control() { return nullptr; }
    // The Move page's Stop button.
    virtual void PressStop();
    // The speed of the moves, 1..4 (clamped), shown where the window shows
    // it; the speed set.
    virtual int32_t SetMoveSpeed(int32_t speed);
    // The GOTO page's "Open MPCORB database": loads the minor-planet table
    // from the options' folder, an error box when it cannot; true when
    // loaded.
    virtual bool OpenMinorPlanets();

    // The meridian-flip monitor. CheckMeridianSetup checks and starts it
    // (automatic: the quiet form of scripts, errors only in the device log);
    // true when started or when the mount already is on the east side.
    virtual bool CheckMeridianSetup(bool /*automatic*/) { return false; }
    virtual void StopMeridianMonitor() {}
    // The monitor's timer runs.
    virtual bool MeridianMonitorOn() { return false; }
    // Side 0 east, 1 west; false when refused or not connected.
    virtual bool SetSideOfPier(int32_t /*side*/) { return false; }

    // Placed once at the camera window's position.
    bool Placed = false;
};

// The telescope window, null while it does not exist.
inline IFormGUITelescope* FormGUITelescope()
{
    return vcl::WindowSlot<IFormGUITelescope>();
}
inline void SetFormGUITelescope(IFormGUITelescope* window)
{
    vcl::WindowSlot<IFormGUITelescope>() = window;
}

// The calls through the telescope window, with what they give without one:
// not connected, no coordinates, nothing done.
bool TelescopeIsConnected();
bool TelescopeIsLX200Protocol();
bool TelescopeReadRaDec(double& ra, double& dec);
bool TelescopeMeridianFlipBusy();
void TelescopeFocuserMotion(int32_t code);
void TelescopeDisconnect();
std::string TelescopePlateSolveAndSync(TAstroDocument* document);
void TelescopeShowCalibration();
bool TelescopeCheckMeridianSetup(bool automatic);
void TelescopeStopMeridianMonitor();
bool TelescopeMeridianMonitorOn();

} // namespace ov
