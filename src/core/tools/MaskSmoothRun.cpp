/*
 * Blurs and truncates a document's mask for live previews, each computed from the copy in the mask
 * undo buffer so that successive previews do not add up. Begin comes first: it hides the mask
 * layer and reduces the display bitmap to brightness, over which Preview paints the mask. Close
 * follows Ok as well as Cancel and puts back the display mode Begin saved. The masksmooth
 * functions convert between track positions, edit values and pixels.
 */
#include "tools/MaskSmoothRun.h"

#include "base/ParallelFor.h"
#include "base/image/MaskUndo.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kPreviewBandRows = 32;

// Proc(y) for every row, in bands of rows spread over the worker threads.
template <class Proc> void ForEachPreviewRow(int32_t height, Proc proc)
{
    // Rounds up so that a partial last band counts: 100 rows make 4 bands, the last one cut to
    // rows 96 to 99. Proc runs on several threads at once, so it may write only to its own row.
    const int32_t bands = (height + kPreviewBandRows - 1) / kPreviewBandRows;
    TSyncCounter counter(ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        for (int32_t band = counter.NextIndex(); band < bands; band = counter.NextIndex()) {
            const int32_t end = std::min(height, (band + 1) * kPreviewBandRows);
            for (int32_t y = band * kPreviewBandRows; y < end; ++y)
                proc(y);
        }
    });
}

} // namespace

void PrepareMaskPreviewBitmap(vcl::TBitmap& bitmap)
{
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit) return;
    const int32_t width = bitmap.Width();
    ForEachPreviewRow(bitmap.Height(), [&](int32_t y) {
        uint32_t* p = bitmap.Pixels32FromBottom(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = p[x];
            // The weighted sum is at most 4 * 255 = 1020, which fits in 10 bits, so the shift by
            // 22 cannot overflow: white becomes 0xFF000000.
            p[x] = (((c >> 16) & 0xFFu) + 2u * ((c >> 8) & 0xFFu) + (c & 0xFFu)) << 22;
        }
    });
}

void SmoothMaskPreview(const TAMask& saved, TAMask& mask, double sigmaEdit, double truncationEdit,
                       vcl::TBitmap* bitmap)
{
    saved.GaussSmooth(mask, masksmooth::SigmaPixels(sigmaEdit));
    mask.Threshold(truncationEdit);
    if (bitmap != nullptr) mask.DrawGreyToBitmap(*bitmap);
}

namespace masksmooth {

namespace {
constexpr double kSigmaTrackScale = 1000.0;
constexpr double kTruncationTrackScale = 1000.0;
constexpr double kTruncationDecades = 5.0;
constexpr double kSmallestTruncation = 5e-5;
constexpr double kPixelsAtFullSigma = 60.0;
} // namespace

double SigmaEditFromTrack(int32_t track)
{
    const double t = track / kSigmaTrackScale;
    // Track 500 is t = 0.5, (0.5 + 0.25) / 2 = 0.375, so the edit shows 37.5.
    return RoundClamped((t + t * t) / 2.0 * 1000.0) / 10.0;
}

int32_t SigmaTrackFromEdit(double edit)
{
    // Solves t * t + t = 2 * edit / 100 for its positive root: 37.5 gives sqrt(4) * 0.5 - 0.5 =
    // 0.5, track 500 again.
    return RoundClamped((std::sqrt(8.0 * edit / 100.0 + 1.0) * 0.5 - 0.5) * kSigmaTrackScale);
}

double TruncEditFromTrack(int32_t track)
{
    const double v = std::pow(10.0, track / kTruncationTrackScale - kTruncationDecades);
    return v < kSmallestTruncation ? 0.0 : RoundToDecade(v, -4);
}

int32_t TruncTrackFromEdit(double edit)
{
    const double u = std::clamp(edit, 1e-6, 1.0);
    // An edit of 0 has no logarithm; it is clamped and lands on track 0. 0.01 gives -2 decades,
    // track 3000.
    const double decades = u <= 1e-5 ? -kTruncationDecades : std::log10(u);
    return RoundClamped((decades + kTruncationDecades) * kTruncationTrackScale);
}

double SigmaPixels(double edit)
{
    return edit / 100.0 * kPixelsAtFullSigma;
}

} // namespace masksmooth

TMaskSmoothRun::TMaskSmoothRun(TAstroDocument& document) : document_(document) {}

double& TMaskSmoothRun::LastSigma()
{
    static double sigma = 0.0;
    return sigma;
}

double& TMaskSmoothRun::LastTruncation()
{
    static double truncation = 0.001;
    return truncation;
}

void TMaskSmoothRun::Begin()
{
    savedDisplay_ = GlobalOptions.MaskLayerView;
    GlobalOptions.MaskLayerView = 0;
    // The re-render must precede the preparation below, or the bitmap would still contain the mask
    // layer.
    if (savedDisplay_ != 0) document_.UpdateDisplay();
    if (vcl::TBitmap* bitmap = document_.DisplayBitmap()) PrepareMaskPreviewBitmap(*bitmap);
}

void TMaskSmoothRun::Preview(double sigmaEdit, double truncationEdit)
{
    TAMask& mask = document_.Image->Mask;
    // Without this test the buffer could hold another mask's values.
    if (!mask.InUndoBuffer()) return;
    SmoothMaskPreview(MaskUndo(), mask, sigmaEdit, truncationEdit, document_.DisplayBitmap());
    document_.RedrawView();
}

void TMaskSmoothRun::Ok(double sigmaEdit, double truncationEdit)
{
    // Keeps the mask as the last Preview left it; the two edit values are only remembered, not
    // applied again.
    document_.Image->Mask.UpdateBounds();
    LastSigma() = sigmaEdit;
    LastTruncation() = truncationEdit;
}

void TMaskSmoothRun::Cancel()
{
    document_.Image->Mask.RestoreFromUndo();
}

void TMaskSmoothRun::Close()
{
    document_.Image->Mask.MarkChanged();
    // Restored before UpdateDisplay, which then renders with the user's mode.
    if (savedDisplay_ != 0) GlobalOptions.MaskLayerView = savedDisplay_;
    document_.UpdateDisplay();
}

} // namespace ov
