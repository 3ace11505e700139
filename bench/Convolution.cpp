#include "base/image/TAImage.h"
#include "imaging/AverageFilter.h"
#include "imaging/Conv15Filter.h"
#include "imaging/ConvolveFFT.h"
#include "imaging/LowpassFilter.h"
#include "imaging/TConvMesh.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The convolutions of a 4096 x 4096 plane (64 MiB) beside OpenCV with the
// same kernel and the same reflection at the edges (BORDER_REFLECT_101):
// filter2D for the tile and grid convolutions, blur for the square mean. The
// last argument is 0 for one thread, 1 for all (the multithreading switch and
// OpenCV's own thread count). The mesh filter counts pixel x kernel item
// products as its items, beside memcpy of the plane. Times are wall-clock.

namespace {

constexpr int32_t kSide = kBenchSide;
constexpr int64_t kCount = kBenchCount;

using TPlanes = TImagePair;

// The mono pair of the shared test images.
TPlanes& Planes()
{
    return BenchImages(false);
}

void CountPlane(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * kCount * static_cast<int64_t>(sizeof(float)));
}

// Run(planes) once per iteration with the multithreading switch of
// Threads, bytes counted as one plane.
template <class F> void TimePlanes(benchmark::State& state, int64_t threads, F run)
{
    const TThreadSwitch on(threads != 0);
    TPlanes& p = Planes();
    for (auto _ : state)
        run(p);
    CountPlane(state);
}

// A kernel plane of N x N positive weights falling off from the centre.
void MakeKernel(ov::TBWImage& k, int32_t n)
{
    k.SetSize(n, n);
    const double c = (n - 1) / 2.0;
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x)
            *k.PixelPtr(x, y) = static_cast<float>(std::exp(-std::hypot(x - c, y - c) / (n / 4.0)));
    }
}

ov::TConvGrid MakeGrid(int32_t n)
{
    ov::TConvGrid g{};
    const int32_t first = (15 - n) / 2;
    for (int32_t j = first; j < first + n; ++j) {
        for (int32_t i = first; i < first + n; ++i)
            g[j * 15 + i] = static_cast<float>(1.0 + 0.01 * (i + 3 * j));
    }
    return g;
}

void BM_Memcpy(benchmark::State& state)
{
    MemcpyFloats(state, kCount);
}
BENCHMARK(BM_Memcpy)->UseRealTime();

