#pragma once

#include "script/TFuncParams.h"

namespace ov {

class IFormGUIMain;
class IFormGUITelescope;

// The main camera is connected: else "Camera is not connected".
bool RequireCamera(TFuncParams& params);
// The mount is connected: else "Telescope not connected".
bool RequireTelescope(TFuncParams& params);
// Makes the camera control window when there is none; null when none can be
// made.
IFormGUIMain* OpenCameraControlWindow();
// The telescope window's interface, the camera window opened first.
IFormGUITelescope* OpenTelescopeWindow();

} // namespace ov
