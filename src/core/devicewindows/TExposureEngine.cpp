#include "devicewindows/TExposureEngine.h"

#include "astrometry/IOVMasterImage.h"
#include "devicewindows/CameraDisplayLevels.h"

#include "base/NumberTexts.h"
#include "base/SexagesimalTexts.h"
#include "base/TimeUTC.h"
#include "base/fits/ObservationKeys.h"
#include "base/fits/TFitsStrings.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/image/TAImage.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TOVOptions.h"
#include "devices/CameraPluginNames.h"
#include "devices/DeviceLog.h"
#include "devices/GuideTexts.h"
#include "devices/IFormGUITelescope.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TACamera.h"
#include "devices/TGlobalFocuser.h"
#include "devicewindows/CameraFrameGeometry.h"
#include "devicewindows/ICameraDocuments.h"
#include "devicewindows/IFormGUIAutofocus.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/IFormGUITargets.h"
#include "devicewindows/ScriptEvents.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ZoomTable.h"
#include "platform/Clock.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Device-log categories.
constexpr uint8_t kLogCamera = 3;
constexpr uint8_t kLogSequencer = 14;

constexpr double kStatisticsIntervalMs = 1500.0;
constexpr double kIdleClockIntervalMs = 1000.0;
constexpr uint32_t kFailedSolveSleepMs = 150;
// The guider's own frame, by which a chosen dark is known as a guider dark.
constexpr int32_t kGuiderFrameWidth = 328;
constexpr int32_t kGuiderFrameHeight = 247;
// Camera modes of the subframe guide window.
constexpr int32_t kGuideWithMainCamera = 0;
constexpr int32_t kGuideWithGuideSensor = 1;

constexpr const char* kSequencerIndent = "       ";

// The wait for a moving focuser or filter wheel before an exposure.
constexpr int32_t kMoveWaits = 30;
constexpr uint32_t kMoveWaitMs = 600;

} // namespace

TExposureEngine::TExposureEngine(TACamera& mainCamera, TACamera& guideCamera, ICameraDocuments& documents)
    : Cooler(mainCamera), main_(mainCamera), guide_(guideCamera), documents_(documents)
{
    Cooler.OnStatus = [this](const std::string& text) { SetStatus(text, false); };
}

TExposureEngine::~TExposureEngine() = default;

void TExposureEngine::SetStatus(const std::string& text, bool log)
{
    StatusText = text;
    if (log) LogWrite(kLogSequencer, text, false);
    if (OnStatus) OnStatus();
}

void TExposureEngine::ShowIdleClock()
{
    if (main_.CameraOK() || guide_.CameraOK()) return;
    const double now = platform::MsClock();
    if (now < nextIdleClockMs_) return;
    nextIdleClockMs_ = now + kIdleClockIntervalMs;
    SetStatus(vcl::FormatDateTime("\"LT \"hh\":\"nn", NowLocal()) +
                  vcl::FormatDateTime("\",  UT \"hh\":\"nn", NowUTC()) + ",  click \"SETUP\" to start.",
              false);
}

void TExposureEngine::Tick()
{
    ShowIdleClock();
    ExposureRepeatTick();
    if (Connecting || !main_.DriverReady()) return;
    if (PlateSolvePending) PlateSolveStep();
    main_.RunQueueInline();
    FilterWheelTick();
    ShowStatistics();
    TickGuideWindows();
    if (FocusWindowOpen()) {
        if (main_.CameraOK() || guide_.CameraOK()) FormGUISubFocus()->Tick();
        return;
    }
    if (AutofocusWindowOpen() || CenterWindowOpen()) return;
    TickCameraStates();
    Cooler.Tick(WindowVisible);
    TickTemperatureCompensation();
    UpdateGauges();
    if (WaitTimerDue(PauseTimer)) {
        StopWaitTimer(PauseTimer);
        const bool inSequence = Sequence.IsActive();
        if (!StartExposureStep(inSequence ? Panel.DarkSeq : Panel.DarkImg, false) && inSequence &&
            OnSequenceFrameRefused)
            OnSequenceFrameRefused();
    }
    if (OnGate) OnGate();
}

