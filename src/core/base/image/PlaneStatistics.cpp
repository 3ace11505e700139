#include "base/image/PlaneStatistics.h"

#include "base/ArraySorts.h"
#include "base/NumericHelpers.h"
#include "base/ParallelFor.h"
#include "base/Random.h"
#include "base/image/PlaneRuns.h"
#include "base/image/RowKernels.h"
#include "platform/Processor.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace ov {

namespace {

// Whole-plane passes work on runs of kStatRun consecutive pixels (the last run
// shorter). The split depends on the plane alone and partial results are
// combined in run order, so a sum is the same for any number of threads.
constexpr int32_t kStatRun = static_cast<int32_t>(kRunLength);

// The sum and rounding block kernels cover between N + 10 and N + 25 values.
// Asked for kStatRun - 10 values they cover exactly kStatRun, a whole number of their
// blocks, and so stay inside their own run; only the last run reaches into
// the guard.
constexpr int32_t kWholeRunRequest = kStatRun - 10;
static_assert((kWholeRunRequest + 17) / 8 * 8 == kStatRun, "RowSumVec must cover exactly one run");
static_assert((kWholeRunRequest + 13) / 4 * 4 == kStatRun, "RowSumSquaresVec must cover exactly one run");
static_assert((kWholeRunRequest + 25) / 16 * 16 == kStatRun, "RowRoundVec must cover exactly one run");
// The min/max block kernels take (N + 7) div 8 blocks: a whole run is whole blocks.
static_assert(kStatRun % 8 == 0);

// Samples of the estimates.
constexpr int32_t kBackgroundSamples = 10000;
// Samples a scattered gather fetches ahead of the one it reads.
constexpr size_t kGatherAhead = 24;
constexpr int32_t kNoiseSamples = 19999;
constexpr int32_t kPercentileSamples = 5001;
constexpr int32_t kPercentileStepDivisor = 5000;
constexpr int32_t kMaxSamples = 5000;

// The background cells drawn last for a plane of Count pixels and Width columns.
struct TBackgroundCellList
{
    int32_t Count = -1;
    int32_t Width = -1;
    std::vector<int32_t> Cells;
};

struct TStatRun
{
    float* Data;
    int32_t Length;
    bool Last;
};

int32_t RunCount(int32_t count)
{
    return count <= 0 ? 0 : (count - 1) / kStatRun + 1;
}

// Run I of the Runs runs of the plane.
TStatRun RunAt(const TBWImage& p, int32_t i, int32_t runs)
{
    const int64_t start = static_cast<int64_t>(i) * kStatRun;
    const bool last = i == runs - 1;
    return TStatRun{p.Data + start, last ? static_cast<int32_t>(p.Count - start) : kStatRun, last};
}

// The number of values to hand a sum or rounding block kernel for Run.
int32_t BlockRequest(const TStatRun& run)
{
    return run.Last ? run.Length : kWholeRunRequest;
}

// The vector passes are bound by memory bandwidth, which a few threads
// already use up; more threads only add their start and contention.
constexpr int32_t kBandwidthThreads = 4;
constexpr int32_t kAnyThreads = std::numeric_limits<int32_t>::max();

// Participants of a whole-plane pass over Items work items, at most Cap.
int32_t PassThreads(const TBWImage& p, int32_t items, int32_t cap)
{
    if (!p.IsLargeForThreads() || items < 2) return 1;
    return std::min({ThreadCount(), items, cap});
}

// Work(Index, Run) for every run of the plane, on at most Cap threads.
template <class F> void ForEachPlaneRun(const TBWImage& p, int32_t cap, F&& work)
{
    const int32_t runs = RunCount(p.Count);
    ForEachItem(runs, PassThreads(p, runs, cap), [&](int32_t i) { work(i, RunAt(p, i, runs)); });
}

double SumInOrder(const std::vector<double>& parts)
{
    double s = 0.0;
    for (double v : parts)
        s += v;
    return s;
}

double PlainSum(const float* a, int32_t n)
{
    double s = 0.0;
    for (int32_t i = 0; i < n; ++i)
        s += a[i];
    return s;
}

void PlainSumSquares(const float* a, int32_t n, double& sum, double& squares)
{
    sum = 0.0;
    squares = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double v = a[i];
        sum += v;
        squares += v * v;
    }
}

