/*
 * Holds the plain loops, one value at a time, and the two transfer curves. Both extremes functions
 * run one template, which repairs each value in the row before comparing it and settles the sign
 * of a zero extreme at the end. No state outlives a call.
 */
#include "base/image/RowKernels.h"

#include "base/image/RepairLanes.h"

#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace ov {

static_assert(kTransferKnee == static_cast<float>(1.0 / 12.92));

namespace {

// Adding +0 turns a -0 extreme into +0 and leaves every other value alone.
void StoreExtremes(float lo, float hi, float& min, float& max)
{
    min = lo + 0.0f;
    max = hi + 0.0f;
}

template <bool Round> void MinMaxRepair(float* a, int32_t n, float& min, float& max)
{
    // The starts lie beyond 2^63, about 9.2e18, which bounds the repaired values, so the first
    // value replaces both.
    float lo = 1e25f, hi = -1e25f;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t bits = RepairMagnitudeBits(a[i]);
        if (bits >= kUnusableBits)
            a[i] = 0.0f;
        else if (Round && bits <= kWholeFloatBits)
            a[i] = RoundSmallValue(a[i]);
        const float v = a[i];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    StoreExtremes(lo, hi, min, max);
}

} // namespace

float RowTransferCurve(float x)
{
    // At the knee both branches give the knee squared, so the curve has no jump there.
    return x < kTransferKnee ? x * kTransferKnee : x * x;
}

float RowInverseCurve(float y)
{
    const double d = y;
    return static_cast<float>(d < kInverseKnee ? d * 12.92 : std::sqrt(d));
}

void RowMinMax(float* a, int32_t n, float& min, float& max)
{
    MinMaxRepair<false>(a, n, min, max);
}

void RowMinMaxRounded(float* a, int32_t n, float& min, float& max)
{
    MinMaxRepair<true>(a, n, min, max);
}

void RowRound(float* a, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (RepairMagnitudeBits(a[i]) <= kWholeFloatBits) a[i] = RoundSmallValue(a[i]);
}

void RowHistogram(const float* a, uint32_t* bins, int32_t n, float scale, float lo, float hi)
{
    for (int32_t i = 0; i < n; ++i) {
        // Written so that NaN fails the test and takes Lo, as the vector
        // maximum does.
        float x = a[i] > lo ? a[i] : lo;
        x = x < hi ? x : hi;
        // The conversion rounds halves to even: 2.5 counts in bin 2 and 3.5 in bin 4.
        ++bins[_mm_cvtss_si32(_mm_set_ss((x - lo) * scale))];
    }
}

} // namespace ov
