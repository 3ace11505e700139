/*
 * Finds the camera plug-ins, connects the main and guide cameras and decides whether each runs on
 * a worker thread. Both setups follow one path: refuse while windows or the camera are in use,
 * empty both queues, hold the driver lock, stop the thread, load the driver if it changed, show
 * its dialog and read the camera's state. Only then is the threading chosen, which also puts the
 * shared driver lock back to what the options ask for. The name of the last good driver decides
 * whether a setup loads again or just reopens the dialog.
 */
#include "devicewindows/TCameraConnection.h"

#include "base/options/TOVOptions.h"
#include "devices/CameraPluginNames.h"
#include "devices/IFormGUITelescope.h"
#include "devices/TACamera.h"
#include "devicewindows/IFormGUIAutofocus.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/TExposureEngine.h"
#include "platform/Clock.h"
#include "vcl/MessageBoxes.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace ov {

namespace {

// Differs from every plug-in file name, so storing it as the loaded driver forces the next setup
// to connect again.
constexpr std::string_view kErrorDriver = "<error>";
constexpr double kFirstStatusDelayMs = 300.0;

// Plug-in files (from their fourth character on) of the first generation.
constexpr std::array<std::string_view, 8> kLegacyPlugins = {
    "dsi.so", "video.so", "vce.so", "modcam.so", "vidves.so", "64dsi.so", "64video.so", "64modcam.so"};

// Fills one list in two passes. The count is taken between them, so entries below it run in
// process and those from it on run in the plug-in host. A stored index of 7 in a list of 5 becomes
// 4; an empty list gives 0, which is why users of the index still check it against the size.
void FillList(std::vector<std::string>& list, int32_t& count, int32_t& index, int32_t stored)
{
    list.clear();
    ListCameraPlugins(GlobalOptions.ProgramFolder, list);
    count = static_cast<int32_t>(list.size());
    ListHostedCameraPlugins(GlobalOptions.ProgramFolder, list);
    index = std::clamp(stored, 0, std::max(0, static_cast<int32_t>(list.size()) - 1));
}

// Puts the window's slot back to the full frame and the first binning, since the old values were
// chosen for another driver.
void ResetWindowSlot(TACamera& camera)
{
    camera.SetSubframe(0, 0, 100000, 100000, 0);
    camera.SetBinning(0, 0);
}

} // namespace

TCameraConnection::TCameraConnection(TACamera& mainCamera, TACamera& guideCamera,
                                     std::shared_ptr<TCameraShared> shared, TExposureEngine& engine)
    : main_(mainCamera), guide_(guideCamera), shared_(std::move(shared)), engine_(engine)
{
}

void TCameraConnection::FillDriverLists()
{
    FillList(MainList, MainListCount, MainIndex, GlobalOptions.Camera.MainDriver());
    FillList(GuideList, GuideListCount, GuideIndex, GlobalOptions.Camera.GuideDriver());
}

// Returns an empty name for an index outside the list; callers treat that as nothing to load.
std::string TCameraConnection::PluginFileName(char role, const std::vector<std::string>& list, int32_t index,
                                              int32_t inProcessCount) const
{
    if (index < 0 || index >= static_cast<int32_t>(list.size())) return {};
    return CameraPluginFileName(role, CameraDisplayToPluginName(list[index]), index >= inProcessCount);
}

bool TCameraConnection::IsLegacyPlugin(const std::string& fileName)
{
    // Shorter names have nothing after the three-character prefix, and substr would throw below
    // three characters.
    if (fileName.size() < 4) return false;
    const std::string_view tail = std::string_view(fileName).substr(3);
    return std::find(kLegacyPlugins.begin(), kLegacyPlugins.end(), tail) != kLegacyPlugins.end();
}

// Compares the texts, not the indices, because the two lists are filled separately and the same
// driver may stand at different places. False when either index is outside its list.
bool TCameraConnection::SameEntry() const
{
    return MainIndex >= 0 && MainIndex < static_cast<int32_t>(MainList.size()) && GuideIndex >= 0 &&
           GuideIndex < static_cast<int32_t>(GuideList.size()) &&
           MainList[MainIndex] == GuideList[GuideIndex];
}

// Mode 1 locks in every case and mode 0 only when both cameras use the same real driver; other
// modes do not lock. SameEntry is tested first because it also proves that MainIndex is valid for
// the lookup after it.
bool TCameraConnection::DriverLockNeeded() const
{
    const int32_t mode = GlobalOptions.Camera.MultiThreadedMode;
    return mode == 1 || (mode == 0 && SameEntry() && MainList[MainIndex] != kSimulatorEntry);
}