// The seed word of the noise estimate and the percentile sampler.
int32_t NoiseSeed(const TBWImage& p)
{
    return static_cast<int32_t>((static_cast<uint32_t>(p.Height) << 16) +
                                static_cast<uint32_t>(p.Width) * 5u);
}

// The seed word of the value sampler and the colour-filter score.
int32_t ValueSeed(const TBWImage& p)
{
    return static_cast<int32_t>((static_cast<uint32_t>(p.Height) << 16) + static_cast<uint32_t>(p.Width));
}

// Sum of the 2 x 2 sample at element K: K, K + 1, K + Width, K + Width + 1.
double CellSum2x2(const TBWImage& p, int64_t k)
{
    const float* a = p.Data + k;
    return static_cast<double>(a[0]) + a[1] + a[p.Width] + a[p.Width + 1];
}

// Mean of the sorted elements Round(C * A) .. Round(C * B), C = N - 1.
double MeanOfSortedBand(const std::vector<float>& v, double a, double b)
{
    const double c = static_cast<double>(v.size()) - 1.0;
    const int32_t from = RoundClamped(c * a), to = RoundClamped(c * b);
    double s = 0.0;
    for (int32_t i = from; i <= to; ++i)
        s += v[i];
    return s / (to - from + 1);
}

// The bin the histogram kernel gives X: the same float steps, rounded halves
// to even.
int32_t KernelBin(float x, float lo, float scale)
{
    return RoundClamped((x - lo) * scale);
}

// Bins no whole number reaches take the count of the following bin when that
// one is reachable, else that of the last reachable bin before them.
void FillCombGaps(uint32_t* bins, int32_t n, const std::vector<uint8_t>& reachable)
{
    uint32_t lastReachable = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (reachable[i]) {
            lastReachable = bins[i];
        } else if (i + 1 < n && reachable[i + 1]) {
            bins[i] = bins[i + 1];
        } else {
            bins[i] = lastReachable;
        }
    }
}

using TMinMaxKernel = void (*)(float* a, int32_t n, float& min, float& max);

// Extremes of the plane by one of the repairing min/max kernels; the block
// forms (Vector) read up to 7 floats of the guard.
TBWImage::TMinMax MinMaxPass(TBWImage& p, TMinMaxKernel kernel, bool vector)
{
    TBWImage::TMinMax m{1e25f, -1e25f};
    if (p.Data == nullptr || p.Count <= 0) return m;
    p.FillGuardWithLast();
    std::vector<TBWImage::TMinMax> parts(RunCount(p.Count));
    ForEachPlaneRun(p, vector ? kBandwidthThreads : kAnyThreads, [&](int32_t i, const TStatRun& r) {
        kernel(r.Data, r.Length, parts[i].Min, parts[i].Max);
    });
    for (const TBWImage::TMinMax& part : parts) {
        m.Min = std::min(m.Min, part.Min);
        m.Max = std::max(m.Max, part.Max);
    }
    return m;
}

} // namespace

double TBWImage::Sum()
{
    if (Data == nullptr || Count <= 0) return 0.0;
    std::vector<double> parts(RunCount(Count));
    if (platform::UseAVX()) {
        FillGuard();
        ForEachPlaneRun(*this, kBandwidthThreads,
                        [&](int32_t i, const TStatRun& r) { parts[i] = RowSumVec(r.Data, BlockRequest(r)); });
        FillGuardWithLast();
    } else {
        ForEachPlaneRun(*this, kAnyThreads,
                        [&](int32_t i, const TStatRun& r) { parts[i] = PlainSum(r.Data, r.Length); });
    }
    return SumInOrder(parts);
}

