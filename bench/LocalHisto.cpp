#include "base/image/TAImage.h"
#include "imaging/LocalHistoFilter.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The local histogram equalisation of a 2048 x 2048 sky frame, exact (radius
// 7 and 30) and fast, beside OpenCV's CLAHE on the same frame as 16-bit
// samples. CLAHE is another algorithm (a histogram per tile of an 8 x 8 grid,
// interpolated between tiles), so the comparison gives the scale of the cost,
// not a like-for-like race. Arguments: radius, then 0 for one thread or 1 for
// all (the multithreading switch, and OpenCV's own thread count). Bytes
// processed count one plane.

namespace {

constexpr int32_t kSide = 2048;
constexpr int64_t kCount = int64_t{kSide} * kSide;

struct TFrame
{
    ov::TAImage Source;
    ov::TAImage Dest;
#if defined(ORVETICA_BENCH_OPENCV)
    cv::Mat Samples16;
#endif
    TFrame()
    {
        Source.Resize(kSide, kSide, false);
        Dest.Resize(kSide, kSide, false);
        std::mt19937 gen(1);
        std::normal_distribution<float> noise(0.0f, 40.0f);
        std::uniform_int_distribution<int32_t> place(0, kSide - 1);
        float* p = Source.Main->Data;
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x)
                p[int64_t{y} * kSide + x] = 2000.0f + 3.0f * x + 2.0f * y + noise(gen);
        }
        for (int32_t s = 0; s < 3000; ++s) {
            const int32_t cx = place(gen);
            const int32_t cy = place(gen);
            for (int32_t dy = -4; dy <= 4; ++dy) {
                for (int32_t dx = -4; dx <= 4; ++dx) {
                    const int32_t x = cx + dx;
                    const int32_t y = cy + dy;
                    if (x >= 0 && y >= 0 && x < kSide && y < kSide)
                        p[int64_t{y} * kSide + x] += 20000.0f * std::exp(-(dx * dx + dy * dy) / 3.0f);
                }
            }
        }
        for (int64_t i = 0; i < kCount; ++i)
            p[i] = std::clamp(p[i], 0.0f, 65535.0f);
        Source.SetBlackLevel(1900.0f);
        Source.SetWhiteLevel(20000.0f);
#if defined(ORVETICA_BENCH_OPENCV)
        WrapPlane(*Source.Main).convertTo(Samples16, CV_16U);
#endif
    }
};

TFrame& Frame()
{
    static TFrame frame;
    return frame;
}

void CountPlane(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * kCount * static_cast<int64_t>(sizeof(float)));
}

void LocalHisto(benchmark::State& state, bool fast)
{
    const TThreadSwitch threads(state.range(1) != 0);
    TFrame& f = Frame();
    for (auto _ : state) {
        ov::LocalHistoFilter(f.Dest, &f.Source, static_cast<int32_t>(state.range(0)), 1.0, 1.0, fast);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_LocalHistoExact(benchmark::State& state)
{
    LocalHisto(state, false);
}

void BM_LocalHistoFast(benchmark::State& state)
{
    LocalHisto(state, true);
}

void ExactArgs(benchmark::internal::Benchmark* b)
{
    b->Args({7, 1})->Args({30, 1});
}

void FastArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t radius : {7, 30}) {
        for (const int64_t all : {0, 1})
            b->Args({radius, all});
    }
}

BENCHMARK(BM_LocalHistoExact)->Apply(ExactArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_LocalHistoFast)->Apply(FastArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

void BM_OpenCvClahe(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(1) != 0);
    TFrame& f = Frame();
    const cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE(2.0, cv::Size(8, 8));
    cv::Mat out;
    for (auto _ : state) {
        clahe->apply(f.Samples16, out);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

BENCHMARK(BM_OpenCvClahe)->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
