/*
 * Combines the values that several frames hold for the same pixel, by median or by clipping around
 * the middle of the distribution, for single pixels and for runs of them. A run of 4 to 64 frames
 * goes through sorting networks in groups of 8 or 16 pixels; leftover pixels, groups holding a NaN
 * and other frame counts go through the one-pixel routine. Both paths must choose the same ranks,
 * round alike and add in frame order, so a change to the arithmetic of one has to be made in the
 * other, in the group driver and in every lane type. The clipped methods return a sum scaled to
 * all frames, not a mean. The networks are built once and then shared, read-only, by all runs.
 */
#include "preprocessing/CombinePixelValues.h"

#include "platform/Processor.h"
#include "preprocessing/CombineGroups.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

namespace {

// Size of the one-pixel routine's stack arrays. Combine and CombineRun cut the frame count to it
// before such an array is filled; values beyond it are ignored.
constexpr int32_t kMaxValues = 2001;

// Whole-number frames keep the integer arithmetic of the centre and the
// even median; real-valued frames take the exact halves.
template <typename T> double Half(T a, T b)
{
    // The sum is formed in 64 bits, so two large int32 values cannot overflow, and the division
    // truncates towards zero: 3 and 4 give 3, while the real-valued branch gives 3.5.
    if constexpr (std::is_integral_v<T>)
        return static_cast<double>((static_cast<int64_t>(a) + b) / 2);
    else
        return (static_cast<double>(a) + b) * 0.5;
}

// Reorders the values in place. After the partial sort the upper middle stands at n / 2 with
// nothing larger before it, so for an even count the lower middle is the largest of the first
// half. For 9, 2, 7, 4 these are 7 and 4, giving 5 for integers and 5.5 for real values.
template <typename T> double Median(T* values, int32_t n)
{
    const int32_t half = n / 2;
    std::nth_element(values, values + half, values + n);
    if (n % 2 == 1) return values[half];
    return Half(*std::max_element(values, values + half), values[half]);
}

// Clips three values by comparing the two gaps between neighbours, each widened by 1 so that equal
// values do not make a gap of zero. With kappa 1.5, the values 10, 12, 15 have gaps 3 and 4, each
// below three times the other, and give the sum 37. For 10, 12, 40 the second gap is 29, above 9,
// so the middle value stands for all three: 36, with two rejected. Frame weights play no part
// here.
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
    // The added 2 keeps the band open when both tertiles are equal and kappa is positive. Tertiles
    // 100 and 106 with kappa 1.5 give a half width of 12, so the band runs from 91 to 115 around
    // 103.
    double half = (static_cast<double>(q2) - static_cast<double>(q1) + 2.0) * kappa;
    // Whole-number frames get whole limits; in the default rounding mode a tie goes to the even
    // number, so 7.5 becomes 8. GroupHalfWidth in the group driver has to round the same way.
    if constexpr (std::is_integral_v<T>) half = std::nearbyint(half);
    const double low = centre - half;
    const double high = centre + half;
    double sum = 0.0;
    double weightSum = 0.0;
    int64_t rejected = 0;
    for (int32_t k = 0; k < n; ++k) {
        const double v = value(k);
        // A value equal to a limit is kept; the lane types compare just as strictly.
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
    // Relaxed order is enough: each addition is atomic, and no other data is published through the
    // counters.
    counters.Seen.fetch_add(n, std::memory_order_relaxed);
    if (rejected > 0) counters.Rejected.fetch_add(rejected, std::memory_order_relaxed);
    // Scales the weighted mean up to n frames: a sum of 60 over a weight of 3 gives 80 for four
    // frames. The weights can add up to zero, for instance when every value is kept with weight 0,
    // and the pixel is then 0 instead of a division by zero.
    return weightSum == 0.0 ? 0.0 : sum * n / weightSum;
}

// Rank of the lower tertile in sorted order, counted from 0. Five frames give ranks 1 and 3, ten
// give 3 and 6. The networks are built for the ranks of these same two functions, which keeps both
// paths on the same band.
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
    // Selection reorders its array, but the weights belong to frames by index, so the tertiles are
    // sought in a copy and the sum reads the untouched values.
    T copy[kMaxValues];
    std::copy(values, values + n, copy);
    const int32_t i1 = TertileLow(n);
    const int32_t i2 = TertileHigh(n);
    // The upper tertile comes first: afterwards everything before i2 is no larger, so the lower
    // one can be sought in that part alone. This needs i1 < i2, which holds from four frames on.
    std::nth_element(copy, copy + i2, copy + n);
    const T q2 = copy[i2];
    std::nth_element(copy, copy + i1, copy + i2);
    return ClippedSum([values](int32_t k) { return static_cast<double>(values[k]); }, copy[i1], q2, weights,
                      n, kappa, counters);
}

