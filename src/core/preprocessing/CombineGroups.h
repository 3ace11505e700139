#pragma once

#include "preprocessing/CombineLanes.h"
#include "preprocessing/CombinePixelValues.h"

#include <cmath>
#include <cstdint>

// The driver of the pixel-run combine over a lane type (CombineLanes.h says
// what the lane type gives). Included after a build's target switch; all of
// it has internal linkage.

namespace ov::combine {
namespace {

// The integer frames' halves are truncated integer means, the real ones'
// exact halves (as in the one-pixel routine).
inline double GroupHalf(int32_t a, int32_t b)
{
    return static_cast<double>((static_cast<int64_t>(a) + b) / 2);
}

inline double GroupHalf(float a, float b)
{
    return (static_cast<double>(a) + b) * 0.5;
}

inline double GroupHalfWidth(int32_t q1, int32_t q2, double kappa)
{
    return std::nearbyint((static_cast<double>(q2) - static_cast<double>(q1) + 2.0) * kappa);
}

inline double GroupHalfWidth(float q1, float q2, double kappa)
{
    return (static_cast<double>(q2) - static_cast<double>(q1) + 2.0) * kappa;
}

// Combines whole groups of L::kLanes pixels, group G's pixels being tile
// columns G kLanes .. G kLanes + kLanes - 1; each out[G kLanes + l] as the
// one-pixel routine gives it. Stops before the first group that holds a NaN,
// which has no place in the network's order, and returns the groups done.
template <class L, typename T>
int32_t CombineGroups(const T* tile, int32_t stride, int32_t groups, const TGroupRun& run,
                      TGroupCounts& counts, double* out)
{
    constexpr int32_t kLanes = L::kLanes;
    static_assert(kLanes <= kMaxLanes);
    const int32_t n = run.N;
    const TNetwork& network = *run.Network;
    alignas(32) T w[kMaxWires][kLanes];
    for (int32_t g = 0; g < groups; ++g) {
        const T* column = tile + static_cast<int64_t>(g) * kLanes;
        for (int32_t k = 0; k < n; ++k)
            L::Load(column + static_cast<int64_t>(k) * stride, w[k]);
        if (L::AnyNaN(w[0], n * kLanes)) return g;
        for (int32_t s = 0; s < network.Count; ++s)
            L::Exchange(w[network.Steps[s].First], w[network.Steps[s].Second]);
        const T* low = w[network.WireLow];
        const T* high = w[network.WireHigh];
        double* o = out + static_cast<int64_t>(g) * kLanes;
        if (run.Method == kCombineMedian) {
            for (int32_t l = 0; l < kLanes; ++l)
                o[l] = n % 2 == 1 ? static_cast<double>(high[l]) : GroupHalf(low[l], high[l]);
            continue;
        }
        TClipBand band;
        for (int32_t l = 0; l < kLanes; ++l) {
            const double centre = GroupHalf(low[l], high[l]);
            const double half = GroupHalfWidth(low[l], high[l], run.Kappa);
            band.Centre[l] = centre;
            band.Low[l] = centre - half;
            band.High[l] = centre + half;
        }
        TClipSums sums;
        counts.Rejected += L::ClippedSums(column, stride, n, run.Weights, band, sums);
        counts.Seen += static_cast<int64_t>(n) * kLanes;
        for (int32_t l = 0; l < kLanes; ++l)
            o[l] = sums.WeightSum[l] == 0.0 ? 0.0 : sums.Sum[l] * n / sums.WeightSum[l];
    }
    return groups;
}

} // namespace
} // namespace ov::combine
