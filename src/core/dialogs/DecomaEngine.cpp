/*
 * Runs a deconvolution for the coma dialog, with either the shared constant kernel or a mesh built
 * from the coma model, and draws the small picture of the kernel in use. ButStartClick copies the
 * controls to run_ and starts the base frame's preview, whose work is done by RunOperation. The
 * chosen kind lives in the last-used values that outlast the dialog, and the picture, the run and
 * the history text all read it there. OK opens only after a run has ended.
 */
#include "dialogs/DecomaEngine.h"

#include "base/history/THistoryList.h"
#include "base/options/TOVOptions.h"
#include "dialogs/ConvKernel.h"
#include "documents/uAstroDoc.h"
#include "imaging/GaussFilter.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr uint32_t kPictureBackground = 0x393939;
constexpr double kComaPictureSigma = 0.85;
constexpr float kComaPictureFloor = 0.0005f;
constexpr int32_t kComaPictureSide = 30;

TDecomaLastValues& DecomaUnitValues()
{
    static TDecomaLastValues values;
    return values;
}

TLiveVariations DecomaVariations()
{
    TLiveVariations variations;
    // The mask only limits the steps; the history item never carries it.
    variations.UseMask = false;
    variations.OkRefresh = TLiveVariations::RefreshNothing;
    // The run recomputes the range itself, without rounding the result.
    variations.RangeEveryPreview = false;
    // ButStartClick calls ButPreviewClick itself, so a run does not depend on this switch.
    variations.HasPreview = false;
    variations.HasRealtime = false;
    return variations;
}

// The grey of a kernel value V of the largest M: the square root brightens
// the faint wings.
uint32_t PictureGrey(double v, double m)
{
    // The added 0.05 makes a value of 0 come out as 255 * sqrt(0.05), about 57 or 0x39, which is
    // exactly the picture's background. A value of 0.31 of the largest gives 255 * 0.6 = 153, and
    // the largest itself is clamped to 255.
    const double level = std::sqrt(std::clamp(v / m + 0.05, 0.0, 1.0));
    const uint32_t g = static_cast<uint32_t>(RoundClamped(255.0 * level));
    // Copies the grey byte into the three low bytes, so 0x39 becomes 0x393939.
    return g * 0x010101u;
}

void PutPicturePixel(vcl::TBitmap& bitmap, int32_t x, int32_t y, uint32_t colour)
{
    // Coma items come from a 30 x 30 plane and can lie outside the 25 x 20 picture; those are
    // dropped.
    if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) return;
    reinterpret_cast<uint32_t*>(bitmap.ScanLine(y))[x] = colour;
}

void ClearPicture(vcl::TBitmap& bitmap)
{
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(bitmap.ScanLine(y)), bitmap.Width(), kPictureBackground);
}

} // namespace

TDecomaLastValues& DecomaLastValues()
{
    return DecomaUnitValues();
}

void ResetDecomaLastValues()
{
    DecomaUnitValues() = TDecomaLastValues();
}

TDecomaEnabling DecomaEnabling(int32_t quality)
{
    TDecomaEnabling e;
    e.Stars = quality == 1 || quality == 2;
    e.SkyMix = e.Stars;
    e.Preview = quality != 2;
    return e;
}

// A caption M with 10 iterations, quality 1, stars 70 and sky 40 gives "M  10  1 70 40"; coma mode
// with length 30, fade 50 and width 25 appends "  30 50 25".
std::string DecomaHistoryText(const std::string& modeCaption, const TDecomaControls& c, bool comaMode)
{
    std::string text = modeCaption + "  " + std::to_string(c.Iterations);
    if (c.Quality != 0)
        text += vcl::Format("  %d %d %d", {c.Quality, RoundClamped(c.Stars), RoundClamped(c.SkyMix)});
    if (comaMode)
        text +=
            vcl::Format("  %d %d %d", {RoundClamped(c.Length), RoundClamped(c.Fade), RoundClamped(c.Width)});
    return text;
}

void DrawConstantKernelPicture(vcl::TBitmap& bitmap, const TConvGrid& kernel)
{
    ClearPicture(bitmap);
    const double m = *std::max_element(kernel.begin(), kernel.end());
    // Keeps PictureGrey from dividing by a vanishing maximum; written as a negation, the test also
    // catches NaN. The picture then stays plain background.
    if (!(m >= 1e-6)) return;
    for (int32_t r = 0; r < kGridSide; ++r)
        for (int32_t c = 0; c < kGridSide; ++c)
            PutPicturePixel(bitmap, c + 5, 16 - r, PictureGrey(kernel[r * kGridSide + c], m));
}

void DrawComaKernelPicture(vcl::TBitmap& bitmap, const KernelItems& items)
{
    ClearPicture(bitmap);
    const double m = KernelItemsMaxWeight(items);
    if (!(m >= 1e-6)) return;
    for (int32_t i = 0; i < items.Count; ++i) {
        const TKernelItem& item = items.Items[i];
        // The item at offset 0, 0 lands on pixel 15, 7, and a positive Dy goes upwards: Dy 7
        // reaches the top row and Dy 8 is dropped.
        PutPicturePixel(bitmap, item.Dx + 15, 7 - item.Dy, PictureGrey(item.Weight, m));
    }
}

void BuildComaPicture(TBWImage& plane, KernelItems& items, double length, double fade, double width)
{
    plane.SetSize(kComaPictureSide, kComaPictureSide);
    // Length and fade arrive in the units of the controls: a length of 30 becomes 4.5 here and a
    // fade of 50 becomes 0.5.
    DrawComaKernel(plane, 30.0, width, length * 0.15, fade / 100.0);
    GaussFilterBW(plane, nullptr, kComaPictureSigma, false);
    // Cuts the faint tails of the blur to exact zeros before the items are taken from the plane.
    for (int64_t i = 0; i < plane.Count; ++i)
        if (plane.Data[i] < kComaPictureFloor) plane.Data[i] = 0.0f;
    KernelItemsFromPlane(items, plane.Width, plane);
}