void TExposureEngine::TickTemperatureCompensation()
{
    if (main_.IsExposureBusy() || FocusWindowOpen() || AutofocusWindowOpen()) return;
    for (int32_t number : {1, 2}) {
        TGlobalFocuser* focuser = GlobalFocuser(number);
        if (focuser && focuser->IsConnected() && focuser->SoftwareTempComp()) focuser->SoftwareTempCompTick();
    }
}

void TExposureEngine::WaitWhileMoving(const std::string& device, const std::function<bool()>& moving)
{
    for (int32_t i = 0; i < kMoveWaits && moving(); ++i) {
        SetStatus("Waiting for " + device + " " + ProgressDots(i), false);
        platform::SleepMs(kMoveWaitMs);
    }
}

void TExposureEngine::WaitForFocuser()
{
    if (TGlobalFocuser* focuser = GlobalFocuser(1))
        WaitWhileMoving("focuser", [focuser] { return focuser->IsMoving(); });
}

void TExposureEngine::PlateSolveStep()
{
    PlateSolvePending = false;
    TAstroDocument* document = documents_.ActiveDocument();
    if (document == nullptr) return;
    const std::string result = FormGUITelescope() ? FormGUITelescope()->PlateSolveAndSync(document)
                                                  : std::string("Plate solve: Telescope not connected");
    SetStatus(result, false);
    // A failure stays readable for a moment.
    if (result != "OK") platform::SleepMs(kFailedSolveSleepMs);
}

void TExposureEngine::ShowStatistics()
{
    if (!main_.CameraOK() || !WindowVisible) return;
    if (platform::MsClock() < NextStatusMs) return;
    if (!main_.IsExposureBusy() || GlobalOptions.Camera.ShowTemperatureAlways) {
        NextStatusMs = platform::MsClock() + kStatisticsIntervalMs;
        StatisticsText = main_.GetStatistics();
        TemperatureText = StatisticsText;
    } else if (TemperatureText.find('[') == std::string::npos) {
        TemperatureText = "[ " + TemperatureText + " ]";
    }
}

void TExposureEngine::TickGuideWindows()
{
    if (IFormGUISubGuide* guide = ShownGuideWindow()) {
        const bool focusHolds = FocusWindowOpen() && guide->GuideState() == kGuideWithGuideSensor;
        if (focusHolds)
            guide->CancelPending();
        else if ((main_.CameraOK() || guide_.CameraOK()) && main_.ExposureState() != TACamera::ExpImageReady)
            guide->Tick();
        // A script's wait ends at its deadline even while the focus window
        // holds the guide sensor and the guide window cannot settle.
        if (ScriptWaitsForGuider()) {
            if (platform::DeadlineReached(platform::MsClock(), guide->SettleDeadline) ||
                (!focusHolds && guide->Settled == GuideSettle::Done))
                PostScriptEvent(seGuiderReady);
            else if (!focusHolds)
                SetStatus("Waiting for settling ...", false);
        }
    }
    // A script's wait for the star ends at its deadline whatever the window
    // does: a window that stopped guiding would otherwise hold it for ever.
    IFormGUIAutoguide* autoguide = AutoguideWindowOpen() ? FormGUIAutoguide() : nullptr;
    if (autoguide && ScriptWaitsForGuider()) {
        const bool guiding = autoguide->RunState == IFormGUIAutoguide::RunGuiding;
        const bool deadline = autoguide->StarWait && autoguide->PauseDue();
        if (deadline || (guiding && (autoguide->SettleState == GuideSettle::Done || autoguide->PauseDue()))) {
            autoguide->StarWait = false;
            PostScriptEvent(seGuiderReady);
        } else if (guiding) {
            SetStatus("Waiting for settling ...", false);
        }
    }
}

