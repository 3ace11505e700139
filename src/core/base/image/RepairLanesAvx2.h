#pragma once

#include "base/image/RowKernels.h"

#include <immintrin.h>

// Included only between OV_AVX2_BEGIN and OV_AVX2_END: the repair of
// RepairLanes.h for eight AVX lanes, the rounding done by one round
// instruction in place of the SSE2 conversion pair and select, with the same
// bits. Internal linkage: no copy is shared with code that runs on every
// processor.

namespace ov {
namespace {

// Unusable lanes become +0; with Round the others are rounded in the current
// mode (halves to even), and a zero result becomes +0. Values from 2^23 on are
// whole already, which the round instruction leaves as they are.
template <bool Round> [[maybe_unused]] inline __m256 RepairLanes(__m256 v)
{
    const __m256i magnitude = _mm256_and_si256(_mm256_castps_si256(v), _mm256_set1_epi32(0x7FFFFFFF));
    const __m256i bad =
        _mm256_cmpgt_epi32(magnitude, _mm256_set1_epi32(static_cast<int32_t>(kUnusableBits - 1)));
    v = _mm256_andnot_ps(_mm256_castsi256_ps(bad), v);
    if (Round) v = _mm256_add_ps(_mm256_round_ps(v, _MM_FROUND_CUR_DIRECTION), _mm256_setzero_ps());
    return v;
}

} // namespace
} // namespace ov
