// The subframe guide window's loop: its start on a subframe, the camera
// window's ticks that expose and process the frames, the star's marking,
// each frame's correction and the dithers.
#include "devicewindows/TSubGuideEngine.h"

#include "base/NumericHelpers.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "devices/CameraBuffers.h"
#include "devices/DeviceLog.h"
#include "devices/GuideHistory.h"
#include "devices/GuideTexts.h"
#include "devices/TACamera.h"
#include "devicewindows/CameraControls.h"
#include "devicewindows/FocusDisplayLevels.h"
#include "devicewindows/GuideCorrection.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/SubGuideFrame.h"
#include "devicewindows/TFocusGuide.h"
#include "devicewindows/TTelescopeControl.h"
#include "imaging/HotPixelFilter.h"
#include "platform/Clock.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

// The scale of the Subframe fields: a fraction of 0.45 is stored as 45000. SetCameraMode divides
// by a literal 100000 when it works out the offsets, so the two must change together.
constexpr double kSubGuideUnits = 100000.0;
// The next exposure may start at once.
constexpr double kSubGuideExposeNowMs = 1000.0;
// Errors smaller than this are no errors.
constexpr double kSubGuideSmallestError = 0.005;
// Waits before reading the mount.
constexpr uint32_t kSubGuideMountReadPauseMs = 50;
constexpr uint32_t kSubGuideFrameGrey = 0x808080;
// Lower bound of both frame sides, and the size used while no camera has given one, so Frame and
// the buffer are never empty.
constexpr int32_t kSmallestGuideSide = 2;
// The test aid's pixels and how bright they may become.
constexpr int32_t kSubGuideTestPixelCount = 6;
// Factor on the span between background and maximum: with a maximum of 1100 and a background of
// 100, a test pixel gains up to 3500.
constexpr double kSubGuideTestPixelGain = 3.5;

int32_t ToSubGuideUnits(double fraction)
{
    return RoundClamped(fraction * kSubGuideUnits);
}

} // namespace

TSubGuideEngine::TSubGuideEngine(platform::IClock& clock)
    : History(std::make_unique<TGuideHistory>()), clock_(clock)
{
    // The callback captures this, which stays valid because the engine can't be copied. It stores
    // text and arrow before calling OnPulse, so a handler that reads the fields sees the new
    // pulse.
    showPulse_ = [this](const std::string& status, char arrow) {
        PulseText = status;
        PulseArrow = arrow;
        if (OnPulse) OnPulse(status, arrow);
    };
    ResetGuideGraphScale(*History);
    Frame.Resize(kSmallestGuideSide, kSmallestGuideSide, false);
}

TSubGuideEngine::~TSubGuideEngine() = default;

double TSubGuideEngine::Now() const
{
    return clock_.MsClock();
}

TACamera* TSubGuideEngine::Camera() const
{
    // Two of the three modes share MainCamera; CameraSlot then tells its two sensors apart. Either
    // pointer may be null, so callers check the result.
    return CameraMode == kFocusCameraGuide ? GuideCamera : MainCamera;
}

int32_t TSubGuideEngine::CameraSlot() const
{
    return CameraMode == kFocusCameraGuideSensor ? 1 : 0;
}

void TSubGuideEngine::SetStatus(const std::string& text)
{
    Status = text;
    if (OnStatus) OnStatus(text);
}

void TSubGuideEngine::SetCaption(const std::string& text)
{
    Caption = text;
    if (OnCaption) OnCaption(text);
}

void TSubGuideEngine::AxesChanged()
{
    if (OnAxes) OnAxes();
}

// --- A. Start ---

