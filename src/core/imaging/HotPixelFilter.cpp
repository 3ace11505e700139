#include "imaging/HotPixelFilter.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/RankLanes.h"
#include "imaging/RepairDrivers.h"
#include "platform/Processor.h"

#include <algorithm>
#include <vector>

namespace ov {

namespace {

// In place with three line buffers: row y is filtered from copies of rows
// y - 1, y and y + 1 taken before any of them was written, so every pixel is
// judged on the values from before the run. The rule is the plain filter's
// without the top blend; the lines are padded with the background estimate,
// which stands for everything beyond the plane.
void QuickFilterPlane(TBWImage& p, float factor)
{
    if (!p.IsAllocated()) return;
    const float savedOut = p.OutValue;
    p.OutValue = p.EstimateBackground();
    const int32_t w = p.Width;
    const size_t len = static_cast<size_t>(w) + 2;
    std::vector<float> above(len, p.OutValue), here(len, p.OutValue), below(len, p.OutValue);
    std::copy(p.Data, p.Data + w, here.begin() + 1);
    const rank::TRankKernels& kernels = rank::RankKernels(platform::UseSSE());
    for (int32_t y = 0; y < p.Height; ++y) {
        if (y + 1 < p.Height)
            std::copy(p.PixelPtr(0, y + 1), p.PixelPtr(0, y + 1) + w, below.begin() + 1);
        else
            std::fill(below.begin(), below.end(), p.OutValue);
        const float* rows[3] = {above.data() + 1, here.data() + 1, below.data() + 1};
        kernels.HotPixelPlain(rows, p.PixelPtr(0, y), w, factor, 0.0f);
        std::swap(above, here);
        std::swap(here, below);
    }
    p.OutValue = savedOut;
}

} // namespace

void HotPixelPlainFilterBW(TBWImage& dest, const TBWImage& source, float s, bool branchFree)
{
    const float factor = RepairStrengthFactor(s);
    const float top = std::clamp((s - 95.0f) / 5.0f, 0.0f, 1.0f);
    const rank::TRankKernels& kernels = rank::RankKernels(branchFree);
    RunRepairRows(dest, source, 1, true, [&](const float* const* rows, float* out, int32_t n) {
        kernels.HotPixelPlain(rows, out, n, factor, top);
    });
}

void HotPixelPlainFilter(TAImage& dest, const TAImage& source, float s)
{
    RepairPlanes(dest, source, s, &HotPixelPlainFilterBW);
}

void HotPixelBayerFilterBW(TBWImage& dest, const TBWImage& source, float s, bool branchFree)
{
    const bool run = dest.SameSize(source) && s > 0.0f;
    s = std::min(s, 100.0f);
    const float factor = RepairStrengthFactor(s);
    const bool top = s >= 95.0f;
    const float t = static_cast<float>(1.0 - (100.0 - s) / 5.0);
    const rank::TRankKernels& kernels = rank::RankKernels(branchFree);
    RunRepairRows(dest, source, 2, run, [&](const float* const* rows, float* out, int32_t n) {
        kernels.HotPixelBayer(rows, out, n, factor, top, t);
    });
}

void HotPixelBayerFilter(TAImage& dest, const TAImage& source, float s)
{
    RepairPlanes(dest, source, s, &HotPixelBayerFilterBW);
}

void HotPixelQuickFilter(TAImage& image, float s)
{
    const float factor = RepairStrengthFactor(s);
    QuickFilterPlane(*image.Main, factor);
    if (!image.IsColor()) return;
    QuickFilterPlane(*image.Red, factor);
    QuickFilterPlane(*image.Blue, factor);
}

} // namespace ov
