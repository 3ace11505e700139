/*
 * Smooths noise by replacing pixels with the mean of similar neighbours, on one plane, a whole
 * image or a three-level pyramid. The window table and the sampled threshold are worked out once
 * per plane; row workers then share them read-only and write separate rows. Source and Dest must
 * be different planes at that stage, because a row's window reads neighbouring rows that may
 * already be written; the image version handles the in-place case through RunPlanesInTurn.
 */
#include "imaging/DenoiseFilter.h"

#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/OperationFrame.h"
#include "imaging/RankLanes.h"
#include "imaging/TMultiScaleImage.h"
#include "imaging/WindowRows.h"
#include "platform/Processor.h"

#include <algorithm>
#include <array>
#include <memory>

namespace ov {

namespace {

// A half-width h covers 2h + 1 pixels, so this table gives 5 + 7 + 5 x 9 + 7 + 5 = 69.
constexpr std::array<int32_t, 9> kWindow1 = {2, 3, 4, 4, 4, 4, 4, 3, 2};
constexpr std::array<int32_t, 15> kWindow2 = {2, 4, 5, 6, 6, 7, 7, 7, 7, 7, 6, 6, 5, 4, 2};
constexpr std::array<int32_t, 25> kWindow3 = {4,  6,  7,  8,  9,  10, 11, 11, 12, 12, 12, 12, 12,
                                              12, 12, 12, 12, 11, 11, 10, 9,  8,  7,  6,  4};

// Must match the number of strengths in MultiscaleDenoiseFilter: a level without one would get
// sigma 0 and be copied unfiltered.
constexpr int32_t kMultiscaleLevels = 3;
constexpr int32_t kMultiscaleKernel = 2;

} // namespace

std::span<const int32_t> DenoiseWindow(int32_t k)
{
    switch (std::clamp(k, 1, 3)) {
    case 1:
        return kWindow1;
    case 2:
        return kWindow2;
    default:
        return kWindow3;
    }
}

float DenoiseThreshold(const TBWImage& source, float sigma, bool floatData)
{
    const TValueRange p = SamplePercentileRange(source, 0.1, 0.4);
    // With p10 = 100, p40 = 110 and sigma 0.5, T is 5. The negated test below also turns a NaN
    // into 0.
    float t = (p.Hi - p.Lo) * sigma;
    // Below 0 (a negative strength) no value, not even the centre, would
    // qualify and the mean would be of nothing.
    if (!(t >= 0.0f)) t = 0.0f;
    if (!floatData && t < 1.0f) t = 1.0f;
    return t;
}

bool DenoiseFilterBW(TBWImage& dest, const TBWImage& source, float sigma, float opacity, int32_t k,
                     bool floatData, bool maskBlend, bool progress)
{
    if (!dest.SameSize(source)) return false;
    if (opacity == 0.0f || sigma == 0.0f) {
        source.CopyDataTo(dest);
        return true;
    }
    const std::span<const int32_t> window = DenoiseWindow(k);
    const int32_t r = static_cast<int32_t>(window.size()) / 2;
    const float t = DenoiseThreshold(source, sigma, floatData);
    const rank::TRankKernels& kernels = rank::RankKernels(platform::UseSSE() && source.IsLargeForThreads());
    RunRowWorkers(
        dest, progress, [r] { return TWindowRows(r, r); },
        [&](TWindowRows& rows, int32_t y, int32_t, int32_t) {
            rows.ForSpans(source, y, 0, source.Width - 1,
                          [&](const float* const* lines, int32_t x0, int32_t n) {
                              kernels.Denoise(lines, window.data(), r, dest.PixelPtr(x0, y), n, t, opacity);
                          });
        });
    if (maskBlend) dest.MaskBlendRows(source, 0, true);
    return !progress || ProgressHookFull();
}

bool DenoiseFilter(TAImage& dest, const TAImage* source, float sigma, float opacity, int32_t k,
                   bool maskBlend, bool progress)
{
    const bool floatData = dest.FloatData;
    return RunPlanesInTurn(dest, source, [&](TBWImage& d, const TBWImage& s) {
        return DenoiseFilterBW(d, s, sigma, opacity, k, floatData, maskBlend, progress);
    });
}

void MultiscaleDenoiseFilter(TAImage& dest, const TAImage* source, TMultiScaleImage* pyramid, float sigma0,
                             float sigma1, float sigma2, float opacity)
{
    if (source != nullptr && !source->SameSize(dest, true)) return;
    std::unique_ptr<TMultiScaleImage> own;
    // A kept pyramid is usable only if its finest result is Dest itself, since the last pass
    // writes there.
    if (pyramid == nullptr || pyramid->ResultLevel[0] != &dest || pyramid->LevelCount() < kMultiscaleLevels) {
        own = std::make_unique<TMultiScaleImage>();
        own->Allocate(dest, kMultiscaleLevels);
        pyramid = own.get();
    }
    TMultiScaleImage& levels = *pyramid;
    levels.Decompose(source != nullptr ? *source : dest);
    const float sigmas[kMultiscaleLevels] = {sigma0, sigma1, sigma2};
    // Level 2 is filtered first and has nothing coarser to compose from; levels 1 and 0 take in
    // the finished coarser result before their own pass.
    for (int32_t k = kMultiscaleLevels - 1; k >= 0; --k) {
        if (k < kMultiscaleLevels - 1) levels.Compose(k);
        // No blend per level: the mask is applied once, at full size, after the loop.
        DenoiseFilter(*levels.ResultLevel[k], levels.SourceLevel[k], sigmas[k], opacity, kMultiscaleKernel,
                      false, false);
    }
    if (source != nullptr) dest.MaskBlendRows(*source, 0, true);
}

} // namespace ov
