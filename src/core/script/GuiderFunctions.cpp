// The functions of the guide camera and the two guide windows ("guider.",
// "guidelog.", "autoguideloststar").
#include "script/DeviceFamilies.h"

#include "devicewindows/ScriptEvents.h"
#include "script/DeviceScriptSupport.h"
#include "script/GenericSupport.h"
#include "script/TFGuider.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

namespace ov {

namespace guider_functions {

// The cooler power used when the script gives a temperature alone.
constexpr double kDefaultCoolerPower = 100.0;

void FnConnect(TFuncParams& p)
{
    // Connect sees the name in upper case, so the script may write it in any case; without an
    // argument it gets an empty name.
    const std::string name = p.ArgCount > 0 ? UpperCaseAscii(p.TextUtf8(0)) : std::string();
    if (!TFGuider::Connect(name)) {
        p.Fail("Cannot connect guider: " + name);
        return;
    }
    // A successful Connect is not enough: the result is set only when RequireGuider accepts the
    // call too.
    if (RequireGuider(p)) SetNone(p);
}

void FnDisconnect(TFuncParams& p)
{
    if (TFGuider::Disconnect())
        SetNone(p);
    else
        p.Fail("Cannot disconnect guider.");
}

void FnConnected(TFuncParams& p)
{
    SetBool(p, GuiderIsConnected());
}

void FnShortExposure(TFuncParams& p)
{
    // The -1 stands for an exposure time the script did not give.
    SetBool(p, TFGuider::ShortExposure(p.ArgCount > 0 ? p.Number(0) : -1.0));
}

void FnSetExposureTime(TFuncParams& p)
{
    TFGuider::SetExposureTime(p.Number(0));
    // SetExposureTime reports nothing back, so true means only that the call was made.
    SetBool(p, true);
}

void FnBinning(TFuncParams& p)
{
    TFGuider::Binning(TruncSafe(p.Number(0)));
    SetNone(p);
}

void FnSetTemperature(TFuncParams& p)
{
    TFGuider::SetTemperature(p.Number(0), p.ArgCount > 1 ? p.Number(1) : kDefaultCoolerPower);
    SetNone(p);
}

void FnGetTemperature(TFuncParams& p)
{
    p.Result->SetNumber(TFGuider::GetTemperature());
}

// Without a shown guide window the result stays unset: the script stops
// with "Wrong function parameters".
void FnStop(TFuncParams& p)
{
    if (!TFGuider::GuideWindowActive()) return;
    TFGuider::Stop();
    SetNone(p);
}

void FnClose(TFuncParams& p)
{
    // The same guard as in FnStop, with the same unset result when no guide window is active.
    if (!TFGuider::GuideWindowActive()) return;
    TFGuider::Close();
    SetNone(p);
}

void FnSelect(TFuncParams& p)
{
    // The number is accepted but not read; the call changes nothing.
    SetNone(p);
}

void FnMoveReference(TFuncParams& p)
{
    // Opened before the test below, so GuideWindowActive is asked with the camera window already
    // requested.
    OpenCameraControlWindow();
    // The signature allows no argument or two. The coordinates count only while a guide window is
    // active; otherwise they are dropped and the last parameter, true, marks a call without a
    // position.
    if (p.ArgCount == 2 && TFGuider::GuideWindowActive())
        TFGuider::MoveReference(p.Number(0), p.Number(1), false);
    else
        TFGuider::MoveReference(0.0, 0.0, true);
    SetNone(p);
}

// The telescope window is reached through the camera window, which opens
// it first.
void FnLostStar(TFuncParams& p)
{
    SetBool(p, TFGuider::LostStar());
}

void FnFullFrameAutoGuide(TFuncParams& p)
{
    // A table row has room for one requirement, and this one's is the camera, so guider and
    // telescope are checked here. The telescope is not asked for when the guider check has already
    // refused.
    if (!RequireGuider(p) || !RequireTelescope(p)) return;
    SetBool(p, TFGuider::FullFrameAutoGuide());
}

// Waits for the end of the calibration only when it started: a refused
// calibration (the autoguider busy) would leave the script waiting for ever.
void FnCalibrate(TFuncParams& p)
{
    if (!RequireGuider(p) || !RequireTelescope(p)) return;
    const bool started = TFGuider::Calibrate();
    if (started) p.NewState = kScriptStateWaitsGuider;
    // Set in both cases, so the script can tell a refused calibration from a started one.
    SetBool(p, started);
}

void FnCalibrationOk(TFuncParams& p)
{
    SetBool(p, TFGuider::CalibrationOk());
}

void FnAutoGuideStatus(TFuncParams& p)
{
    // Checked here because the row already names RequireCamera as its requirement.
    if (!RequireTelescope(p)) return;
    p.Result->SetTextUtf8(TFGuider::AutoGuideStatus());
}

void FnFlipImagesX(TFuncParams& p)
{
    // Any number other than 0 turns the flip on.
    TFGuider::FlipImagesX(p.Number(0) != 0.0);
    SetNone(p);
}

void FnFlipImagesY(TFuncParams& p)
{
    TFGuider::FlipImagesY(p.Number(0) != 0.0);
    SetNone(p);
}

void FnGuideLogText(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFGuider::GuideLogText());
}

void FnGuideLogClear(TFuncParams& p)
{
    TFGuider::GuideLogClear();
    SetNone(p);
}

// Each row gives the script name with aliases after "|", the handler, the argument forms, the
// requirement and the call class. "|s" allows no argument or one text, "n|nn" one or two numbers;
// handlers rely on this and test only ArgCount. Status calls such as guider.connected name no
// requirement, so a script can ask them with nothing connected.
const TBuiltinRow kRows[] = {
    {"guider.connect", FnConnect, "|s", RequireCamera, bcDevice},
    {"guider.disconnect", FnDisconnect, "", nullptr, bcDevice},
    {"guider.connected", FnConnected, "", nullptr, bcDevice},
    {"guider.shortexposure", FnShortExposure, "|n", RequireGuider, bcDevice},
    {"guider.setexposuretime", FnSetExposureTime, "n", RequireGuider, bcDevice},
    {"guider.binning", FnBinning, "n", RequireGuider, bcDevice},
    {"guider.settemperature", FnSetTemperature, "n|nn", RequireGuider, bcDevice},
    {"guider.gettemperature", FnGetTemperature, "", RequireGuider, bcDevice},
    {"guider.stop", FnStop, "", RequireGuider, bcDevice},
    {"guider.close", FnClose, "", RequireGuider, bcDevice},
    {"guider.select", FnSelect, "n", nullptr, bcDevice},
    {"guider.movereference", FnMoveReference, "|nn", nullptr, bcDevice},
    {"guider.loststar|autoguideloststar", FnLostStar, "", nullptr, bcDevice},
    {"guider.fullframeautoguide", FnFullFrameAutoGuide, "", RequireCamera, bcDevice},
    {"guider.calibrate", FnCalibrate, "", RequireCamera, bcDevice},
    {"guider.calibrationok", FnCalibrationOk, "", nullptr, bcDevice},
    {"guider.autoguidestatus", FnAutoGuideStatus, "", RequireCamera, bcDevice},
    {"guider.flipimagesx", FnFlipImagesX, "n", nullptr, bcDevice},
    {"guider.flipimagesy", FnFlipImagesY, "n", nullptr, bcDevice},
    {"guidelog.text", FnGuideLogText, "", nullptr, bcDevice},
    {"guidelog.clear", FnGuideLogClear, "", nullptr, bcDevice},
};

} // namespace guider_functions

const TBuiltinFamily kGuiderFunctions{"guider", bsFamily, guider_functions::kRows};

} // namespace ov