void TExposureEngine::TickCameraStates()
{
    switch (main_.ExposureState()) {
    case TACamera::ExpRefused:
        if (ErrorCountdown >= 1) {
            SetStatus("Camera error during exposure", false);
            if (ErrorCountdown == 1) {
                LogWrite(kLogCamera, "Camera error during exposure", true);
                MarkSequenceCameraError();
            }
            --ErrorCountdown;
        }
        StartCaption = "START";
        break;
    case TACamera::ExpEnded:
        SetStatus("Download ... " + Sequence.CounterText(false), false);
        ShowDownloadGauge();
        break;
    case TACamera::ExpImageReady:
        HandOverImage();
        break;
    default:
        break;
    }
}

void TExposureEngine::HandOverImage()
{
    TAstroDocument* document = ImageDownloaded();
    if (document) {
        documents_.BringToFront(document);
        PostScriptEvent(seImageReady);
    } else {
        PostScriptEvent(seDownloadError);
    }
    if (AutoguideWindowOpen()) FormGUIAutoguide()->NotifyImage();
    // The waiting script resumes the sequence itself.
    if (Sequence.IsActive() && ScriptWaitsForSequenceStep()) Sequence.Paused = true;
    PostScriptEvent(seSequenceStepDone);
    StartCaption = "START";
    if (OnFrameHandedOver) OnFrameHandedOver(document);
}

void TExposureEngine::PressExposureStep(int32_t stepMs)
{
    Panel.ExposureSeconds = ExposureStepper.Press(stepMs, Panel.ExposureSeconds, platform::MsClock());
    ShowSteppedExposure();
}

void TExposureEngine::ExposureRepeatTick()
{
    if (!ExposureStepper.RepeatDue(platform::MsClock())) return;
    Panel.ExposureSeconds = ExposureStepper.Repeat(Panel.ExposureSeconds);
    ShowSteppedExposure();
}

void TExposureEngine::ShowSteppedExposure()
{
    const std::string text = ExposureStepText(Panel.ExposureSeconds);
    ReadExposureSeconds(text, Panel.ExposureSeconds);
    if (OnExposureStepText) OnExposureStepText(text);
}

bool TExposureEngine::GuiderAllowsExposure()
{
    if (!GuideWindowOpen()) return true;
    switch (FormGUISubGuide()->GuideState()) {
    case kGuideWithMainCamera:
        return false;
    case kGuideWithGuideSensor:
        return main_.OffersBinningModes();
    default:
        return true;
    }
}

