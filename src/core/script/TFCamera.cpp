/*
 * Drives the imaging and guide cameras for scripts through the camera window's interface. Most
 * calls fetch the window or the connected camera first and fall back to doing nothing, 0 or false
 * when it is missing. Settings such as exposure and binning are given to the window, while cooler,
 * gain and offset go straight to the camera object. Guide and focus requests hand over a star
 * record and read the outcome back from it; the full-frame autofocus is only armed here and runs
 * later.
 */
#include "script/TFCamera.h"

#include "base/options/TOVOptions.h"
#include "devices/CameraPluginNames.h"
#include "devices/IFormGUITelescope.h"
#include "devices/TACamera.h"
#include "devicewindows/IFormGUIAutofocus.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/TFocusGuide.h"
#include "documents/DocumentResolution.h"
#include "documents/forms/IFormGUIMain.h"
#include "platform/Clock.h"
#include "script/DeviceScriptSupport.h"
#include "ui/MessagePump.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

namespace {

// A started exposure is given time to reach the camera before the script
// goes on.
constexpr uint32_t kStartSleepMs = 60;
// An exposure above this base carries a focuser start position: 99012500 stands for position
// 12500. The base itself is excluded by the comparison in FullFrameAutoFocus.
constexpr int32_t kFocusCodeBase = 99000000;
constexpr int32_t kLastFocusCode = 99999000;
// Exposures from this code on (in seconds) are focus codes or too long:
// the autofocus options' exposure is used.
constexpr int32_t kLongestExposureCode = 299;

// The camera, when the window exists and it is connected.
TACamera* ConnectedCamera(bool guide)
{
    // A missing window, a missing camera and an unconnected one all become a null pointer, so
    // callers need a single test.
    IFormGUIMain* window = FormGUIMain();
    TACamera* camera = window != nullptr ? window->Camera(guide) : nullptr;
    return camera != nullptr && camera->CameraOK() ? camera : nullptr;
}

TFocusStarRecord StarRecord(const TScriptStarBox& box)
{
    TFocusStarRecord star;
    star.HalfSize = box.HalfBox;
    star.SearchLevel = box.Scale;
    star.SaturationLevel = box.Saturation;
    star.Exposure = box.Exposure;
    star.StarX = box.X;
    star.StarY = box.Y;
    // StartFocusGuide receives this record by pointer, and its callers return this field
    // afterwards. Starting at false makes a request that finds no star report failure.
    star.Found = false;
    return star;
}

} // namespace

bool TFCamera::ConnectRole(bool guide, const std::string& name)
{
    IFormGUIMain* window = OpenCameraControlWindow();
    if (window == nullptr) return false;
    const int32_t current = window->DriverIndex(guide);
    // An empty name keeps the selected driver. If nothing is selected the index is negative and
    // the call fails further down.
    int32_t wanted = current;
    if (!name.empty()) {
        const std::string plugin = CameraDisplayToPluginName(name);
        // The given name is turned into the plug-in name and from there into the display name, and
        // a list entry may match either form.
        const std::string shown = CameraPluginToDisplayName(plugin);
        const std::vector<std::string> list = window->DriverNames(guide);
        // Reset so that an unknown name fails instead of quietly falling back to the selected
        // driver.
        wanted = -1;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == shown || list[i] == plugin) {
                wanted = static_cast<int32_t>(i);
                break;
            }
    }
    if (wanted < 0) return false;
    TACamera* camera = window->Camera(guide);
    // Avoids running the driver setup again on a camera that already works. The same entry without
    // a connection does go through the setup.
    if (wanted == current && camera != nullptr && camera->CameraOK()) return true;
    window->SelectDriverAndSetup(guide, wanted);
    // Fetched again after the driver change, so the answer does not rest on the pointer taken
    // before it.
    camera = window->Camera(guide);
    return camera != nullptr && camera->CameraOK();
}