void TSubGuideEngine::SetCameraMode(int32_t imageWidth, int32_t imageHeight, double x, double y, double width,
                                    double height, int32_t cameraMode, const TBWImage* dark)
{
    // Checked before anything is assigned, so a wrong mode throws and leaves the running state as
    // it was.
    if (cameraMode < kFocusCameraMain || cameraMode > kFocusCameraGuide)
        throw EOrvetica("Guide - Wrong cameraMode");
    CameraMode = cameraMode;
    Calibrating = false;
    TTelescopeControl* scope = Telescope ? Telescope() : nullptr;
    if (scope) scope->SetStarLost(false);
    ReadPierAndDeclination();
    // A deadline one second in the past has already been reached, so the first tick that gets as
    // far as the exposure check starts one.
    NextExposure = Now() - kSubGuideExposeNowMs;
    ResetAdaptiveRA(AdaptiveGain);

    Exposure = 0.5;
    Subframe[0] = ToSubGuideUnits(x);
    // The caller's y counts from the bottom, the stored top from the top. With y = 0.45 and height
    // = 0.05 the top is 1 - 0.5 = 0.5, stored as 50000.
    Subframe[1] = ToSubGuideUnits(1.0 - (y + height));
    Subframe[2] = ToSubGuideUnits(width);
    Subframe[3] = ToSubGuideUnits(height);
    FrameCount = 0;
    TakeDark = true;
    LightStarted = false;
    ExposurePending = false;
    LockX = LockY = 0.0;
    StarX = StarY = 0.0;

    const bool main = cameraMode == kFocusCameraMain;
    UseDark = Panel && (main ? Panel->FocusDark1 : Panel->FocusDark2);
    const int32_t binning = Binnings ? (main ? Binnings->FocusIndex : Binnings->GuideIndex) : 0;
    int32_t w = kSmallestGuideSide;
    int32_t h = kSmallestGuideSide;
    // The camera is given subframe and binning first; ApplyWindow then works on w and h, and the
    // clamped result sizes frame, dark, bitmap and buffer alike. Without a camera they stay at 2 x
    // 2.
    if (TACamera* camera = Camera()) {
        camera->ResetFastState();
        camera->SetSubframe(Subframe[0], Subframe[1], Subframe[2], Subframe[3], CameraSlot());
        camera->SetBinning(binning, CameraSlot());
        camera->ApplyWindow(CameraSlot(), w, h);
        w = std::clamp(w, kSmallestGuideSide, TACamera::kMaxFrameSide);
        h = std::clamp(h, kSmallestGuideSide, TACamera::kMaxFrameSide);
    }
    Frame.Resize(w, h, false);
    Frame.Fill(0.0f);
    Dark.Resize(w, h, false);
    Dark.Fill(0.0f);
    FrameBitmap.SetSize(w, h);
    // A new buffer rather than a resized one: whoever still shares the previous one keeps valid
    // memory, and its late writes can't reach the new frame.
    buffer_ = std::make_shared<std::vector<uint16_t>>(static_cast<size_t>(w) * h);

    // 64 bits, because a side of 21475 pixels times 100000 no longer fits into 32.
    const int64_t fullW = imageWidth;
    const int64_t fullH = imageHeight;
    OffsetX = static_cast<int32_t>(fullW * Subframe[0] / 100000);
    // Distance of the subframe's lower edge from the bottom, each term cut to whole pixels. For a
    // height of 1056, top 50000 and height 5000 it is 1056 - 528 - 52 = 476.
    OffsetY = static_cast<int32_t>(fullH - fullH * Subframe[1] / 100000 - fullH * Subframe[3] / 100000);

    FullDark.reset();
    if (dark != nullptr) {
        // The engine keeps its own copy, so the caller may drop or change the dark afterwards.
        // Without one, the old copy is gone and the first frame may serve as dark instead.
        FullDark = dark->Clone();
    }
}

// --- K.2 ---

void TSubGuideEngine::ReadPierAndDeclination()
{
    const TGuideOptions& guide = GlobalOptions.Guide;
    TTelescopeControl* scope = Telescope ? Telescope() : nullptr;
    // Zero means that no side was read; a reading is stored one higher, so 0 from the mount
    // becomes 1. Each of the two reads sleeps 50 ms first and holds up the caller for that time.
    PierSide = 0;
    if (guide.InvertPierSideRA && scope) {
        clock_.SleepMs(kSubGuideMountReadPauseMs);
        PierSide = scope->ReadSideOfPier() + 1;
    }
    Declination = 0.0;
    if (guide.CorrectionRAIndex == 2 && scope) {
        clock_.SleepMs(kSubGuideMountReadPauseMs);
        double ra = 0.0;
        double dec = 0.0;
        // A failed read leaves the declination at 0 instead of keeping the value of an earlier
        // position.
        if (scope->ReadRaDec(ra, dec)) Declination = dec;
    }
}

