#pragma once

#include "script/BuiltinRegistry.h"
#include "script/TFCamera.h"

namespace ov {

// The families of the device functions, one file each: the main camera, the
// guide camera and its guide windows, focuser 1, the sequencer.
extern const TBuiltinFamily kCameraFunctions;
extern const TBuiltinFamily kGuiderFunctions;
extern const TBuiltinFamily kFocuserFunctions;
extern const TBuiltinFamily kSequencerFunctions;

// "camera.autofocus" and "camera.fullframeautofocus", which the focuser
// family shares ("focuser.autofocus", and focus codes of "focuser.goto").
// The star box of "camera.startautoguide" and "camera.autofocus": () the
// default box of 11; (box), (box, scale), (box, x, y), (box, scale,
// saturation, exposure), the half box Trunc(box) div 2.
TScriptStarBox ScriptStarBox(const TFuncParams& params);
void CameraAutoFocusRoutine(TFuncParams& params);
void CameraFullFrameAutoFocusRoutine(TFuncParams& params);
// The full-frame autofocus of one number (an exposure or a focus code), its
// guards included.
void StartFullFrameAutoFocus(TFuncParams& params, double seconds);

} // namespace ov
