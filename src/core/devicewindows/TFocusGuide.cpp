/*
 * Turns a button press or script request on the Focus/Guide page into a running focus, guide,
 * autofocus or autoguide window. A request finds the active document, reads its selection as
 * fractions, turns these back to the sensor's orientation and hands them to the window. With no
 * usable selection it takes a guide frame to select on, or tells the user what is needed. Frames
 * are read out, dark-subtracted, mirrored and shown as a document whose kind later requests check.
 * Exposure settings live in the public panel, while binnings, the stored dark and the status line
 * belong to the exposure engine.
 */
#include "devicewindows/TFocusGuide.h"

#include "devicewindows/CameraDisplayLevels.h"

#include "base/ParallelFor.h"
#include "base/TimeUTC.h"
#include "base/fits/ObservationKeys.h"
#include "base/fits/TFitsStrings.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/CameraBuffers.h"
#include "devices/IFormGUITelescope.h"
#include "devices/TACamera.h"
#include "devicewindows/ICameraDocuments.h"
#include "devicewindows/IFormGUIAutofocus.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/TCameraConnection.h"
#include "devicewindows/TExposureEngine.h"
#include "documents/uAstroDoc.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/Cursors.h"
#include "vcl/EOrvetica.h"
#include "vcl/MessageBoxes.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

namespace {

// A guide exposure longer than this cannot keep the mount on the star.
constexpr double kLongestGuideExposure = 10.0;
// Upper limit for a guide exposure set through SetFocusExposure; StartFocusGuide tests the
// separate, longer limit above.
constexpr double kLongestScriptExposure = 5.0;
// The brightest star of "Focus on brightest": detection level.
constexpr double kBrightestStarLevel = 0.8;
// The legacy guide plug-ins read their first frame into a buffer this large
// whatever the sensor.
constexpr size_t kClearChipBytes = 11520000;
constexpr double kClearChipSeconds = 0.2;
// The document kind of a guide- or focus-camera frame.
constexpr uint8_t kGuideCameraDocument = 2;

// The buffer a camera reads a frame into; null when it cannot be had.
TCameraFrameBuffer NewFrameBuffer(size_t samples)
{
    // An allocation failure becomes null, so the caller can report it or go on without a dark
    // instead of unwinding in the middle of a camera operation.
    try {
        return std::make_shared<std::vector<uint16_t>>(samples);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

#if defined(__SSE2__)
// The eight 16-bit lanes in reverse order.
__m128i ReverseLanes(__m128i v)
{
    // Lanes 0 1 2 3 4 5 6 7 become 3 2 1 0 4 5 6 7 here, 3 2 1 0 7 6 5 4 after the next step, and
    // 7 6 5 4 3 2 1 0 once the two 64-bit halves are exchanged.
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}
#endif

// One row: Out[x] = Source[i] - Dark[i] (at least 0; no dark: Source[i]) with
// i = x, or W - 1 - x mirrored. The saturating subtraction of SSE2 is the
// floor at 0.
void ConvertGuideRow(const uint16_t* source, const uint16_t* dark, float* out, size_t w, bool mirrorX)
{
    size_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 8 <= w; x += 8) {
        // Mirrored, the block is loaded from the far end of the row and then reversed. With w = 10
        // and x = 0 it starts at 2, so samples 9 down to 2 fill out[0] to out[7], and the scalar
        // loop below puts samples 1 and 0 into out[8] and out[9].
        const size_t at = mirrorX ? w - x - 8 : x;
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at));
        // The dark is loaded at the same offset as the source and subtracted before the reversal,
        // so each sample meets the dark of its own pixel.
        if (dark) v = _mm_subs_epu16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(dark + at)));
        if (mirrorX) v = ReverseLanes(v);
        // Interleaving with zero widens the unsigned samples to 32 bits. Values above 32767
        // therefore stay positive in the signed conversion to float.
        _mm_storeu_ps(out + x, _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero)));
        _mm_storeu_ps(out + x + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, zero)));
    }