// The ASCOM plug-in follows its own option, the others the general one, except that canon_native
// is never threaded. Without a worker thread the download reports to the engine through
// DownloadEvent; with one the event is removed.
void TCameraConnection::ChooseCameraThreading()
{
    const TCameraOptions& options = GlobalOptions.Camera;
    const std::string& file = main_.DriverFileName();
    const bool threaded = IsCameraPluginOf(file, "d", {"ascom"})
                              ? options.MultiThreadedASCOM
                              : options.MultiThreadedCCD && !IsCameraPluginOf(file, "d", {"canon_native"});
    main_.SetThreaded(threaded);
    if (threaded)
        main_.DownloadEvent = nullptr;
    else
        main_.DownloadEvent = [this] { engine_.DownloadCallback(); };
    shared_->DriverLock = DriverLockNeeded();
}

void TCameraConnection::ChooseGuiderThreading()
{
    const TCameraOptions& options = GlobalOptions.Camera;
    const std::string& file = guide_.DriverFileName();
    const bool threaded = IsCameraPluginOf(file, "g", {"ascom"})
                              ? options.MultiThreadedASCOMGuider
                              : options.MultiThreadedGUD && !IsCameraPluginOf(file, "g", {"canon_native"});
    guide_.SetThreaded(threaded);
    shared_->DriverLock = DriverLockNeeded();
}

void TCameraConnection::ShowConnected(bool threaded)
{
    std::string text = threaded ? "Connected in background." : "Connected.";
    if (GlobalOptions.Camera.SubFrameActive) text += " [Subframe]";
    engine_.SetStatus(text, false);
}

// Counts the centring and autofocus windows too, since they expose with the main camera.
bool TCameraConnection::MainSetupBlocked() const
{
    return GuideWindowOpen() || FocusWindowOpen() || AutofocusWindowOpen() || CenterWindowOpen() ||
           main_.IsExposureBusy();
}

// Runs from the button or from a script; withSender false suppresses the error box, so a script is
// not held up by it. Every way out after the Connecting flag is set goes through FinishMain, which
// clears the flag again.
void TCameraConnection::SetupMain(bool withSender, bool hostedVariant)
{
    if (MainSetupBlocked()) return;
    engine_.Connecting = true;
    engine_.PlateSolvePending = false;
    // Both queues are emptied and the lock is held before the thread stops, as the two cameras may
    // share one driver. ChooseCameraThreading works out the lasting value of the lock at the end.
    main_.WaitQueue();
    guide_.WaitQueue();
    shared_->DriverLock = true;
    main_.StopThread();
    main_.DownloadEvent = nullptr;

    const bool hosted = MainIndex >= MainListCount || hostedVariant;
    const std::string name =
        MainIndex >= 0 && MainIndex < static_cast<int32_t>(MainList.size())
            ? CameraPluginFileName('d', CameraDisplayToPluginName(MainList[MainIndex]), hosted)
            : std::string();
    bool newDriver = false;
    // Both names must match to keep the driver: the first is what this class last found good, the
    // second what the camera object holds. After a failed load mainLoaded_ is empty, so the next
    // setup tries again.
    if (name != mainLoaded_ || name != main_.DriverFileName()) {
        TelescopeDisconnect();
        main_.Disconnect();
        mainLoaded_.clear();
        if (name.empty() || !main_.Connect(name, 0, 906, false, hosted)) {
            if (withSender) vcl::ShowErrorBox("Error", "Cannot load driver: " + name);
            Caption = "Camera control";
            FinishMain(false, false);
            return;
        }
        newDriver = true;
    }
    main_.ShowDriverDialog(withSender ? 0 : 1);
    // A refused exposure on a driver that stays loaded is cleared here, so that opening SETUP
    // again makes the camera usable. A new driver has no such state to clear.
    if (!newDriver && main_.ExposureState() == TACamera::ExpRefused) {
        engine_.SetStatus("", false);
        main_.ResetExposureState();
        main_.ResetFastState();
        engine_.StartCaption = "START";
    }
    const bool ok = main_.ReadCameraOK();
    // Binning modes, window slot and stored driver change only with a newly loaded driver that
    // works. Reopening the dialog of the same driver leaves the user's choices alone.
    if (ok && newDriver) {
        if (!main_.IsSimulator()) GlobalOptions.Camera.IsFirstConnection = false;
        Caption = main_.GetTitle();
        TBinningData modes;
        main_.GetModes(modes);
        engine_.BinningLists.FillFromMainDriver(modes, GlobalOptions.Camera);
        engine_.Panel.BinningNames = engine_.BinningLists.Main;
        engine_.Panel.BinningIndex = engine_.BinningLists.MainIndex;
        ResetWindowSlot(main_);
        GlobalOptions.Camera.SetMainDriver(MainIndex);
        mainLoaded_ = name;
    }
    if (!ok) {
        if (!newDriver) engine_.SetStatus("Disconnected.", false);
        mainLoaded_ = kErrorDriver;
        Caption = "Camera control";
    }
    FinishMain(ok, newDriver);
}

