/*
 * Turns a strength in percent into a small convolution kernel and hands it to ConvolveFFT64
 * together with the images. The filters return before building a kernel when the strength is zero
 * or less, which matters because the low-pass kernel divides by it. The multiscale filter runs the
 * plain low-pass once per pyramid level, and these runs refill the same kernel plane, so its
 * contents must not be relied on from one run to the next.
 */
#include "imaging/LowpassFilter.h"

#include "base/NumericHelpers.h"
#include "base/SliderScales.h"
#include "base/image/TAImage.h"
#include "imaging/ConvolveFFT.h"
#include "imaging/TMultiScaleImage.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace ov {

namespace {

// S <= 0: Source's pixels into Dest; true when nothing else is to be done.
bool CopiesOnly(TAImage& dest, const TAImage* source, int32_t s)
{
    if (s > 0) return false;
    if (source != nullptr && source != &dest) source->CopyPixelsTo(dest);
    return true;
}

} // namespace

void MakeLowpassKernel(TBWImage& kernel, int32_t s, int32_t adaptive)
{
    float k = static_cast<float>(0.35 / (static_cast<float>(s) / 100.0f));
    if (adaptive > 0) k = static_cast<float>(k / 0.78);
    // The radius is where 1000 e^(-k r) has fallen to 1. S = 50 without Adaptive gives k = 0.7, ln
    // 1000 / k = 9.87, so r = 10 and a 21 x 21 plane; S = 100 gives 19.7, held to 15.
    const int32_t r = ClampInt(RoundClamped(std::log(1000.0) / k), 3, 15);
    kernel.SetSize(2 * r + 1, 2 * r + 1);
    for (int32_t dy = -r; dy <= r; ++dy) {
        for (int32_t dx = -r; dx <= r; ++dx) {
            const float q = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            float v = ExpSingleSafe(-q * k) * 1000.0f;
            if (v < 1.0f || q > static_cast<float>(r) + 0.5f) v = 0.0f;
            *kernel.PixelPtr(dx + r, dy + r) = v;
        }
    }
}

void MakeHighpassKernel(TBWImage& kernel, int32_t s)
{
    kernel.SetSize(7, 7);
    // The loops visit only the inner 5 x 5, so the outermost ring relies on this fill.
    kernel.Fill(0.0f);
    float sum = 0.0f;
    for (int32_t dy = -2; dy <= 2; ++dy) {
        for (int32_t dx = -2; dx <= 2; ++dx) {
            if (dx == 0 && dy == 0) continue;
            float g = (1.9f - std::sqrt(static_cast<float>(dx * dx + dy * dy))) * 1000.0f;
            if (g < 1.0f) g = 0.0f;
            *kernel.PixelPtr(dx + 3, dy + 3) = -g;
            sum += g;
        }
    }
    // Scaled before the centre is set, so the centre keeps its own value: about 1.184 at S = 100
    // and 1.020 at S = 200.
    kernel.MultiplyConstant(1.0f / sum);
    const float ex = static_cast<float>(std::exp(-5.0 * static_cast<float>(s / 100.0)));
    const double m = MapRangeClamped(100.0, 200.0, s, 0.0, 0.13);
    *kernel.PixelPtr(3, 3) = static_cast<float>(1.15 - (m - 5.0 * ex));
}

void LowpassFilter(TAImage& dest, const TAImage* source, TBWImage& kernel, int32_t s, int32_t adaptive,
                   int32_t transparency)
{
    if (CopiesOnly(dest, source, s)) return;
    MakeLowpassKernel(kernel, s, adaptive);
    ConvolveFFT64(dest, source, kernel, adaptive, transparency, false);
}

void HighpassFilter(TAImage& dest, const TAImage* source, TBWImage& kernel, int32_t s, int32_t adaptive,
                    int32_t transparency)
{
    if (CopiesOnly(dest, source, s)) return;
    MakeHighpassKernel(kernel, s);
    if (adaptive > 0) {
        // An Adaptive of 50 becomes 51, and 100 becomes 104.
        const double b = adaptive / 100.0;
        adaptive = RoundClamped(adaptive + 3.0 * b * b * b + 1.0);
    }
    ConvolveFFT64(dest, source, kernel, adaptive, transparency, true);
}

void MultiscaleLowpassFilter(TAImage& dest, const TAImage* source, TMultiScaleImage* pyramid,
                             TBWImage& kernel, int32_t s0, int32_t s1, int32_t s2, int32_t transparency)
{
    std::unique_ptr<TMultiScaleImage> own;
    if (pyramid == nullptr) {
        own = std::make_unique<TMultiScaleImage>();
        pyramid = own.get();
    }
    // The level count is tested first, so the level arrays are read only when there are three
    // levels. A kept pyramid must also be bound to this very Dest, as its finest result level is
    // Dest itself.
    if (pyramid->LevelCount() != 3 || pyramid->ResultLevel[0] != &dest ||
        !pyramid->SourceLevel[0]->SameSize(dest, true))
        pyramid->Allocate(dest, 3);
    pyramid->Decompose(source != nullptr ? *source : dest);
    LowpassFilter(*pyramid->ResultLevel[2], pyramid->SourceLevel[2], kernel, s2, 50, transparency);
    pyramid->Compose(1);
    LowpassFilter(*pyramid->ResultLevel[1], pyramid->SourceLevel[1], kernel, s1, 71, transparency);
    pyramid->Compose(0);
    LowpassFilter(dest, pyramid->SourceLevel[0], kernel, s0, 100, transparency);
}

} // namespace ov
