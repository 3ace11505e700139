/*
 * Measures the speed of whole-plane statistics and of sampled background estimates on synthetic
 * skies. The frames are built on first use and kept for the whole run. The whole-plane benchmarks
 * take their planes from one square colour frame, which the OpenCV matrices wrap as well, and
 * report bytes per second through CountBytes, so their rates stand directly beside memcpy. The
 * sampled estimates use two frames of their own and report time only, as the two sizes are meant
 * to cost the same.
 */
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "platform/Processor.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#ifdef ORVETICA_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

// Whole-plane statistics of a 4096 x 4096 frame (64 MiB a plane, far beyond
// the caches), mono (the main plane) and colour (all three planes), beside
// memcpy of the same bytes and OpenCV's meanStdDev, minMaxLoc and calcHist on
// the same planes. Arguments: planes (1 or 3), then multithreading (1 on,
// 0 off) for the program's own passes.
//
// The sampled estimates run on an 8000 x 6000 and an 800 x 600 frame: their
// cost must not grow with the image.

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kBins = 65536;
// 64-bit, since the product with planes and iterations passes 2^31 at only 32 planes.
constexpr int64_t kPlaneBytes = static_cast<int64_t>(kSide) * kSide * sizeof(float);

void FillSky(ov::TBWImage& p, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> noise(1000.0f, 30.0f);
    std::uniform_real_distribution<float> star(0.0f, 60000.0f);
    // About 1 % of the pixels are bright. 97 does not divide the width, so they shift from row to
    // row instead of forming columns: in a row of 4096 they start at column 0, in the next at
    // column 75.
    for (int32_t i = 0; i < p.Count; ++i)
        p.Data[i] = (i % 97 == 0) ? star(gen) : noise(gen);
}

// The colour frame; mono runs use its main plane.
ov::TAImage& Frame()
{
    static std::unique_ptr<ov::TAImage> image = [] {
        auto im = std::make_unique<ov::TAImage>();
        im->Resize(kSide, kSide, true);
        FillSky(*im->Main, 1);
        FillSky(*im->Red, 2);
        FillSky(*im->Blue, 3);
        return im;
    }();
    return *image;
}

// The pointers belong to the static frame and stay valid for the run. Any count other than 1 gives
// all three planes.
std::vector<ov::TBWImage*> Planes(int64_t count)
{
    ov::TAImage& f = Frame();
    if (count == 1) return {f.Main.get()};
    return {f.Main.get(), f.Red.get(), f.Blue.get()};
}

void CountBytes(benchmark::State& state)
{
    // Argument 0 must be the number of planes in each benchmark that calls this. For memcpy the
    // bytes count once, not as read plus written.
    state.SetBytesProcessed(state.iterations() * state.range(0) * kPlaneBytes);
}