bool TExposureEngine::StartExposureStep(bool dark, bool pauseFirst)
{
    Sequence.StoppedFlag = false;
    if (pauseFirst && Panel.ExpoPause > 0) {
        StartWaitTimer(PauseTimer, Panel.ExpoPause);
        StartCaption = "SKIP";
        return false;
    }
    if (!main_.CameraOK() || FocusWindowOpen() || AutofocusWindowOpen() || CenterWindowOpen() ||
        !GuiderAllowsExposure())
        return false;
    if (main_.IsExposureBusy()) {
        LogWrite(kLogCamera, "Camera is busy", true);
        return false;
    }
    const bool newWindow = Sequence.IsActive() ? Panel.SeqNewWindow : Panel.ImaNewWindow;
    if (newWindow && documents_.AvailVirtualMB() < NeededMemoryMB) {
        vcl::ShowWarningBox("Low memory", "Please close some images or disable the option \"New Window\".");
        LogWrite(kLogCamera, "Low memory", true);
        return false;
    }
    double exposure = Panel.ExposureSeconds;
    int32_t binning = Panel.BinningIndex;
    bool fromBox = true;
    if (Sequence.IsActive()) {
        if (AutoguideWindowOpen()) FormGUIAutoguide()->StartSettleWait();
        Sequence.CameraExposure = exposure;
        const TASequenceItem step = Sequence.CurrentStep();
        if (step.Exposure >= 0.0f) {
            exposure = std::nearbyint(step.Exposure * 10000.0) / 10000.0;
            fromBox = false;
            if (OnExposureTime) OnExposureTime(exposure);
        }
        if (step.Binning >= 0) {
            binning = step.Binning;
            if (OnBinningIndex) OnBinningIndex(binning);
        }
        if (step.FrameType == FrameTypeDark) dark = true;
    }
    // A time the box does not hold is never made up for it.
    if (fromBox && Panel.ExposureRefused) {
        const std::string text =
            "The exposure time \"" + Panel.ExposureText + "\" is not a number of seconds (0 or more).";
        vcl::ShowWarningBox("Exposure", text);
        SetStatus(text, false);
        LogWrite(kLogCamera, text, true);
        return false;
    }
    if (!(exposure <= TACamera::kMaxExposureSeconds)) {
        const std::string text = "Exposure too long. The longest exposure is " +
                                 std::to_string(std::lrint(TACamera::kMaxExposureSeconds)) + " s.";
        vcl::ShowWarningBox("Exposure", text);
        SetStatus(text, false);
        LogWrite(kLogCamera, text, true);
        return false;
    }
    const TCameraWindow window =
        SubframeToSensor(Panel.SubX, Panel.SubY, Panel.SubW, Panel.SubH, GlobalOptions.CameraImage);
    main_.SetSubframe(window.X, window.Y, window.Width, window.Height, 0);
    main_.SetBinning(binning, 0);
    main_.GetTemperature(false);
    main_.WaitQueue();
    WaitForFilterWheel();
    WaitForFocuser();
    ErrorCountdown = 3;
    if (!main_.StartExposure(exposure, dark ? 0 : 1)) {
        // An image still waits: the next tick hands it over.
        LogWrite(kLogCamera, "Camera is busy", true);
        return false;
    }
    std::string text = std::string(dark ? "Dark frame" : "Exposure") + " ... " + Sequence.CounterText(false);
    if (Sequence.IsActive() && !Panel.Autosave) text += "  (Autosave not enabled)";
    SetStatus(text, false);
    LogWrite(kLogCamera, text, false);
    ExposureEndMs = platform::MsClock() + (exposure + 1.0) * 1000.0;
    StartCaption = "STOP";
    if (Sequence.IsActive()) TargetsLog(Sequence.DescriptionText(Panel.BinningNames, true), false);
    if (OnExposureStarted) OnExposureStarted();
    if (OnSaveBinnings) OnSaveBinnings();
    return true;
}

void TExposureEngine::LostImage(const std::string& text)
{
    SetStatus(text, false);
    LogWrite(kLogCamera, text, true);
}

bool TExposureEngine::IsSequenceFrame()
{
    const bool stopped = Sequence.StoppedFlag;
    Sequence.StoppedFlag = false;
    return Sequence.IsActive() || stopped;
}

void TExposureEngine::Calibrate(TAImage& image)
{
    // Plane arithmetic leaves a frame of another size untouched: say so
    // instead of reporting a calibrated frame.
    const auto fits = [&image](const TAstroDocument* document) {
        return document->Image->HasSize(image.Width(), image.Height()) &&
               document->Image->IsColor() == image.IsColor();
    };
    if (Panel.AutoDark && AutoDarkDocument) {
        if (fits(AutoDarkDocument)) {
            image.SubtractImage(*AutoDarkDocument->Image);
        } else {
            LogWrite(kLogCamera, "Automatic dark frame not applied: size differs", true);
            SetStatus("Automatic dark frame not applied: size differs", false);
        }
    }
    if (Panel.AutoFlat && AutoFlatDocument) {
        if (fits(AutoFlatDocument)) {
            image.DivideImage(*AutoFlatDocument->Image, 0.0, 0.0, 0.0);
        } else {
            LogWrite(kLogCamera, "Automatic flat field not applied: size differs", true);
            SetStatus("Automatic flat field not applied: size differs", false);
        }
    }
}

