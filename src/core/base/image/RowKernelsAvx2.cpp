#include "base/image/RowKernels.h"
#include "platform/Avx2Target.h"

#include <immintrin.h>

// The AVX2 forms of the min/max kernels that repair the run in place: eight
// lanes a step, and the rounding done by one round instruction in place of
// the SSE2 conversion pair and select. The display range is taken over the
// whole image after every operation and every live preview; with half the
// instructions, and no stores where nothing changes (an image already whole,
// as after a turn or a flip), the pass costs little more than reading it.

OV_AVX2_BEGIN

#include "base/image/RepairLanesAvx2.h"

namespace ov {

namespace {

// The bits in which a block came out different from what was read.
__m256i ChangedBits(__m256 in, __m256 out)
{
    return _mm256_xor_si256(_mm256_castps_si256(in), _mm256_castps_si256(out));
}

bool AnyBit(__m256i x)
{
    return !_mm256_testz_si256(x, x);
}

float LowestLane(__m256 v)
{
    __m128 q = _mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    q = _mm_min_ps(q, _mm_movehl_ps(q, q));
    q = _mm_min_ss(q, _mm_shuffle_ps(q, q, 1));
    return _mm_cvtss_f32(q);
}

float HighestLane(__m256 v)
{
    __m128 q = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    q = _mm_max_ps(q, _mm_movehl_ps(q, q));
    q = _mm_max_ss(q, _mm_shuffle_ps(q, q, 1));
    return _mm_cvtss_f32(q);
}

// Blocks of 8 as the SSE2 form takes them, two a step. A block is stored only
// when the repair or the rounding changed it, so a run with nothing to change
// is only read and its cache lines stay clean.
template <bool Round> void MinMaxRepairAvx2(float* a, int32_t n, float& min, float& max)
{
    if (n <= 0) {
        min = 1e25f;
        max = -1e25f;
        return;
    }
    __m256 lo0 = _mm256_set1_ps(0x1p83f), lo1 = lo0;
    __m256 hi0 = _mm256_set1_ps(-0x1p83f), hi1 = hi0;
    const int64_t blocks = (n + 7) / 8;
    int64_t b = 0;
    for (; b + 2 <= blocks; b += 2) {
        float* p = a + 8 * b;
        const __m256 in0 = _mm256_loadu_ps(p), in1 = _mm256_loadu_ps(p + 8);
        const __m256 v0 = RepairLanes<Round>(in0), v1 = RepairLanes<Round>(in1);
        if (AnyBit(_mm256_or_si256(ChangedBits(in0, v0), ChangedBits(in1, v1)))) {
            _mm256_storeu_ps(p, v0);
            _mm256_storeu_ps(p + 8, v1);
        }
        lo0 = _mm256_min_ps(lo0, v0);
        lo1 = _mm256_min_ps(lo1, v1);
        hi0 = _mm256_max_ps(hi0, v0);
        hi1 = _mm256_max_ps(hi1, v1);
    }
    if (b < blocks) {
        float* p = a + 8 * b;
        const __m256 in = _mm256_loadu_ps(p);
        const __m256 v = RepairLanes<Round>(in);
        if (AnyBit(ChangedBits(in, v))) _mm256_storeu_ps(p, v);
        lo0 = _mm256_min_ps(lo0, v);
        hi0 = _mm256_max_ps(hi0, v);
    }
    // Adding +0 reports a zero extreme as +0, as the plain loop does.
    min = LowestLane(_mm256_min_ps(lo0, lo1)) + 0.0f;
    max = HighestLane(_mm256_max_ps(hi0, hi1)) + 0.0f;
}

} // namespace

void RowMinMaxAvx2(float* a, int32_t n, float& min, float& max)
{
    MinMaxRepairAvx2<false>(a, n, min, max);
}

void RowMinMaxRoundedAvx2(float* a, int32_t n, float& min, float& max)
{
    MinMaxRepairAvx2<true>(a, n, min, max);
}

} // namespace ov

OV_AVX2_END
