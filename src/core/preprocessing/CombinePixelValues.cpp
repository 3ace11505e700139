#include "preprocessing/CombinePixelValues.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kMaxValues = 2001;

double Median(int32_t* values, int32_t n)
{
    const int32_t half = n / 2;
    std::nth_element(values, values + half, values + n);
    if (n % 2 == 1) return values[half];
    const int64_t below = *std::max_element(values, values + half);
    return static_cast<double>((below + values[half]) / 2);
}

double ClippedOfThree(int32_t* values, double kappa, TCombineCounters& counters)
{
    std::sort(values, values + 3);
    const int64_t a = values[0];
    const int64_t b = values[1];
    const int64_t c = values[2];
    const double g1 = static_cast<double>(b - a + 1);
    const double g2 = static_cast<double>(c - b + 1);
    counters.Seen.fetch_add(3, std::memory_order_relaxed);
    if (g2 * 2.0 * kappa > g1 && g1 * 2.0 * kappa > g2) return static_cast<double>(a + b + c);
    counters.Rejected.fetch_add(2, std::memory_order_relaxed);
    return static_cast<double>(3 * b);
}

double ClippedWeighted(const int32_t* values, const float* weights, int32_t n, double kappa,
                       TCombineCounters& counters)
{
    // Value and frame in one key, so that sorting keeps each value's weight
    // at hand without a second array to move.
    uint64_t keys[kMaxValues];
    for (int32_t i = 0; i < n; ++i) {
        const auto biased = static_cast<uint32_t>(static_cast<int64_t>(values[i]) + 0x80000000LL);
        keys[i] = (static_cast<uint64_t>(biased) << 32) | static_cast<uint32_t>(i);
    }
    std::sort(keys, keys + n);
    const auto valueOf = [&keys](int32_t k) { return static_cast<int64_t>(keys[k] >> 32) - 0x80000000LL; };
    const int64_t q1 = valueOf(static_cast<int32_t>(std::nearbyint((n - 1) / 3.0)));
    const int64_t q2 = valueOf(static_cast<int32_t>(std::nearbyint(2.0 * (n - 1) / 3.0)));
    const int64_t centre = (q1 + q2) / 2;
    const double half = std::nearbyint(static_cast<double>(q2 - q1 + 2) * kappa);
    double sum = 0.0;
    double weightSum = 0.0;
    int64_t rejected = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int64_t v = valueOf(k);
        const auto d = static_cast<double>(v - centre);
        if (d < -half || d > half) {
            sum += static_cast<double>(centre);
            weightSum += 1.0;
            ++rejected;
        } else {
            const double w = weights[keys[k] & 0xFFFFFFFFu];
            sum += static_cast<double>(v) * w;
            weightSum += w;
        }
    }
    counters.Seen.fetch_add(n, std::memory_order_relaxed);
    if (rejected > 0) counters.Rejected.fetch_add(rejected, std::memory_order_relaxed);
    return weightSum == 0.0 ? 0.0 : sum * n / weightSum;
}

} // namespace

double CombinePixelValues(int32_t* values, const float* weights, int32_t n, int32_t method, double kappa,
                          TCombineCounters& counters)
{
    if (n <= 0) return 0.0;
    n = std::min(n, kMaxValues);
    if (n == 1) return values[0];
    if (n == 2) {
        const double sum = static_cast<double>(values[0]) + values[1];
        return method == kCombineMedian ? sum * 0.5 : sum;
    }
    if (method == kCombineMedian) return Median(values, n);
    if (n == 3) return ClippedOfThree(values, kappa, counters);
    return ClippedWeighted(values, weights, n, kappa, counters);
}

} // namespace ov
