#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;

// The telescope window as the other windows and the scripts reach it: they
// never talk to a mount driver themselves. It registers itself with
// SetFormGUITelescope while it lives.
class IFormGUITelescope
{
public:
    virtual ~IFormGUITelescope() = default;

    // Disconnects and frees every mount driver.
    virtual void Disconnect() = 0;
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

} // namespace ov