#endif
    // Finishes the last w mod 8 pixels, or the whole row without SSE2. It must give the same
    // values as the vector loop, or the right edge of the output would differ.
    for (; x < w; ++x) {
        const size_t i = mirrorX ? w - 1 - x : x;
        const uint16_t s = source[i];
        out[x] = static_cast<float>(dark ? (s > dark[i] ? s - dark[i] : 0) : s);
    }
}

} // namespace

TFrameFractions FractionsToSensor(const TFrameFractions& shown, bool guideCamera,
                                  const TCameraImageOptions& look, const TGuideOptions& guide)
{
    TFrameFractions f = shown;
    if (guideCamera) {
        // Same conditions as the mirroring in TakeGuideFrame, so this undoes exactly what was done
        // to the shown frame. Change both together, or the window will work on the wrong part of
        // the sensor. Equal settings cancel out and need no flip.
        if (look.MirrorX() != guide.FlipH) f.X = 1.0 - (f.Width + f.X);
        if (look.MirrorY() != guide.FlipV) f.Y = 1.0 - (f.Height + f.Y);
        return f;
    }
    // The quarter turn is undone before the mirroring. X 0.1, Y 0.2, Width 0.3, Height 0.4 become
    // X 0.2, Y 0.1, Width 0.4, Height 0.3 after the exchange, and the flip then gives X 0.4. It
    // needs the exchanged width, so the order of these lines matters.
    if (look.Rotate90) {
        std::swap(f.Width, f.Height);
        std::swap(f.X, f.Y);
        f.X = 1.0 - (f.Width + f.X);
    }
    if (look.MirrorX()) f.X = 1.0 - (f.Width + f.X);
    if (look.MirrorY()) f.Y = 1.0 - (f.Height + f.Y);
    return f;
}

int32_t BrightestStarHalfSize(int32_t width, int32_t height)
{
    // Integer division throughout: a 4000 x 3000 image gives 3500 / 500 + 18 = 25, and very small
    // images still get 18.
    return (width + height) / 2 / 500 + 18;
}

void LiveViewHalfSizes(int32_t percent, int32_t width, int32_t height, int32_t& halfWidth,
                       int32_t& halfHeight)
{
    // Multiplying before dividing keeps the precision: 30 percent of 4000 is 30 * 4001 / 200 =
    // 600, a rectangle reaching about 600 pixels to each side of the centre.
    halfWidth = percent * (width + 1) / 200;
    halfHeight = percent * (height + 1) / 200;
}

void ConvertGuideFrame(std::span<const uint16_t> frame, std::span<const uint16_t> dark, TBWImage& plane,
                       bool mirrorX, bool mirrorY)
{
    const int32_t width = plane.Width;
    const int32_t height = plane.Height;
    const auto w = static_cast<size_t>(width);
    // An empty plane or a frame too short for it leaves the plane untouched; the caller is not
    // told.
    if (width < 1 || height < 1 || frame.size() < w * static_cast<size_t>(height)) return;
    // A dark shorter than the frame is ignored as a whole, so no row can read past its end.
    const bool withDark = dark.size() >= frame.size();
    TSyncCounter counter(ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        // Each worker draws the next free row from the shared counter until none is left. A row
        // writes its own output line and the inputs are just read, so no lock is needed.
        for (int32_t y = counter.NextIndex(); y < height; y = counter.NextIndex()) {
            const size_t sourceRow = static_cast<size_t>(mirrorY ? height - 1 - y : y) * w;
            ConvertGuideRow(frame.data() + sourceRow, withDark ? dark.data() + sourceRow : nullptr,
                            plane.PixelPtr(0, y), w, mirrorX);
        }
    });
}

TFocusGuide::TFocusGuide(TACamera& mainCamera, TACamera& guideCamera, ICameraDocuments& documents,
                         TExposureEngine& engine, TCameraConnection& connection)
    : main_(mainCamera), guide_(guideCamera), documents_(documents), engine_(engine), connection_(connection)
{
}