// Arguments: kernel side, threads.
void BM_ConvolveFFT128BW(benchmark::State& state)
{
    ov::TBWImage kernel;
    MakeKernel(kernel, static_cast<int32_t>(state.range(0)));
    TimePlanes(state, state.range(1), [&](TPlanes& p) {
        benchmark::DoNotOptimize(ov::ConvolveFFT128BW(*p.Dest.Main, *p.Source.Main, kernel, true, false));
    });
}
BENCHMARK(BM_ConvolveFFT128BW)
    ->Args({15, 0})
    ->Args({15, 1})
    ->Args({85, 0})
    ->Args({85, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Strength 100 (a 31 x 31 kernel) and 150 (the 7 x 7 high-pass).
void BM_LowpassFilter(benchmark::State& state)
{
    ov::TBWImage kernel;
    TimePlanes(state, state.range(0),
               [&](TPlanes& p) { ov::LowpassFilter(p.Dest, &p.Source, kernel, 100, 0, 0); });
}
BENCHMARK(BM_LowpassFilter)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HighpassFilter(benchmark::State& state)
{
    ov::TBWImage kernel;
    TimePlanes(state, state.range(0),
               [&](TPlanes& p) { ov::HighpassFilter(p.Dest, &p.Source, kernel, 150, 0, 0); });
}
BENCHMARK(BM_HighpassFilter)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Arguments: grid side (9: the narrow path), threads.
void BM_Conv15FilterBW(benchmark::State& state)
{
    const ov::TConvGrid grid = MakeGrid(static_cast<int32_t>(state.range(0)));
    TimePlanes(state, state.range(1), [&](TPlanes& p) {
        benchmark::DoNotOptimize(ov::Conv15FilterBW(*p.Dest.Main, *p.Source.Main, grid));
    });
}
BENCHMARK(BM_Conv15FilterBW)
    ->Args({9, 0})
    ->Args({9, 1})
    ->Args({15, 0})
    ->Args({15, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Arguments: side, threads.
void BM_AverageFilterBW(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    TimePlanes(state, state.range(1), [&](TPlanes& p) {
        benchmark::DoNotOptimize(ov::AverageFilterBW(*p.Dest.Main, *p.Source.Main, n, false));
    });
}
BENCHMARK(BM_AverageFilterBW)
    ->Args({5, 0})
    ->Args({5, 1})
    ->Args({25, 0})
    ->Args({25, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Argument: threads.
void BM_ConvMeshFilterBW(benchmark::State& state)
{
    static ov::TConvMesh mesh;
    if (mesh.Width != kSide) mesh.Build(kSide, kSide, 40.0, 12.0, 0.5);
    // Items read over the plane: the cell of every pixel counted.
    double items = 0.0;
    for (int32_t y = 0; y < kSide; y += 8) {
        for (int32_t x = 0; x < kSide; x += 8)
            items += mesh.CellFor(x, y).Count;
    }
    items *= 64.0;
    TimePlanes(state, state.range(0),
               [&](TPlanes& p) { ov::ConvMeshFilterBW(*p.Dest.Main, *p.Source.Main, mesh); });
    // Items processed: pixel x kernel item products (1e9 / rate = ns each).
    state.SetItemsProcessed(static_cast<int64_t>(items) * state.iterations());
    state.counters["items_per_pixel"] = items / static_cast<double>(kCount);
}
BENCHMARK(BM_ConvMeshFilterBW)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

#if defined(ORVETICA_BENCH_OPENCV)

// Run(source, dest) once per iteration with OpenCV's threads (all with
// Threads, else one).
template <class F> void TimeOpenCv(benchmark::State& state, int64_t threads, F run)
{
    const TOpenCvThreads cv(threads != 0);
    TPlanes& p = Planes();
    const cv::Mat src = WrapPlane(*p.Source.Main);
    cv::Mat dst = WrapPlane(*p.Dest.Main);
    for (auto _ : state)
        run(src, dst);
    CountPlane(state);
}

void Filter2D(benchmark::State& state, const cv::Mat& kernel, int32_t threads)
{
    const cv::Point anchor((kernel.cols - 1) / 2, (kernel.rows - 1) / 2);
    TimeOpenCv(state, threads, [&](const cv::Mat& src, cv::Mat& dst) {
        cv::filter2D(src, dst, CV_32F, kernel, anchor, 0.0, cv::BORDER_REFLECT_101);
    });
}

// Arguments: kernel side, threads.
void BM_OpenCvFilter2D(benchmark::State& state)
{
    ov::TBWImage k;
    MakeKernel(k, static_cast<int32_t>(state.range(0)));
    k.MultiplyConstant(1.0 / k.Sum());
    Filter2D(state, WrapPlane(k).clone(), static_cast<int32_t>(state.range(1)));
}
BENCHMARK(BM_OpenCvFilter2D)
    ->Args({7, 0})
    ->Args({7, 1})
    ->Args({9, 0})
    ->Args({9, 1})
    ->Args({15, 0})
    ->Args({15, 1})
    ->Args({31, 0})
    ->Args({31, 1})
    ->Args({85, 0})
    ->Args({85, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Arguments: side, threads.
void BM_OpenCvBlur(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TimeOpenCv(state, state.range(1), [n](const cv::Mat& src, cv::Mat& dst) {
        cv::blur(src, dst, cv::Size(n, n), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    });
}
BENCHMARK(BM_OpenCvBlur)
    ->Args({5, 0})
    ->Args({5, 1})
    ->Args({25, 0})
    ->Args({25, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

#endif

} // namespace