// Chooses the rule by frame count; expects at least one value and no NaN. The median and the
// three-frame clip reorder the values they are given.
template <typename T>
double CombineValues(T* values, const float* weights, int32_t n, int32_t method, double kappa,
                     TCombineCounters& counters)
{
    if (n == 1) return values[0];
    if (n == 2) {
        // Two values leave nothing to clip: the clipped methods return their plain sum, without
        // weights or counting. The median here is exact even for whole numbers, so 3 and 4 give
        // 3.5, unlike the truncated half used from four frames on.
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
    // Values and weights are packed together, so each remaining value keeps the weight of its own
    // frame.
    T kept[kMaxValues];
    float keptWeights[kMaxValues];
    int32_t m = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (std::isnan(values[k])) continue;
        kept[m] = values[k];
        keptWeights[m] = weights[k];
        ++m;
    }
    // Only the missing values are counted here; CombineValues counts those it clips. With five
    // frames and two NaN, 2 are added here and 3 by the three-value clip.
    if (method != kCombineMedian && n >= 3) {
        counters.Seen.fetch_add(n - m, std::memory_order_relaxed);
        counters.Rejected.fetch_add(n - m, std::memory_order_relaxed);
    }
    // No frame has a value for this pixel, and dividing by m below would fail.
    if (m == 0) return 0.0;
    const double combined = CombineValues(kept, keptWeights, m, method, kappa, counters);
    // A clipped result is a sum over the m remaining frames: 400 from four of five frames becomes
    // 500. A median does not grow with the number of frames and stays as it is.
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
    // An empty stack gives 0. The cut to kMaxValues comes before the NaN test, so a NaN beyond it
    // has no effect.
    if (n <= 0) return 0.0;
    n = std::min(n, kMaxValues);
    if (HasNaN(values, n)) return CombineWithoutNaN(values, weights, n, method, kappa, counters);
    return CombineValues(values, weights, n, method, kappa, counters);
}

using combine::kMaxWires;
using combine::TComparator;
using combine::TNetwork;

// Batcher's odd-even merge sort of Wires (a power of two) values.
std::vector<TComparator> OddEvenMergeNetwork(int32_t wires)
{
    std::vector<TComparator> steps;
    // Sorted blocks of p wires are merged into blocks of 2p, with comparators at distance k
    // halving from p to 1; the division test drops pairs that would straddle two merged blocks.
    // Four wires give (0,1), (2,3), (0,2), (1,3), (1,2). First is the lower wire in each pair, so
    // sorted values end in ascending wire order.
    for (int32_t p = 1; p < wires; p <<= 1)
        for (int32_t k = p; k >= 1; k >>= 1)
            for (int32_t j = k % p; j + k < wires; j += 2 * k)
                for (int32_t i = 0; i < std::min(k, wires - j - k); ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p))
                        steps.push_back({static_cast<int8_t>(i + j), static_cast<int8_t>(i + j + k)});
    return steps;
}

// The sorting network of N values cut down to what leaves positions Low and
// High right. The wires above N (the power of two the network sorts) would
// hold the largest value throughout: a comparator with such a wire changes
// nothing or only exchanges the wires, which is followed by renaming them,
// so no step reads them. Then every step that no step leading to the wanted
// positions depends on is left out.
struct TBuiltNetwork
{
    std::vector<TComparator> Steps;
    int32_t WireLow = 0;
    int32_t WireHigh = 0;
};