// Common end of the main setup, for success and failure. The threading is chosen before the status
// text, because the text tells whether the worker thread is running.
void TCameraConnection::FinishMain(bool ok, bool /*newDriver*/)
{
    engine_.NextStatusMs = platform::MsClock() + kFirstStatusDelayMs;
    // A ramp never outlives a connection change.
    engine_.Cooler.StopRamp();
    ChooseCameraThreading();
    if (ok) ShowConnected(main_.ThreadRunning());
    if (OnControls) OnControls();
    engine_.TemperatureText = "00.0\xC2\xB0";
    engine_.Connecting = false;
    engine_.StartCaption = "START";
}

// Needs at least one camera already working, main or guide. Unlike the main setup it has no common
// end function: the early returns all come before Connecting is set, and a failed load runs on to
// the last lines.
void TCameraConnection::SetupGuide(bool withSender)
{
    if (GuideWindowOpen() || AutoguideWindowOpen() || FocusWindowOpen()) return;
    if (!main_.CameraOK() && !guide_.CameraOK()) return;
    const bool hosted = GuideIndex >= GuideListCount;
    std::string name = PluginFileName('g', GuideList, GuideIndex, GuideListCount);
    if (name.empty()) return;
    std::error_code ec;
    // A plug-in made for the guide role is preferred. If its file is missing, the main-role file
    // of the same entry is tried, so the first letter of name now tells which was found. The error
    // code keeps the file check from throwing; a check that fails counts as not found.
    if (!IsGuiderSimulatorFile(name) && !std::filesystem::exists(GlobalOptions.ProgramFolder + name, ec)) {
        name = PluginFileName('d', GuideList, GuideIndex, GuideListCount);
        if (!std::filesystem::exists(GlobalOptions.ProgramFolder + name, ec)) {
            vcl::ShowWarningBox("Warning", name + " not found.");
            return;
        }
    }
    // The same driver for both cameras is either an integrated guider, reached through the main
    // camera's connection, or needs a plug-in of its own for the guide role. A main-role file
    // cannot serve here, as the main camera uses it already.
    if (SameEntry()) {
        if (main_.OffersBinningModes() || main_.IsFamily3or7()) {
            vcl::ShowInfoBox("Guide camera", "Integrated guider is already connected.");
            GlobalOptions.Camera.SetGuideDriver(GuideIndex);
            return;
        }
        if (name.front() != 'g') {
            vcl::ShowInfoBox("Guider camera", "To command two cameras of the same family consult the Guide.");
            return;
        }
    }
    engine_.Connecting = true;
    main_.WaitQueue();
    guide_.WaitQueue();
    shared_->DriverLock = true;
    guide_.StopThread();
    bool newDriver = false;
    bool loaded = true;
    if (name != guideLoaded_ || name != guide_.DriverFileName()) {
        TelescopeDisconnect();
        guide_.Disconnect();
        guideLoaded_.clear();
        LegacyGuidePlugin = IsLegacyPlugin(name);
        loaded = guide_.Connect(name, 0, 906, true, hosted);
        if (!loaded) vcl::ShowErrorBox("Error", "Cannot load driver: " + name);
        // Stays false after a failed load. guideLoaded_ was emptied above, so the next setup
        // connects again.
        newDriver = loaded;
    }
    if (loaded) {
        guide_.ShowDriverDialog(withSender ? 0 : 1);
        if (!newDriver && guide_.ExposureState() == TACamera::ExpRefused) {
            engine_.SetStatus("", false);
            guide_.ResetExposureState();
            guide_.ResetFastState();
        }
        const bool ok = guide_.ReadCameraOK();
        if (ok && newDriver) {
            TBinningData modes;
            guide_.GetModes(modes);
            engine_.BinningLists.FillFromGuideDriver(modes, GlobalOptions.Camera);
            ResetWindowSlot(guide_);
            GlobalOptions.Camera.SetGuideDriver(GuideIndex);
            guideLoaded_ = name;
            ShowConnected(guide_.ThreadRunning());
            if (guide_.IsSimulator()) engine_.SetStatus("Connected. [Guider simulator]", false);
        }
        if (!ok) {
            if (!newDriver) engine_.SetStatus("Disconnected.", false);
            guideLoaded_ = kErrorDriver;
        }
    }
    ChooseGuiderThreading();
    if (OnControls) OnControls();
    engine_.Connecting = false;
}

} // namespace ov