std::string TExposureEngine::ObjectNameForHeader(double ra, double dec)
{
    if (!Panel.FitsObject.empty()) return Panel.FitsObject;
    IFormGUITelescope* telescope = FormGUITelescope();
    if (telescope == nullptr || ra < 0.0 || !GlobalOptions.Camera.WriteHeaderObjectName) return {};
    const double targetRa = telescope->TargetRa();
    const double targetDec = telescope->TargetDec();
    if (targetRa < 0.0) return {};
    // Great-circle distance between the mount and the target.
    const double d2r = M_PI / 180.0;
    const double cosD =
        std::sin(dec * d2r) * std::sin(targetDec * d2r) +
        std::cos(dec * d2r) * std::cos(targetDec * d2r) * std::cos((ra - targetRa) * 15.0 * d2r);
    const double distance = std::acos(std::clamp(cosD, -1.0, 1.0)) / d2r;
    return distance < 1.0 ? telescope->TargetName() : std::string();
}

void TExposureEngine::WriteHeader(TAstroDocument& document, double exposure, bool /*dark*/)
{
    const TCameraOptions& camera = GlobalOptions.Camera;
    const TObservatoryOptions& site = GlobalOptions.Observatory;
    TAImage& image = *document.Image;
    TFitsStrings& header = image.Header;
    header.SetMinimal();
    header.SetImageFormat(image.Width(), image.Height(), 16, image.IsColor());
    double ra = -1.0;
    double dec = -1.0;
    TelescopeReadRaDec(ra, dec);
    TExposureInfo info;
    info.Exposure = exposure;
    info.SensorTemperature = main_.GetTemperature(false);
    info.RaHours = ra;
    info.DecDegrees = dec;
    info.Longitude = site.Lon;
    info.Latitude = site.Lat;
    info.PixelWidth = camera.PixelSizeX;
    info.PixelHeight = camera.PixelSizeY;
    info.LocalStart = main_.StartLocal();
    info.UtStart = main_.StartUTC();
    info.ObjectName = ObjectNameForHeader(ra, dec);
    info.FilterName = UpperCaseAscii(Panel.FilterName.substr(0, Panel.FilterName.find(' ')));
    info.CommentText = Panel.FitsComment;
    if (Panel.BinningIndex >= 0 && Panel.BinningIndex < static_cast<int32_t>(Panel.BinningNames.size()))
        info.ReadoutText = Panel.BinningNames[Panel.BinningIndex];
    info.WriteTemperature = camera.WriteHeaderTemperature;
    info.WritePixelSize = camera.WriteHeaderPixelSize;
    info.WriteSite = camera.WriteHeaderObservatory;
    info.ShutterDelay = camera.ExposureDelay();
    info.Gain = camera.WriteHeaderGainOffset ? main_.GetGain(true) : 0.0;
    info.Offset = camera.WriteHeaderGainOffset ? main_.GetOffset(true) : 0.0;
    header.SetExposureInfo(info);
    if (camera.WriteHeaderAirmass && ra >= 0.0 && !site.IsDefaultSite()) {
        const double jdStart = main_.StartUTC() + kJulianDateTimeOffset;
        const double jdMiddle = jdStart + exposure / 172800.0;
        double azimuth = 0.0;
        double altitude = 0.0;
        EquToHor(ra * 15.0, dec, site.Lon, site.Lat, jdMiddle, azimuth, altitude);
        header.SetHorizontalInfo(azimuth, altitude, AirmassPickering(altitude),
                                 RAToText(SiderealTimeLocal(jdStart, site.Lon) / 15.0));
    }
    const double cameraClock = main_.LastStartJD();
    if (cameraClock > 0.5)
        header.SetCameraClockDates(cameraClock, main_.StartLocal(), camera.ExposureDelay());
}