int32_t TFocusGuide::GuideCameraMode()
{
    // The driver must be ready before its binning modes are taken as the sign of a guide sensor;
    // until then the answer is the separate guide camera.
    return main_.DriverReady() && main_.OffersBinningModes() ? kFocusCameraGuideSensor : kFocusCameraGuide;
}

void TFocusGuide::ShowPanel()
{
    if (OnPanel) OnPanel();
}

void TFocusGuide::LetMessagesRun()
{
    if (ProcessMessages) ProcessMessages();
}

void TFocusGuide::MainCameraButton(bool guide)
{
    if (!main_.CameraOK()) {
        vcl::ShowWarningBox("Camera", "Camera is not connected.");
        return;
    }
    // A busy camera or an active sequence ends the request silently; a box appears just for the
    // missing connection.
    if (main_.IsExposureBusy() || engine_.Sequence.IsActive()) return;
    StartFocusGuide(guide, false, false, nullptr);
}

void TFocusGuide::FullFrameFocusButton()
{
    if (!main_.CameraOK()) {
        vcl::ShowWarningBox("Camera", "Camera is not connected.");
        return;
    }
    if (main_.IsExposureBusy() || engine_.Sequence.IsActive()) return;
    ShowAutofocus();
}

void TFocusGuide::CloseCenterPanel()
{
    Panel.CenterPanelVisible = false;
    ShowPanel();
}

void TFocusGuide::FocusOnSelected()
{
    CloseCenterPanel();
    MainCameraButton(false);
}

void TFocusGuide::FocusOnBrightest()
{
    // The square has to be selected before MainCameraButton runs, since StartFocusGuide reads the
    // selection back from the active document. Without a document the request goes on and ends in
    // the message about a missing image.
    if (TAstroDocument* document = documents_.ActiveDocument()) {
        const TPoint star = document->Image->FindBrightestStar(kBrightestStarLevel);
        SelectSquare(*document, star.x, star.y, BrightestStarHalfSize(document->Width(), document->Height()));
    }
    CloseCenterPanel();
    MainCameraButton(false);
}

void TFocusGuide::ManualCentering()
{
    if (TAstroDocument* document = documents_.ActiveDocument()) {
        int32_t a = 0;
        int32_t b = 0;
        LiveViewHalfSizes(Panel.CenSubframe, document->Width(), document->Height(), a, b);
        document->SelectCenteredRect(a, b);
    }
    CloseCenterPanel();
    // StartWindow reads this flag to switch live view on in a window it creates during the call.
    // An already existing window is set directly on the next line. Both are reset afterwards, so a
    // later ordinary focus request starts without live view.
    liveView_ = true;
    if (IFormGUISubFocus* focus = FormGUISubFocus()) focus->LiveView = true;
    MainCameraButton(false);
    liveView_ = false;
    // Looked up again: the request may have made the focus window.
    if (IFormGUISubFocus* focus = FormGUISubFocus()) focus->LiveView = false;
}

void TFocusGuide::SelectSquare(TAstroDocument& document, int32_t x, int32_t y, int32_t halfSize)
{
    // The arguments are both x limits, then both y limits: a star at 100, 50 with half size 16
    // selects 84 to 116 and 34 to 66.
    document.SelectRect(x - halfSize, x + halfSize, y - halfSize, y + halfSize);
}

TAstroDocument* TFocusGuide::CandidateImage(bool guideCamera, bool& otherCamera)
{
    otherCamera = false;
    TAstroDocument* document = documents_.ActiveDocument();
    if (document == nullptr) return nullptr;
    // A guide-camera request refuses documents of kind 1, a main-camera request those of kind 2;
    // other kinds pass. The flag lets ReportNoSelection tell a refused document from no document
    // at all, as both return null.
    const uint8_t other = guideCamera ? 1 : kGuideCameraDocument;
    if (document->Kind == other) {
        otherCamera = true;
        return nullptr;
    }
    return document;
}