TDecomaEngine::TDecomaEngine(const ILiveDialog* owner, ILiveFilterWindow& frameWindow, IDecomaWindow& window)
    : TLiveFilterFrame(TLiveDialog::Decoma, owner, frameWindow, DecomaVariations(), {}), window_(window)
{
    TKernelStore& store = KernelStore();
    // The store is shared and outlives the dialog, so the flag keeps a later dialog from
    // overwriting a kernel set meanwhile. This must come before DrawPicture, which reads the
    // current kernel.
    if (!store.ComaKernelReady) {
        SetGaussKernel(0.8);
        store.ComaKernelReady = true;
    }
    ComaPlane.SetSize(kComaPictureSide, kComaPictureSide);
    DrawPicture();
}

TDecomaLastValues TDecomaEngine::FormShow()
{
    Previewed = false;
    okEnabled_ = false;
    window_.SetGauge(0);
    Window().ShowCompareButton(false);
    window_.ShowRunning(false, false);
    const TFilterOptions& filters = GlobalOptions.Filters;
    // Rebuilds the coma items even when the constant kernel is chosen, so KindClick can draw them
    // at once.
    ComaModelChanged(filters.ComaLength, filters.ComaFade, filters.ComaWidth);
    return DecomaLastValues();
}

// The kind is remembered at the click, without waiting for Start or OK.
void TDecomaEngine::KindClick(bool coma)
{
    DecomaLastValues().ComaMode = coma;
    DrawPicture();
}

void TDecomaEngine::ComaModelChanged(double length, double fade, double width)
{
    BuildComaPicture(ComaPlane, ComaItems, length, fade, width);
    if (DecomaLastValues().ComaMode) DrawComaKernelPicture(KernelBitmap, ComaItems);
}

void TDecomaEngine::DrawPicture()
{
    if (DecomaLastValues().ComaMode)
        DrawComaKernelPicture(KernelBitmap, ComaItems);
    else
        DrawConstantKernelPicture(KernelBitmap, KernelStore().CurrentKernel);
}

void TDecomaEngine::ButStartClick()
{
    if (Busy() || Closed() || Document == nullptr) return;
    // RunOperation takes its settings from this copy, so edits made during the run do not reach
    // it.
    run_ = window_.Controls();
    // The cast assigns only the base part, which leaves ComaMode as it is.
    static_cast<TDecomaRunValues&>(DecomaLastValues()) = run_;
    GlobalOptions.Filters.ComaLength = run_.Length;
    GlobalOptions.Filters.ComaWidth = run_.Width;
    GlobalOptions.Filters.ComaFade = run_.Fade;
    Window().ShowCompareButton(false);
    Comparing = false;
    okEnabled_ = false;
    window_.ShowRunning(true, false);
    // Whatever way the run ends, Start and Cancel must work again, or the
    // dialog could never close; OK only follows a run that ended.
    bool ended = false;
    struct TEndOfRun
    {
        TDecomaEngine& Engine;
        const bool& Ended;
        // Also runs when the preview throws; Ended is then still false and OK stays disabled.
        // Clearing StopRequested here keeps a stop meant for this run from ending the next one.
        ~TEndOfRun()
        {
            Engine.window_.ShowDefaultCursor();
            Engine.StopRequested = false;
            Engine.window_.SetGauge(0);
            Engine.okEnabled_ = Ended;
            Engine.window_.ShowRunning(false, Ended);
        }
    } endOfRun{*this, ended};
    ButPreviewClick();
    ended = Previewed && !Closed();
}

bool TDecomaEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    if (dest.HasActiveMask()) dest.Mask.EnsureBounds();
    // Every run starts from the image as it was when the dialog opened.
    source.CopyPixelsTo(dest);
    // Shows the restored pixels before the computation begins.
    Document->UpdateAllViews();
    const bool coma = DecomaLastValues().ComaMode;
    // The length scales with the image width: 30 on an image 5000 wide gives 30 * 5000 / 7500 =
    // 20.
    if (coma)
        ComaMesh.Build(dest.Width(), dest.Height(), run_.Width, run_.Length * dest.Width() / 7500.0,
                       run_.Fade / 100.0);
    const TDeconvSettings settings = DeconvSettingsFromQuality(run_.Mode, run_.Iterations, run_.Preview,
                                                               run_.Quality, run_.Stars, run_.SkyMix);
    try {
        RunDeconvolution(dest, source, settings, coma ? MeshConvolve(ComaMesh) : ConstantKernelConvolve(),
                         window_, StopRequested);
    } catch (...) {
        // A run cut short by an error leaves no half-computed image behind.
        source.CopyPixelsTo(dest);
        throw;
    }
    Document->ComputeImageRange();
    return true;
}

// During a run this only raises the flag that RunDeconvolution was given, and the window stays
// open; a second click after the run has ended closes it.
void TDecomaEngine::ButCaClick()
{
    if (Busy()) {
        StopRequested = true;
        return;
    }
    Window().CloseWindow();
}

void TDecomaEngine::ButOkClick()
{
    if (Busy() || !okEnabled_) return;
    // The text must be ready before ButOKClick, since AddHistoryItem records what historyText_
    // holds.
    historyText_ = DecomaHistoryText(window_.ModeCaption(), window_.Controls(), DecomaLastValues().ComaMode);
    ButOKClick();
}

void TDecomaEngine::AddHistoryItem(THistoryList& history, bool /*masked*/) const
{
    history.AddEvent(kHistoryDeconvolution, false, historyText_);
}

} // namespace ov
