/*
 * Resizes an image plane by plane and fills a mask from an image. ResizeInto takes an exact
 * halving without gamma to BinInto; any other size goes through CopyResizeBW for main, then red
 * and blue, sharing one spare plane for the gamma mapping. A cancel skips the planes still to
 * come, but mask, image information and WCS are carried over regardless.
 */
#include "imaging/Resize.h"

#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "base/options/ProgressHooks.h"
#include "imaging/ResizeRows.h"
#include "imaging/ResizeSamplers.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace ov {

namespace {

// The clamp value that limits nothing.
constexpr float kNoClamp = 1e15f;
constexpr int32_t kLanczosMinOrder = 2;

} // namespace

bool CopyResizeBW(TBWImage& dest, TBWImage& source, TBWImage* spare, int32_t method, int32_t a,
                  float clampValue, double lo, double hi)
{
    // Nothing to resample counts as done: false is kept for a cancel, which would make ResizeInto
    // skip the remaining planes.
    if (!dest.IsAllocated() || !source.IsAllocated() || &dest == &source) return true;
    const TBWImage* from = &source;
    if (spare != nullptr) {
        spare->StretchRangeFrom(source, lo, hi);
        from = spare;
    }
    CopyResizeRows(dest, *from, method, a, clampValue);
    const bool done = ProgressHookFull();
    // Runs after a cancel too, since the rows already computed are still on the 0 .. 1 scale.
    if (spare != nullptr) dest.UnstretchRangeFrom(dest, lo, hi);
    return done;
}

void TAImage::ResizeRange(int32_t gamma, double& lo, double& hi) const
{
    switch (gamma) {
    case 1:
        lo = 0.0;
        hi = 255.0;
        break;
    case 2:
        lo = 0.0;
        hi = 65535.0;
        break;
    default:
        lo = BlackLevel();
        hi = WhiteLevel();
        break;
    }
}

bool TAImage::ResizeInto(const TAImage& source, int32_t method, int32_t a, bool clampMax, int32_t gamma)
{
    if (&source == this) return true;
    const std::unique_ptr<TBWImage> spare = gamma > 0 ? source.NewPlane(nullptr) : nullptr;
    double lo, hi;
    source.ResizeRange(gamma, lo, hi);
    method = std::max(method, kResizeBilinear);
    // Integer division lets odd sizes qualify: 101 x 75 to 50 x 37 is binned.
    if (method == kResizeBilinear && Width() == source.Width() / 2 && Height() == source.Height() / 2 &&
        spare == nullptr) {
        // The exact half: the 2 x 2 mean, with the mask, the display and a
        // solution that fits those pixels.
        BinInto(source, 2, true);
        ProgressHookClear();
        return true;
    }
    // Only the Lanczos sampler uses this limit; the others ignore it.
    const float clampValue = clampMax ? source.WhiteLevel() : kNoClamp;
    a = ClampInt(a, kLanczosMinOrder, kLanczosMaxOrder);
    bool done = CopyResizeBW(*Main, *source.Main, spare.get(), method, a, clampValue, lo, hi);
    if (done && source.IsColor() && IsColor()) {
        done = CopyResizeBW(*Red, *source.Red, spare.get(), method, a, clampValue, lo, hi);
        if (done) done = CopyResizeBW(*Blue, *source.Blue, spare.get(), method, a, clampValue, lo, hi);
    }
    if (source.HasActiveMask()) {
        // Allocated to be filled: every value is written.
        Mask.Allocate();
        Mask.ResizeFrom(source.Mask);
        Mask.UpdateBounds();
    }
    ProgressHookClear();
    source.CopyInfoTo(*this, false, true, false);
    // Destination over source, the inverse of the sampling step: 3000 to 1000 columns gives 1/3.
    RescaleWcs(static_cast<double>(Width()) / source.Width(), static_cast<double>(Height()) / source.Height(),
               0.0, 0.0);
    return done;
}

void TAMask::ResampleFrom(const TAImage& image)
{
    if (!IsAllocated()) return;
    const TBWImage& plane = *image.Main;
    // Source pixels per mask pixel: a 200 wide plane and a 100 wide mask give 2, so mask column 30
    // reads column 60.
    const float sx = static_cast<float>(plane.Width) / static_cast<float>(Width());
    const float sy = static_cast<float>(plane.Height) / static_cast<float>(Height());
    const bool same = sx == 1.0f && sy == 1.0f;
    for (int32_t y = 0; y < Height(); ++y) {
        for (int32_t x = 0; x < Width(); ++x) {
            const float v =
                same ? plane.GetPixel(x, y)
                     : plane.GetBilinearClamped(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
            // Pixel values are taken as mask values without scaling; the limits keep negative or
            // large ones from wrapping in 16 bits.
            SetValue(x, y, static_cast<uint16_t>(ClampRound(v, 0.0, TAMask::kFull)));
        }
    }
    MarkChanged();
}

} // namespace ov
