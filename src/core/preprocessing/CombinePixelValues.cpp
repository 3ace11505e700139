#include "preprocessing/CombinePixelValues.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

namespace ov {

namespace {

constexpr int32_t kMaxValues = 2001;

// Whole-number frames keep the integer arithmetic of the centre and the
// even median; real-valued frames take the exact halves.
template <typename T> double Half(T a, T b)
{
    if constexpr (std::is_integral_v<T>)
        return static_cast<double>((static_cast<int64_t>(a) + b) / 2);
    else
        return (static_cast<double>(a) + b) * 0.5;
}

template <typename T> double Median(T* values, int32_t n)
{
    const int32_t half = n / 2;
    std::nth_element(values, values + half, values + n);
    if (n % 2 == 1) return values[half];
    return Half(*std::max_element(values, values + half), values[half]);
}

template <typename T> double ClippedOfThree(T* values, double kappa, TCombineCounters& counters)
{
    std::sort(values, values + 3);
    const double a = values[0];
    const double b = values[1];
    const double c = values[2];
    const double g1 = b - a + 1.0;
    const double g2 = c - b + 1.0;
    counters.Seen.fetch_add(3, std::memory_order_relaxed);
    if (g2 * 2.0 * kappa > g1 && g1 * 2.0 * kappa > g2) return a + b + c;
    counters.Rejected.fetch_add(2, std::memory_order_relaxed);
    return 3.0 * b;
}

// A key that sorts like the value: the value's bits made unsigned and
// ordered, above the frame's position, so that equal values keep the order
// of their frames and each value finds its weight again.
uint64_t SortKey(int32_t v, int32_t frame)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(v) ^ 0x80000000u) << 32 | static_cast<uint32_t>(frame);
}

uint64_t SortKey(float v, int32_t frame)
{
    uint32_t bits = std::bit_cast<uint32_t>(v);
    bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return static_cast<uint64_t>(bits) << 32 | static_cast<uint32_t>(frame);
}

template <typename T>
double ClippedWeighted(const T* values, const float* weights, int32_t n, double kappa,
                       TCombineCounters& counters)
{
    uint64_t keys[kMaxValues];
    for (int32_t i = 0; i < n; ++i)
        keys[i] = SortKey(values[i], i);
    std::sort(keys, keys + n);
    const auto valueAt = [&](int32_t k) { return static_cast<double>(values[keys[k] & 0xFFFFFFFFu]); };
    const T q1 = values[keys[static_cast<int32_t>(std::nearbyint((n - 1) / 3.0))] & 0xFFFFFFFFu];
    const T q2 = values[keys[static_cast<int32_t>(std::nearbyint(2.0 * (n - 1) / 3.0))] & 0xFFFFFFFFu];
    const double centre = Half(q1, q2);
    double half = (static_cast<double>(q2) - static_cast<double>(q1) + 2.0) * kappa;
    if constexpr (std::is_integral_v<T>) half = std::nearbyint(half);
    double sum = 0.0;
    double weightSum = 0.0;
    int64_t rejected = 0;
    for (int32_t k = 0; k < n; ++k) {
        const double v = valueAt(k);
        if (v < centre - half || v > centre + half) {
            sum += centre;
            weightSum += 1.0;
            ++rejected;
        } else {
            const double w = weights[keys[k] & 0xFFFFFFFFu];
            sum += v * w;
            weightSum += w;
        }
    }
    counters.Seen.fetch_add(n, std::memory_order_relaxed);
    if (rejected > 0) counters.Rejected.fetch_add(rejected, std::memory_order_relaxed);
    return weightSum == 0.0 ? 0.0 : sum * n / weightSum;
}

template <typename T>
double Combine(T* values, const float* weights, int32_t n, int32_t method, double kappa,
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

} // namespace

double CombinePixelValues(int32_t* values, const float* weights, int32_t n, int32_t method, double kappa,
                          TCombineCounters& counters)
{
    return Combine(values, weights, n, method, kappa, counters);
}

double CombinePixelValues(float* values, const float* weights, int32_t n, int32_t method, double kappa,
                          TCombineCounters& counters)
{
    return Combine(values, weights, n, method, kappa, counters);
}

} // namespace ov