void TSubGuideEngine::ReadTelescope()
{
    ReadPierAndDeclination();
}

// --- Moments ---

void TSubGuideEngine::FormShow()
{
    // Restarts the quiet ticks, while the cleared DisplayValid keeps MarkStar from locking on a
    // star position measured before this show.
    TickCount = 0;
    DisplayValid = false;
    WindowOpen = true;
    InitGuideHistory(*History, static_cast<int32_t>(clock_.TickCount()));
    if (TTelescopeControl* scope = Telescope ? Telescope() : nullptr) scope->ResetGuideBuffers();
    if (OnSettings) OnSettings();
}

void TSubGuideEngine::FormClose()
{
    if (TACamera* camera = Camera()) {
        // The queue is drained before the state is reset, so that work still queued doesn't run
        // after the reset.
        camera->WaitQueue();
        camera->ResetFastState();
    }
    ExposurePending = false;
    WindowOpen = false;
    // A script waiting for the star would otherwise wait for a window that
    // no longer ticks.
    if (ScriptWaitsForGuider()) PostScriptEvent(seGuiderReady);
}

// --- B. Tick ---

void TSubGuideEngine::Tick()
{
    TTelescopeControl* scope = Telescope ? Telescope() : nullptr;
    const bool connected = scope && scope->IsConnected();
    if (connected != AxesEnabled) {
        AxesEnabled = connected;
        AxesChanged();
    }
    if (!Calibrating) SetStatus(connected ? "Ready" : "Waiting telescope connection ...");

    TickCount += 1;
    // Ticks 1 to 3 after a show or resize end here; the fourth is the first to touch the camera.
    if (TickCount <= kQuietTicks) return;
    TACamera* camera = Camera();
    // Nothing to read into before the start.
    if (camera == nullptr || !buffer_) return;
    // A new exposure needs both an idle camera and none pending. One that is started here is asked
    // for its result in this same tick; if it isn't done, later ticks ask again without blocking.
    if (camera->FastState() == TACamera::FastIdle && !ExposurePending) {
        if (!platform::DeadlineReached(Now(), NextExposure)) return;
        StartExposure();
    }
    if (ExposurePending) camera->FinishFastExposure();
    if (camera->FastState() != TACamera::FastDone) return;
    // Released before the processing, so the next tick finds the camera idle and can expose again.
    // The order that follows matters: ProcessFrame measures the star, DisplayAndRecord turns it
    // into errors, and Correct acts on those.
    camera->ResetFastState();
    ExposurePending = false;
    ProcessFrame();
    DisplayAndRecord();
    Correct();
    // Waits for a light exposure, so the star isn't taken from the dark. Marking after Correct
    // means that this frame sends no pulse for the new lock; the first errors come with the next
    // frame.
    if (AutoMark && LightStarted) {
        AutoMark = false;
        MarkStar(MarkByUser);
    }
    FrameCount += 1;
}

// --- C. Exposure ---

void TSubGuideEngine::StartExposure()
{
    TACamera* camera = Camera();
    if (camera == nullptr || !buffer_) return;
    if (Panel) Exposure = CameraMode == kFocusCameraMain ? Panel->FocusExpo1 : Panel->FocusExpo2;
    // Only the first frame after a start can be a dark, and only if the dark box is ticked and no
    // full dark was handed over.
    const bool light = !(TakeDark && UseDark && !FullDark);
    // Cleared each time, so no pixels of the previous frame remain if the camera fills only part
    // of the buffer.
    std::fill(buffer_->begin(), buffer_->end(), uint16_t{0});
    StampImageBufferHeader(*buffer_, Frame.Width(), Frame.Height());
    const int32_t slot = CameraSlot();
    const int32_t lightFlag = light ? 1 : 0;
    bool queued = false;
    if (CameraMode == kFocusCameraMain && camera->OffersBinningModes())
        queued = camera->StartFastExposure(Exposure, lightFlag, slot, buffer_);
    else
        queued = camera->StartGuideExposure(Exposure, lightFlag, slot, buffer_);
    // A refused start leaves nothing to wait for: the next tick tries again.
    if (!queued) return;
    // Reached only by an accepted start. ExposurePending then blocks a second start until Tick has
    // processed the frame or the exposure is cancelled.
    camera->RunQueueInline();
    ExposurePending = true;
    if (light) LightStarted = true;
}