double TBWImage::Mean()
{
    if (Data == nullptr || Count <= 0) return 0.0;
    return Sum() / Count;
}

TBWImage::TSumStdDev TBWImage::SumAndStdDev()
{
    if (Data == nullptr || Count <= 0) return {0.0, 0.0};
    const int32_t runs = RunCount(Count);
    std::vector<double> sums(runs), squares(runs);
    if (platform::UseAVX()) {
        FillGuard();
        ForEachPlaneRun(*this, kBandwidthThreads, [&](int32_t i, const TStatRun& r) {
            RowSumSquaresVec(r.Data, BlockRequest(r), sums[i], squares[i]);
        });
        FillGuardWithLast();
    } else {
        ForEachPlaneRun(*this, kAnyThreads, [&](int32_t i, const TStatRun& r) {
            PlainSumSquares(r.Data, r.Length, sums[i], squares[i]);
        });
    }
    const double n = Count;
    const double sum = SumInOrder(sums);
    // Cancellation can leave a constant plane's variance a hair below zero.
    const double variance = SumInOrder(squares) / n - sum * sum / (n * n);
    return {sum, std::sqrt(std::max(variance, 0.0))};
}

TBWImage::TMinMax TBWImage::GetMinMax(bool vector)
{
    const TMinMaxKernel block = platform::CPUHasAVX2() ? RowMinMaxAvx2 : RowMinMaxVec;
    return MinMaxPass(*this, vector ? block : RowMinMaxInt, vector);
}

TBWImage::TMinMax TBWImage::GetMinMaxRounded(bool vector)
{
    const TMinMaxKernel block = platform::CPUHasAVX2() ? RowMinMaxRoundedAvx2 : RowMinMaxRoundedVec;
    const TMinMax m = MinMaxPass(*this, vector ? block : RowMinMaxRoundedInt, vector);
    return {RoundSingleSafe(m.Min), RoundSingleSafe(m.Max)};
}

float TBWImage::MaxValue() const
{
    if (Data == nullptr || Count <= 0) return 0.0f;
    // Non-negative floats order like their bit patterns; every negative
    // pattern is below the start value 0.
    std::vector<int32_t> parts(RunCount(Count));
    ForEachPlaneRun(*this, kAnyThreads, [&](int32_t i, const TStatRun& r) {
        int32_t best = 0;
        for (int32_t k = 0; k < r.Length; ++k)
            best = std::max(best, std::bit_cast<int32_t>(r.Data[k]));
        parts[i] = best;
    });
    return std::bit_cast<float>(*std::max_element(parts.begin(), parts.end()));
}

void TBWImage::RoundValues()
{
    if (Data == nullptr || Count <= 0) return;
    FillGuardWithLast();
    if (platform::UseAVX())
        ForEachPlaneRun(*this, kBandwidthThreads,
                        [](int32_t, const TStatRun& r) { RowRoundVec(r.Data, BlockRequest(r)); });
    else
        ForEachPlaneRun(*this, kAnyThreads, [](int32_t, const TStatRun& r) { RowRound(r.Data, r.Length); });
}

uint32_t TBWImage::ContentSignature() const
{
    if (Data == nullptr || Count <= 0) return 0;
    std::vector<uint32_t> parts(RunCount(Count));
    ForEachPlaneRun(*this, kAnyThreads, [&](int32_t i, const TStatRun& r) {
        uint32_t s = 0;
        for (int32_t k = 0; k < r.Length; ++k)
            s += static_cast<uint32_t>(RoundClamped(r.Data[k]));
        parts[i] = s;
    });
    uint32_t sum = 0;
    for (uint32_t s : parts)
        sum += s;
    const int32_t shift = Count > 8000000 ? 8 : Count > 4000000 ? 7 : Count > 2000000 ? 6 : 5;
    return sum >> shift;
}