bool TFCamera::Connect(const std::string& name)
{
    return ConnectRole(false, name);
}

bool TFCamera::Disconnect(bool all)
{
    // The guide and focus windows are tested before anything is touched, so a refusal leaves all
    // devices as they were.
    if (GuideWindowOpen() || FocusWindowOpen()) return false;
    IFormGUIMain* window = FormGUIMain();
    if (window == nullptr) return false;
    TACamera* camera = window->Camera(false);
    if (camera == nullptr) return false;
    // The busy test stands before the connection test, so a running exposure is refused and never
    // cut off.
    if (camera->IsExposureBusy()) return false;
    if (!camera->CameraOK()) return true;
    if (all && TelescopeIsConnected()) TelescopeDisconnect();
    camera->Disconnect();
    if (all)
        if (TACamera* guide = window->Camera(true)) guide->Disconnect();
    // Controls are disabled after the devices are disconnected, and those of the guider only when
    // its camera was included.
    window->DisableCameraControls();
    if (all) window->DisableGuiderControls();
    return true;
}

bool TFCamera::Start(double seconds, bool dark)
{
    IFormGUIMain* window = OpenCameraControlWindow();
    if (window == nullptr) return false;
    // The time has to be in the window before the start step, which is not given the exposure as
    // an argument.
    window->ShowExposureTime(seconds);
    const bool started = window->StartExposureStep(dark, false);
    // The pause is taken whether or not the start succeeded; only the return value tells the two
    // apart.
    platform::SleepMs(kStartSleepMs);
    return started;
}

bool TFCamera::StartAndStack(double seconds)
{
    const bool started = Start(seconds, false);
    // The camera's add-to-last flag: the frame joins the active image as a
    // running mean.
    if (started)
        if (TACamera* camera = ScriptMainCamera()) camera->AutoDark = true;
    return started;
}

void TFCamera::Stop()
{
    IFormGUIMain* window = FormGUIMain();
    TACamera* camera = ConnectedCamera(false);
    // START is a toggle, so the busy test is what keeps a call on an idle camera from beginning an
    // exposure.
    if (window != nullptr && camera != nullptr && camera->IsExposureBusy()) window->PressStart();
}

bool TFCamera::IsExposing()
{
    const TACamera* camera = ConnectedCamera(false);
    return camera != nullptr && camera->IsExposureBusy();
}

void TFCamera::Binning(int32_t n)
{
    // Scripts count binning from 1 and the lists from 0, so 2 selects index 1.
    if (IFormGUIMain* window = OpenCameraControlWindow()) window->SetBinningIndex(n - 1, true);
}

void TFCamera::Subframe(double width, double height, double x, double y)
{
    if (IFormGUIMain* window = OpenCameraControlWindow()) window->SetSubframePercent(width, height, x, y);
}

void TFCamera::EnableDark(bool on)
{
    if (IFormGUIMain* window = OpenCameraControlWindow()) window->SetAutoDark(on);
}

void TFCamera::SelectDark()
{
    if (IFormGUIMain* window = OpenCameraControlWindow()) window->SelectAutoDark();
}

void TFCamera::SetTemperature(double setpoint, double power)
{
    if (TACamera* camera = ConnectedCamera(false)) camera->SetCooler(setpoint, power);
}

double TFCamera::GetTemperature()
{
    TACamera* camera = ConnectedCamera(false);
    // The 0 for a missing camera looks the same as a real reading of 0 degrees, so a script that
    // must know has to check the connection separately.
    return camera != nullptr ? camera->GetTemperature(true) : 0.0;
}

double TFCamera::GetGain()
{
    TACamera* camera = ConnectedCamera(false);
    return camera != nullptr ? camera->GetGain(true) : 0.0;
}

double TFCamera::GetOffset()
{
    TACamera* camera = ConnectedCamera(false);
    return camera != nullptr ? camera->GetOffset(true) : 0.0;
}