// --- D. Frame processing ---

void TSubGuideEngine::ProcessFrame()
{
    const TCameraImageOptions& look = GlobalOptions.CameraImage;
    const TGuideOptions& guide = GlobalOptions.Guide;
    // The two settings cancel each other: the frame is mirrored when exactly one of them is on.
    const bool mirrorX = look.MirrorX() != guide.FlipH;
    const bool mirrorY = look.MirrorY() != guide.FlipV;
    TBWImage& plane = *Frame.Main;
    ConvertGuideFrame(*buffer_, {}, plane, mirrorX, mirrorY);
    if (UseDark && FullDark) {
        int32_t x0 = 0;
        int32_t y0 = 0;
        // The plane is already mirrored here, so the matching corner of the full dark depends on
        // the mirroring as well as on the subframe.
        DarkCorner(FullDark->Width, FullDark->Height, Subframe[0], Subframe[1], Subframe[2], Subframe[3],
                   mirrorX, mirrorY, x0, y0);
        SubtractAlignedDark(plane, *FullDark, x0, y0);
    } else if (UseDark) {
        // The first frame is stored as the dark and passes on unsubtracted. Later ones are reduced
        // by it, provided the sizes still match.
        if (TakeDark)
            Frame.CopyTo(Dark);
        else if (Dark.SameSize(Frame, true))
            Frame.SubtractImage(Dark);
    }
    TakeDark = false;
    if (TestPixels) {
        Frame.UpdateMinMax();
        Frame.UpdateBackground();
        // Held at 0 or above, since the distribution below needs an upper limit that isn't under
        // its lower one.
        const double top = kSubGuideTestPixelGain * std::max(0.0, double(Frame.Maximum) - Frame.Background);
        const int32_t w = plane.Width;
        const int32_t h = plane.Height;
        const int32_t spots[kSubGuideTestPixelCount][2] = {{0, 0},   {0, h - 1}, {w - 1, 0},
                                                           {13, 18}, {14, 30},   {24, 9}};
        std::uniform_real_distribution<double> amount(0.0, top);
        for (const auto& spot : spots)
            plane.AddToPixel(spot[0], spot[1], static_cast<float>(amount(testPixelRandom_)));
    }
    const bool hotPixels =
        Panel && (CameraMode == kFocusCameraGuide ? Panel->FocusHotPixels2 : Panel->FocusHotPixels1);
    // Runs after the dark and the test pixels but before the measurement, so that a hot pixel
    // isn't taken for the star.
    if (hotPixels) HotPixelQuickFilter(Frame, kHotPixelStrength);
    if (InvertFrame) Frame.InvertFromMax();

    MeasureGuideStar(Frame, StarX, StarY);
    const bool axes = AxisRA || AxisDs;
    // A star 3 pixels off in both directions is 4.24 away and counts as near; 4 and 3 give 5,
    // which doesn't. Near the lock, or with IgnoreBrighter at any distance, the star is measured
    // again at the lock, replacing the position found in the whole frame.
    const bool nearLock = std::hypot(StarX - LockX, StarY - LockY) <= kSlitCapture;
    if (guide.SlitMode && StarMarked() && axes && (nearLock || IgnoreBrighter))
        MeasureStarAtLock(plane, LockX, LockY, StarX, StarY);
}

// --- E. Display and record ---