std::vector<int32_t> BackgroundCells(const TBWImage& plane)
{
    const int32_t count = plane.Count;
    if (plane.Data == nullptr || count < 20 || plane.Height < 4 || plane.Width < 4) return {};
    // The cells follow from the plane's size alone, and the magnifier and the
    // live previews estimate planes of one size again and again: drawing the
    // random positions cost as much as reading the cells.
    thread_local TBackgroundCellList last;
    if (last.Count == count && last.Width == plane.Width) return last.Cells;
    std::vector<int32_t> cells;
    TRandom113 random;
    random.Seed(count);
    const int32_t n = std::min(kBackgroundSamples, count);
    const double step = static_cast<double>(count) / n;
    const int64_t lastStart = static_cast<int64_t>(count) - plane.Width - 3;
    cells.reserve(n);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = RoundClamped(step * (random.NextFloat() + i));
        if (k > lastStart) break;
        cells.push_back(k);
    }
    last = TBackgroundCellList{count, plane.Width, cells};
    return cells;
}

float BackgroundCellMean(const TBWImage& plane, int32_t k)
{
    return static_cast<float>(CellSum2x2(plane, k) * 0.25);
}

float EstimateBackgroundFromCells(TBWImage& plane, std::vector<float>& v)
{
    // Six order statistics are all the estimate reads: selecting them costs
    // a fraction of sorting the samples. NaN has no place in an order, so
    // samples holding one are sorted as before.
    const bool selectable = std::none_of(v.begin(), v.end(), [](float x) { return std::isnan(x); });
    if (!selectable) SortSingles(v.data(), static_cast<int32_t>(v.size()));
    TSortedSingles sorted(v);
    const auto rank = [&](int32_t k) {
        return selectable ? sorted.At(static_cast<size_t>(k)) : v[static_cast<size_t>(k)];
    };

    const double c = static_cast<double>(v.size()) - 1.0;
    const float median = rank(RoundClamped(c * 0.5));
    const double q1 = rank(RoundClamped(c * 0.25));
    const double q3 = rank(RoundClamped(c * 0.75));
    const double h = 2.0 * (q3 - q1);
    if (h < 1e-6) return median;

    // Move from the median toward the mode: away from the heavier tail by half
    // the imbalance of the tails, but never out of the 40..60 % band.
    int32_t below = 0, above = 0;
    for (float x : v) {
        below += x < median - h;
        above += x > median + h;
    }
    const int32_t k =
        ClampInt(RoundClamped(c * 0.5) + (below - above) / 2, RoundClamped(c * 0.4), RoundClamped(c * 0.6));
    plane.SymmetricNoise = q3 > 1e-6 && q1 < -1e-6 && std::fabs(q3 / q1) > 0.25 && std::fabs(q3 / q1) < 4.0;
    return static_cast<float>((static_cast<double>(rank(k - 1)) + rank(k) + rank(k + 1)) / 3.0);
}

float TBWImage::EstimateBackground()
{
    if (Data == nullptr || Count <= 0) return 0.0f;
    const std::vector<int32_t> cells = BackgroundCells(*this);
    if (cells.empty()) return static_cast<float>(Mean());
    // In a large plane every cell is two cache misses of its own: the cells
    // are fetched well ahead of their turn instead of one after the other.
    std::vector<float> v;
    v.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i + kGatherAhead < cells.size()) {
            const float* ahead = Data + cells[i + kGatherAhead];
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + Width);
        }
        v.push_back(BackgroundCellMean(*this, cells[i]));
    }
    return EstimateBackgroundFromCells(*this, v);
}

