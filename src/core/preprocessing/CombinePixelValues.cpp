#include "preprocessing/CombinePixelValues.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

// Every value outside the centre's band counts as the centre with weight 1,
// every other with its frame's weight. The sums run in frame order, so the
// result depends on nothing but the values. Value(k) gives frame k's value.
template <typename T, typename V>
double ClippedSum(V value, T q1, T q2, const float* weights, int32_t n, double kappa,
                  TCombineCounters& counters)
{
    const double centre = Half(q1, q2);
    double half = (static_cast<double>(q2) - static_cast<double>(q1) + 2.0) * kappa;
    if constexpr (std::is_integral_v<T>) half = std::nearbyint(half);
    const double low = centre - half;
    const double high = centre + half;
    double sum = 0.0;
    double weightSum = 0.0;
    int64_t rejected = 0;
    for (int32_t k = 0; k < n; ++k) {
        const double v = value(k);
        if (v < low || v > high) {
            sum += centre;
            weightSum += 1.0;
            ++rejected;
        } else {
            const double w = weights[k];
            sum += v * w;
            weightSum += w;
        }
    }
    counters.Seen.fetch_add(n, std::memory_order_relaxed);
    if (rejected > 0) counters.Rejected.fetch_add(rejected, std::memory_order_relaxed);
    return weightSum == 0.0 ? 0.0 : sum * n / weightSum;
}

int32_t TertileLow(int32_t n)
{
    return static_cast<int32_t>(std::nearbyint((n - 1) / 3.0));
}

int32_t TertileHigh(int32_t n)
{
    return static_cast<int32_t>(std::nearbyint(2.0 * (n - 1) / 3.0));
}

template <typename T>
double ClippedWeighted(const T* values, const float* weights, int32_t n, double kappa,
                       TCombineCounters& counters)
{
    T copy[kMaxValues];
    std::copy(values, values + n, copy);
    const int32_t i1 = TertileLow(n);
    const int32_t i2 = TertileHigh(n);
    std::nth_element(copy, copy + i2, copy + n);
    const T q2 = copy[i2];
    std::nth_element(copy, copy + i1, copy + i2);
    return ClippedSum([values](int32_t k) { return static_cast<double>(values[k]); }, copy[i1], q2, weights,
                      n, kappa, counters);
}

template <typename T>
double CombineValues(T* values, const float* weights, int32_t n, int32_t method, double kappa,
                     TCombineCounters& counters)
{
    if (n == 1) return values[0];
    if (n == 2) {
        const double sum = static_cast<double>(values[0]) + values[1];
        return method == kCombineMedian ? sum * 0.5 : sum;
    }
    if (method == kCombineMedian) return Median(values, n);
    if (n == 3) return ClippedOfThree(values, kappa, counters);
    return ClippedWeighted(values, weights, n, kappa, counters);
}

// A real-valued frame may hold NaN where its camera or a calibration left a
// pixel undefined. NaN has no place in any order, so the pixel is combined
// from the frames that have a value: the median of those, the clipped
// methods scaled from them to all N frames as they are for the mean, and
// each NaN counted as a rejected value where values are counted.
template <typename T>
double CombineWithoutNaN(const T* values, const float* weights, int32_t n, int32_t method, double kappa,
                         TCombineCounters& counters)
{
    T kept[kMaxValues];
    float keptWeights[kMaxValues];
    int32_t m = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (std::isnan(values[k])) continue;
        kept[m] = values[k];
        keptWeights[m] = weights[k];
        ++m;
    }
    if (method != kCombineMedian && n >= 3) {
        counters.Seen.fetch_add(n - m, std::memory_order_relaxed);
        counters.Rejected.fetch_add(n - m, std::memory_order_relaxed);
    }
    if (m == 0) return 0.0;
    const double combined = CombineValues(kept, keptWeights, m, method, kappa, counters);
    return method == kCombineMedian ? combined : combined * n / m;
}

template <typename T> bool HasNaN(const T* values, int32_t n)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::any_of(values, values + n, [](T v) { return std::isnan(v); });
    else
        return false;
}

template <typename T>
double Combine(T* values, const float* weights, int32_t n, int32_t method, double kappa,
               TCombineCounters& counters)
{
    if (n <= 0) return 0.0;
    n = std::min(n, kMaxValues);
    if (HasNaN(values, n)) return CombineWithoutNaN(values, weights, n, method, kappa, counters);
    return CombineValues(values, weights, n, method, kappa, counters);
}

// Eight pixels side by side: one wire holds one frame's values of them.
constexpr int32_t kCombineLanes = 8;
// Runs of up to this many frames are sorted by a network.
constexpr int32_t kMaxNetworkWires = 64;

// Batcher's odd-even merge sort of Wires (a power of two) values, as pairs
// of wires whose smaller value goes to the first.
std::vector<std::pair<int8_t, int8_t>> OddEvenMergeNetwork(int32_t wires)
{
    std::vector<std::pair<int8_t, int8_t>> steps;
    for (int32_t p = 1; p < wires; p <<= 1)
        for (int32_t k = p; k >= 1; k >>= 1)
            for (int32_t j = k % p; j + k < wires; j += 2 * k)
                for (int32_t i = 0; i < std::min(k, wires - j - k); ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p))
                        steps.emplace_back(static_cast<int8_t>(i + j), static_cast<int8_t>(i + j + k));
    return steps;
}

