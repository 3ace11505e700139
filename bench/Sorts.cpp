// Sorting and medians of float arrays beside the standard library on the same
// data. Every iteration first copies the unsorted data into the work array;
// BM_CopyOnly times that copy alone, to be subtracted when comparing.
//
// Second argument: 0 = non-negative pixel-like values (the bit-pattern path of
// SortSingles), 1 = values of both signs (the float-comparison path).

#include "base/ArrayMedians.h"
#include "base/ArraySorts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

const std::vector<float>& Data(int64_t n, int64_t kind)
{
    static std::map<std::pair<int64_t, int64_t>, std::vector<float>> cache;
    std::vector<float>& v = cache[{n, kind}];
    if (v.empty()) {
        std::mt19937 engine(static_cast<uint32_t>(n * 2 + kind));
        // Sky background with noise and a few bright stars.
        std::normal_distribution<float> noise(1200.0f, 40.0f);
        std::uniform_real_distribution<float> star(0.0f, 65535.0f);
        v.resize(n);
        for (int64_t i = 0; i < n; ++i) {
            float x = i % 97 == 0 ? star(engine) : noise(engine);
            if (kind == 1) x -= 1200.0f;
            v[i] = x;
        }
    }
    return v;
}

template <typename Work> void Run(benchmark::State& state, Work work)
{
    const std::vector<float>& source = Data(state.range(0), state.range(1));
    std::vector<float> v(source.size());
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), v.begin());
        work(v);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CopyOnly(benchmark::State& state)
{
    Run(state, [](std::vector<float>&) {});
}

void BM_SortSingles(benchmark::State& state)
{
    Run(state, [](std::vector<float>& v) { ov::SortSingles(v.data(), static_cast<int32_t>(v.size())); });
}

void BM_QuickSortSingles(benchmark::State& state)
{
    Run(state,
        [](std::vector<float>& v) { ov::QuickSortSingles(v.data(), 0, static_cast<int32_t>(v.size()) - 1); });
}

void BM_StdSort(benchmark::State& state)
{
    Run(state, [](std::vector<float>& v) { std::sort(v.begin(), v.end()); });
}

void BM_QuickSelectMedian(benchmark::State& state)
{
    Run(state, [](std::vector<float>& v) {
        benchmark::DoNotOptimize(ov::QuickSelectMedian(v.data(), static_cast<int32_t>(v.size())));
    });
}

void BM_MedianBySort(benchmark::State& state)
{
    Run(state, [](std::vector<float>& v) {
        benchmark::DoNotOptimize(ov::MedianBySort(v.data(), static_cast<int32_t>(v.size())));
    });
}

void BM_StdNthElement(benchmark::State& state)
{
    Run(state, [](std::vector<float>& v) {
        const auto k = v.begin() + (v.size() - 1) / 2;
        std::nth_element(v.begin(), k, v.end());
        benchmark::DoNotOptimize(*k);
    });
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (const int64_t kind : {0, 1})
        for (const int64_t n : {1000, 100000, 10000000})
            b->Args({n, kind});
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_CopyOnly)->Apply(Sizes);
BENCHMARK(BM_SortSingles)->Apply(Sizes);
BENCHMARK(BM_QuickSortSingles)->Apply(Sizes);
BENCHMARK(BM_StdSort)->Apply(Sizes);
BENCHMARK(BM_QuickSelectMedian)->Apply(Sizes);
BENCHMARK(BM_MedianBySort)->Apply(Sizes);
BENCHMARK(BM_StdNthElement)->Apply(Sizes);