void TSubGuideEngine::DisplayAndRecord()
{
    DisplayValid = true;
    Frame.UpdateMinMax();
    Frame.UpdateBackground();
    const TCameraImageOptions& look = GlobalOptions.CameraImage;
    ApplyFocusDisplayLevels(Frame, FocusDisplayLevels(Frame, look.FocusVMode, look), look);
    if (FrameBitmap.HasBitmap()) {
        Frame.DrawBitmap32(*FrameBitmap.Bitmap);
        const int32_t w = FrameBitmap.Width;
        const int32_t h = FrameBitmap.Height;
        const int32_t in = kFrameInset;
        // Both sides must exceed 20 pixels, or the inset edges would cross.
        if (w > 2 * in && h > 2 * in)
            FrameBitmap.FrameRect(in, w - 1 - in, in, h - 1 - in, kSubGuideFrameGrey);
    }
    if (StarMarked()) {
        // Turns the pixel offset from the lock into the calibrated axes. At 90 degrees an offset
        // of (0, 2) gives RA 2 and Dec 0, while (2, 0) gives RA 0 and Dec -2.
        const double a = GlobalOptions.Guide.CalAngle(false) * std::numbers::pi / 180.0;
        const double dx = StarX - LockX;
        const double dy = StarY - LockY;
        ErrorRA = dx * std::cos(a) + dy * std::sin(a);
        ErrorDec = -dx * std::sin(a) + dy * std::cos(a);
        RAText = "RA " + FormatSignedError(ErrorRA);
        DecText = "DE " + FormatSignedError(ErrorDec);
        AddGuideHistory(*History, ErrorRA, ErrorDec, static_cast<int32_t>(clock_.TickCount()));
        if (OnHistory) OnHistory();
    } else {
        ErrorRA = ErrorDec = 0.0;
    }
    if (OnFrame) OnFrame();
}

// --- F. Correction ---

void TSubGuideEngine::Correct()
{
    // Taken before the pulses go out, so the time spent sending them counts towards the wait.
    const double t0 = Now();
    // The pulse shown beside the star is this frame's, or none.
    PulseText.clear();
    PulseArrow = ' ';
    // Without a marked star the errors are 0 already.
    double ra = AxisRA ? ErrorRA : 0.0;
    // Not masked by an axis box as RA is: the two declination boxes each cover one direction and
    // go to the corrector as rules.
    double dec = ErrorDec;
    // An error of 0.004 becomes 0, one of 0.005 is still corrected.
    if (std::fabs(ra) < kSubGuideSmallestError) ra = 0.0;
    if (std::fabs(dec) < kSubGuideSmallestError) dec = 0.0;
    TGuideCorrectionRules rules;
    rules.DecSouth = AxisDs;
    rules.DecNorth = AxisDn;
    rules.BumpNeedsError = true;
    TGuideCorrector corrector{Settled, AdaptiveGain, PierSide, Declination, showPulse_};
    TTelescopeControl* scope = Telescope ? Telescope() : nullptr;
    const TGuidePulses sent = CorrectGuideErrors(ra, dec, rules, corrector, scope);
    // No wait: the next exposure starts after the pulse and its pause.
    if (sent.Total() > 0) NextExposure = t0 + sent.Total();
    if (GlobalOptions.Debug.ShowAdapt && OnAdaptiveFactors)
        OnAdaptiveFactors(AdaptiveFactorsText(AdaptiveGain));
}

// --- G. Mark star ---

void TSubGuideEngine::MarkStar(TMarkSender sender)
{
    const TGuideOptions& guide = GlobalOptions.Guide;
    TTelescopeControl* scope = Telescope ? Telescope() : nullptr;
    if (scope) scope->ResetGuideBuffers();
    if (sender == MarkClear) {
        // A lock at 0, 0 is what StarMarked reads as no star. If no frame has been shown yet, the
        // other senders leave the lock as it was.
        LockX = LockY = 0.0;
    } else if (DisplayValid) {
        if (guide.SlitMode) {
            // Integer division puts the lock on a whole pixel: a width of 75 gives 37. The star's
            // own position isn't used in slit mode.
            LockX = Frame.Width() / 2;
            LockY = Frame.Height() / 2;
            if (OnSlitTimer) OnSlitTimer();
        } else {
            LockX = StarX;
            LockY = StarY;
        }
    }
    ResetDitherState(DitherState);
    NextExposure = Now() - kSubGuideExposeNowMs;
    if (scope && scope->IsConnected() && sender != MarkClear) {
        // Only the user's mark outside slit mode turns the axes on; a mark by the calibration, or
        // in slit mode, turns all three off. Clearing, or a mount that isn't connected, leaves
        // them alone.
        AxisRA = !guide.SlitMode && sender == MarkByUser;
        AxisDn = AxisRA && guide.EnableDecNorth;
        AxisDs = AxisRA && guide.EnableDecSouth;
        AxesChanged();
    }
}