bool TFocusGuide::FindScriptStar(TFocusStarRecord& star, bool guideCamera, TAstroDocument& image)
{
    // A position given by the script is used as it is. A search result is written back into the
    // record, so the script can read it and a second request with the same record does not search
    // again.
    if (star.StarX < 0) {
        const TPoint found =
            image.Image->FindBrightestUnsaturatedStar(star.SearchLevel, star.SaturationLevel);
        if (found.x < 0) return false;
        star.StarX = found.x;
        star.StarY = found.y;
    }
    SelectSquare(image, star.StarX, star.StarY, star.HalfSize);
    star.Found = true;
    // A positive exposure goes to the page control of the camera in use and stays there after the
    // request.
    if (star.Exposure > 0.0) {
        if (guideCamera)
            Panel.FocusExpo2 = star.Exposure;
        else
            Panel.FocusExpo1 = star.Exposure;
        ShowPanel();
    }
    return true;
}

void TFocusGuide::StartFocusGuide(bool guide, bool guideCamera, bool fromScript, TFocusStarRecord* star)
{
    // The checks run from cheap to specific: some camera connected, no competing window open, then
    // the camera this mode really uses. Each one returns without a message.
    if (!main_.CameraOK() && !guide_.CameraOK()) return;
    if (FocusWindowOpen() || AutofocusWindowOpen() || CenterWindowOpen()) return;
    const int32_t mode = guideCamera ? GuideCameraMode() : kFocusCameraMain;
    if (!(mode == kFocusCameraGuide ? guide_ : main_).CameraOK()) return;
    // An open guide window allows just one case: focusing with the main camera while guiding runs
    // on another sensor. If that is the main camera's own guide sensor, both share one driver, so
    // the queued work must finish first.
    if (GuideWindowOpen()) {
        if (guide || guideCamera || FormGUISubGuide()->GuideState() == kFocusCameraMain) return;
        if (FormGUISubGuide()->GuideState() == kFocusCameraGuideSensor) main_.WaitQueue();
    }
    if (AutoguideWindowOpen()) return;
    if (fromScript && star == nullptr) throw EOrvetica("StartFocusGuide internal error");

    if (engine_.OnSaveBinnings) engine_.OnSaveBinnings();
    bool otherCamera = false;
    TAstroDocument* image = CandidateImage(guideCamera, otherCamera);
    TFrameFractions shown;
    bool selected =
        image && image->GetSelectionFractions(false, false, shown.X, shown.Y, shown.Width, shown.Height);

    // For a user, the first press on the guide camera takes a frame and stops. The star is
    // selected on that frame, and the next press finds the selection and opens the window.
    if (guideCamera && !selected && !fromScript) {
        TakeGuideFrame(mode, -1.0);
        return;
    }
    if (fromScript) {
        star->Found = false;
        // A script that wants a search gets a fresh frame even when an image is already active.
        // The new frame opens as its own document, so the active image must be looked up again
        // after messages have run; the earlier pointer must not be used.
        if (guideCamera && (star->StarX < 0 || image == nullptr)) {
            TakeGuideFrame(mode, -1.0);
            LetMessagesRun();
            image = CandidateImage(guideCamera, otherCamera);
        }
        // With neither a position nor an image there is nothing to search, and Found stays false
        // for the script. With an image, the selection made by FindScriptStar is read back so that
        // both kinds of request continue alike.
        if (star->StarX < 0 && image == nullptr) return;
        if (image && !FindScriptStar(*star, guideCamera, *image)) return;
        selected =
            image && image->GetSelectionFractions(false, false, shown.X, shown.Y, shown.Width, shown.Height);
    }
    if (!selected) {
        ReportNoSelection(guide, guideCamera, fromScript, image, otherCamera);
        return;
    }
    engine_.SetStatus("", false);
    if (guide && Panel.FocusExpo2 > kLongestGuideExposure) {
        vcl::ShowInfoBox("Guide", "Exposure too long.");
        return;
    }
    // The record is read here only behind the fromScript test, since a user request passes null
    // for it.
    StartWindow(guide, fromScript, mode, *image,
                FractionsToSensor(shown, guideCamera, GlobalOptions.CameraImage, GlobalOptions.Guide),
                fromScript && star->Found);
}

