#include "base/image/TAImage.h"
#include "imaging/Binning.h"
#include "imaging/ImageShift.h"
#include "imaging/Resize.h"
#include "imaging/RotoTranScale.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <random>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The geometric operations on a 4096 x 4096 float plane beside OpenCV's
// warpAffine (bilinear), resize (bilinear, bicubic, Lanczos, area) and
// rotate, and std::memcpy of the plane: a shift by (0.37, -1.62), a turn by
// 13 degrees, resizes by 0.5 and 1.7, a 2 x 2 binning and a quarter turn.
// OpenCV's resize aligns the grids at the image centres and its warps
// quantise the weights to 1/32 pixel, so only the times compare. The last
// argument is 0 for one thread, 1 for all (the multithreading switch, and
// OpenCV's own thread count); times are wall-clock, bytes processed count one
// source plane per pass.

namespace {

constexpr int32_t kSide = 4096;
constexpr int64_t kCount = int64_t{kSide} * kSide;
constexpr double kAngle = 13.0;
constexpr double kShiftX = 0.37;
constexpr double kShiftY = -1.62;

ov::TAImage& Source()
{
    static ov::TAImage image;
    if (image.Width() != kSide) {
        image.Resize(kSide, kSide, false);
        std::mt19937 gen(1);
        std::uniform_real_distribution<float> values(0.0f, 65535.0f);
        for (int64_t i = 0; i < kCount; ++i)
            image.Main->Data[i] = values(gen);
    }
    return image;
}

// A destination image of W x H, made once per size.
ov::TAImage& Dest(int32_t w, int32_t h)
{
    static std::map<std::pair<int32_t, int32_t>, std::unique_ptr<ov::TAImage>> images;
    auto& image = images[{w, h}];
    if (!image) {
        image = std::make_unique<ov::TAImage>();
        image->Resize(w, h, false);
    }
    return *image;
}

void CountPlane(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * kCount * static_cast<int64_t>(sizeof(float)));
}

// The scale of a resize argument: 50 for 0.5, 170 for 1.7.
int32_t ScaledSide(int64_t percent)
{
    return static_cast<int32_t>(kSide * percent / 100);
}

void BM_Memcpy(benchmark::State& state)
{
    MemcpyFloats(state, kCount);
}

void BM_Shift(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    ov::TAImage& dest = Dest(kSide, kSide);
    for (auto _ : state) {
        ov::ShiftFast2BW(*dest.Main, *Source().Main, kShiftX, kShiftY);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_Rotate(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    ov::TAImage& dest = Dest(kSide, kSide);
    for (auto _ : state) {
        dest.RotoTranScale(&Source(), 0.0f, 0.0f,
                           static_cast<float>(std::sin(kAngle * std::numbers::pi / 180)),
                           static_cast<float>(std::cos(kAngle * std::numbers::pi / 180)), false, true);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

// Arguments: method, scale in percent, all threads.
void BM_Resize(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(2) != 0);
    const int32_t side = ScaledSide(state.range(1));
    ov::TAImage& dest = Dest(side, side);
    for (auto _ : state) {
        dest.ResizeInto(Source(), static_cast<int32_t>(state.range(0)), 3, false, 0);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_Bin2x2(benchmark::State& state)
{
    ov::TAImage& dest = Dest(kSide / 2, kSide / 2);
    for (auto _ : state) {
        ov::BinPlane(*dest.Main, *Source().Main, 2, true);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_Rotate90(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    ov::TAImage& dest = Dest(kSide, kSide);
    for (auto _ : state) {
        dest.Rotate90Into(Source(), true, false);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void ThreadArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t all : {0, 1})
        b->Args({all});
}

// Bilinear, bicubic and Lanczos at 0.5 and 1.7.
void ResizeArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t method : {ov::kResizeBilinear, ov::kResizeBicubic, ov::kResizeLanczos})
        for (const int64_t percent : {50, 170})
            for (const int64_t all : {0, 1})
                b->Args({method, percent, all});
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Shift)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resize)->Apply(ResizeArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bin2x2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate90)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

// The map of our similarity: destination (x, y) reads the source at
// (TX + C x + S y, TY - S x + C y).
void OpenCvWarp(benchmark::State& state, double tx, double ty, double s, double c)
{
    const TOpenCvThreads threads(state.range(0) != 0);
    const cv::Mat source = WrapPlane(*Source().Main);
    cv::Mat dest = WrapPlane(*Dest(kSide, kSide).Main);
    const cv::Mat m = (cv::Mat_<double>(2, 3) << c, s, tx, -s, c, ty);
    for (auto _ : state) {
        cv::warpAffine(source, dest, m, dest.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                       cv::BORDER_CONSTANT);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_OpenCvShift(benchmark::State& state)
{
    OpenCvWarp(state, -kShiftX, -kShiftY, 0.0, 1.0);
}

void BM_OpenCvRotate(benchmark::State& state)
{
    OpenCvWarp(state, 0.0, 0.0, std::sin(kAngle * std::numbers::pi / 180),
               std::cos(kAngle * std::numbers::pi / 180));
}

// Arguments: OpenCV interpolation, scale in percent, all threads.
void BM_OpenCvResize(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(2) != 0);
    const int32_t side = ScaledSide(state.range(1));
    const cv::Mat source = WrapPlane(*Source().Main);
    cv::Mat dest = WrapPlane(*Dest(side, side).Main);
    for (auto _ : state) {
        cv::resize(source, dest, dest.size(), 0, 0, static_cast<int>(state.range(0)));
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void OpenCvResizeArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t method : {cv::INTER_LINEAR, cv::INTER_CUBIC, cv::INTER_LANCZOS4, cv::INTER_AREA})
        for (const int64_t percent : {50, 170})
            for (const int64_t all : {0, 1})
                b->Args({method, percent, all});
}

void BM_OpenCvRotate90(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(0) != 0);
    const cv::Mat source = WrapPlane(*Source().Main);
    cv::Mat dest = WrapPlane(*Dest(kSide, kSide).Main);
    for (auto _ : state) {
        cv::rotate(source, dest, cv::ROTATE_90_CLOCKWISE);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

BENCHMARK(BM_OpenCvShift)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvRotate)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvResize)->Apply(OpenCvResizeArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvRotate90)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