const std::vector<std::pair<int8_t, int8_t>>& NetworkFor(int32_t wires)
{
    static const std::array<std::vector<std::pair<int8_t, int8_t>>, 7> networks = [] {
        std::array<std::vector<std::pair<int8_t, int8_t>>, 7> all;
        for (int32_t b = 0; b < 7; ++b)
            all[static_cast<size_t>(b)] = OddEvenMergeNetwork(1 << b);
        return all;
    }();
    return networks[static_cast<size_t>(std::countr_zero(static_cast<uint32_t>(wires)))];
}

#if defined(__SSE2__)
inline void Exchange(int32_t* a, int32_t* b)
{
    for (int32_t h = 0; h < kCombineLanes; h += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + h));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + h));
        const __m128i greater = _mm_cmpgt_epi32(x, y);
        const __m128i low = _mm_or_si128(_mm_and_si128(greater, y), _mm_andnot_si128(greater, x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + h), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + h), _mm_xor_si128(_mm_xor_si128(x, y), low));
    }
}

inline void Exchange(float* a, float* b)
{
    for (int32_t h = 0; h < kCombineLanes; h += 4) {
        const __m128 x = _mm_loadu_ps(a + h);
        const __m128 y = _mm_loadu_ps(b + h);
        _mm_storeu_ps(a + h, _mm_min_ps(x, y));
        _mm_storeu_ps(b + h, _mm_max_ps(x, y));
    }
}
#else
template <typename T> void Exchange(T* a, T* b)
{
    for (int32_t h = 0; h < kCombineLanes; ++h) {
        const T x = a[h];
        const T y = b[h];
        a[h] = std::min(x, y);
        b[h] = std::max(x, y);
    }
}
#endif

// One pixel's values, gathered from the tile for the one-pixel routine.
template <typename T>
double CombineOne(const T* tile, int32_t stride, int32_t i, const float* weights, int32_t n, int32_t method,
                  double kappa, TCombineCounters& counters)
{
    T values[kMaxValues];
    for (int32_t k = 0; k < n; ++k)
        values[k] = tile[static_cast<int64_t>(k) * stride + i];
    return Combine(values, weights, n, method, kappa, counters);
}

template <typename T>
void CombineRun(const T* tile, int32_t stride, int32_t count, const float* weights, int32_t n, int32_t method,
                double kappa, TCombineCounters& counters, double* out)
{
    n = std::min(n, kMaxValues);
    const bool network = n > 3 && n <= kMaxNetworkWires;
    if (!network) {
        for (int32_t i = 0; i < count; ++i)
            out[i] = CombineOne(tile, stride, i, weights, n, method, kappa, counters);
        return;
    }
    const int32_t wires = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(n)));
    const auto& steps = NetworkFor(wires);
    const T top = std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity()
                                                       : std::numeric_limits<T>::max();
    const int32_t i1 = TertileLow(n);
    const int32_t i2 = TertileHigh(n);
    alignas(16) T w[kMaxNetworkWires][kCombineLanes];
    for (int32_t g = 0; g < count; g += kCombineLanes) {
        const int32_t lanes = std::min(kCombineLanes, count - g);
        // Lanes holding a NaN are combined one by one: the network would
        // sort it anywhere.
        uint32_t nanLanes = 0;
        for (int32_t k = 0; k < n; ++k) {
            const T* row = tile + static_cast<int64_t>(k) * stride + g;
            for (int32_t l = 0; l < kCombineLanes; ++l) {
                w[k][l] = l < lanes ? row[l] : top;
                if constexpr (std::is_floating_point_v<T>)
                    nanLanes |= static_cast<uint32_t>(std::isnan(w[k][l])) << l;
            }
        }
        // The wires above the frames hold the largest value and stay on top.
        for (int32_t k = n; k < wires; ++k)
            std::fill_n(w[k], kCombineLanes, top);
        for (const auto& [a, b] : steps)
            Exchange(w[a], w[b]);
        for (int32_t l = 0; l < lanes; ++l) {
            if ((nanLanes >> l & 1u) != 0) {
                out[g + l] = CombineOne(tile, stride, g + l, weights, n, method, kappa, counters);
            } else if (method == kCombineMedian) {
                out[g + l] =
                    n % 2 == 1 ? static_cast<double>(w[n / 2][l]) : Half(w[n / 2 - 1][l], w[n / 2][l]);
            } else {
                const T* column = tile + g + l;
                out[g + l] = ClippedSum(
                    [column, stride](int32_t k) {
                        return static_cast<double>(column[static_cast<int64_t>(k) * stride]);
                    },
                    w[i1][l], w[i2][l], weights, n, kappa, counters);
            }
        }
    }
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

void CombinePixelRun(const int32_t* tile, int32_t stride, int32_t count, const float* weights, int32_t n,
                     int32_t method, double kappa, TCombineCounters& counters, double* out)
{
    CombineRun(tile, stride, count, weights, n, method, kappa, counters, out);
}

void CombinePixelRun(const float* tile, int32_t stride, int32_t count, const float* weights, int32_t n,
                     int32_t method, double kappa, TCombineCounters& counters, double* out)
{
    CombineRun(tile, stride, count, weights, n, method, kappa, counters, out);
}

} // namespace ov