void TExposureEngine::Autosave(TAstroDocument& document)
{
    std::string folder = Sequence.Folder;
    // The program's own temporary folder is made on first use.
    if (folder == StandInFolder("C:\\Temp\\")) folder = PrivateTempFolder();
    std::string name = Sequence.FrameFileName(NowLocal());
    if (!Sequence.Folder.empty() && name.rfind(Sequence.Folder, 0) == 0)
        name = folder + name.substr(Sequence.Folder.size());
    // An earlier run's file is replaced only when the user agreed to it at the
    // start; otherwise, and always for a name this run wrote (two frames named
    // in the same second), the frame gets a free name. The writer replaces a
    // file only once the new one is complete.
    const bool replace = replaceOldFiles_ && sequenceFiles_.count(name) == 0;
    const std::string target = replace ? name : Sequence.UnusedFileName(name);
    if (target.empty() || documents_.SaveFits(target, GlobalOptions.Files.FitsCompress, &document) ==
                              IOVMasterImage::kSaveFailed) {
        LogWrite(kLogSequencer, kSequencerIndent + std::string("[Cannot write file to disk: ") + name + "]",
                 true);
        return;
    }
    sequenceFiles_.insert(target);
    LogWrite(kLogSequencer, kSequencerIndent + target, false);
}

void TExposureEngine::BeginSequenceFiles(bool replaceOld)
{
    replaceOldFiles_ = replaceOld;
    sequenceFiles_.clear();
}

TAstroDocument* TExposureEngine::ImageDownloaded()
{
    std::unique_ptr<TAImage> image = main_.TakeImage();
    if (!image) {
        LostImage(documents_.AvailVirtualMB() < kDownloadMemoryMB ? "Memory error" : "Download error");
        return nullptr;
    }
    TCameraImageOptions& look = GlobalOptions.CameraImage;
    if (!OrientCameraFrame(image, look)) {
        LostImage("Memory error");
        return nullptr;
    }
    LogWrite(kLogCamera, "Image downloaded", false);

    if (main_.AutoDark) {
        main_.AutoDark = false;
        TAstroDocument* last = documents_.ActiveDocument();
        if (last && last->Image->HasSize(image->Width(), image->Height()) &&
            last->Image->IsColor() == image->IsColor()) {
            Calibrate(*image);
            const int32_t n = ++last->FramesAveraged;
            last->Image->AddAligned(*image, 1.0 - 1.0 / (n + 1), 1.0 / (n + 1));
            last->ImageChanged();
            SetStatus("OK", false);
            return last;
        }
    }

    const bool sequenceFrame = IsSequenceFrame();
    const bool dark = main_.DarkFrame();
    const double exposure = main_.ExposureTime();
    // Only the camera's own window of the previous frame takes the new one:
    // any other document may hold the user's work.
    TAstroDocument* target = nullptr;
    if (!(sequenceFrame ? Panel.SeqNewWindow : Panel.ImaNewWindow)) {
        target = lastFrameDocument_;
        if (target && (!target->Image->HasSize(image->Width(), image->Height()) ||
                       target->Image->IsColor() != image->IsColor()))
            target = nullptr;
    }
    std::unique_ptr<TAstroDocument> created;
    TAstroDocument* document = target;
    if (target) {
        image->CopyPixelsTo(*target->Image);
        image.reset();
    } else {
        created = TAstroDocument::CreateFromImage(std::move(image));
        if (!created) {
            LostImage("Memory error");
            return nullptr;
        }
        document = created.get();
    }
    if (!dark) Calibrate(*document->Image);
    WriteHeader(*document, exposure, dark);
    ApplyCameraDisplayLevels(*document, look.VMode, look.VMin, look.VMax, look.VExp, main_.IsSimulator());
    if (created) {
        document =
            documents_.ShowInNewWindow(std::move(created), PercentToZoomIndex(look.ZoomLevel), look.Autozoom);
        if (document == nullptr) {
            LostImage("Memory error");
            return nullptr;
        }
    }
    document->AssignDefaultName(dark ? 1 : 0);
    if (target) {
        document->Image->HasWcs = false;
        document->Image->HasPhotometry = false;
        document->ImageChanged();
    } else {
        document->ComputeRangeAndShow();
    }
    document->SetModified(true);
    document->Kind = 1;
    lastFrameDocument_ = document;
    if (look.ShowSaturate) documents_.MarkSaturatedStars(document);
    if (sequenceFrame) {
        if (Panel.Autosave)
            Autosave(*document);
        else
            LogWrite(kLogSequencer, kSequencerIndent + std::string("[Autosave not enabled!]"), false);
    }
    NeededMemoryMB = static_cast<int32_t>(std::lrint(1.25 * document->MemoryMB(true))) + 100;
    SetStatus("OK", false);
    const bool solve =
        sequenceFrame ? Panel.PlateSolveSeq && !Panel.DarkSeq : Panel.PlateSolveImg && !Panel.DarkImg;
    if (solve && !dark) {
        SetStatus("Plate solve ...", false);
        PlateSolvePending = true;
    }
    return document;
}

