/*
 * Tells the script functions whether the cameras, the focusers and the mount are connected, and
 * turns a "no" into a failed call with its message. The lookups of the cameras ask the camera
 * window that exists at that moment and give null without one, so testing a connection never makes
 * a window. The two Open calls and the sequence guard do make it when it is missing. A guard that
 * passes leaves the call's parameters untouched, so the function behind it starts with a clean
 * call.
 */
#include "script/DeviceScriptSupport.h"

#include "devices/IFormGUITelescope.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TACamera.h"
#include "devices/TGlobalFocuser.h"
#include "documents/forms/IFormGUIMain.h"

namespace ov {

namespace {

// Always gives false, so a guard can end in "test || Refuse(...)": the message is set only when
// the test has failed.
bool Refuse(TFuncParams& params, const char* message)
{
    params.Fail(message);
    return false;
}

bool FocuserNumberConnected(int32_t number)
{
    const TGlobalFocuser* focuser = GlobalFocuser(number);
    return focuser != nullptr && focuser->IsConnected();
}

TACamera* WindowCamera(bool guide)
{
    IFormGUIMain* window = FormGUIMain();
    return window != nullptr ? window->Camera(guide) : nullptr;
}

} // namespace

IFormGUIMain* OpenCameraControlWindow()
{
    // The maker may be unset, so it is tested before it is called. The window is then fetched
    // again, because the maker can have left none.
    if (FormGUIMain() == nullptr && FormGUIMainMaker()) FormGUIMainMaker()();
    IFormGUIMain* window = FormGUIMain();
    if (window != nullptr) window->ShowWindow();
    return window;
}

IFormGUITelescope* OpenTelescopeWindow()
{
    OpenCameraControlWindow();
    return FormGUITelescope();
}

TACamera* ScriptMainCamera()
{
    return WindowCamera(false);
}

TACamera* ScriptGuideCamera()
{
    return WindowCamera(true);
}

bool CameraIsConnected()
{
    const TACamera* camera = ScriptMainCamera();
    return camera != nullptr && camera->CameraOK();
}

bool GuiderIsConnected()
{
    const TACamera* camera = ScriptGuideCamera();
    return camera != nullptr && camera->CameraOK();
}

bool FocuserIsConnected()
{
    return FocuserNumberConnected(1);
}

bool Focuser2IsConnected()
{
    return FocuserNumberConnected(2);
}

bool RequireCamera(TFuncParams& params)
{
    return CameraIsConnected() || Refuse(params, "Camera is not connected");
}

bool RequireGuider(TFuncParams& params)
{
    return GuiderIsConnected() || Refuse(params, "Guider is not connected");
}

bool RequireFocuser(TFuncParams& params)
{
    return FocuserIsConnected() || Refuse(params, "Focuser is not connected");
}

bool RequireTelescope(TFuncParams& params)
{
    return TelescopeIsConnected() || Refuse(params, "Telescope not connected");
}

bool RequireSequenceWindow(TFuncParams& params)
{
    IFormGUIMain* window = OpenCameraControlWindow();
    // The null test stands first: without a window the sequence window cannot be asked for.
    return (window != nullptr && window->SequenceWindow() != nullptr) ||
           Refuse(params, "Camera plugin is not active");
}

} // namespace ov
