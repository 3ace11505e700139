// The functions of the main camera ("camera.") and those the camera shares
// with the guide windows: the star box of the guide and focus windows and
// the wait for a settled guide star.
#include "script/DeviceFamilies.h"

#include "devicewindows/ScriptEvents.h"
#include "script/DeviceScriptSupport.h"
#include "script/GenericSupport.h"
#include "script/TFCamera.h"
#include "script/TFGuider.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <cmath>

namespace ov {

namespace camera_functions {

constexpr int32_t kDefaultStarWaitMs = 300000;
constexpr double kDefaultCoolerPower = 100.0;

// "camera.start" takes a dark frame only when a second argument is 0.
bool DarkRequested(const TFuncParams& p)
{
    // The count is tested first because argument 1 exists only in the two-argument form.
    return p.ArgCount == 2 && p.Number(1) == 0.0;
}

void FnConnect(TFuncParams& p)
{
    // Without an argument the name is empty; a given one is upper-cased, and the error text shows
    // it that way.
    const std::string name = p.ArgCount > 0 ? UpperCaseAscii(p.TextUtf8(0)) : std::string();
    if (!TFCamera::Connect(name)) {
        p.Fail("Cannot connect camera: " + name);
        return;
    }
    // The row has no guard, since a guard would refuse the very call that makes the connection.
    // The check is made here instead, after Connect has succeeded, and decides whether the call
    // ends normally.
    if (RequireCamera(p)) SetNone(p);
}

void FnDisconnect(TFuncParams& p)
{
    // No argument means all. A boolean arrives as a number, so 0.5 divides false from true.
    const bool all = p.ArgCount == 0 || p.Number(0) >= 0.5;
    if (TFCamera::Disconnect(all))
        SetNone(p);
    else
        p.Fail("Cannot disconnect camera.");
}

void FnConnected(TFuncParams& p)
{
    SetBool(p, CameraIsConnected());
}

void FnStart(TFuncParams& p)
{
    // A refused start is a script error here; camera.startnoexcept makes the same call and returns
    // false instead.
    if (TFCamera::Start(p.Number(0), DarkRequested(p)))
        SetBool(p, true);
    else
        p.Fail("Camera is busy");
}

void FnStartNoExcept(TFuncParams& p)
{
    SetBool(p, TFCamera::Start(p.Number(0), DarkRequested(p)));
}

void FnStartAndStack(TFuncParams& p)
{
    if (TFCamera::StartAndStack(p.Number(0)))
        SetBool(p, true);
    else
        p.Fail("Camera is busy");
}

void FnCameraWait(TFuncParams& p)
{
    // Nothing blocks in the routine: it returns at once, and the wait is the state handed over in
    // NewState.
    p.NewState = kScriptStateWaitsCamera;
    SetNone(p);
}

void FnStop(TFuncParams& p)
{
    TFCamera::Stop();
    SetNone(p);
}

void FnExposing(TFuncParams& p)
{
    SetBool(p, TFCamera::IsExposing());
}

void FnBinning(TFuncParams& p)
{
    // The fraction is cut off, so 2.9 sets 2.
    TFCamera::Binning(TruncSafe(p.Number(0)));
    SetNone(p);
}

void FnSubframe(TFuncParams& p)
{
    TFCamera::Subframe(p.Number(0), p.Number(1), p.Number(2), p.Number(3));
    SetNone(p);
}

void FnSelectDark(TFuncParams& p)
{
    if (p.RequireImage() == nullptr) return;
    TFCamera::SelectDark();
    SetNone(p);
}

void FnEnableDark(TFuncParams& p)
{
    // Exactly 0.5 counts as off here, while camera.disconnect counts it as on.
    TFCamera::EnableDark(p.Number(0) > 0.5);
    SetNone(p);
}

void FnSetTemperature(TFuncParams& p)
{
    TFCamera::SetTemperature(p.Number(0), p.ArgCount > 1 ? p.Number(1) : kDefaultCoolerPower);
    SetNone(p);
}

void FnGetTemperature(TFuncParams& p)
{
    p.Result->SetNumber(TFCamera::GetTemperature());
}

void FnGetGain(TFuncParams& p)
{
    p.Result->SetNumber(TFCamera::GetGain());
}

void FnGetOffset(TFuncParams& p)
{
    p.Result->SetNumber(TFCamera::GetOffset());
}

void FnSetGain(TFuncParams& p)
{
    TFCamera::SetGain(p.Number(0));
    SetNone(p);
}

void FnSetOffset(TFuncParams& p)
{
    TFCamera::SetOffset(p.Number(0));
    SetNone(p);
}

void FnStartAutoGuide(TFuncParams& p)
{
    SetBool(p, TFCamera::StartAutoGuide(ScriptStarBox(p)));
}

void FnStopAutoGuide(TFuncParams& p)
{
    TFCamera::StopAutoGuide();
    SetNone(p);
}

void FnShowDialog(TFuncParams& p)
{
    TFCamera::ShowDialog();
    SetNone(p);
}

void FnHideDialog(TFuncParams& p)
{
    TFCamera::HideDialog();
    SetNone(p);
}

void FnWaitStar(TFuncParams& p)
{
    // Scripts give seconds: 2.5 becomes 2500 ms. Without an argument the limit is 300000 ms, five
    // minutes.
    const int32_t ms = p.ArgCount > 0 ? RoundClamped(p.Number(0) * 1000.0) : kDefaultStarWaitMs;
    // Tested before the wait is armed, so a script cannot enter the waiting state with no active
    // guide window.
    if (!TFGuider::GuideWindowActive()) {
        p.Fail("Guide window is not active");
        return;
    }
    TFGuider::WaitStar(ms);
    p.NewState = kScriptStateWaitsGuider;
    SetNone(p);
}

// "camera.setoption" and "guider.setoption" are the general option setter
// under the device prefixes.
void FnSetOption(TFuncParams& p)
{
    // Looked up on each call in the registry in force and run through Call, so the setter's own
    // forms, permissions and guard apply as if the script had named it.
    const TBuiltinFunction* setter = ScriptBuiltins().FindApplication("setoption");
    if (setter != nullptr) setter->Call(p);
}

// Names such as guider.startautoguide can stand in this table because the registry looks up whole
// names and not prefixes. An alias shares its row's forms and guard, so guider.waitstar requires
// the camera too.
const TBuiltinRow kRows[] = {
    {"camera.connect", FnConnect, "|s", nullptr, bcDevice},
    {"camera.disconnect", FnDisconnect, "|n", nullptr, bcDevice},
    {"camera.connected", FnConnected, "", nullptr, bcDevice},
    {"camera.start", FnStart, "n|nn", RequireCamera, bcDevice},
    {"camera.startnoexcept", FnStartNoExcept, "n|nn", RequireCamera, bcDevice},
    {"camera.startandstack", FnStartAndStack, "n", RequireCamera, bcDevice},
    {"camera.wait", FnCameraWait, "", RequireCamera, bcDevice},
    {"camera.stop", FnStop, "", RequireCamera, bcDevice},
    {"camera.exposing|camera.isexposing", FnExposing, "", RequireCamera, bcDevice},
    {"camera.binning", FnBinning, "n", RequireCamera, bcDevice},
    {"camera.subframe", FnSubframe, "nnnn", RequireCamera, bcDevice},
    {"camera.selectdark|camera.selectdarkframe", FnSelectDark, "", RequireCamera, bcDevice | bcImage},
    {"camera.enabledark|camera.enabledarkframe", FnEnableDark, "n", nullptr, bcDevice},
    {"camera.settemperature", FnSetTemperature, "n|nn", RequireCamera, bcDevice},
    {"camera.gettemperature", FnGetTemperature, "", RequireCamera, bcDevice},
    {"camera.getgain", FnGetGain, "", RequireCamera, bcDevice},
    {"camera.getoffset", FnGetOffset, "", RequireCamera, bcDevice},
    {"camera.setgain", FnSetGain, "n", RequireCamera, bcDevice},
    {"camera.setoffset", FnSetOffset, "n", RequireCamera, bcDevice},
    {"camera.startautoguide|guider.startautoguide", FnStartAutoGuide, "|n|nn|nnn|nnnn", RequireCamera,
     bcDevice | bcImage},
    {"camera.stopautoguide|guider.stopautoguide", FnStopAutoGuide, "", RequireCamera, bcDevice},
    {"camera.autofocus|focuser.autofocus", CameraAutoFocusRoutine, "|n|nn|nnn|nnnn", RequireCamera,
     bcDevice | bcImage},
    {"camera.fullframeautofocus", CameraFullFrameAutoFocusRoutine, "n|nnnnn", RequireCamera, bcDevice},
    {"camera.showdialog", FnShowDialog, "", nullptr, bcDevice},
    {"camera.hidedialog", FnHideDialog, "", nullptr, bcDevice},
    {"camera.waitstar|guider.waitstar", FnWaitStar, "|n", RequireCamera, bcDevice},
    {"camera.setoption|guider.setoption", FnSetOption, "ss|sn", nullptr, bcDevice},
};

} // namespace camera_functions

// The number of arguments decides their meaning: the second is Scale in a call with two or four
// and X in a call with three. Fields without an argument keep the defaults of TScriptStarBox.
TScriptStarBox ScriptStarBox(const TFuncParams& p)
{
    TScriptStarBox box;
    if (p.ArgCount == 0) return box;
    // Scripts give the full box size: 33.7 is cut to 33, and integer division makes the half 16.
    box.HalfBox = TruncSafe(p.Number(0)) / 2;
    if (p.ArgCount == 2) box.Scale = p.Number(1);
    if (p.ArgCount == 3) {
        box.X = RoundClamped(p.Number(1));
        box.Y = RoundClamped(p.Number(2));
    }
    if (p.ArgCount == 4) {
        box.Scale = p.Number(1);
        box.Saturation = p.Number(2);
        box.Exposure = p.Number(3);
    }
    return box;
}

void CameraAutoFocusRoutine(TFuncParams& p)
{
    // The row's guard covers only the camera, so focuser and image are tested here, before
    // anything starts.
    if (!RequireFocuser(p) || p.RequireImage() == nullptr) return;
    const bool started = TFCamera::AutoFocus(ScriptStarBox(p));
    // Only a started run may set the waiting state; otherwise the script would wait for an
    // autofocus that is not running.
    if (started) p.NewState = kScriptStateWaitsAutofocus;
    SetBool(p, started);
}

namespace camera_functions {

// Positions below 1: the autofocus options' darks, positions, step and
// binning.
void ArmFullFrameAutoFocus(TFuncParams& p, double seconds, int32_t darks, int32_t positions, int32_t step,
                           int32_t binning)
{
    const bool armed = TFCamera::FullFrameAutoFocus(seconds, darks, positions, step, binning);
    if (armed) p.NewState = kScriptStateWaitsAutofocus;
    SetBool(p, armed);
}

} // namespace camera_functions

void CameraFullFrameAutoFocusRoutine(TFuncParams& p)
{
    if (!RequireCamera(p) || !RequireFocuser(p)) return;
    // The row allows one or five arguments. With one, the zeros passed on select the autofocus
    // options.
    if (p.ArgCount != 5) {
        camera_functions::ArmFullFrameAutoFocus(p, p.Number(0), 0, 0, 0, 0);
        return;
    }
    const int32_t darks = RoundClamped(p.Number(1));
    // An odd count puts one position on the centre.
    const int32_t positions = RoundClamped(p.Number(2)) | 1;
    const int32_t step = RoundClamped(p.Number(3));
    const int32_t binning = RoundClamped(p.Number(4));
    // positions is already odd here: 4 has become 5 and passes, 22 has become 23 and is refused.
    // The lower bound of 5 also keeps an explicit request from falling into the below-1 case that
    // means the options.
    if (darks > 50 || positions < 5 || positions > 21 || step <= 0 || binning <= 0 || binning > 16) {
        p.Fail("Fullframe autofocus bad parameters");
        return;
    }
    camera_functions::ArmFullFrameAutoFocus(p, p.Number(0), darks, positions, step, binning);
}

void StartFullFrameAutoFocus(TFuncParams& p, double seconds)
{
    // seconds comes from the caller, so this function reads none of p's arguments itself; p
    // carries the errors, the new state and the result.
    if (!RequireCamera(p) || !RequireFocuser(p)) return;
    camera_functions::ArmFullFrameAutoFocus(p, seconds, 0, 0, 0, 0);
}

const TBuiltinFamily kCameraFunctions{"camera", bsFamily, camera_functions::kRows};

} // namespace ov
