#include "base/ArrayMedians.h"

#include "base/ArraySorts.h"

#include <utility>

namespace ov {

namespace {

// Median of an array already sorted ascending, N >= 1.
double SortedMedian(const float* v, int32_t n)
{
    if (n % 2 == 1) return v[n / 2];
    return (double{v[n / 2 - 1]} + double{v[n / 2]}) * 0.5;
}

// Far values that move outliers to the ends of the sorted array.
constexpr float kFarValue = 1e25f;

} // namespace

double MedianAndSpread(float* v, int32_t n, double& spread)
{
    spread = 0.0;
    if (n < 1) return 0.0;
    QuickSortSingles(v, 0, n - 1);
    const int32_t third = n / 3;
    const int32_t twoThirds = static_cast<int32_t>(int64_t{2} * n / 3);
    spread = (double{v[twoThirds]} - double{v[third]}) / 2.0;
    return SortedMedian(v, n);
}

double MedianBySort(float* v, int32_t n)
{
    if (n < 1) return 0.0;
    QuickSortSingles(v, 0, n - 1);
    return SortedMedian(v, n);
}

double RobustMeanTercile(float* v, int32_t n, double& spread)
{
    if (n < 10) return MedianAndSpread(v, n, spread);
    QuickSortSingles(v, 0, n - 1);
    const int32_t a = n / 3;
    const int32_t b = static_cast<int32_t>(int64_t{2} * n / 3);
    const double lo = v[a];
    const double hi = v[b];
    const double d = hi - lo;
    spread = d / 2.0;
    const float lowLimit = static_cast<float>(lo - d);
    const float highLimit = static_cast<float>(hi + d);
    // Alternate the ends so that the outliers shift the middle third by
    // equal numbers from both sides.
    float far = kFarValue;
    for (int32_t i = 0; i < n; ++i) {
        if (v[i] < lowLimit || v[i] > highLimit) {
            v[i] = far;
            far = -far;
        }
    }
    QuickSortSingles(v, 0, n - 1);
    // From 10 elements on the middle third holds at least two values.
    double sum = 0.0;
    for (int32_t i = a + 1; i < b; ++i)
        sum += v[i];
    return sum / (b - a - 1);
}

float QuickSelectMedian(float* v, int32_t n)
{
    if (n < 1) return 0.0f;
    if (n == 1) return v[0];
    if (n == 2) return static_cast<float>((double{v[0]} + double{v[1]}) * 0.5);
    const int32_t k = (n - 1) / 2;
    int32_t l = 0;
    int32_t r = n - 1;
    for (;;) {
        if (r <= l) return v[k];
        if (r == l + 1) {
            if (v[l] > v[r]) std::swap(v[l], v[r]);
            return v[k];
        }
        // Median of three: V[l] becomes the pivot, the smallest of the three
        // moves to V[l + 1] and the largest to V[r]; those two are the
        // sentinels that keep both scans inside l + 1 .. r, with NaN as well.
        const int32_t m = l + (r - l) / 2;
        if (v[m] > v[r]) std::swap(v[m], v[r]);
        if (v[l] > v[r]) std::swap(v[l], v[r]);
        if (v[m] > v[l]) std::swap(v[m], v[l]);
        std::swap(v[m], v[l + 1]);
        const float a = v[l];
        int32_t i = l + 1;
        int32_t j = r;
        for (;;) {
            do {
                ++i;
            } while (v[i] < a);
            do {
                --j;
            } while (v[j] > a);
            if (j < i) break;
            std::swap(v[i], v[j]);
        }
        std::swap(v[l], v[j]);
        if (j >= k) r = j - 1;
        if (j <= k) l = i;
    }
}

// Partitions whose stores do not depend on a comparison's branch: the values
// of an image arrive in random order, and a branch per value would be
// mispredicted half the time.
float MedianWithScratch(float* v, float* scratch, int32_t n)
{
    if (n <= 2) return QuickSelectMedian(v, n);
    int32_t k = (n - 1) / 2;
    while (n > 16) {
        float a = v[0], b = v[n / 2], c = v[n - 1];
        if (a > b) std::swap(a, b);
        if (b > c) std::swap(b, c);
        if (a > b) std::swap(a, b);
        const float pivot = b;
        int32_t below = 0;
        int32_t above = n;
        // Each value is written to both ends; only the end it belongs to
        // moves on, so the other copy is overwritten later.
        for (int32_t i = 0; i < n; ++i) {
            const float x = v[i];
            const int32_t less = x < pivot;
            scratch[below] = x;
            scratch[above - 1] = x;
            below += less;
            above -= 1 - less;
        }
        if (k < below) {
            std::swap(v, scratch);
            n = below;
            continue;
        }
        // Of the rest, those equal to the pivot go first.
        int32_t equal = below;
        int32_t greater = n;
        for (int32_t i = below; i < n; ++i) {
            const float x = scratch[i];
            const int32_t more = x > pivot;
            v[equal] = x;
            v[greater - 1] = x;
            equal += 1 - more;
            greater -= more;
        }
        if (k < equal) return pivot;
        v += equal;
        n -= equal;
        k -= equal;
    }
    for (int32_t i = 1; i < n; ++i) {
        const float x = v[i];
        int32_t j = i;
        for (; j > 0 && v[j - 1] > x; --j)
            v[j] = v[j - 1];
        v[j] = x;
    }
    return v[k];
}

} // namespace ov
