#include "base/image/TAImage.h"
#include "imaging/FormulaFilter.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/core.hpp>
#endif

// The formula filter on a 4096 x 4096 mono image (64 MiB a plane) beside the
// same arithmetic written as a plain C++ loop, OpenCV (convertTo for v*2+1;
// sqrt then scaleAdd for sqrt(v)*10+v2) and std::memcpy of one plane.
// Argument: 0 for one thread, 1 for all (the multithreading switch, and
// OpenCV's own thread count). The counters give the wall time per pixel and,
// for the formula machine, per step of the compiled formula (v*2+1 has five:
// v, 2, *, 1, +; sqrt(v)*10+v2 six).

namespace {

constexpr int32_t kSide = kBenchSide;
constexpr int64_t kCount = kBenchCount;

// Source, destination and the second image of v2.
struct TImages : TImagePair
{
    ov::TAImage Second;
    TImages() : TImagePair(kSide, false)
    {
        Second.Resize(kSide, kSide, false);
        FillRandom(*Second.Main, 4);
    }
};

TImages& Images()
{
    static TImages images;
    return images;
}

void Count(benchmark::State& state, int64_t steps)
{
    const auto kPerItem = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["time/px"] = benchmark::Counter(static_cast<double>(kCount), kPerItem);
    if (steps > 0)
        state.counters["time/step"] = benchmark::Counter(static_cast<double>(kCount * steps), kPerItem);
    state.SetBytesProcessed(state.iterations() * kCount * static_cast<int64_t>(sizeof(float)));
}

void BM_Memcpy(benchmark::State& state)
{
    MemcpyFloats(state, kCount);
    Count(state, 0);
}

void Formula(benchmark::State& state, const char* formula, int64_t steps)
{
    const TThreadSwitch threads(state.range(0) != 0);
    TImages& images = Images();
    for (auto _ : state) {
        const std::string result = ov::FormulaFilter(images.Dest, &images.Source, &images.Second, formula);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    Count(state, steps);
}

void BM_FormulaTimesTwoPlusOne(benchmark::State& state)
{
    Formula(state, "v*2+1", 5);
}

void BM_FormulaSqrtPlusSecond(benchmark::State& state)
{
    Formula(state, "sqrt(v)*10+v2", 6);
}

// The same arithmetic as the formula machine (double, stored as float),
// written out; one thread.
void BM_LoopTimesTwoPlusOne(benchmark::State& state)
{
    TImages& images = Images();
    const float* s = images.Source.Main->Data;
    float* d = images.Dest.Main->Data;
    for (auto _ : state) {
        for (int64_t i = 0; i < kCount; ++i)
            d[i] = static_cast<float>(static_cast<double>(s[i]) * 2.0 + 1.0);
        benchmark::ClobberMemory();
    }
    Count(state, 0);
}

void BM_LoopSqrtPlusSecond(benchmark::State& state)
{
    TImages& images = Images();
    const float* s = images.Source.Main->Data;
    const float* s2 = images.Second.Main->Data;
    float* d = images.Dest.Main->Data;
    for (auto _ : state) {
        for (int64_t i = 0; i < kCount; ++i)
            d[i] = static_cast<float>(std::sqrt(static_cast<double>(s[i])) * 10.0 + s2[i]);
        benchmark::ClobberMemory();
    }
    Count(state, 0);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormulaTimesTwoPlusOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormulaSqrtPlusSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoopTimesTwoPlusOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoopSqrtPlusSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

void BM_OpenCvTimesTwoPlusOne(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(0) != 0);
    TImages& images = Images();
    const cv::Mat source = WrapPlane(*images.Source.Main);
    cv::Mat dest = WrapPlane(*images.Dest.Main);
    for (auto _ : state) {
        source.convertTo(dest, CV_32F, 2.0, 1.0);
        benchmark::ClobberMemory();
    }
    Count(state, 0);
}

void BM_OpenCvSqrtPlusSecond(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(0) != 0);
    TImages& images = Images();
    const cv::Mat source = WrapPlane(*images.Source.Main);
    const cv::Mat second = WrapPlane(*images.Second.Main);
    cv::Mat dest = WrapPlane(*images.Dest.Main);
    cv::Mat root(kSide, kSide, CV_32F);
    for (auto _ : state) {
        cv::sqrt(source, root);
        cv::scaleAdd(root, 10.0, second, dest);
        benchmark::ClobberMemory();
    }
    Count(state, 0);
}

BENCHMARK(BM_OpenCvTimesTwoPlusOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvSqrtPlusSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
