#include "base/ParallelFor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr size_t kPixels = size_t(kSide) * kSide;

std::vector<float>& Plane()
{
    static std::vector<float> plane(kPixels, 1.0f);
    return plane;
}

// The bytes per second memcpy moves for the plane on this machine now, the
// best of a few copies, taken once per run: the floor the row loop's
// bandwidth is reported against.
double MemcpyBytesPerSecond()
{
    static const double rate = [] {
        const std::vector<float>& src = Plane();
        std::vector<float> dst(kPixels);
        double best = 0.0;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(dst.data(), src.data(), kPixels * sizeof(float));
            benchmark::DoNotOptimize(dst.data());
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::max(best, double(kPixels * sizeof(float)) / took.count());
        }
        return best;
    }();
    return rate;
}

// Cost of one parallel call that does no work: waking the pool's workers and
// waiting for those that came.
void BM_ParCallOverhead(benchmark::State& state)
{
    const int32_t n = ov::ThreadCount();
    for (auto _ : state) {
        ov::TSyncCounter counter(n);
        ov::TSyncCounter::ParCall(counter, [&] { benchmark::DoNotOptimize(counter.NextIndex()); });
    }
    state.counters["threads"] = n;
}
BENCHMARK(BM_ParCallOverhead)->UseRealTime();

// The row loop every filter runs: one row per work item.
void BM_RowSum(benchmark::State& state)
{
    const int32_t n = state.range(0) == 0 ? ov::ThreadCount() : int32_t(state.range(0));
    const float* data = Plane().data();
    std::vector<double> rowSums(kSide);
    MemcpyBytesPerSecond();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ov::TSyncCounter counter(n);
        ov::TSyncCounter::ParCall(counter, [&] {
            for (int32_t y = counter.NextIndex(); y < kSide; y = counter.NextIndex()) {
                const float* row = data + size_t(y) * kSide;
                float s = 0.0f;
                for (int32_t x = 0; x < kSide; ++x)
                    s += row[x];
                rowSums[y] = s;
            }
        });
        benchmark::DoNotOptimize(rowSums.data());
    }
    const double bytes = double(state.iterations()) * double(kPixels * sizeof(float));
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["threads"] = n;
    // Percent of the memcpy rate for the same bytes.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.counters["pct_of_memcpy"] = bytes / took.count() * 100.0 / MemcpyBytesPerSecond();
}
BENCHMARK(BM_RowSum)->Arg(1)->Arg(0)->UseRealTime();

// The memory-bandwidth floor for the same bytes: compare bytes_per_second.
void BM_MemcpyPlane(benchmark::State& state)
{
    const std::vector<float>& src = Plane();
    std::vector<float> dst(kPixels);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kPixels * sizeof(float));
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * sizeof(float)));
}
BENCHMARK(BM_MemcpyPlane)->UseRealTime();

} // namespace

namespace {

// The floor of the call overhead: starting and joining the same number of
// bare threads.
void BM_BareThreadsStartJoin(benchmark::State& state)
{
    const int32_t n = ov::ThreadCount();
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int32_t i = 1; i < n; ++i)
            threads.emplace_back([] {});
        for (std::thread& t : threads)
            t.join();
    }
    state.counters["threads"] = n;
}
BENCHMARK(BM_BareThreadsStartJoin)->UseRealTime();

} // namespace
