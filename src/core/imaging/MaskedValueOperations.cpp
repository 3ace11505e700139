#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"

#include <algorithm>

// Pixel arithmetic restricted to the selection, for recorded operations
// replayed on an image with a mask: on one thread, in the planes themselves,
// each pixel mixed with its own result by its mask weight. Only the mask's
// bounding rectangle is read or written.

namespace ov {

namespace {

// F(pixel, mask value) for every pixel of Mask's rectangle; nothing unless
// the mask has values and the plane's size.
template <class F> void ForEachInMask(TBWImage& plane, TAMask& mask, F f)
{
    if (!plane.IsAllocated() || !mask.IsAllocated() || mask.Width() != plane.Width ||
        mask.Height() != plane.Height)
        return;
    mask.EnsureBounds();
    const TMaskRect r = mask.Bounds;
    const int32_t left = std::max(r.Left, 0), right = std::min(r.Right, plane.Width - 1);
    for (int32_t y = std::max(r.Top, 0); y <= std::min(r.Bottom, plane.Height - 1); ++y) {
        float* p = plane.PixelPtr(0, y);
        const uint16_t* m = mask.Data() + static_cast<int64_t>(y) * plane.Width;
        for (int32_t x = left; x <= right; ++x)
            f(p[x], m[x]);
    }
}

} // namespace

void TBWImage::ScaleOffsetInMask(TAMask& mask, double a, double b)
{
    ForEachInMask(*this, mask, [a, b](float& p, uint16_t value) {
        const double w = MaskWeight(value);
        p = static_cast<float>((p + a) * b * w + p * (1.0 - w));
    });
}

void TBWImage::ReplaceInMask(TAMask& mask, float t, float r, bool below)
{
    ForEachInMask(*this, mask, [t, r, below](float& p, uint16_t value) {
        if ((below ? p < t : p > t) && value != 0) p = MaskMix(r, p, value);
    });
}

void TAImage::ScaleOffsetInMask(double a, double b)
{
    Main->ScaleOffsetInMask(Mask, a, b);
    if (!IsColor()) return;
    Red->ScaleOffsetInMask(Mask, a, b);
    Blue->ScaleOffsetInMask(Mask, a, b);
}

void TAImage::ReplaceInMask(float t, float r, bool below)
{
    Main->ReplaceInMask(Mask, t, r, below);
    if (!IsColor()) return;
    Red->ReplaceInMask(Mask, t, r, below);
    Blue->ReplaceInMask(Mask, t, r, below);
}

} // namespace ov