// Low and high are ranks in sorted order, counted from 0 and below n; they may be equal.
TBuiltNetwork BuildNetwork(int32_t n, int32_t low, int32_t high)
{
    const int32_t wires = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(n)));
    std::vector<int32_t> wireOf(static_cast<size_t>(wires));
    for (int32_t i = 0; i < wires; ++i)
        wireOf[static_cast<size_t>(i)] = i;
    std::vector<TComparator> steps;
    for (const TComparator& c : OddEvenMergeNetwork(wires)) {
        int32_t& a = wireOf[static_cast<size_t>(c.First)];
        int32_t& b = wireOf[static_cast<size_t>(c.Second)];
        // Wire b stands for padding that already holds the largest value, so the comparator would
        // change nothing. For five frames on eight wires this and the cases like it leave 9 of 19
        // comparators.
        if (b >= n) continue;
        if (a >= n) {
            std::swap(a, b);
            continue;
        }
        steps.push_back({static_cast<int8_t>(a), static_cast<int8_t>(b)});
    }
    TBuiltNetwork built;
    built.WireLow = wireOf[static_cast<size_t>(low)];
    built.WireHigh = wireOf[static_cast<size_t>(high)];
    std::vector<bool> needed(static_cast<size_t>(n), false);
    needed[static_cast<size_t>(built.WireLow)] = true;
    needed[static_cast<size_t>(built.WireHigh)] = true;
    // Walks backwards from the wanted wires. A step that touches a needed wire is kept and makes
    // both its inputs needed, since either may supply the value. For the median of five frames
    // only wire 2 is wanted, so the last comparator, on wires 3 and 4, falls away and 8 steps
    // remain.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const auto a = static_cast<size_t>(it->First);
        const auto b = static_cast<size_t>(it->Second);
        if (!needed[a] && !needed[b]) continue;
        needed[a] = needed[b] = true;
        built.Steps.push_back(*it);
    }
    // The steps were collected from last to first and must run in their original order.
    std::reverse(built.Steps.begin(), built.Steps.end());
    return built;
}

// The networks of every frame count, for the median and for the clipped
// methods, made on first use.
const TBuiltNetwork& NetworkFor(int32_t n, bool median)
{
    // A local static is initialised once even when several threads arrive together, and the table
    // is constant afterwards, so pointers into its step lists stay valid. Entry 2m serves the
    // median of m frames and entry 2m + 1 the tertiles; the entries below four frames stay empty.
    static const std::vector<TBuiltNetwork> networks = [] {
        std::vector<TBuiltNetwork> all(2 * (kMaxWires + 1));
        for (int32_t m = 4; m <= kMaxWires; ++m) {
            // An odd count asks for its one middle rank twice, 4 and 4 for nine frames; an even
            // count asks for both, 4 and 5 for ten.
            all[static_cast<size_t>(2 * m)] = BuildNetwork(m, m % 2 == 1 ? m / 2 : m / 2 - 1, m / 2);
            all[static_cast<size_t>(2 * m + 1)] = BuildNetwork(m, TertileLow(m), TertileHigh(m));
        }
        return all;
    }();
    return networks[static_cast<size_t>(2 * n + (median ? 0 : 1))];
}

#if defined(__SSE2__)

// The group steps in SSE2 instructions, two registers of four values to a wire. The aligned loads
// and stores rely on the driver's aligned wires.
struct TSseLanes
{
    static constexpr int32_t kLanes = 8;

