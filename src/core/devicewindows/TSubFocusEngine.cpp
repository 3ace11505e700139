/*
 * Runs the focus window's loop: SetCameraMode programs the subframe and sizes the buffers, and
 * Tick then starts an exposure, waits for it, turns the raw pixels into the display image and
 * measures it. User actions that would disturb an exposure in progress, namely shifts and a new
 * binning, are only noted and take effect in StartFrame, or for a binning also at the next
 * SetCameraMode. The camera fills a shared pixel buffer whose size must match the frame, so each
 * change of frame size or binning passes through AllocateBuffers. During an autofocus run, a
 * settled frame also advances the run by one step.
 */
#include "devicewindows/TSubFocusEngine.h"

#include "base/display/DisplayLevels.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "devices/CameraBuffers.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TACamera.h"
#include "devices/TGlobalFocuser.h"
#include "devicewindows/CameraControls.h"
#include "devicewindows/FocusDisplayLevels.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/SubFocusRules.h"
#include "devicewindows/TFocusGuide.h"
#include "imaging/Binning.h"
#include "imaging/HotPixelFilter.h"
#include "platform/Clock.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <span>

namespace ov {

namespace {

// The subframe as sent to the camera: units of 1/100000 of the sensor.
constexpr double kSubFocusUnits = 100000.0;
// A subframe below this share of the sensor on both sides is a star to focus on.
constexpr double kSubFocusModeBelow = 0.1;
constexpr int32_t kSubFocusLargestBinning = 8;
// Limits of the binned display side: a frame 10 pixels wide at binning 8 would give 1, which is
// raised to 2.
constexpr int32_t kSubFocusSmallestSide = 2;
constexpr int32_t kSubFocusLargestSide = 19999;
constexpr double kSubFocusBahtinovStep = 0.05;
constexpr double kSubFocusBahtinovLimit = 0.5;
// Extended camera commands around the window's life.
constexpr int32_t kSubFocusExtShown = 1;
constexpr int32_t kSubFocusExtClosed = 2;
// Mode 0 with the Bahtinov method takes the first preset's levels, their high
// level moved a tenth toward the maximum.
constexpr double kSubFocusBahtinovHigh = 0.9;

// A fraction of 0.45 becomes 45000.
int32_t ToSubFocusUnits(double fraction)
{
    return RoundClamped(fraction * kSubFocusUnits);
}

} // namespace

// The buffers are made at once for the initial 40 x 40 frame, so Display, Surface and the pixel
// buffer exist before the first SetCameraMode.
TSubFocusEngine::TSubFocusEngine(platform::IClock& clock) : clock_(clock)
{
    ClearFocusCurve(Curve);
    AllocateBuffers();
}

TSubFocusEngine::~TSubFocusEngine() = default;

// Only the guide camera mode uses GuideCamera; the guide sensor mode works through MainCamera,
// with slot 1 and its own exposure call.
TACamera* TSubFocusEngine::Camera() const
{
    return CameraMode == kFocusCameraGuide ? GuideCamera : MainCamera;
}

TGlobalFocuser* TSubFocusEngine::Focuser() const
{
    return GlobalFocuser(FocuserNumber);
}

bool TSubFocusEngine::FocuserConnected() const
{
    const TGlobalFocuser* focuser = Focuser();
    return focuser && focuser->IsConnected();
}

int32_t TSubFocusEngine::Method() const
{
    return std::clamp(GlobalOptions.Focuser.MethodIndex, 0, kFocusMethodCount - 1);
}

// Setting the counter to 3 ends the hold of the open menu: the next Tick counts to 4 and may start
// a frame at once.
void TSubFocusEngine::ChooseMethod(int32_t method)
{
    TickCounter = kTicksMethodChosen;
    GlobalOptions.Focuser.MethodIndex = std::clamp(method, 0, kFocusMethodCount - 1);
}

// Takes the binning from the options, so a pending choice must be stored there before the call. A
// 100 x 80 frame at binning 3 gives a 33 x 26 display, the division dropping the rest, while the
// pixel buffer keeps the full 100 x 80.
void TSubFocusEngine::AllocateBuffers()
{
    binning_ = std::clamp(GlobalOptions.Focuser.SubframeBinning, 1, kSubFocusLargestBinning);
    const int32_t w = std::clamp(FrameWidth / binning_, kSubFocusSmallestSide, kSubFocusLargestSide);
    const int32_t h = std::clamp(FrameHeight / binning_, kSubFocusSmallestSide, kSubFocusLargestSide);
    // With binning the full frame needs a place of its own before it is reduced; without it
    // PrepareFrame converts straight into Display.
    if (binning_ > 1) {
        if (!raw_) raw_ = std::make_unique<TBWImage>();
        raw_->SetSize(FrameWidth, FrameHeight);
        if (!raw_->IsAllocated()) throw EOrvetica("Out of memory");
    } else {
        raw_.reset();
    }
    Display.Resize(w, h, false);
    Display.Fill(0.0f);
    Surface.SetSize(w, h);
    for (int32_t y = 0; y < Surface.Height; ++y)
        std::fill_n(Surface.PixelPtr(0, y), Surface.Width, kSurfaceClear);
    // A new vector replaces the old one instead of resizing it, so a holder of the earlier shared
    // pointer keeps a buffer of unchanged size.
    buffer_ = std::make_shared<std::vector<uint16_t>>(static_cast<size_t>(FrameWidth) * FrameHeight);
}

// --- The camera window's start ---

void TSubFocusEngine::SetCameraMode(int32_t imageWidth, int32_t imageHeight, double x, double y, double width,
                                    double height, int32_t cameraMode, bool fromScript)
{
    // Checked before anything is assigned, so a wrong mode leaves the engine as it was.
    if (cameraMode < kFocusCameraMain || cameraMode > kFocusCameraGuide)
        throw EOrvetica("Focus - Wrong cameraMode");
    AutoStartPending = fromScript;
    CameraMode = cameraMode;
    FirstFrame = true;
    SubX = ToSubFocusUnits(x);
    // The given y counts from the bottom and the camera's from the top: y 0.45 with height 0.05
    // leaves 0.5 above the subframe, sent as 50000.
    SubY = ToSubFocusUnits(1.0 - (y + height));
    SubWidth = ToSubFocusUnits(width);
    SubHeight = ToSubFocusUnits(height);

    const bool main = cameraMode == kFocusCameraMain;
    // LiveView is read before it is cleared, so it asks for centring for this one call, and only
    // on the main camera outside a script.
    const bool centre = LiveView && main && !fromScript;
    LiveView = false;
    int32_t binningIndex = 0;
    // Without a panel the exposure and the dark flag keep their earlier values.
    if (Panel) {
        Exposure = main ? Panel->FocusExpo1 : Panel->FocusExpo2;
        DarkFlag = main ? Panel->FocusDark1 : Panel->FocusDark2;
    }
    if (Binnings)
        binningIndex = main ? (centre ? Binnings->CenterIndex : Binnings->FocusIndex) : Binnings->GuideIndex;

    if (TACamera* camera = Camera()) {
        camera->ResetFastState();
        camera->SetSubframe(SubX, SubY, SubWidth, SubHeight, CameraSlot());
        camera->SetBinning(binningIndex, CameraSlot());
        int32_t w = 0;
        int32_t h = 0;
        camera->ApplyWindow(CameraSlot(), w, h);
        // ApplyWindow reports the size the camera really uses, which may differ from the requested
        // fractions. The lower limit of 1 keeps the buffers from being empty if the size stays 0.
        FrameWidth = std::clamp(w, 1, TACamera::kMaxFrameSide);
        FrameHeight = std::clamp(h, 1, TACamera::kMaxFrameSide);
    }
    ExposurePending = false;
    // Nothing is exposing now: a binning chosen since the last frame applies.
    if (pendingBinning_ != 0) GlobalOptions.Focuser.SubframeBinning = pendingBinning_;
    pendingBinning_ = 0;
    // Shifts still waiting were meant for the previous subframe and are dropped.
    PendingShiftX = 0;
    PendingShiftY = 0;
    // Must follow both the new frame size and the stored binning, since it reads the two.
    AllocateBuffers();
    // With an image of 1568 x 1056 and x and y of 0.45 the origin is 705.6 and 475.2.
    OriginLeft = imageWidth * x;
    OriginBottom = imageHeight * y;
    if (centre)
        SetCentreMode(true);
    else if (width < kSubFocusModeBelow && height < kSubFocusModeBelow)
        SetCentreMode(false);
}

void TSubFocusEngine::SetCentreMode(bool centre)
{
    CentreMode = centre;
    if (OnMode) OnMode();
}

// --- The window's moments ---

void TSubFocusEngine::FormShow()
{
    // From 0 the first three ticks only count, and the fourth may start a frame.
    TickCounter = 0;
    ShownAt = clock_.MsClock();
    FrameShown = false;
    WindowOpen = true;
    if (TACamera* camera = Camera()) camera->ExtCommand(kSubFocusExtShown, 0);
    if (OnLayout) OnLayout();
    ShowBinningNotice();
}

void TSubFocusEngine::FormClose()
{
    if (TACamera* camera = Camera()) {
        // The queue is waited for before the state is reset, so the reset doesn't come while
        // queued work is still under way.
        camera->WaitQueue();
        camera->ResetFastState();
    }
    ExposurePending = false;
    WindowOpen = false;
    // A run cut short by the close ends here: it would go on at the next
    // show with the old positions, and a script would wait for it forever.
    if (AutoRunning) {
        AutoRunning = false;
        if (ScriptWaitsForAutofocus()) PostScriptEvent(seAutofocusDone);
    }
    if (TACamera* camera = Camera()) camera->ExtCommand(kSubFocusExtClosed, 0);
    for (size_t slot = 0; slot < CompensationSuspended.size(); ++slot) {
        if (!CompensationSuspended[slot]) continue;
        CompensationSuspended[slot] = false;
        // Slots count from 0 and focusers from 1.
        if (TGlobalFocuser* focuser = GlobalFocuser(static_cast<int32_t>(slot) + 1))
            focuser->SetTempComp(true);
    }
}

// Steps add up until the next StartFrame, so opposite ones cancel out.
void TSubFocusEngine::AddShift(int32_t dx, int32_t dy)
{
    PendingShiftX += dx;
    PendingShiftY += dy;
}

void TSubFocusEngine::StepExposure(bool longer)
{
    // StartFrame reads Exposure, so a frame already exposing keeps its old time.
    Exposure = StepSubFocusExposure(Exposure, longer);
    Notice = vcl::Format("Exposure time = %4.2f s", {Exposure});
    NoticeShownAt = clock_.MsClock();
    NoticeVisible = true;
    if (OnNotice) OnNotice();
}

void TSubFocusEngine::StepBahtinovOffset(bool up)
{
    BahtinovOffset = std::clamp(BahtinovOffset + (up ? kSubFocusBahtinovStep : -kSubFocusBahtinovStep),
                                -kSubFocusBahtinovLimit, kSubFocusBahtinovLimit);
}

// The option itself stays untouched here, because the buffers in use were sized from it. With 2 in
// use, choosing 3 makes 3 pending, choosing 2 again withdraws it with a notice, and a further 2
// does nothing.
void TSubFocusEngine::ChooseBinning(int32_t binning)
{
    if (binning != GlobalOptions.Focuser.SubframeBinning) {
        pendingBinning_ = std::clamp(binning, 1, kSubFocusLargestBinning);
    } else {
        // Back to the binning in use before the next frame: nothing to change.
        if (pendingBinning_ == 0) return;
        pendingBinning_ = 0;
    }
    ShowBinningNotice();
}

void TSubFocusEngine::ShowBinningNotice()
{
    const int32_t b = pendingBinning_ != 0 ? pendingBinning_ : binning_;
    Notice = b > 1 ? vcl::Format("Software binning %d x %d", {b, b}) : std::string("Software binning: None");
    NoticeShownAt = clock_.MsClock();
    NoticeVisible = true;
    if (OnNotice) OnNotice();
}

void TSubFocusEngine::FrameClick(bool lowerHalf, bool numbersShown)
{
    if (SpeechMode != 0)
        SpeechMode = 0;
    else if (numbersShown)
        SpeechMode = lowerHalf ? 2 : 1;
}

// --- The exposure loop ---

void TSubFocusEngine::Tick()
{
    ++TickCounter;
    if (TickCounter < kTicksBeforeFrame) return;
    TACamera* camera = Camera();
    if (camera == nullptr) return;
    // Both conditions are needed: the pending flag covers an exposure that was queued but whose
    // camera state may still read idle.
    if (camera->FastState() == TACamera::FastIdle && !ExposurePending) StartFrame();
    if (ExposurePending) camera->FinishFastExposure();
    // Until the exposure is done each tick ends here and the next one looks again.
    if (camera->FastState() != TACamera::FastDone) return;
    camera->ResetFastState();
    ExposurePending = false;
    PrepareFrame();
    LiveMeasure();
    // Settled was fixed when this frame started, so a frame begun while the focuser moved is shown
    // but doesn't count for the run. A run that LiveMeasure has just started likewise waits for a
    // frame begun after it.
    if (AutoRunning && Settled && FocuserConnected()) AutofocusStep();
}

void TSubFocusEngine::StartFrame()
{
    TACamera* camera = Camera();
    if (camera == nullptr) return;
    const auto shift = [&](int32_t& pending, int32_t dx, int32_t dy) {
        // Moves one pixel at a time so the origin follows only the steps the camera accepts. A
        // refused step still counts down and isn't retried: with 3 pending and the last refused,
        // the origin moves by 2 and nothing stays pending.
        for (; pending != 0; pending -= pending > 0 ? 1 : -1) {
            const int32_t step = pending > 0 ? 1 : -1;
            if (!camera->ModifyWindow(dx * step, dy * step, 0, 0)) continue;
            // The origin counts from the bottom: a step up raises it.
            OriginLeft += dx * step;
            OriginBottom -= dy * step;
        }
    };
    shift(PendingShiftX, 1, 0);
    shift(PendingShiftY, 0, 1);
    // Nothing is exposing at this point, so the buffers can be replaced. This has to come before
    // the buffer is filled and handed to the camera below.
    if (pendingBinning_ != 0) {
        GlobalOptions.Focuser.SubframeBinning = pendingBinning_;
        pendingBinning_ = 0;
        AllocateBuffers();
        if (OnLayout) OnLayout();
    }
    if (TGlobalFocuser* focuser = Focuser(); focuser && focuser->IsConnected()) {
        Settled = AutoRunning && !focuser->IsMoving();
        if (focuser->IsSimulator()) focuser->GetPosition();
    } else {
        Settled = false;
    }
    // With the dark flag set, the first frame after SetCameraMode is taken as a dark, which
    // PrepareFrame then keeps.
    const int32_t light = FirstFrame && DarkFlag ? 0 : 1;
    std::fill(buffer_->begin(), buffer_->end(), uint16_t{0});
    // Stamped after the clearing, which would wipe the header.
    StampImageBufferHeader(*buffer_, FrameWidth, FrameHeight);
    const bool queued = CameraMode == kFocusCameraGuideSensor
                            ? camera->StartGuideExposure(Exposure, light, 0, buffer_)
                            : camera->StartFastExposure(Exposure, light, 0, buffer_);
    // A refused start leaves nothing to wait for: the next tick tries again.
    if (!queued) return;
    // With no camera thread running, the queue is worked off here, inside the tick.
    if (!camera->ThreadRunning()) camera->RunQueueInline();
    ExposurePending = true;
}

// The order matters: the dark is kept after binning and mirroring, so it lines up with later
// frames, but before filtering, smoothing and inversion, so it is subtracted from pixels treated
// the same way.
void TSubFocusEngine::PrepareFrame()
{
    TBWImage& main = *Display.Main;
    TBWImage& target = binning_ > 1 ? *raw_ : main;
    ConvertGuideFrame(*buffer_, {}, target, false, false);
    if (binning_ > 1) BinPlane(main, target, binning_, true);
    const TCameraImageOptions& look = GlobalOptions.CameraImage;
    if (look.MirrorX()) Display.FlipHorizontal(false, false);
    if (look.MirrorY()) Display.FlipVertical(false, false);
    if (DarkFlag) {
        // The first frame becomes the dark and is shown as it is. After a change of binning the
        // kept dark no longer fits in size and is left out.
        if (FirstFrame)
            Display.CopyTo(Dark);
        else if (Dark.SameSize(Display, true))
            Display.SubtractImage(Dark);
    }
    FirstFrame = false;
    if (TestPattern) {
        TGlobalFocuser* focuser = Focuser();
        DrawBahtinovTestPattern(main, focuser && focuser->IsConnected() ? focuser->GetPosition() : 0);
    }
    const bool hotPixels =
        Panel && (CameraMode == kFocusCameraMain ? Panel->FocusHotPixels1 : Panel->FocusHotPixels2);
    if (hotPixels) HotPixelQuickFilter(Display, kHotPixelStrength);
    const int32_t method = Method();
    // Method 6 smooths the columns once and method 7 twice.
    if (method >= 6) SmoothColumns(main);
    if (method == 7) SmoothColumns(main);
    if (InvertDisplay) Display.InvertFromMax();
}

void TSubFocusEngine::SetDisplayLevels()
{
    const TCameraImageOptions& look = GlobalOptions.CameraImage;
    const bool bahtinov = look.FocusVMode == 0 && Method() == 5;
    TFocusDisplayLevels levels = FocusDisplayLevels(Display, bahtinov ? 1 : look.FocusVMode, look);
    // A white level of 1000 with a maximum of 5000 becomes 0.9 x 1000 + 0.1 x 5000 = 1400.
    if (bahtinov)
        levels.White = static_cast<float>(kSubFocusBahtinovHigh * levels.White +
                                          (1.0 - kSubFocusBahtinovHigh) * Display.Maximum);
    ApplyFocusDisplayLevels(Display, levels, look);
}

void TSubFocusEngine::LiveMeasure()
{
    FrameShown = true;
    // The minimum, maximum and background come first because the display levels are worked out
    // from the image; SetDisplayLevels reads Maximum directly.
    Display.UpdateMinMax();
    Display.UpdateBackground();
    SetDisplayLevels();
    if (Surface.HasBitmap()) Display.DrawBitmap32(*Surface.Bitmap);

    // In centre mode the measures are skipped unless the side panel, a run or a pending automatic
    // start needs them. The reading buffers then keep their old values while the labels show 0.
    const bool measure = !CentreMode || SidePanelOpen || AutoRunning || AutoStartPending;
    if (measure) {
        Measure = FocusMeasure(Display, Method(), BahtinovOffset);
        PeakCentroid(*Display.Main, CentroidX, CentroidY);
        CurrentX.Add(Measure.X);
        CurrentY.Add(Measure.Y);
        CurrentValue.Add(Measure.Value);
        LastX.Add(Measure.X);
        LastY.Add(Measure.Y);
        LastValues.Add(Measure.Value);
    } else {
        Measure = TFocusMeasure{};
        Measure.X = 0;
        Measure.Y = 0;
    }
    const double x = measure ? CurrentX.Mean() : 0.0;
    const double y = measure ? CurrentY.Mean() : 0.0;
    const double value = measure ? CurrentValue.Mean() : 0.0;
    FocusText = std::to_string(RoundClamped(value));
    // The widths are held in tenths: 23 is shown as 2.3.
    XText = vcl::FormatFloat("0.0", x / 10.0);
    YText = vcl::FormatFloat("0.0", y / 10.0);
    // Checked only when a frame is measured, so with long exposures the notice stays beyond its 2
    // seconds.
    if (NoticeVisible && clock_.MsClock() - NoticeShownAt > kNoticeMs) NoticeVisible = false;
    if (!AutoRunning) UpdateStatistics();
    if (OnFrame) OnFrame();

    if (AutoStartPending) {
        // Cleared before the start, so one request from a script leads to one attempt, made at the
        // first measured frame.
        AutoStartPending = false;
        if (FocuserConnected()) {
            SetCentreMode(false);
            if (OnOpenPanel) OnOpenPanel();
            StartAutofocus();
        } else if (ScriptWaitsForAutofocus()) {
            // No run can start: the script waiting for its end goes on.
            StopAutofocus();
        }
    }
}

// Leaving out the smallest softens a single poor frame: 10, 28, 30 and 32 give 30 instead of 25.
int32_t TSubFocusEngine::AverageValue() const
{
    return RoundClamped(LastValues.MeanWithoutSmallest());
}

void TSubFocusEngine::UpdateStatistics()
{
    TACamera* camera = Camera();
    if (CameraMode != kFocusCameraGuide && camera && !camera->IsDirectPlugin() &&
        clock_.MsClock() - ShownAt < kBackgroundHintMs) {
        StatText = "[ Control in background not active, see Options ]";
        return;
    }
    // The centroid is in binned subframe pixels, so it is scaled up and moved by the origin: 12.5
    // at binning 2 with an origin of 705.6 gives 730.6 in the full frame.
    StatText = "    Average = " + vcl::FormatFloat("0.0", LastX.Mean() / 10.0) + " / " +
               vcl::FormatFloat("0.0", LastY.Mean() / 10.0) + " / " + std::to_string(AverageValue()) +
               "          X,Y = " + vcl::FormatFloat("0.0", CentroidX * binning_ + OriginLeft) + "  " +
               vcl::FormatFloat("0.0", CentroidY * binning_ + OriginBottom);
}

} // namespace ov
