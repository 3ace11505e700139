/*
 * Combines stacks of pixels sixteen at a time with AVX2 instructions, as a median or a clipped
 * weighted sum. The lane type supplies the register-level steps, and the driver template, included
 * inside the AVX2 target region so that it is compiled for that processor, calls them in order:
 * load a group, look for NaN, run the network's exchanges, then sum within the clipping band. The
 * two entry points at the end instantiate the driver for whole-number and real-valued tiles. No
 * state is kept between calls; counters and results go to what the caller passes in.
 */
#include "preprocessing/CombineLanes.h"

#include "platform/Avx2Target.h"
#include "preprocessing/CombinePixelValues.h"

#include <cmath>
#include <cstdint>
#include <immintrin.h>

// The pixel-run combine eight lanes to a register, only called on
// processors that have AVX2.

OV_AVX2_BEGIN

#include "preprocessing/CombineGroups.h"

namespace ov::combine {

namespace {

// Two registers a wire: each step of the network has two independent
// exchanges to work on.
struct TAvx2Lanes
{
    static constexpr int32_t kLanes = kAvx2Lanes;

    static void Load(const int32_t* src, int32_t* w)
    {
        // Sixteen 4-byte values fill two registers. The store may be an aligned one because the
        // driver's wires are 32-byte aligned rows of 64 bytes; a tile column can start anywhere,
        // so the load is unaligned.
        for (int32_t h = 0; h < kLanes; h += 8)
            _mm256_store_si256(reinterpret_cast<__m256i*>(w + h),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + h)));
    }
    static void Load(const float* src, float* w)
    {
        for (int32_t h = 0; h < kLanes; h += 8)
            _mm256_store_ps(w + h, _mm256_loadu_ps(src + h));
    }
    static bool AnyNaN(const int32_t*, int32_t) { return false; }
    static bool AnyNaN(const float* w, int32_t count)
    {
        // Only a NaN compares unordered with itself. The masks of all registers are gathered and
        // tested once at the end, which saves a branch per register.
        __m256 unordered = _mm256_setzero_ps();
        for (int32_t i = 0; i < count; i += 8) {
            const __m256 v = _mm256_load_ps(w + i);
            unordered = _mm256_or_ps(unordered, _mm256_cmp_ps(v, v, _CMP_UNORD_Q));
        }
        return _mm256_movemask_ps(unordered) != 0;
    }
    static void Exchange(int32_t* a, int32_t* b)
    {
        for (int32_t h = 0; h < kLanes; h += 8) {
            const __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i*>(a + h));
            const __m256i y = _mm256_load_si256(reinterpret_cast<const __m256i*>(b + h));
            // Both registers are read before either wire is written, so the larger value is not
            // lost when the smaller one overwrites its wire.
            _mm256_store_si256(reinterpret_cast<__m256i*>(a + h), _mm256_min_epi32(x, y));
            _mm256_store_si256(reinterpret_cast<__m256i*>(b + h), _mm256_max_epi32(x, y));
        }
    }
    static void Exchange(float* a, float* b)
    {
        for (int32_t h = 0; h < kLanes; h += 8) {
            const __m256 x = _mm256_load_ps(a + h);
            const __m256 y = _mm256_load_ps(b + h);
            // With a NaN operand these instructions return their second operand, so one of the two
            // values would vanish. The driver therefore calls AnyNaN before the first exchange.
            _mm256_store_ps(a + h, _mm256_min_ps(x, y));
            _mm256_store_ps(b + h, _mm256_max_ps(x, y));
        }
    }
    // Widening an int32 or a float to double is exact, so the band comparisons see the same
    // numbers as the one-pixel routine.
    static __m256d Quad(const int32_t* p)
    {
        return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static __m256d Quad(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }

    // The four quads of pixels side by side, so that their sums do not wait
    // for each other.
    template <typename T>
    static int64_t ClippedSums(const T* column, int32_t stride, int32_t n, const float* weights,
                               const TClipBand& band, TClipSums& sums)
    {
        constexpr int32_t kQuads = kLanes / 4;
        const __m256d one = _mm256_set1_pd(1.0);
        __m256d centre[kQuads], low[kQuads], high[kQuads], sum[kQuads], weightSum[kQuads];
        for (int32_t q = 0; q < kQuads; ++q) {
            centre[q] = _mm256_loadu_pd(band.Centre + 4 * q);
            low[q] = _mm256_loadu_pd(band.Low + 4 * q);
            high[q] = _mm256_loadu_pd(band.High + 4 * q);
            sum[q] = _mm256_setzero_pd();
            weightSum[q] = _mm256_setzero_pd();
        }
        int64_t rejected = 0;
        for (int32_t k = 0; k < n; ++k) {
            const T* row = column + static_cast<int64_t>(k) * stride;
            const __m256d w = _mm256_set1_pd(weights[k]);
            for (int32_t q = 0; q < kQuads; ++q) {
                const __m256d v = Quad(row + 4 * q);
                // Both comparisons are strict: a value exactly on a limit of the band is kept.
                const __m256d outside =
                    _mm256_or_pd(_mm256_cmp_pd(v, low[q], _CMP_LT_OQ), _mm256_cmp_pd(v, high[q], _CMP_GT_OQ));
                // The blend takes the centre where the mask is set and the weighted value
                // elsewhere. Multiplication and addition stay separate, as in the one-pixel
                // routine; a fused operation would round once and could change the last bits.
                sum[q] = _mm256_add_pd(sum[q], _mm256_blendv_pd(_mm256_mul_pd(v, w), centre[q], outside));
                weightSum[q] = _mm256_add_pd(weightSum[q], _mm256_blendv_pd(w, one, outside));
                // The mask holds one bit per pixel: 0101 in binary adds 2.
                rejected += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_pd(outside)));
            }
        }
        for (int32_t q = 0; q < kQuads; ++q) {
            _mm256_storeu_pd(sums.Sum + 4 * q, sum[q]);
            _mm256_storeu_pd(sums.WeightSum + 4 * q, weightSum[q]);
        }
        return rejected;
    }
};

} // namespace

int32_t CombineGroupsAvx2(const int32_t* tile, int32_t stride, int32_t groups, const TGroupRun& run,
                          TGroupCounts& counts, double* out)
{
    return CombineGroups<TAvx2Lanes>(tile, stride, groups, run, counts, out);
}

int32_t CombineGroupsAvx2(const float* tile, int32_t stride, int32_t groups, const TGroupRun& run,
                          TGroupCounts& counts, double* out)
{
    return CombineGroups<TAvx2Lanes>(tile, stride, groups, run, counts, out);
}

} // namespace ov::combine

OV_AVX2_END