    static void Load(const int32_t* src, int32_t* w)
    {
        for (int32_t h = 0; h < kLanes; h += 4)
            _mm_store_si128(reinterpret_cast<__m128i*>(w + h),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + h)));
    }
    static void Load(const float* src, float* w)
    {
        for (int32_t h = 0; h < kLanes; h += 4)
            _mm_store_ps(w + h, _mm_loadu_ps(src + h));
    }
    static bool AnyNaN(const int32_t*, int32_t) { return false; }
    static bool AnyNaN(const float* w, int32_t count)
    {
        // A value that is unordered with itself is a NaN; the gathered mask is tested once after
        // the last register.
        __m128 unordered = _mm_setzero_ps();
        for (int32_t i = 0; i < count; i += 4) {
            const __m128 v = _mm_load_ps(w + i);
            unordered = _mm_or_ps(unordered, _mm_cmpunord_ps(v, v));
        }
        return _mm_movemask_ps(unordered) != 0;
    }
    static void Exchange(int32_t* a, int32_t* b)
    {
        for (int32_t h = 0; h < kLanes; h += 4) {
            const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(a + h));
            const __m128i y = _mm_load_si128(reinterpret_cast<const __m128i*>(b + h));
            // SSE2 has no minimum or maximum for 32-bit integers, so the comparison mask picks the
            // smaller value. The larger follows from exclusive or: for 5 and 3 the smaller is 3,
            // and 5 ^ 3 ^ 3 leaves 5.
            const __m128i greater = _mm_cmpgt_epi32(x, y);
            const __m128i low = _mm_or_si128(_mm_and_si128(greater, y), _mm_andnot_si128(greater, x));
            _mm_store_si128(reinterpret_cast<__m128i*>(a + h), low);
            _mm_store_si128(reinterpret_cast<__m128i*>(b + h), _mm_xor_si128(_mm_xor_si128(x, y), low));
        }
    }
    static void Exchange(float* a, float* b)
    {
        for (int32_t h = 0; h < kLanes; h += 4) {
            const __m128 x = _mm_load_ps(a + h);
            const __m128 y = _mm_load_ps(b + h);
            // A NaN would make both results the second operand and lose a value, so the group must
            // have passed AnyNaN.
            _mm_store_ps(a + h, _mm_min_ps(x, y));
            _mm_store_ps(b + h, _mm_max_ps(x, y));
        }
    }
    // Reads just eight bytes, the two values to be widened, so the last pair of a group does not
    // reach past its pixels.
    static __m128d Pair(const int32_t* p)
    {
        return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    static __m128d Pair(const float* p)
    {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    // The four pairs of pixels side by side, so that their sums do not wait
    // for each other.
    template <typename T>
    static int64_t ClippedSums(const T* column, int32_t stride, int32_t n, const float* weights,
                               const combine::TClipBand& band, combine::TClipSums& sums)
    {
        constexpr int32_t kPairs = kLanes / 2;
        const __m128d one = _mm_set1_pd(1.0);
        __m128d centre[kPairs], low[kPairs], high[kPairs], sum[kPairs], weightSum[kPairs];
        for (int32_t q = 0; q < kPairs; ++q) {
            centre[q] = _mm_loadu_pd(band.Centre + 2 * q);
            low[q] = _mm_loadu_pd(band.Low + 2 * q);
            high[q] = _mm_loadu_pd(band.High + 2 * q);
            sum[q] = _mm_setzero_pd();
            weightSum[q] = _mm_setzero_pd();
        }
        int64_t rejected = 0;
        for (int32_t k = 0; k < n; ++k) {
            const T* row = column + static_cast<int64_t>(k) * stride;
            const __m128d w = _mm_set1_pd(weights[k]);
            for (int32_t q = 0; q < kPairs; ++q) {
                const __m128d v = Pair(row + 2 * q);
                const __m128d outside = _mm_or_pd(_mm_cmplt_pd(v, low[q]), _mm_cmpgt_pd(v, high[q]));
                // SSE2 has no blend instruction: the mask clears the weighted value where a pixel
                // lies outside the band, and the centre is merged into the cleared places. The
                // weight below is chosen the same way, with 1 for a rejected value.
                const __m128d kept = _mm_andnot_pd(outside, _mm_mul_pd(v, w));
                sum[q] = _mm_add_pd(sum[q], _mm_or_pd(_mm_and_pd(outside, centre[q]), kept));
                weightSum[q] =
                    _mm_add_pd(weightSum[q], _mm_or_pd(_mm_and_pd(outside, one), _mm_andnot_pd(outside, w)));
                rejected += std::popcount(static_cast<unsigned>(_mm_movemask_pd(outside)));
            }
        }
        for (int32_t q = 0; q < kPairs; ++q) {
            _mm_storeu_pd(sums.Sum + 2 * q, sum[q]);
            _mm_storeu_pd(sums.WeightSum + 2 * q, weightSum[q]);
        }
        return rejected;
    }
};

using TBaseLanes = TSseLanes;

#else

// The group steps in plain C++, for builds without SSE2. Pixels are summed one after another here,
// but each still adds its frames in order, so the rounding matches the register versions.
struct TPlainLanes
{
    static constexpr int32_t kLanes = 8;

    template <typename T> static void Load(const T* src, T* w)
    {
        for (int32_t l = 0; l < kLanes; ++l)
            w[l] = src[l];
    }
    static bool AnyNaN(const int32_t*, int32_t) { return false; }
    static bool AnyNaN(const float* w, int32_t count)
    {
        return std::any_of(w, w + count, [](float v) { return std::isnan(v); });
    }
    template <typename T> static void Exchange(T* a, T* b)
    {
        for (int32_t l = 0; l < kLanes; ++l) {
            // Both values are copied first, since a[l] is overwritten before the larger one is
            // written.
            const T x = a[l];
            const T y = b[l];
            a[l] = std::min(x, y);
            b[l] = std::max(x, y);
        }
    }
    template <typename T>
    static int64_t ClippedSums(const T* column, int32_t stride, int32_t n, const float* weights,
                               const combine::TClipBand& band, combine::TClipSums& sums)
    {
        int64_t rejected = 0;
        for (int32_t l = 0; l < kLanes; ++l) {
            double sum = 0.0;
            double weightSum = 0.0;
            for (int32_t k = 0; k < n; ++k) {
                const double v = column[static_cast<int64_t>(k) * stride + l];
                if (v < band.Low[l] || v > band.High[l]) {
                    sum += band.Centre[l];
                    weightSum += 1.0;
                    ++rejected;
                } else {
                    sum += v * weights[k];
                    weightSum += weights[k];
                }
            }
            sums.Sum[l] = sum;
            sums.WeightSum[l] = weightSum;
        }
        return rejected;
    }
};

using TBaseLanes = TPlainLanes;

#endif

// One pixel's values, gathered from the tile for the one-pixel routine.
template <typename T>
double CombineOne(const T* tile, int32_t stride, int32_t i, const float* weights, int32_t n, int32_t method,
                  double kappa, TCombineCounters& counters)
{
    // The combine may reorder its values, so it works on this copy and the tile stays unchanged. n
    // must already be cut to kMaxValues.
    T values[kMaxValues];
    for (int32_t k = 0; k < n; ++k)
        values[k] = tile[static_cast<int64_t>(k) * stride + i];
    return Combine(values, weights, n, method, kappa, counters);
}

// The wide groups need both the processor's support and the program's own switch; otherwise the
// base lanes run.
bool UseAvx2Groups()
{
    return platform::CPUHasAVX2() && platform::UseSSE();
}

template <typename T>
void CombineRun(const T* tile, int32_t stride, int32_t count, const float* weights, int32_t n, int32_t method,
                double kappa, TCombineCounters& counters, double* out)
{
    n = std::min(n, kMaxValues);
    // One to three frames have rules of their own, and above kMaxWires there is no network; both
    // go through the one-pixel loop at the end.
    const bool network = n > 3 && n <= kMaxWires;
    const bool avx2 = UseAvx2Groups();
    const int32_t lanes = avx2 ? combine::kAvx2Lanes : TBaseLanes::kLanes;
    // Only full groups go through the network: 100 pixels make 6 groups of 16 with 4 left over, or
    // 12 groups of 8 with 4 left over.
    const int32_t groups = network ? count / lanes : 0;
    if (groups > 0) {
        const TBuiltNetwork& built = NetworkFor(n, method == kCombineMedian);
        const TNetwork net{built.Steps.data(), static_cast<int32_t>(built.Steps.size()), built.WireLow,
                           built.WireHigh};
        const combine::TGroupRun run{&net, weights, n, method, kappa};
        combine::TGroupCounts counts;
        // Each call continues until it meets a NaN and returns how many groups it finished. If
        // group 2 of 6 holds one, the first call returns 2, pixels 32 to 47 (with 16 lanes) are
        // done singly, and the next call starts at group 3 with 3 groups to go.
        for (int32_t g = 0; g < groups;) {
            const int64_t at = static_cast<int64_t>(g) * lanes;
            g += avx2 ? combine::CombineGroupsAvx2(tile + at, stride, groups - g, run, counts, out + at)
                      : combine::CombineGroups<TBaseLanes>(tile + at, stride, groups - g, run, counts,
                                                           out + at);
            if (g == groups) break;
            // A group holding a NaN one pixel at a time.
            for (int32_t i = g * lanes; i < (g + 1) * lanes; ++i)
                out[i] = CombineOne(tile, stride, i, weights, n, method, kappa, counters);
            ++g;
        }
        // The group totals reach the shared atomic counters once per run instead of once per
        // group. A median leaves both at zero and skips this.
        if (counts.Seen > 0) counters.Seen.fetch_add(counts.Seen, std::memory_order_relaxed);
        if (counts.Rejected > 0) counters.Rejected.fetch_add(counts.Rejected, std::memory_order_relaxed);
    }
    // The pixels after the whole groups one by one.
    for (int32_t i = groups * lanes; i < count; ++i)
        out[i] = CombineOne(tile, stride, i, weights, n, method, kappa, counters);
}

} // namespace

// The values can come back in another order, because the median and the three-frame clip work in
// place.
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

// The value of frame k for pixel i is tile[k * stride + i], and its result goes to out[i]. The
// tile is only read.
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
