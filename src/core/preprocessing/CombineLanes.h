#pragma once

#include <cstdint>

// The pixel-run combine written once over a lane type L, for the SSE2 build
// (CombinePixelValues.cpp) and the AVX2 build (CombineLanesAvx2.cpp). Each
// includes the driver below after its target switch, with its own L:
//
//   L::kLanes                the pixels of a group: 8 or 16
//   L::Load(src, w)          w[0 .. kLanes - 1] = src[0 .. kLanes - 1]
//   L::AnyNaN(w, count)      whether w[0 .. count - 1] (count a multiple of
//                            kLanes, w aligned as a wire) holds a NaN
//   L::Exchange(a, b)        per lane, the smaller of a and b into a
//   L::ClippedSums(column, stride, n, weights, band, sums)
//                            for the group's pixels, whose frame-k values are
//                            column[k * stride + l]: each value outside
//                            band.Low .. band.High adds band.Centre with
//                            weight 1, every other adds value x weight with
//                            its frame's weight, frame after frame in order;
//                            returns the values outside.
//
// The sums of every pixel run frame after frame in the same order of the
// same double operations as the one-pixel routine, so every build gives its
// results bit for bit. Everything the driver defines has internal linkage
// and uses no library template: no build's code is shared with another's.

namespace ov::combine {

// The most pixels side by side in a group: one wire holds one frame's
// values of them.
inline constexpr int32_t kMaxLanes = 16;
// Runs of up to this many frames are sorted by a network.
inline constexpr int32_t kMaxWires = 64;

// A comparator of a network: the smaller value goes to wire First.
struct TComparator
{
    int8_t First;
    int8_t Second;
};

// A network that leaves the order statistics a combine needs on known
// wires, for N frames (4 .. kMaxWires).
struct TNetwork
{
    const TComparator* Steps;
    int32_t Count;
    // The wires holding the sorted values at positions Low and High: the
    // two middle ones for the median (one twice for an odd N), the tertiles
    // for the clipped methods.
    int32_t WireLow;
    int32_t WireHigh;
};

// The clipped methods' band of one pixel.
struct TClipBand
{
    double Centre[kMaxLanes];
    double Low[kMaxLanes];
    double High[kMaxLanes];
};

struct TClipSums
{
    double Sum[kMaxLanes];
    double WeightSum[kMaxLanes];
};

// What a combine of whole groups of pixels adds to the counters.
struct TGroupCounts
{
    int64_t Seen = 0;
    int64_t Rejected = 0;
};

// The parameters of a run of whole groups.
struct TGroupRun
{
    const TNetwork* Network;
    const float* Weights;
    int32_t N;
    int32_t Method;
    double Kappa;
};

// The AVX2 builds of the group runs, in groups of kAvx2Lanes pixels; only
// for processors with AVX2. Each returns the groups done before the first
// that holds a NaN.
inline constexpr int32_t kAvx2Lanes = 16;
int32_t CombineGroupsAvx2(const int32_t* tile, int32_t stride, int32_t groups, const TGroupRun& run,
                          TGroupCounts& counts, double* out);
int32_t CombineGroupsAvx2(const float* tile, int32_t stride, int32_t groups, const TGroupRun& run,
                          TGroupCounts& counts, double* out);

} // namespace ov::combine
