#pragma once

#include "script/TFuncParams.h"

namespace ov {

class IFormGUIMain;
class IFormGUITelescope;
class TACamera;

// What the device families of scripts share: the guards of their rows and
// the way to the camera control window, which owns every device. The same
// calls serve the program with windows and a run without windows: there the
// camera window is its engine and device objects without a window.

// The guards (TBuiltinRow::Guard): false, with the result unset and the
// message in ErrorText, refuses the call.
// The main camera exists and is connected: else "Camera is not connected".
bool RequireCamera(TFuncParams& params);
// The guide camera exists and is connected: else "Guider is not connected".
bool RequireGuider(TFuncParams& params);
// Focuser 1 exists and is connected: else "Focuser is not connected".
bool RequireFocuser(TFuncParams& params);
// The mount is connected: else "Telescope not connected".
bool RequireTelescope(TFuncParams& params);
// After OpenCameraControlWindow the sequencer window exists: else "Camera
// plugin is not active".
bool RequireSequenceWindow(TFuncParams& params);

// Makes the camera control window when there is none (FormGUIMainMaker: the
// window, or the windowless camera engine of a headless run, which also make
// the telescope, filter-wheel, focus and sequence sides and the device
// facades) and shows it. Every device bridge calls it first. Null when no
// camera window can be made.
IFormGUIMain* OpenCameraControlWindow();
// The telescope window's interface, the camera window opened first (it makes
// the telescope side); null when there is none.
IFormGUITelescope* OpenTelescopeWindow();

// The camera window's cameras; null without the window.
TACamera* ScriptMainCamera();
TACamera* ScriptGuideCamera();
// The camera objects exist and are connected.
bool CameraIsConnected();
bool GuiderIsConnected();
// Focuser 1 or 2 exists and is connected.
bool FocuserIsConnected();
bool Focuser2IsConnected();

} // namespace ov
