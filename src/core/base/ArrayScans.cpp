/*
 * Finds extremes, sums, means and the largest step in arrays the caller owns, and interpolates,
 * smooths or ramp-fills curves. The functions keep no state between calls; only the smoothing and
 * the ramp filling write to the array, in place. Some take a count N, others an inclusive last
 * index, so passing a count as Last would reach one element too far.
 */
#include "base/ArrayScans.h"

#include "base/SliderScales.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <limits>

namespace ov {

namespace {

// The extremes start from the infinities rather than from the +-1e25 that an
// empty array reports, so that values beyond 1e25 are still found.
template <typename T> void MinMax(const T* v, int32_t n, T& min, T& max)
{
    T lo = std::numeric_limits<T>::infinity();
    T hi = -lo;
    for (int32_t i = 0; i < n; ++i) {
        const T x = v[i];
        if (x < lo) lo = x;
        if (x > hi) hi = x;
    }
    // Still crossed only if no comparison succeeded; a lone infinity already sets one side and
    // leaves both equal.
    if (hi < lo) {
        lo = T(1e25);
        hi = T(-1e25);
    }
    min = lo;
    max = hi;
}

} // namespace

void MinMaxSingles(const float* v, int32_t n, float& min, float& max)
{
    MinMax(v, n, min, max);
}

void MinMaxFloats(const double* v, int32_t n, double& min, double& max)
{
    MinMax(v, n, min, max);
}

int32_t IndexOfMinSingle(const float* v, int32_t n)
{
    if (n < 1) return -1;
    int32_t best = 0;
    // A NaN at index 0 stays the answer because no comparison with it is true; later ones are
    // passed over.
    for (int32_t i = 1; i < n; ++i)
        if (v[i] < v[best]) best = i;
    return best;
}

int32_t IndexOfMaxSingle(const float* v, int32_t n)
{
    if (n < 1) return -1;
    int32_t best = 0;
    for (int32_t i = 1; i < n; ++i)
        if (v[i] > v[best]) best = i;
    return best;
}

int32_t IndexOfMaxInt(const int32_t* v, int32_t n)
{
    if (n < 1) return -1;
    int32_t best = 0;
    // Above 2^24 neighbouring integers can convert alike: 16777217 after 16777216 does not replace
    // it.
    float top = static_cast<float>(v[0]);
    for (int32_t i = 1; i < n; ++i) {
        const float x = static_cast<float>(v[i]);
        if (x > top) {
            top = x;
            best = i;
        }
    }
    return best;
}

float SumSingles(const float* v, int32_t n)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i)
        sum += v[i];
    return sum;
}

double MeanRangeSingles(const float* v, int32_t first, int32_t last)
{
    if (last < first) last = first;
    double sum = 0.0;
    for (int32_t i = first; i <= last; ++i)
        sum += v[i];
    // Widened before subtracting so that the count cannot overflow; the clamp above keeps it at
    // least 1.
    return sum / (int64_t{last} - first + 1);
}

float MeanExcluding2(const float* v, int32_t n, int32_t skip1, int32_t skip2)
{
    double sum = 0.0;
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Equal skips drop one element, and an index outside the array drops none, hence the
        // running count.
        if (i == skip1 || i == skip2) continue;
        sum += v[i];
        ++count;
    }
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

int32_t IndexOfMaxJump(const float* v, int32_t n)
{
    int32_t best = 0;
    double largest = 0.0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        const double jump = std::fabs(double{v[i]} - double{v[i + 1]});
        if (jump > largest) {
            largest = jump;
            best = i;
        }
    }
    return best;
}

float InterpolateArray(const float* v, int32_t last, double x)
{
    if (last < 0) return 0.0f;
    // Picks the left neighbour: x = 2.3 gives k = 2, t = 0.3. At x = 3 either rounding of 2.5
    // yields V[3], as t is then 1 or 0.
    const int32_t k = RoundClamped(x - 0.5);
    if (k < 0) return v[0];
    if (k >= last) return v[last];
    const double t = x - k;
    return static_cast<float>(v[k] * (1.0 - t) + v[k + 1] * t);
}

void SmoothSingles3(float* v, int32_t passes, int32_t first, int32_t last)
{
    if (last - first < 2) return;
    for (int32_t pass = 0; pass < passes; ++pass) {
        // The previous and current values before this pass travel along with
        // the scan, so each result can be stored at once.
        float before = v[first];
        float current = v[first + 1];
        for (int32_t j = first + 1; j < last; ++j) {
            const float after = v[j + 1];
            // One pass turns 0, 0, 10, 0, 0 into 0, 3, 4, 3, 0.
            v[j] = 0.4f * current + 0.3f * (before + after);
            before = current;
            current = after;
        }
    }
}

void RampSteps(float* v, int32_t first, int32_t last)
{
    if (last <= first) return;
    int32_t s = first;
    float a = v[first];
    for (int32_t i = first + 1; i <= last; ++i) {
        const float b = v[i];
        if (b == a) continue;
        // Fills only behind i, so comparisons still see original values: 2, 2, 2, 5 becomes 2, 3,
        // 4, 5.
        for (int32_t j = s + 1; j < i; ++j)
            v[j] = MapRangeClampedSingle(static_cast<float>(s), static_cast<float>(i), static_cast<float>(j),
                                         a, b);
        s = i;
        a = b;
    }
}

} // namespace ov