void TFocusGuide::StartWindow(bool guide, bool fromScript, int32_t mode, const TAstroDocument& image,
                              TFrameFractions f, bool starMarked)
{
    if (OnSubframeWindow) OnSubframeWindow();
    if (guide) {
        TToolWindowMaker<IFormGUISubGuide>& maker = ToolWindowMaker<IFormGUISubGuide>();
        if (!maker.Installed()) return;
        IFormGUISubGuide* window = maker.Create();
        if (window == nullptr) return;
        const TAstroDocument* dark = engine_.AutoDarkDocument;
        // The window gets a bare pointer into the engine's dark document, which keeps ownership.
        // Null means that no stored dark is suitable for guiding.
        const TBWImage* darkPlane =
            dark && TExposureEngine::AutoDarkIsGuiderDark(*dark) ? dark->Image->Main.get() : nullptr;
        window->SetCameraMode(image.Width(), image.Height(), f.X, f.Y, f.Width, f.Height, mode, darkPlane);
        maker.Show(*window);
        if (starMarked) window->AutoMark = true;
        return;
    }
    TToolWindowMaker<IFormGUISubFocus>& maker = ToolWindowMaker<IFormGUISubFocus>();
    // Unlike the guide branch, which creates a window each time, an existing focus window is
    // reused.
    IFormGUISubFocus* window = FormGUISubFocus();
    if (window == nullptr && maker.Create) window = maker.Create();
    if (window == nullptr || !maker.Show) return;
    if (liveView_) window->LiveView = true;
    window->SetCameraMode(image.Width(), image.Height(), f.X, f.Y, f.Width, f.Height, mode, fromScript);
    maker.Show(*window);
}

void TFocusGuide::ReportNoSelection(bool guide, bool guideCamera, bool fromScript, TAstroDocument* image,
                                    bool otherCamera)
{
    // The order of the cases matters: the last branch is reached just for a user focusing with the
    // main camera on an image without a selection. It offers the centring panel, with "Focus on
    // selected" disabled because nothing is selected.
    if (image == nullptr && !otherCamera) {
        vcl::ShowInfoBox("Focus", std::string(guide ? "Before autoguiding" : "Before focusing") +
                                      " with the main camera\rdownload a full image clicking \"START\".");
    } else if (otherCamera) {
        engine_.SetStatus("Current image is from the other camera.", false);
    } else if (guide || guideCamera || fromScript) {
        vcl::ShowInfoBox("Focus", "Please select a rectangle around a star.");
    } else {
        Panel.FocusOnSelectedEnabled = false;
        Panel.CenterPanelVisible = true;
        ShowPanel();
    }
}