TBWImage::TBackgroundNoise TBWImage::BackgroundAndNoise()
{
    const auto wholePlane = [this]() -> TBackgroundNoise {
        if (Data == nullptr || Count <= 0) return {0.0, 0.0};
        const TSumStdDev s = SumAndStdDev();
        return {s.Sum / Count, s.StdDev};
    };
    if (Width < 8 || Height < 8) return wholePlane();

    // Larger images keep clear of their first four and last rows, where
    // readout and edge effects sit.
    const bool large = Height >= 32;
    const int64_t first = large ? 4 * static_cast<int64_t>(Width) : 0;
    const int64_t endMargin = large ? 4 * static_cast<int64_t>(Width) : Width;
    const int64_t lastStart = Count - endMargin - 3;
    const int32_t n = std::min(kNoiseSamples, Count);
    const double step = static_cast<double>(Count) / n;
    const int32_t spread = TruncSafe(step);
    int32_t seed = NoiseSeed(*this);
    std::vector<float> v;
    v.reserve(n);
    for (int32_t i = 0; i < n; ++i) {
        const int64_t k = static_cast<int64_t>(RoundClamped(step * i)) + RandomLCG(spread, seed);
        if (k < first) continue;
        if (k > lastStart) break;
        v.push_back(static_cast<float>(CellSum2x2(*this, k)));
    }
    if (v.empty()) return wholePlane();
    SortSingles(v.data(), static_cast<int32_t>(v.size()));
    const double background = MeanOfSortedBand(v, 0.4, 0.6) * 0.25;
    const double noise = MeanOfSortedBand(v, 0.6, 0.9) - MeanOfSortedBand(v, 0.1, 0.4);
    return {background, std::max(noise, 1e-9)};
}

int32_t TBWImage::SampleValues(std::span<float> dest, bool sort) const
{
    if (Data == nullptr || Count <= 0 || dest.empty()) return 0;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(dest.size(), static_cast<size_t>(Count)));
    const double step = static_cast<double>(Count) / n;
    const int32_t spread = TruncSafe(step);
    int32_t seed = ValueSeed(*this);
    int32_t stored = 0;
    for (int32_t j = 0; j < n; ++j) {
        int64_t k = RoundClamped(step * j);
        if (step > 4.0) k += RandomLCG(spread, seed);
        if (k >= Count) continue;
        dest[stored++] = Data[k];
    }
    if (sort && stored > 1) SortSingles(dest.data(), stored);
    return stored;
}

TBWImage::TPercentiles TBWImage::SamplePercentiles(double a, double b, double c) const
{
    TPercentiles r{0.0f, 0.0f, 0.0f};
    if (Data == nullptr || Count < 2) return r;
    const int32_t e = Count / kPercentileStepDivisor;
    int32_t seed = NoiseSeed(*this);
    std::vector<float> v;
    v.reserve(kPercentileSamples);
    for (int64_t k = 0; k < Count && static_cast<int32_t>(v.size()) < kPercentileSamples;
         k += e + RandomLCG(e, seed) + 1)
        v.push_back(Data[k]);
    if (v.size() < 2) return r;
    SortSingles(v.data(), static_cast<int32_t>(v.size()));
    v.erase(std::unique(v.begin(), v.end()), v.end());
    const int32_t j = static_cast<int32_t>(v.size());
    // Fractions outside [0, 1) would index past the distinct values.
    const auto at = [&](double f) { return v[ClampInt(TruncSafe(j * f), 0, j - 1)]; };
    return {at(a), at(b), at(c)};
}

bool TBWImage::ReachesSampledMax(float x) const
{
    std::vector<float> v(kMaxSamples);
    const int32_t n = SampleValues(v, false);
    if (n == 0) return false;
    const float largest = *std::max_element(v.begin(), v.begin() + n);
    return largest > 0.0f && x >= largest;
}