void TExposureEngine::ShowDownloadGauge()
{
    Gauges.Visible = true;
    Gauges.Caption = "Download";
    Gauges.Position = 0;
}

void TExposureEngine::DownloadCallback()
{
    if (AutofocusWindowOpen() || CenterWindowOpen()) return;
    ShowDownloadGauge();
    SetStatus("Download ... " + Sequence.CounterText(false), false);
}

double TExposureEngine::SequenceSecondsLeft()
{
    const TASequenceItem step = Sequence.CurrentStep();
    const double exposure = step.Exposure >= 0.0f ? step.Exposure : Sequence.CameraExposure;
    const double left =
        Sequence.RemainingSeconds(Sequence.CurrentIndex()) - Gauges.Position / 1000.0 * exposure;
    secondsLeft_ = std::min(secondsLeft_, std::max(0.0, left));
    return secondsLeft_;
}

void TExposureEngine::UpdateGauges()
{
    if (!main_.DriverReady()) return;
    const bool pausing = WaitTimerRunning(PauseTimer);
    if (!main_.IsExposureBusy() && !pausing) {
        Gauges.Visible = false;
        Gauges.SequenceVisible = false;
        return;
    }
    if (!Gauges.Visible) {
        Gauges.Visible = true;
        Gauges.Caption = " ";
        Gauges.Position = 0;
    }
    Gauges.SequenceVisible = Sequence.IsActive();
    if (Sequence.IsActive()) {
        Gauges.SequenceCaption = SecondsToClockText(SequenceSecondsLeft());
        Gauges.SequencePosition = static_cast<int32_t>(std::lrint(Sequence.ProgressPercent() * 10.0));
    }
    if (pausing) {
        Gauges.Caption = "Pause";
        Gauges.Position = static_cast<int32_t>(std::lrint(WaitTimerProgress(PauseTimer) * 1000.0));
    } else if (platform::MsClock() >= ExposureEndMs) {
        SetStatus("Download ... " + Sequence.CounterText(false), false);
        ShowDownloadGauge();
    } else {
        const double progress = main_.ExposureProgress();
        if (!StoppedByUser)
            Gauges.Caption = std::to_string(std::lrint((1.0 - progress) * (main_.ExposureTime() + 0.49)));
        Gauges.Position = static_cast<int32_t>(std::lrint(progress * 1000.0));
    }
}

void TExposureEngine::ForgetCalibrationImage(TAstroDocument* document)
{
    if (document == nullptr) return;
    if (document == lastFrameDocument_) lastFrameDocument_ = nullptr;
    if (document == AutoDarkDocument) {
        AutoDarkDocument = nullptr;
        Panel.AutoDark = false;
    }
    if (document == AutoFlatDocument) {
        AutoFlatDocument = nullptr;
        Panel.AutoFlat = false;
    }
}

bool TExposureEngine::AutoDarkIsGuiderDark(const TAstroDocument& document)
{
    return LowerCaseAscii(document.GetFileName()).find("guider") != std::string::npos ||
           document.Image->HasSize(kGuiderFrameWidth, kGuiderFrameHeight);
}

void TExposureEngine::MarkSequenceCameraError()
{
    if (!Sequence.IsActive()) return;
    vcl::Beep();
    LogWrite(kLogSequencer, "========= CAMERA ERROR =========", true);
    TargetsLog("========= CAMERA ERROR =========", false);
}

} // namespace ov