bool TFocusGuide::TakeGuideFrame(int32_t cameraMode, double seconds)
{
    if (cameraMode != kFocusCameraGuideSensor && cameraMode != kFocusCameraGuide) return false;
    TACamera& camera = cameraMode == kFocusCameraGuideSensor ? main_ : guide_;
    const int32_t slot = cameraMode == kFocusCameraGuideSensor ? 1 : 0;
    const double exposure = seconds < 0.0 ? Panel.FocusExpo2 : seconds;
    const int32_t binning = engine_.BinningLists.GuideIndex;
    int32_t width = 0;
    int32_t height = 0;
    // Repeated after the discarded exposure of a legacy plug-in, so that the real frame starts
    // from a freshly set window and its size comes from the latest call.
    const auto prepare = [&] {
        camera.ClearSubframe(slot);
        camera.SetBinning(binning, slot);
        camera.ApplyWindow(slot, width, height);
    };
    // Queued work ends before the fast state and the window are changed.
    camera.WaitQueue();
    camera.ResetFastState();
    prepare();
    if (cameraMode == kFocusCameraGuide && ClearGuideChipPending()) {
        ClearGuideChip();
        prepare();
    }

    const bool sizeOk =
        width >= 1 && height >= 1 && width <= TACamera::kMaxFrameSide && height <= TACamera::kMaxFrameSide;
    auto image = std::make_unique<TAImage>();
    if (sizeOk) image->SetSizeRaw(width, height, false);
    const size_t samples = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The size is checked before the allocation, so a zero, negative or oversized result of the
    // window setup never decides how much memory is requested.
    TCameraFrameBuffer frame = sizeOk && !image->OutOfMemory ? NewFrameBuffer(samples) : nullptr;
    if (!frame) {
        engine_.SetStatus("Memory error", false);
        return false;
    }
    StampImageBufferHeader(*frame, width, height);

    // False when the camera refused: busy with a long exposure.
    const auto expose = [&](int32_t light, const TCameraFrameBuffer& buffer) {
        // Waits until the queue is empty, so on a true result the samples can be read. The return
        // value tells whether the exposure was accepted.
        vcl::THourglass hourglass;
        const bool queued = cameraMode == kFocusCameraGuideSensor
                                ? camera.StartGuideExposure(exposure, light, 0, buffer)
                                : camera.StartFastExposure(exposure, light, 0, buffer);
        if (queued) camera.WaitQueue();
        return queued;
    };
    // Taken before the light exposure, so the header describes its start and not the end of the
    // read-out or of the dark.
    const double localStart = NowLocal();
    const double utcStart = NowUTC();
    // A refused exposure would leave an empty buffer to show as a frame.
    if (!expose(1, frame)) {
        camera.ResetFastState();
        engine_.SetStatus("Camera is busy", false);
        return false;
    }

    const TAstroDocument* autoDark = engine_.AutoDarkDocument;
    const bool guiderDark = autoDark && TExposureEngine::AutoDarkIsGuiderDark(*autoDark);
    TCameraFrameBuffer dark;
    // A stored guider dark replaces this exposure and is subtracted further down. If the dark
    // buffer or its exposure fails, the frame is still shown, just without subtraction.
    if (Panel.FocusDark2 && !guiderDark) {
        dark = NewFrameBuffer(samples);
        if (dark) {
            StampImageBufferHeader(*dark, width, height);
            if (!expose(0, dark)) dark.reset();
        }
    }
    camera.ResetFastState();

    const TCameraImageOptions& look = GlobalOptions.CameraImage;
    const TGuideOptions& guideOptions = GlobalOptions.Guide;
    ConvertGuideFrame(*frame, dark ? std::span<const uint16_t>(*dark) : std::span<const uint16_t>(),
                      *image->Main, look.MirrorX() != guideOptions.FlipH,
                      look.MirrorY() != guideOptions.FlipV);
    frame.reset();
    dark.reset();
    // A stored dark of another size, or a colour one, is skipped without a message.
    if (Panel.FocusDark2 && guiderDark && autoDark->Image->HasSize(width, height) &&
        !autoDark->Image->IsColor())
        image->SubtractImage(*autoDark->Image);

    // The image moves into the document here, and the document into its window below; after that,
    // only the returned pointer may be used.
    std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateFromImage(std::move(image));
    if (!document) {
        engine_.SetStatus("Memory error", false);
        return false;
    }
    TFitsStrings& header = document->Image->Header;
    header.SetImageFormat(width, height, 16, false);
    TExposureInfo info;
    info.Exposure = exposure;
    info.SensorTemperature = 99.0;
    TelescopeReadRaDec(info.RaHours, info.DecDegrees);
    info.Longitude = GlobalOptions.Observatory.Lon;
    info.Latitude = GlobalOptions.Observatory.Lat;
    info.LocalStart = localStart;
    info.UtStart = utcStart;
    info.WriteSite = GlobalOptions.Camera.WriteHeaderObservatory;
    header.SetExposureInfo(info);

    ApplyCameraDisplayLevels(*document, look.FocusVMode, look.FocusVMin, look.FocusVMax, look.FocusVExp,
                             camera.IsSimulator());
    TAstroDocument* shown = documents_.ShowInNewWindow(std::move(document), 0, look.Autozoom);
    if (shown == nullptr) {
        engine_.SetStatus("Memory error", false);
        return false;
    }
    shown->SetFileName("Guider");
    shown->ComputeRangeAndShow();
    shown->SetModified(false);
    // This mark makes CandidateImage accept the frame for the guide camera and refuse it for the
    // main one.
    shown->Kind = kGuideCameraDocument;
    engine_.SetStatus("Hint: select a rectangle around a star.", false);
    return true;
}