int32_t TBWImage::SampledHistogram(std::span<uint32_t> bins, int32_t n, int32_t samples, double lo, double hi,
                                   bool clampOutside) const
{
    if (n <= 1 || static_cast<size_t>(n) > bins.size() || !(hi - lo > 0.0)) return 0;
    std::fill_n(bins.begin(), n, 0u);
    if (Data == nullptr || Count <= 0 || samples <= 0) return 0;
    const int32_t s = std::min(Count, samples);
    const double step = static_cast<double>(Count) / s;
    const double scale = (n - 1) / (hi - lo);
    int32_t counted = 0;
    for (int32_t i = 0; i < s; ++i) {
        double v = Data[std::min(RoundClamped(step * i), Count - 1)];
        if (clampOutside) {
            // Written so that NaN takes Lo.
            v = v > lo ? std::min(v, hi) : lo;
        } else if (!(v >= lo && v <= hi)) {
            continue;
        }
        ++bins[ClampInt(RoundClamped((v - lo) * scale), 0, n - 1)];
        ++counted;
    }
    return counted;
}

void TBWImage::Histogram(std::span<uint32_t> bins, int32_t n, float lo, float hi, bool floatMode, bool vector)
{
    if (n < 0 || bins.size() < static_cast<size_t>(n) + 2) return;
    std::fill_n(bins.begin(), n, 0u);
    // A range that is not finite has no bins to count into.
    if (n < 2 || !std::isfinite(lo) || !std::isfinite(hi)) return;
    // Crossed bounds would send the kernel below bin 0.
    if (hi < lo) hi = lo;
    const double d = std::max(static_cast<double>(hi) - lo, 1e-6);
    float scale = static_cast<float>((n - 1) / d);
    // The kernel works in float: keep the top of the range inside the last bin.
    while (KernelBin(hi, lo, scale) > n - 1)
        scale = std::nextafter(scale, 0.0f);

    // More bins than whole numbers in the range: remember which bins whole
    // numbers reach, so that the others can be filled after counting.
    const bool integerMode = !floatMode && n * 1.1 > d && std::fabs(lo) < 1e9f && std::fabs(hi) < 1e9f;
    std::vector<uint8_t> reachable;
    if (integerMode) {
        reachable.assign(n, 0);
        const int32_t top = RoundClamped(hi);
        for (int64_t v = RoundClamped(lo); v <= top; ++v) {
            const int32_t k = KernelBin(static_cast<float>(v), lo, scale);
            if (k >= 0 && k < n) reachable[k] = 1;
        }
    }
    if (Data == nullptr || Count <= 0) return;

    FillGuardWithLast();
    const bool useVector = vector && Count > 100000;
    const auto count = [&](uint32_t* into, const TStatRun& r) {
        if (useVector)
            RowHistogramPacked(r.Data, into, r.Length, scale, lo, hi);
        else
            RowHistogram(r.Data, into, r.Length, scale, lo, hi);
    };
    // Threads count into bins of their own; merging them costs a pass over
    // the bins per thread, worth it only when the plane is much larger.
    const int32_t runs = RunCount(Count);
    const int64_t worthIt = std::max<int64_t>(1, Count / (4 * static_cast<int64_t>(n)));
    const int32_t threads =
        static_cast<int32_t>(std::min<int64_t>(PassThreads(*this, runs, kAnyThreads), worthIt));
    if (threads <= 1) {
        count(bins.data(), TStatRun{Data, Count, true});
    } else {
        std::vector<std::vector<uint32_t>> own(threads);
        std::atomic<int32_t> nextSlot{0};
        TSyncCounter counter(threads);
        TSyncCounter::ParCall(counter, [&] {
            std::vector<uint32_t>& mine = own[nextSlot.fetch_add(1)];
            mine.assign(n, 0u);
            for (int32_t i = counter.NextIndex(); i < runs; i = counter.NextIndex())
                count(mine.data(), RunAt(*this, i, runs));
        });
        for (const std::vector<uint32_t>& mine : own) {
            for (size_t i = 0; i < mine.size(); ++i)
                bins[i] += mine[i];
        }
    }
    if (integerMode) FillCombGaps(bins.data(), n, reachable);
}

