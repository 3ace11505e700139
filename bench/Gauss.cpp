/*
 * Times blurring and sharpening of float planes over a grid of sigmas and thread settings. A run
 * reads its two integer arguments, sets the thread switch, takes the image pair from BenchImages,
 * filters source into destination in the loop and reports its bytes through CountPlanes. The
 * OpenCV entries follow the same path on Mat headers wrapped round the same kind of planes, so an
 * argument list must suit both sides.
 */
#include "base/image/TAImage.h"
#include "imaging/GaussFilter.h"
#include "imaging/UnsharpMask.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The Gaussian blur and the unsharp mask of a 4096 x 4096 image (64 MiB a
// plane), mono and colour, beside OpenCV's GaussianBlur (float planes, the
// same sigma, reflection about the edge pixel) and std::memcpy of one plane.
// Arguments: sigma times 10, then 0 for one thread or 1 for all (the
// multithreading switch, and OpenCV's own thread count). Bytes processed count
// one plane per pass for every entry, so the rates compare directly; times are
// wall-clock.

namespace {

constexpr int64_t kCount = kBenchCount;

double Sigma(const benchmark::State& state)
{
    // Benchmark arguments are integers, hence tenths: 12 gives sigma 1.2 and 1000 gives 100.
    return static_cast<double>(state.range(0)) / 10.0;
}

void CountPlanes(benchmark::State& state, int64_t planes)
{
    state.SetBytesProcessed(state.iterations() * planes * kCount * static_cast<int64_t>(sizeof(float)));
}

void BM_Memcpy(benchmark::State& state)
{
    MemcpyFloats(state, kCount);
}

void Gauss(benchmark::State& state, bool color)
{
    // A named local, so that the setting lasts through the loop; an unnamed temporary would be
    // gone before the first pass.
    const TThreadSwitch threads(state.range(1) != 0);
    TImagePair& images = BenchImages(color);
    for (auto _ : state) {
        ov::GaussFilterWithoutMask(images.Dest, images.Source, Sigma(state), 0.0);
        benchmark::ClobberMemory();
    }
    CountPlanes(state, color ? 3 : 1);
}

void BM_GaussMono(benchmark::State& state)
{
    Gauss(state, false);
}

void BM_GaussColor(benchmark::State& state)
{
    Gauss(state, true);
}

void BM_UnsharpMono(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    TImagePair& images = BenchImages(false);
    for (auto _ : state) {
        // The 1.5 and the 0.0 must stay in step with the weights in BM_OpenCvUnsharpMono, or the
        // two entries time different arithmetic.
        ov::UnsharpMaskFilter(images.Dest, &images.Source, Sigma(state), 1.5, 0.0);
        benchmark::ClobberMemory();
    }
    CountPlanes(state, 1);
}

void GaussArgs(benchmark::internal::Benchmark* b)
{
    // Six sigmas by two thread settings give 12 runs; the order in Args fixes what range(0) and
    // range(1) mean.
    for (const int64_t sigma : {10, 20, 50, 100, 150, 1000}) {
        for (const int64_t all : {0, 1})
            b->Args({sigma, all});
    }
}

void UnsharpArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t all : {0, 1})
        b->Args({12, all});
}

// Real time is needed for the threaded entries: by default the library goes by the main thread's
// CPU time, which leaves out work done on other threads.
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussMono)->Apply(GaussArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussColor)->Apply(GaussArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnsharpMono)->Apply(UnsharpArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

void OpenCvGauss(const cv::Mat& source, cv::Mat& dest, double sigma)
{
    // The empty Size makes OpenCV derive the kernel size from sigma. A dest that already has the
    // right size and type is written in place, not reallocated.
    cv::GaussianBlur(source, dest, cv::Size(0, 0), sigma, sigma, cv::BORDER_REFLECT_101);
}

void OpenCvGaussPlanes(benchmark::State& state, bool color)
{
    const TOpenCvThreads threads(state.range(1) != 0);
    TImagePair& images = BenchImages(color);
    // All three headers are built for a mono run too, though the loop below then uses only index
    // 0.
    const cv::Mat sources[3] = {WrapPlane(*images.Source.Main), WrapPlane(images.Source.RedPlane()),
                                WrapPlane(images.Source.BluePlane())};
    cv::Mat dests[3] = {WrapPlane(*images.Dest.Main), WrapPlane(images.Dest.RedPlane()),
                        WrapPlane(images.Dest.BluePlane())};
    const int planes = color ? 3 : 1;
    for (auto _ : state) {
        for (int p = 0; p < planes; ++p)
            OpenCvGauss(sources[p], dests[p], Sigma(state));
        benchmark::ClobberMemory();
    }
    CountPlanes(state, planes);
}

void BM_OpenCvGaussMono(benchmark::State& state)
{
    OpenCvGaussPlanes(state, false);
}

void BM_OpenCvGaussColor(benchmark::State& state)
{
    OpenCvGaussPlanes(state, true);
}

// Source + 1.5 (source - blur), the unsharp mask with adaptive 0.
void BM_OpenCvUnsharpMono(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(1) != 0);
    TImagePair& images = BenchImages(false);
    const cv::Mat source = WrapPlane(*images.Source.Main);
    cv::Mat dest = WrapPlane(*images.Dest.Main);
    for (auto _ : state) {
        OpenCvGauss(source, dest, Sigma(state));
        // s + 1.5 (s - b) is 2.5 s - 1.5 b: a source of 100 with a blur of 80 gives 250 - 120 =
        // 130. Each pixel depends only on its own position, so dest can be both input and output.
        cv::addWeighted(source, 2.5, dest, -1.5, 0.0, dest);
        benchmark::ClobberMemory();
    }
    CountPlanes(state, 1);
}

BENCHMARK(BM_OpenCvGaussMono)->Apply(GaussArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvGaussColor)->Apply(GaussArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvUnsharpMono)->Apply(UnsharpArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
