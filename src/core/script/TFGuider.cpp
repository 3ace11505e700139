/*
 * Steers guiding for scripts by passing requests to the guide camera, the subframe guide window
 * and the full-frame autoguide window. It holds no state of its own: cameras and windows are
 * looked up anew at a call and absent ones skipped, so a request such as Stop can reach both guide
 * windows, one or neither. The two full-frame starters share ShowStoppedAutoguide, which must
 * succeed before they touch the window. Calibrate hands in its request, and CalibrationOk reads
 * the outcome.
 */
#include "script/TFGuider.h"

#include "base/options/TOVOptions.h"
#include "devices/IFormGUITelescope.h"
#include "devices/TACamera.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "documents/forms/IFormGUIMain.h"
#include "platform/Clock.h"
#include "script/DeviceScriptSupport.h"
#include "script/TFCamera.h"
#include "ui/MessagePump.h"

namespace ov {

namespace {

TACamera* ConnectedGuideCamera()
{
    TACamera* camera = ScriptGuideCamera();
    return camera != nullptr && camera->CameraOK() ? camera : nullptr;
}

// The form is asked for only while its window is open; CalibrationOk goes past this check and
// takes the form as it is.
IFormGUIAutoguide* ShownAutoguide()
{
    return AutoguideWindowOpen() ? FormGUIAutoguide() : nullptr;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The full-frame autoguide window shown and asked to start; false without
// the camera window or while that window is busy.
bool ShowStoppedAutoguide()
{
    IFormGUIMain* window = FormGUIMain();
    if (window == nullptr) return false;
    if (IFormGUIAutoguide* autoguide = ShownAutoguide())
        if (autoguide->RunState != IFormGUIAutoguide::RunStopped) return false;
    window->ShowAutoguide();
    // Handling pending messages can run other code, so the form is looked up afresh afterwards,
    // and false is returned if there is none.
    PumpMessages();
    return FormGUIAutoguide() != nullptr;
}

} // namespace

bool TFGuider::Connect(const std::string& name)
{
    return TFCamera::ConnectRole(true, name);
}

bool TFGuider::Disconnect()
{
    if (GuideWindowOpen() || FocusWindowOpen()) return false;
    IFormGUIMain* window = FormGUIMain();
    TACamera* camera = window != nullptr ? window->Camera(true) : nullptr;
    if (camera == nullptr || camera->IsExposureBusy()) return false;
    camera->Disconnect();
    // The window is known to exist here, because the camera was reached through it.
    window->DisableGuiderControls();
    return true;
}

bool TFGuider::ShortExposure(double seconds)
{
    IFormGUIMain* window = OpenCameraControlWindow();
    return window != nullptr && window->StartFocusExposure(seconds);
}

void TFGuider::SetExposureTime(double seconds)
{
    if (IFormGUIMain* window = OpenCameraControlWindow()) window->SetFocusExposure(seconds);
}

void TFGuider::Binning(int32_t n)
{
    // The window takes an index from 0: binning 1 is index 0, binning 2 is index 1.
    if (IFormGUIMain* window = OpenCameraControlWindow()) window->SetGuideBinningIndex(n - 1);
}

void TFGuider::SetTemperature(double setpoint, double power)
{
    if (TACamera* camera = ConnectedGuideCamera()) camera->SetCooler(setpoint, power);
}

double TFGuider::GetTemperature()
{
    TACamera* camera = ConnectedGuideCamera();
    // 0 is also the answer without a connected guide camera.
    return camera != nullptr ? camera->GetTemperature(true) : 0.0;
}

bool TFGuider::GuideWindowActive()
{
    return GuideWindowOpen() || AutoguideWindowOpen();
}

void TFGuider::WaitStar(int32_t ms)
{
    // Both windows get the same end time, not a duration: clock 5000 with ms 30000 gives 35000.
    const double deadline = platform::MsClock() + ms;
    if (IFormGUISubGuide* guide = ShownGuideWindow()) {
        guide->SetPauseDeadline(deadline);
    }
    if (IFormGUIAutoguide* autoguide = ShownAutoguide()) autoguide->StartStarWait(deadline);
}

void TFGuider::Stop()
{
    if (IFormGUISubGuide* guide = ShownGuideWindow()) guide->DisableAxes();
    if (IFormGUIAutoguide* autoguide = ShownAutoguide()) autoguide->Stop();
}

void TFGuider::Close()
{
    if (IFormGUISubGuide* guide = ShownGuideWindow()) {
        guide->DisableAxes();
        guide->CloseWindow();
    }
    if (IFormGUIAutoguide* autoguide = ShownAutoguide()) {
        autoguide->Stop();
        autoguide->CloseWindow();
    }
}

void TFGuider::MoveReference(double dx, double dy, bool useCameraWindow)
{
    // With the camera window asked for, or no guide window open, the request goes to the main form
    // instead, which is given no offsets.
    if (!useCameraWindow && GuideWindowActive()) {
        if (IFormGUISubGuide* guide = ShownGuideWindow()) guide->Dither(dx, dy);
        if (IFormGUIAutoguide* autoguide = ShownAutoguide()) autoguide->Dither(dx, dy);
        return;
    }
    // The script function opened the camera window already.
    if (IFormGUIMain* window = FormGUIMain()) window->Dither(true);
}

std::string TFGuider::GuideLogText()
{
    // The subframe window comes first: while it is shown its log is the answer, even an empty one,
    // and the autoguide log is not joined to it.
    if (const IFormGUISubGuide* guide = ShownGuideWindow()) return JoinLines(guide->GuideLogText());
    if (IFormGUIAutoguide* autoguide = ShownAutoguide()) return JoinLines(autoguide->GuideLogText());
    return {};
}

void TFGuider::GuideLogClear()
{
    if (IFormGUISubGuide* guide = ShownGuideWindow()) guide->ClearGraph();
    if (IFormGUIAutoguide* autoguide = ShownAutoguide()) autoguide->ClearGraph();
}

bool TFGuider::LostStar()
{
    IFormGUITelescope* telescope = OpenTelescopeWindow();
    return telescope != nullptr && telescope->IsStarLost();
}

void TFGuider::FlipImagesX(bool on)
{
    // The option is stored even with no guide window shown; a shown one is told afterwards.
    GlobalOptions.Guide.FlipH = on;
    if (IFormGUISubGuide* guide = ShownGuideWindow()) guide->ShowFlips();
}

void TFGuider::FlipImagesY(bool on)
{
    GlobalOptions.Guide.FlipV = on;
    if (IFormGUISubGuide* guide = ShownGuideWindow()) guide->ShowFlips();
}

std::string TFGuider::AutoGuideStatus()
{
    IFormGUIAutoguide* autoguide = ShownAutoguide();
    return autoguide != nullptr ? autoguide->StateText() : std::string("Stopped");
}

bool TFGuider::FullFrameAutoGuide()
{
    if (!ShowStoppedAutoguide()) return false;
    // ShowStoppedAutoguide has just found the form, so it is used without another null check.
    FormGUIAutoguide()->RequestRestart();
    return true;
}

bool TFGuider::Calibrate()
{
    if (!ShowStoppedAutoguide()) return false;
    IFormGUIAutoguide* autoguide = FormGUIAutoguide();
    // Only the window's closing ends this wait, not a star wait's deadline
    // left from a stopped script.
    autoguide->StarWait = false;
    // The star wait is cleared before this request; true then says that the request was handed
    // over, not that the calibration succeeded.
    autoguide->RequestCalibration();
    return true;
}

bool TFGuider::CalibrationOk()
{
    const IFormGUIAutoguide* autoguide = FormGUIAutoguide();
    return autoguide != nullptr && autoguide->CalibrationSucceeded();
}

} // namespace ov
