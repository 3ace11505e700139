/*
 * Times image filters over one shared pair of planes, which Images() builds on first use. Source
 * is filled once and then serves as input, while Dest is overwritten by one benchmark after
 * another, so nothing may rely on its earlier contents. A typical benchmark sets the thread count
 * from its arguments, runs one filter per pass of the timing loop and reports its bytes through
 * CountPlane. The argument functions must match what a benchmark reads: those that use range(1)
 * need pairs of size and thread switch, those built on Repair a single switch.
 */
#include "base/image/TAImage.h"
#include "imaging/DenoiseFilter.h"
#include "imaging/EroDilaFilter.h"
#include "imaging/HotPixelFilter.h"
#include "imaging/MedianAdaptiveFilter.h"
#include "imaging/MedianFilter.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The median, erosion and dilation, hot-pixel, adaptive-median and denoise
// filters on a 4096 x 4096 plane (64 MiB), beside OpenCV's medianBlur, erode
// and dilate (float planes; square windows, edges replicated for the
// morphology) and std::memcpy of the plane. Arguments: the window size or
// kernel, then 0 for one thread or 1 for all (the multithreading switch, and
// OpenCV's own thread count). Bytes processed count one plane per pass, so the
// rates compare directly; times are wall-clock.

namespace {

// A sky-like frame, not the shared uniform one: the repairs and the denoise
// act on a noisy background with a few hot pixels.
struct TImages
{
    // No benchmark here writes to this image, so the order in which they run does not change their
    // input.
    ov::TAImage Source;
    ov::TAImage Dest;
    TImages()
    {
        Source.Resize(kBenchSide, kBenchSide, false);
        Dest.Resize(kBenchSide, kBenchSide, false);
        // The fixed seed repeats the same frame at each start of the program, which keeps rates
        // from separate runs comparable.
        std::mt19937 gen(1);
        std::normal_distribution<float> noise(1000.0f, 30.0f);
        for (int64_t i = 0; i < kBenchCount; ++i)
            Source.Main->Data[i] = noise(gen);
        // The row length is no multiple of 997, so the hot pixels shift from row to row instead of
        // forming columns: row 0 has them at 0, 997, 1994, 2991 and 3988, row 1 starts at 4985 -
        // 4096 = 889.
        for (int64_t i = 0; i < kBenchCount; i += 997)
            Source.Main->Data[i] = 20000.0f;
    }
};

TImages& Images()
{
    // Built by the first caller, ahead of its timing loop, and kept until the program ends.
    static TImages images;
    return images;
}

void CountPlane(benchmark::State& state)
{
    // A pass counts 16777216 samples of 4 bytes, although a filter reads one plane and writes
    // another.
    state.SetBytesProcessed(state.iterations() * kBenchCount * static_cast<int64_t>(sizeof(float)));
}

void BM_Memcpy(benchmark::State& state)
{
    MemcpyFloats(state, kBenchCount);
}

void BM_Median(benchmark::State& state)
{
    // Must live until the loop has ended, hence a named object and not a temporary.
    const TThreadSwitch threads(state.range(1) != 0);
    TImages& images = Images();
    for (auto _ : state) {
        ov::MedianFilterBW(*images.Dest.Main, *images.Source.Main, static_cast<int32_t>(state.range(0)),
                           false, false);
        // Makes the compiler treat the written plane as observed, so the stores cannot be dropped.
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_MedianDisc(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    TImages& images = Images();
    for (auto _ : state) {
        // Only the fourth argument differs from BM_Median. The disc has no peer below, since
        // medianBlur works on square windows.
        ov::MedianFilterBW(*images.Dest.Main, *images.Source.Main, static_cast<int32_t>(state.range(0)), true,
                           false);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

// The loop behind the three morphology benchmarks, which differ only in the two flags they pass.
void EroDila(benchmark::State& state, bool erosion, bool disc)
{
    const TThreadSwitch threads(state.range(1) != 0);
    TImages& images = Images();
    for (auto _ : state) {
        ov::EroDilaFilterBW(*images.Dest.Main, *images.Source.Main, static_cast<int32_t>(state.range(0)),
                            erosion, disc);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_Erosion(benchmark::State& state)
{
    EroDila(state, true, false);
}

void BM_Dilation(benchmark::State& state)
{
    EroDila(state, false, false);
}

void BM_ErosionDisc(benchmark::State& state)
{
    EroDila(state, true, true);
}

// Strength 50 with the vector form, the way the colour wrappers choose it.
template <class Filter> void Repair(benchmark::State& state, Filter filter)
{
    // The switch is argument 0 here, because these filters take no window size.
    const TThreadSwitch threads(state.range(0) != 0);
    TImages& images = Images();
    for (auto _ : state) {
        // Whatever is passed as the filter must accept destination, source, a float and a bool in
        // this order.
        filter(*images.Dest.Main, *images.Source.Main, 50.0f, true);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_AdaptiveMedian(benchmark::State& state)
{
    Repair(state, ov::MedianAdaptiveFilterBW);
}

void BM_HotPixelPlain(benchmark::State& state)
{
    Repair(state, ov::HotPixelPlainFilterBW);
}

void BM_HotPixelBayer(benchmark::State& state)
{
    Repair(state, ov::HotPixelBayerFilterBW);
}

// In place on the calling thread; every pass repairs the same copy again.
void BM_HotPixelQuick(benchmark::State& state)
{
    TImages& images = Images();
    for (auto _ : state) {
        // The filter repairs Dest in place, so without a fresh copy the second pass would find the
        // hot pixels already gone and time different work. The pause keeps the copy out of the
        // result.
        state.PauseTiming();
        images.Source.CopyPixelsTo(images.Dest);
        state.ResumeTiming();
        ov::HotPixelQuickFilter(images.Dest, 50.0f);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_Denoise(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    TImages& images = Images();
    for (auto _ : state) {
        // Only the kernel argument varies between runs; the other settings stay fixed so that the
        // rates differ by kernel and threads alone.
        ov::DenoiseFilterBW(*images.Dest.Main, *images.Source.Main, 2.0f, 1.0f,
                            static_cast<int32_t>(state.range(0)), false, false, false);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

// Registers each size with both thread settings: {3, 5} gives the runs 3/0, 3/1, 5/0 and 5/1.
void SizeArgs(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> sizes)
{
    for (const int64_t n : sizes) {
        for (const int64_t all : {0, 1})
            b->Args({n, all});
    }
}

void MedianArgs(benchmark::internal::Benchmark* b)
{
    // The OpenCV peer uses this list too, and medianBlur accepts float planes only for windows of
    // 3 and 5.
    SizeArgs(b, {3, 5});
}

void MorphologyArgs(benchmark::internal::Benchmark* b)
{
    // Odd sizes give the window a centre pixel; OpenCvMorphology builds its kernel from the same
    // values.
    SizeArgs(b, {3, 9, 25, 49});
}

void DenoiseArgs(benchmark::internal::Benchmark* b)
{
    SizeArgs(b, {1, 2, 3});
}

void ThreadArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(0)->Arg(1);
}

// Wall-clock time is needed because the calling thread's CPU time would leave out work done on
// other threads.
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Median)->Apply(MedianArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MedianDisc)->Apply(MedianArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Erosion)->Apply(MorphologyArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dilation)->Apply(MorphologyArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ErosionDisc)->Apply(MorphologyArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AdaptiveMedian)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HotPixelPlain)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HotPixelBayer)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HotPixelQuick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Denoise)->Apply(DenoiseArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

void BM_OpenCvMedian(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(1) != 0);
    TImages& images = Images();
    const cv::Mat source = WrapPlane(*images.Source.Main);
    // OpenCV keeps an output matrix whose size and type already fit, so the passes do not each
    // allocate a plane.
    cv::Mat dest = WrapPlane(*images.Dest.Main);
    for (auto _ : state) {
        cv::medianBlur(source, dest, static_cast<int>(state.range(0)));
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void OpenCvMorphology(benchmark::State& state, bool erosion)
{
    const TOpenCvThreads threads(state.range(1) != 0);
    TImages& images = Images();
    const cv::Mat source = WrapPlane(*images.Source.Main);
    cv::Mat dest = WrapPlane(*images.Dest.Main);
    const int n = static_cast<int>(state.range(0));
    // Built once, outside the timing.
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(n, n));
    for (auto _ : state) {
        // The anchor (-1, -1) means the kernel's centre, and 1 is a single pass. The border is
        // named because OpenCV's default for morphology is a constant one, which would treat the
        // edges differently.
        if (erosion)
            cv::erode(source, dest, kernel, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        else
            cv::dilate(source, dest, kernel, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_OpenCvErode(benchmark::State& state)
{
    OpenCvMorphology(state, true);
}

void BM_OpenCvDilate(benchmark::State& state)
{
    OpenCvMorphology(state, false);
}

BENCHMARK(BM_OpenCvMedian)->Apply(MedianArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvErode)->Apply(MorphologyArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvDilate)->Apply(MorphologyArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