void TFocusGuide::ClearGuideChip()
{
    if (!connection_.LegacyGuidePlugin) return;
    // Cleared before the exposure, so the work is not repeated even if the buffer cannot be
    // allocated. The local buffer is kept until the queue is empty.
    connection_.LegacyGuidePlugin = false;
    vcl::THourglass hourglass;
    TCameraFrameBuffer scratch = NewFrameBuffer(kClearChipBytes / sizeof(uint16_t));
    if (!scratch) return;
    guide_.StartFastExposure(kClearChipSeconds, 1, 0, scratch);
    guide_.WaitQueue();
}

bool TFocusGuide::ClearGuideChipPending() const
{
    return connection_.LegacyGuidePlugin;
}

bool TFocusGuide::StartFocusExposure(double seconds)
{
    if (!main_.CameraOK() && !guide_.CameraOK()) return false;
    // A script frame is refused while one of these windows is open, as they may be using the
    // cameras.
    if (FocusWindowOpen() || GuideWindowOpen() || AutoguideWindowOpen() || AutofocusWindowOpen() ||
        CenterWindowOpen())
        return false;
    const int32_t mode = GuideCameraMode();
    if (!(mode == kFocusCameraGuide ? guide_ : main_).CameraOK()) return false;
    const bool taken = TakeGuideFrame(mode, seconds);
    LetMessagesRun();
    return taken;
}

void TFocusGuide::SetFocusExposure(double seconds)
{
    // TakeGuideFrame uses this value when it is called with negative seconds.
    Panel.FocusExpo2 = std::clamp(seconds, 0.0, kLongestScriptExposure);
    ShowPanel();
}

void TFocusGuide::ShowAutofocus()
{
    if (AutofocusWindowOpen() || CenterWindowOpen()) return;
    TToolWindowMaker<IFormGUIAutofocus>& maker = ToolWindowMaker<IFormGUIAutofocus>();
    IFormGUIAutofocus* window = FormGUIAutofocus();
    if (window == nullptr && maker.Create) window = maker.Create();
    if (window == nullptr || !maker.Show) return;
    window->ResetStop();
    window->CopyBinnings(engine_.Panel.BinningNames, engine_.Panel.BinningIndex);
    maker.Show(*window);
}

void TFocusGuide::RunAutofocus(bool run)
{
    ShowAutofocus();
    // When the window is already open, ShowAutofocus changes nothing and the run starts in that
    // window.
    if (!run) return;
    LetMessagesRun();
    // Looked up again: the window may have closed while messages ran.
    if (IFormGUIAutofocus* window = FormGUIAutofocus()) window->Run(false);
}

void TFocusGuide::ShowAutoguide()
{
    TToolWindowMaker<IFormGUIAutoguide>& maker = ToolWindowMaker<IFormGUIAutoguide>();
    IFormGUIAutoguide* window = FormGUIAutoguide();
    // An open window is shown again without Prepare or new binnings, so its current state is kept.
    // A closed one that still exists is reused and set up like a new one.
    if (window && window->WindowOpen) {
        // Brings it back from minimised.
        if (maker.Show) maker.Show(*window);
        return;
    }
    if (window == nullptr && maker.Create) window = maker.Create();
    if (window == nullptr || !maker.Show) return;
    window->Prepare();
    const TBinningLists& lists = engine_.BinningLists;
    window->CopyBinnings(lists.Guide, lists.GuideIndex);
    maker.Show(*window);
}

} // namespace ov