TBWImage::TCentroid TBWImage::Centroid(double threshold) const
{
    struct TPart
    {
        double W = 0.0, WX = 0.0, WY = 0.0;
    };
    const int32_t rowsPerItem = Width > 0 ? std::max(1, kStatRun / Width) : 1;
    const int32_t items = Data == nullptr ? 0 : (Height + rowsPerItem - 1) / rowsPerItem;
    std::vector<TPart> parts(items);
    ForEachItem(items, PassThreads(*this, items, kAnyThreads), [&](int32_t i) {
        TPart& part = parts[i];
        const int32_t yEnd = std::min(Height, (i + 1) * rowsPerItem);
        for (int32_t y = i * rowsPerItem; y < yEnd; ++y) {
            const float* row = PixelPtr(0, y);
            double w = 0.0, wx = 0.0;
            for (int32_t x = 0; x < Width; ++x) {
                const double excess = row[x] - threshold;
                if (excess >= 0.0) {
                    w += excess;
                    wx += excess * x;
                }
            }
            part.W += w;
            part.WX += wx;
            part.WY += w * y;
        }
    });
    TPart total;
    for (const TPart& p : parts) {
        total.W += p.W;
        total.WX += p.WX;
        total.WY += p.WY;
    }
    if (!(total.W > 0.0)) return {CenterX(), CenterY()};
    return {total.WX / total.W, total.WY / total.W};
}

TBWImage::TCentroid TBWImage::CentroidInRect(const TRect& rect, double threshold) const
{
    const int32_t left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
    const int32_t right = std::min(rect.Right, Width - 1), bottom = std::min(rect.Bottom, Height - 1);
    double w = 0.0, wx = 0.0, wy = 0.0;
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            const double excess = GetPixel(x, y) - threshold;
            if (excess >= 0.0) {
                w += excess;
                wx += excess * x;
                wy += excess * y;
            }
        }
    }
    if (!(w > 0.0)) return {(left + right) / 2.0, (top + bottom) / 2.0};
    return {wx / w, wy / w};
}

float TBWImage::BayerLevelScore(bool brightOnly) const
{
    const int32_t cells = Count / 4;
    const int32_t n = std::min(brightOnly ? 20000 : 5000, cells);
    // A plane one pixel wide has no 2 x 2 cells at all.
    if (Data == nullptr || n < 20 || Height < 4 || Width < 2) return 0.5f;
    const int32_t cellsPerRow = Width / 2;
    const double step = static_cast<double>(cells) / n;
    const int32_t spread = TruncSafe(step);
    int32_t seed = ValueSeed(*this);
    double running = 0.0, average = 0.0;
    int32_t vote = 0, counted = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t r = RoundClamped(step * i) + RandomLCG(spread, seed);
        const int32_t x = (r % cellsPerRow) * 2;
        const int32_t y = (r / cellsPerRow) * 2;
        if (x + 1 >= Width || y + 1 >= Height) continue;
        const float p00 = GetPixelFast(x, y), p10 = GetPixelFast(x + 1, y);
        const float p01 = GetPixelFast(x, y + 1), p11 = GetPixelFast(x + 1, y + 1);
        const float diagonal = std::min(p00, p11), antiDiagonal = std::min(p10, p01);
        if (diagonal == antiDiagonal) continue;
        if (brightOnly) {
            // Only cells at least as bright as the running average vote; one
            // very bright cell may raise the average by at most four times it.
            double t = static_cast<double>(p00) + p10 + p01 + p11;
            if (i > 0) {
                average = running / i;
                t = std::min(t, 4.0 * average);
            }
            running += t;
            if (t < average) continue;
        }
        vote += diagonal > antiDiagonal ? 1 : -1;
        ++counted;
    }
    return static_cast<float>(ClampReal(static_cast<double>(vote) / (2.0 * counted + 1.0) + 0.5, 0.0, 1.0));
}

TValueRange SamplePercentileRange(const TBWImage& plane, double lo, double hi)
{
    const TBWImage::TPercentiles p = plane.SamplePercentiles(lo, (lo + hi) / 2.0, hi);
    return {p.A, p.C};
}

} // namespace ov
