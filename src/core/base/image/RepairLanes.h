#pragma once

#include "base/image/RowKernels.h"

#include <cstdint>
#include <cstring>
#include <emmintrin.h>

// The repair of the min/max kernels that repair a run in place (RowKernels.h)
// for one value and for four SSE2 lanes: unusable values become +0 and, with
// Round, values with |v| <= 2^23 are rounded to whole numbers (halves to even,
// a zero result +0). The row kernels and the passes that repair their final
// rows as they store them (the Gaussian blur's) share these, so both give the
// same bits. Internal linkage: each file compiles its own copy, as the files
// built for AVX2 must.

namespace ov {
namespace {

// Start of lane extremes, beyond every value left after the repair.
constexpr float kRepairedLaneStart = 0x1p83f;

[[maybe_unused]] inline uint32_t RepairMagnitudeBits(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits & 0x7FFFFFFFu;
}

// The processor's conversion in its default mode rounds halves to even and,
// unlike nearbyint, gives +0 for small negative values: the lane forms use the
// same conversion, so both agree bit for bit.
[[maybe_unused]] inline float RoundSmallValue(float v)
{
    return static_cast<float>(_mm_cvtss_si32(_mm_set_ss(v)));
}

template <bool Round> [[maybe_unused]] inline float RepairValue(float v)
{
    const uint32_t bits = RepairMagnitudeBits(v);
    if (bits >= kUnusableBits) return 0.0f;
    if (Round && bits <= kWholeFloatBits) return RoundSmallValue(v);
    return v;
}

// The magnitude patterns are at most 0x7FFFFFFF, so signed compares order them.
[[maybe_unused]] inline __m128i RepairMagnitudeBits(__m128 v)
{
    return _mm_and_si128(_mm_castps_si128(v), _mm_set1_epi32(0x7FFFFFFF));
}

// Unusable lanes become +0.
[[maybe_unused]] inline __m128 RepairUnusable(__m128 v)
{
    const __m128i bad =
        _mm_cmpgt_epi32(RepairMagnitudeBits(v), _mm_set1_epi32(static_cast<int32_t>(kUnusableBits - 1)));
    return _mm_andnot_ps(_mm_castsi128_ps(bad), v);
}

// Lanes with |v| <= 2^23 rounded (halves to even; the conversion gives +0 for
// small negative values), the others unchanged.
[[maybe_unused]] inline __m128 RoundSmallLanes(__m128 v)
{
    const __m128 small = _mm_castsi128_ps(
        _mm_cmplt_epi32(RepairMagnitudeBits(v), _mm_set1_epi32(static_cast<int32_t>(kWholeFloatBits + 1))));
    const __m128 rounded = _mm_cvtepi32_ps(_mm_cvtps_epi32(v));
    return _mm_or_ps(_mm_and_ps(small, rounded), _mm_andnot_ps(small, v));
}

template <bool Round> [[maybe_unused]] inline __m128 RepairLanes(__m128 v)
{
    v = RepairUnusable(v);
    return Round ? RoundSmallLanes(v) : v;
}

} // namespace
} // namespace ov
