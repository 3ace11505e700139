#include "script/DeviceScriptSupport.h"

#include "devicewindows/IFormGUIMain.h"
#include "devicewindows/IFormGUITelescope.h"

namespace ov {

bool RequireCamera(TFuncParams& params)
{
    const IFormGUIMain* window = FormGUIMain();
    if (window != nullptr && window->CameraConnected()) return true;
    params.Fail("Camera is not connected");
    return false;
}

bool RequireTelescope(TFuncParams& params)
{
    if (TelescopeIsConnected()) return true;
    params.Fail("Telescope not connected");
    return false;
}

IFormGUIMain* OpenCameraControlWindow()
{
    if (FormGUIMain() == nullptr && FormGUIMainMaker()) FormGUIMainMaker()();
    return FormGUIMain();
}

IFormGUITelescope* OpenTelescopeWindow()
{
    OpenCameraControlWindow();
    return FormGUITelescope();
}

} // namespace ov
