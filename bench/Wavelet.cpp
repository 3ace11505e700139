#include "base/image/TAImage.h"
#include "imaging/WaveletFilter.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The wavelet filter of a 4096 x 4096 image, mono and colour, with two and
// with four levels, beside what its smoothing alone costs in OpenCV: one
// sepFilter2D per level with that level's B3 kernel spread by its holes
// (reflection about the edge pixel) and a memcpy of the plane. Argument:
// levels. One thread (the filter runs one plane per thread); bytes processed
// count one plane per plane of the image, so the rates compare directly.

namespace {

constexpr int64_t kCount = kBenchCount;

void CountPlanes(benchmark::State& state, int64_t planes)
{
    state.SetBytesProcessed(state.iterations() * planes * kCount * static_cast<int64_t>(sizeof(float)));
}

void Wavelet(benchmark::State& state, bool color)
{
    const TThreadSwitch threads(false);
    TImagePair& images = BenchImages(color);
    const double deep = state.range(0) == 4 ? 20.0 : 0.0;
    for (auto _ : state) {
        ov::WaveletFilter(images.Dest, images.Source, 30, 20, deep, deep, 40, 30, deep, deep, 100);
        benchmark::ClobberMemory();
    }
    CountPlanes(state, color ? 3 : 1);
}

void BM_WaveletMono(benchmark::State& state)
{
    Wavelet(state, false);
}

void BM_WaveletColor(benchmark::State& state)
{
    Wavelet(state, true);
}

void BM_Memcpy(benchmark::State& state)
{
    MemcpyFloats(state, kCount);
}

void LevelArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(2)->Arg(4);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaveletMono)->Apply(LevelArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaveletColor)->Apply(LevelArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

// The B3 spline (1, 4, 6, 4, 1) / 16 with S - 1 zeros between its taps.
cv::Mat SplineKernel(int s)
{
    cv::Mat k = cv::Mat::zeros(4 * s + 1, 1, CV_32F);
    const float w[5] = {0.0625f, 0.25f, 0.375f, 0.25f, 0.0625f};
    for (int i = 0; i < 5; ++i)
        k.at<float>(i * s) = w[i];
    return k;
}

void OpenCvLevels(benchmark::State& state, bool color)
{
    const TOpenCvThreads threads(false);
    TImagePair& images = BenchImages(color);
    const int planes = color ? 3 : 1;
    const int levels = static_cast<int>(state.range(0));
    ov::TBWImage* sources[3] = {images.Source.Main.get(), &images.Source.RedPlane(),
                                &images.Source.BluePlane()};
    ov::TBWImage* dests[3] = {images.Dest.Main.get(), &images.Dest.RedPlane(), &images.Dest.BluePlane()};
    cv::Mat a, b;
    for (auto _ : state) {
        for (int p = 0; p < planes; ++p) {
            cv::Mat in = WrapPlane(*sources[p]);
            for (int k = 1; k <= levels; ++k) {
                const cv::Mat kernel = SplineKernel(1 << (k - 1));
                cv::sepFilter2D(in, a, CV_32F, kernel, kernel, cv::Point(-1, -1), 0.0,
                                cv::BORDER_REFLECT_101);
                cv::swap(a, b);
                in = b;
            }
            std::memcpy(dests[p]->Data, b.ptr<float>(), static_cast<size_t>(kCount) * sizeof(float));
        }
        benchmark::ClobberMemory();
    }
    CountPlanes(state, planes);
}

void BM_OpenCvLevelsMono(benchmark::State& state)
{
    OpenCvLevels(state, false);
}

void BM_OpenCvLevelsColor(benchmark::State& state)
{
    OpenCvLevels(state, true);
}

BENCHMARK(BM_OpenCvLevelsMono)->Apply(LevelArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvLevelsColor)->Apply(LevelArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
