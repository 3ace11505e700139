#include "imaging/HotPixelFilter.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/RankLanes.h"
#include "imaging/RankNetworks.h"
#include "imaging/RepairDrivers.h"

#include <algorithm>
#include <vector>

namespace ov {

namespace {

// The quick filter's answer for (X, Y) from the 3 x 3 window read with
// GetPixel (the out-of-range value beyond the plane).
float QuickResult(const TBWImage& p, int32_t x, int32_t y, float factor)
{
    float v[9];
    if (x >= 1 && y >= 1 && x < p.Width - 1 && y < p.Height - 1) {
        for (int32_t r = 0; r < 3; ++r) {
            const float* row = p.PixelPtr(x - 1, y - 1 + r);
            v[3 * r] = row[0];
            v[3 * r + 1] = row[1];
            v[3 * r + 2] = row[2];
        }
    } else {
        for (int32_t r = 0; r < 3; ++r) {
            for (int32_t c = 0; c < 3; ++c)
                v[3 * r + c] = p.GetPixel(x - 1 + c, y - 1 + r);
        }
    }
    const float centre = v[4];
    float q[8] = {v[0], v[1], v[2], v[3], v[5], v[6], v[7], v[8]};
    rank::ApplySwaps(rank::kMax8, q);
    if (!(centre > q[7])) return centre;
    rank::ApplySwaps(rank::kSortBelowMax8, q);
    const bool hot = static_cast<double>(centre - q[4]) > static_cast<double>(q[7] - q[1]) * factor;
    return hot ? q[7] : centre;
}

// In place: each result is held back a row and a column, until no later
// pixel's window reads the pixel any more, so every pixel is judged on the
// values from before the run. The pass runs one row and one column past the
// plane to flush the held results.
void QuickFilterPlane(TBWImage& p, float factor)
{
    if (!p.IsAllocated()) return;
    const float savedOut = p.OutValue;
    p.OutValue = p.EstimateBackground();
    const int32_t w = p.Width;
    const int32_t h = p.Height;
    std::vector<float> held(static_cast<size_t>(w) + 1, 0.0f);
    for (int32_t y = 0; y <= h; ++y) {
        float previous = 0.0f;
        for (int32_t x = 0; x <= w; ++x) {
            const float result = (x < w && y < h) ? QuickResult(p, x, y, factor) : 0.0f;
            if (x > 0) {
                p.SetPixel(x - 1, y - 1, held[x - 1]);
                held[x - 1] = previous;
            }
            previous = result;
        }
        held[w] = previous;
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