void TFCamera::SetGain(double value)
{
    if (TACamera* camera = ConnectedCamera(false)) camera->SetGain(value);
}

void TFCamera::SetOffset(double value)
{
    if (TACamera* camera = ConnectedCamera(false)) camera->SetOffset(value);
}

bool TFCamera::StartAutoGuide(const TScriptStarBox& box)
{
    const bool guideCamera = GuiderIsConnected();
    // Without a guide camera the star has to come from an open image, so at least one image window
    // is then required. With a guide camera no image is needed.
    if (!guideCamera && CountImageWindows() == 0) return false;
    IFormGUIMain* window = OpenCameraControlWindow();
    if (window == nullptr) return false;
    TFocusStarRecord star = StarRecord(box);
    window->StartFocusGuide(true, guideCamera, true, &star);
    // StartFocusGuide has filled in the record by now. The answer comes from there and not from a
    // return value.
    return star.Found;
}

bool TFCamera::AutoFocus(const TScriptStarBox& box)
{
    if (CountImageWindows() == 0) return false;
    IFormGUIMain* window = OpenCameraControlWindow();
    if (window == nullptr) return false;
    TFocusStarRecord star = StarRecord(box);
    // The first argument selects focusing instead of guiding, and the second keeps the guide
    // camera out of it.
    window->StartFocusGuide(false, false, true, &star);
    return star.Found;
}

bool TFCamera::FullFrameAutoFocus(double seconds, int32_t darks, int32_t positions, int32_t step,
                                  int32_t binning)
{
    if (AutofocusWindowOpen()) return false;
    IFormGUIMain* window = OpenCameraControlWindow();
    if (window == nullptr) return false;
    window->ShowAutofocus();
    IFormGUIAutofocus* autofocus = FormGUIAutofocus();
    if (autofocus == nullptr) return false;
    const TAutofocusOptions& options = GlobalOptions.Autofocus;
    // The sign is dropped and the value rounded only for the tests below; seconds itself keeps its
    // fraction. An exposure of 2.5 is passed on as 2.5.
    const int32_t code = RoundClamped(std::fabs(seconds));
    if (code > kLongestExposureCode) seconds = options.Exposure;
    // A focus code also lies above the longest exposure, so both conditions apply to it: 99012500
    // takes its exposure from the options and sets the start position to 12500. A plain 400 only
    // takes the exposure from the options.
    if (code > kFocusCodeBase && code <= kLastFocusCode) autofocus->SetStartPosition(code - kFocusCodeBase);
    // In this case the script's darks, step and binning are ignored too, and only the exposure
    // chosen above is kept. The stored binning is already an index, whereas the script's value is
    // reduced by 1.
    if (positions < 1)
        autofocus->SetParameters(seconds, options.DarkFrames, options.Positions, options.Step,
                                 options.BinningIndex, false);
    else
        autofocus->SetParameters(seconds, darks, positions, step, binning - 1, false);
    PumpMessages();
    // The pump may have closed the window.
    autofocus = FormGUIAutofocus();
    if (autofocus == nullptr) return false;
    // Comes last, after the parameters are set and the window has handled its messages. The true
    // that follows means the run was requested, not that focus was reached.
    autofocus->RequestAutoStart();
    return true;
}

void TFCamera::StopAutoGuide()
{
    // Two separate windows can be guiding, and each is closed only if it is there, so the call
    // does no harm when neither is open.
    if (IFormGUISubGuide* guide = ShownGuideWindow()) guide->CloseWindow();
    if (AutoguideWindowOpen()) FormGUIAutoguide()->CloseWindow();
}

void TFCamera::ShowDialog()
{
    OpenCameraControlWindow();
}

void TFCamera::HideDialog()
{
    // A window that is not open yet is opened first and then hidden.
    if (IFormGUIMain* window = OpenCameraControlWindow()) window->HideWindow();
}

} // namespace ov
