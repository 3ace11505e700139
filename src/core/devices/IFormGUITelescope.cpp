/*
 * Forwards calls to the telescope window and supplies a fixed answer while there is none. Each
 * function looks the window up again, so the window may appear or vanish between calls. Without it
 * queries return false and commands do nothing.
 */
#include "devices/IFormGUITelescope.h"

#include <string>

namespace ov {

bool TelescopeIsConnected()
{
    IFormGUITelescope* window = FormGUITelescope();
    // The null test comes first and keeps the call from running without a window.
    return window && window->IsConnected();
}

bool TelescopeIsLX200Protocol()
{
    IFormGUITelescope* window = FormGUITelescope();
    return window && window->IsLX200Protocol();
}

bool TelescopeReadRaDec(double& ra, double& dec)
{
    if (IFormGUITelescope* window = FormGUITelescope()) return window->ReadRaDec(ra, dec);
    // Both outputs are set even on failure, so the caller never reads old coordinates.
    ra = -1.0;
    dec = -1.0;
    return false;
}

bool TelescopeMeridianFlipBusy()
{
    IFormGUITelescope* window = FormGUITelescope();
    return window && window->MeridianFlipBusy();
}

void TelescopeFocuserMotion(int32_t code)
{
    if (IFormGUITelescope* window = FormGUITelescope()) window->FocuserMotion(code);
}

void TelescopeDisconnect()
{
    if (IFormGUITelescope* window = FormGUITelescope()) window->Disconnect();
}

std::string TelescopePlateSolveAndSync(TAstroDocument* document)
{
    if (IFormGUITelescope* window = FormGUITelescope()) return window->PlateSolveAndSync(document);
    // Anything but "OK" means failure, so callers need no separate test for the window.
    return "Plate solve: Cannot read telescope";
}

void TelescopeShowCalibration()
{
    if (IFormGUITelescope* window = FormGUITelescope()) window->ShowCalibration();
}

bool TelescopeCheckMeridianSetup(bool automatic)
{
    IFormGUITelescope* window = FormGUITelescope();
    // False covers both a missing window and a monitor that did not start.
    return window && window->CheckMeridianSetup(automatic);
}

void TelescopeStopMeridianMonitor()
{
    if (IFormGUITelescope* window = FormGUITelescope()) window->StopMeridianMonitor();
}

bool TelescopeMeridianMonitorOn()
{
    IFormGUITelescope* window = FormGUITelescope();
    return window && window->MeridianMonitorOn();
}

} // namespace ov