void BM_Memcpy(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(state.range(0) * kPlaneBytes);
    // Filling both buffers touches their memory beforehand, so the loop does not time the first
    // page accesses.
    std::vector<char> src(bytes, 1), dst(bytes, 0);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_Sum(benchmark::State& state)
{
    const auto planes = Planes(state.range(0));
    TThreadSwitch mt(state.range(1) != 0);
    for (auto _ : state) {
        for (ov::TBWImage* p : planes)
            benchmark::DoNotOptimize(p->Sum());
    }
    CountBytes(state);
}

void BM_SumAndStdDev(benchmark::State& state)
{
    const auto planes = Planes(state.range(0));
    TThreadSwitch mt(state.range(1) != 0);
    for (auto _ : state) {
        for (ov::TBWImage* p : planes)
            benchmark::DoNotOptimize(p->SumAndStdDev());
    }
    CountBytes(state);
}

void BM_GetMinMax(benchmark::State& state)
{
    const auto planes = Planes(state.range(0));
    TThreadSwitch mt(state.range(1) != 0);
    for (auto _ : state) {
        for (ov::TBWImage* p : planes)
            benchmark::DoNotOptimize(p->GetMinMax(true));
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_Histogram(benchmark::State& state)
{
    const auto planes = Planes(state.range(0));
    TThreadSwitch mt(state.range(1) != 0);
    // Allocated once and used again for every plane, so the loop times no allocation here.
    std::vector<uint32_t> bins(kBins + 2);
    for (auto _ : state) {
        for (ov::TBWImage* p : planes)
            p->Histogram(bins, kBins, 0.0f, 65535.0f, true, true);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

// The sampled estimates: Arg is the side of the frame / 100 (8000 x 6000 or 800 x 600).
ov::TBWImage& SampledFrame(int64_t hundreds)
{
    static std::unique_ptr<ov::TBWImage> large, small;
    // There are just two slots: every argument from 80 up shares the large one, and the first call
    // fixes its size. Argument 80 gives 8000 x 6000, 8 gives 800 x 600.
    std::unique_ptr<ov::TBWImage>& p = hundreds >= 80 ? large : small;
    if (!p) {
        p = std::make_unique<ov::TBWImage>();
        p->SetSize(static_cast<int32_t>(hundreds * 100), static_cast<int32_t>(hundreds * 75));
        FillSky(*p, 4);
    }
    return *p;
}

void BM_EstimateBackground(benchmark::State& state)
{
    ov::TBWImage& p = SampledFrame(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.EstimateBackground());
}

void BM_BackgroundAndNoise(benchmark::State& state)
{
    ov::TBWImage& p = SampledFrame(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.BackgroundAndNoise());
}

#ifdef ORVETICA_BENCH_OPENCV
std::vector<cv::Mat> Mats(int64_t count)
{
    std::vector<cv::Mat> m;
    // These matrices wrap the planes without copying, rows (height) first, so they are valid only
    // while the frame keeps its buffers.
    for (ov::TBWImage* p : Planes(count))
        m.emplace_back(p->Height, p->Width, CV_32F, p->Data);
    return m;
}

void BM_CvMeanStdDev(benchmark::State& state)
{
    const auto mats = Mats(state.range(0));
    for (auto _ : state) {
        // There is no TThreadSwitch here: OpenCV runs with its own thread setting.
        for (const cv::Mat& m : mats) {
            cv::Scalar mean, sd;
            cv::meanStdDev(m, mean, sd);
            benchmark::DoNotOptimize(mean);
            benchmark::DoNotOptimize(sd);
        }
    }
    CountBytes(state);
}

void BM_CvMinMaxLoc(benchmark::State& state)
{
    const auto mats = Mats(state.range(0));
    for (auto _ : state) {
        for (const cv::Mat& m : mats) {
            double lo = 0, hi = 0;
            cv::minMaxLoc(m, &lo, &hi);
            benchmark::DoNotOptimize(lo);
            benchmark::DoNotOptimize(hi);
        }
    }
    CountBytes(state);
}

void BM_CvCalcHist(benchmark::State& state)
{
    const auto mats = Mats(state.range(0));
    const int channels[] = {0};
    const int size[] = {kBins};
    // OpenCV excludes the upper limit, so 65536 bins up to 65536 are exactly one unit wide and
    // 65535 falls in the last.
    const float range[] = {0.0f, 65536.0f};
    const float* ranges[] = {range};
    cv::Mat hist;
    for (auto _ : state) {
        for (const cv::Mat& m : mats)
            cv::calcHist(&m, 1, channels, cv::Mat(), hist, 1, size, ranges);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

BENCHMARK(BM_CvMeanStdDev)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvMinMaxLoc)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvCalcHist)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
#endif

// Planes first, then multithreading, in the order the benchmarks read them; the product gives four
// runs each. It must stand above the registrations, which read it during static initialization,
// and that runs in order of definition.
const std::vector<std::vector<int64_t>> kPassArgs = {{1, 3}, {1, 0}};

BENCHMARK(BM_Memcpy)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sum)->ArgsProduct(kPassArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumAndStdDev)->ArgsProduct(kPassArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetMinMax)->ArgsProduct(kPassArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Histogram)->ArgsProduct(kPassArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimateBackground)->Arg(80)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackgroundAndNoise)->Arg(80)->Arg(8)->Unit(benchmark::kMicrosecond);

} // namespace