// --- L. The axes ---

void TSubGuideEngine::ToggleEnable()
{
    EnableRA(!AxisRA);
}

void TSubGuideEngine::EnableRA(bool on)
{
    const TGuideOptions& guide = GlobalOptions.Guide;
    AxisRA = on;
    // The declination directions follow RA only where the options permit them, whereas
    // EnableGuideAxis sets a single box without asking the options.
    AxisDs = on && guide.EnableDecSouth;
    AxisDn = on && guide.EnableDecNorth;
    AxesChanged();
}

void TSubGuideEngine::EnableGuideAxis(int32_t axis, bool on)
{
    switch (axis) {
    case 0:
        AxisRA = on;
        break;
    case 1:
        AxisDn = on;
        break;
    case 2:
        AxisDs = on;
        break;
    default:
        // An unknown axis changes nothing and therefore doesn't notify the window.
        return;
    }
    AxesChanged();
}

void TSubGuideEngine::DisableAxes()
{
    AxisRA = AxisDn = AxisDs = false;
    AxesChanged();
}

void TSubGuideEngine::SlitModeChanged()
{
    if (GlobalOptions.Guide.SlitMode && StarMarked()) {
        LockX = std::round(LockX);
        LockY = std::round(LockY);
    }
    SetCaption(GlobalOptions.Guide.SlitMode ? "Guide on slit for spectrography" : "Guide Window");
}

// --- I. Dither ---

void TSubGuideEngine::DitherRequest(int32_t packed)
{
    if (!WindowOpen) return;
    const TDitherParam param = UnpackDitherParam(packed);
    double dx = 0.0;
    double dy = 0.0;
    NextDitherOffset(DitherState, param.X, param.Y, param.Spiral, false, dx, dy);
    Dither(dx, dy);
}

void TSubGuideEngine::Dither(double dx, double dy)
{
    // Without this return the lower limit of 1 below would turn the empty lock into a marked one.
    if (!StarMarked()) return;
    // A step of -25 is cut to -10; from a lock at 4 that would be -6, so the lock stops at 1. It
    // thus never reaches 0, 0 by dithering.
    LockX = std::max(1.0, LockX + ClampReal(dx, -kDitherLimit, kDitherLimit));
    LockY = std::max(1.0, LockY + ClampReal(dy, -kDitherLimit, kDitherLimit));
    DitherMark = true;
    // The moved lock shows up in the next frame as an error although the star stood still, so
    // settling starts over and the adaptive gain is put on hold.
    Settled = GuideSettle::Reset;
    AdaptiveRAHold(AdaptiveGain);
    LogWrite(LogAutoguide, "Dithering", false);
}

int32_t TSubGuideEngine::GenericMessage(int32_t wParam, int32_t lParam)
{
    if (wParam == 1 && !GlobalOptions.Guide.DitherModeBlind) {
        DitherRequest(lParam);
        // Also resets settling when Dither returned early because no star is marked.
        Settled = GuideSettle::Reset;
    }
    return kGenericAnswer;
}

// --- The history ---

std::vector<std::string> TSubGuideEngine::GuideLogText() const
{
    return GuideHistoryToText(*History);
}

void TSubGuideEngine::ClearGraph()
{
    // Restarts the history at the current tick count, as FormShow does. Lock and axes stay, so
    // guiding goes on.
    InitGuideHistory(*History, static_cast<int32_t>(clock_.TickCount()));
    if (OnHistory) OnHistory();
}

} // namespace ov
