/*
 * Times edge and gradient operators on one shared set of planes, with the OpenCV counterparts
 * compiled in only when ORVETICA_BENCH_OPENCV is defined. Each benchmark sets its threading first,
 * fetches the set through Planes(), runs its operator from Source into Dest and ends with
 * CountPlane, so the rates compare directly. Dest is overwritten by one benchmark after another,
 * so nothing may rely on what it holds between runs. The bodies read the thread choice from
 * range(1), which the registrations must therefore supply.
 */
#include "imaging/EdgeFilters.h"
#include "base/image/TAImage.h"
#include "imaging/GradientFilter.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The edge operators and the directional gradient on a 4096 x 4096 plane
// beside OpenCV doing the same work its own way: Sobel (width 1 and 5) beside
// two cv::Sobel and cv::magnitude (after cv::GaussianBlur with the same sigma
// for 5), Freeman beside eight cv::filter2D and their maximum, the fractional
// gradient beside cv::warpAffine of the shift and cv::subtract. Arguments:
// the width (Sobel) and 0 for one thread or 1 for all (the multithreading
// switch, and OpenCV's own thread count). Bytes processed count one plane.

namespace {

constexpr int64_t kCount = kBenchCount;
constexpr double kShiftX = 2.3;
constexpr double kShiftY = -1.6;

struct TPlanes
{
    // Members are initialised in declaration order, so Images has to stay above Source and Dest,
    // which bind to parts of it. Only Work is an object of this struct; the rest are references.
    TImagePair& Images = BenchImages(false);
    ov::TAImage& Source = Images.Source;
    ov::TAImage& Dest = Images.Dest;
    ov::TBWImage Work;
    TPlanes() { Work.SetSize(kBenchSide, kBenchSide); }
};

// The set is built on the first call, which the benchmarks make before their timed loop, so the
// setup stays out of the measurements.
TPlanes& Planes()
{
    static TPlanes planes;
    return planes;
}

// One plane of floats counts per iteration, however many passes an operator makes: 4096 x 4096
// values give 67,108,864 bytes.
void CountPlane(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * kCount * static_cast<int64_t>(sizeof(float)));
}

void BM_Sobel(benchmark::State& state)
{
    // The switch must be a named object: it then lives until the function returns, while an
    // unnamed temporary would be gone before the loop starts.
    const TThreadSwitch threads(state.range(1) != 0);
    TPlanes& p = Planes();
    for (auto _ : state) {
        ov::SobelFilter(p.Dest, &p.Work, &p.Source, true, static_cast<double>(state.range(0)));
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_Freeman(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    TPlanes& p = Planes();
    for (auto _ : state) {
        ov::FreemanFilter(p.Dest, &p.Work, &p.Source, true, 1.0);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_FractionalGradient(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    TPlanes& p = Planes();
    for (auto _ : state) {
        ov::GradientFilterBW(*p.Dest.Main, *p.Source.Main, kShiftX, kShiftY, true);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void WidthArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t width : {1, 5}) {
        for (const int64_t all : {0, 1})
            b->Args({width, all});
    }
}

// The leading 1 only fills range(0), which these benchmarks do not read; it keeps the thread
// choice in range(1), as in WidthArgs.
void ThreadArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t all : {0, 1})
        b->Args({1, all});
}

// Rates are taken from wall-clock time, because the CPU time of the main thread alone would leave
// out work done on other threads.
BENCHMARK(BM_Sobel)->Apply(WidthArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Freeman)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FractionalGradient)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

void BM_OpenCvSobel(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(1) != 0);
    TPlanes& p = Planes();
    const cv::Mat source = WrapPlane(*p.Source.Main);
    cv::Mat dest = WrapPlane(*p.Dest.Main);
    cv::Mat blurred, dx, dy;
    // Width 1 gives 0.19, below the 0.2 limit, so the Sobel passes read the source directly; width
    // 5 gives 2.19 and goes through the blur first.
    const double sigma = static_cast<double>(state.range(0)) * 0.5 - 0.31;
    for (auto _ : state) {
        const cv::Mat* in = &source;
        if (sigma >= 0.2) {
            cv::GaussianBlur(source, blurred, cv::Size(0, 0), sigma, sigma, cv::BORDER_REFLECT_101);
            in = &blurred;
        }
        cv::Sobel(*in, dx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REFLECT_101);
        cv::Sobel(*in, dy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REFLECT_101);
        cv::magnitude(dx, dy, dest);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_OpenCvCompass(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(1) != 0);
    TPlanes& p = Planes();
    const cv::Mat source = WrapPlane(*p.Source.Main);
    cv::Mat dest = WrapPlane(*p.Dest.Main);
    // The eight Freeman masks: -2 on three neighbours of the ring, 2 on the
    // other five, -4 in the centre.
    const int ring[8][2] = {{0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}, {0, 1}};
    cv::Mat kernels[8];
    for (int k = 0; k < 8; ++k) {
        kernels[k] = cv::Mat(3, 3, CV_32F, cv::Scalar(2.0f));
        kernels[k].at<float>(1, 1) = -4.0f;
        // Mask k puts -2 on three consecutive ring cells, wrapping at the end: k = 7 takes entries
        // 7, 0 and 1. Ring entries are column then row, hence the swapped indices for at(). The
        // weights sum to 3 * -2 + 5 * 2 - 4 = 0, so a flat area gives no response.
        for (int i = 0; i < 3; ++i)
            kernels[k].at<float>(ring[(k + i) % 8][1], ring[(k + i) % 8][0]) = -2.0f;
    }
    cv::Mat response;
    for (auto _ : state) {
        cv::filter2D(source, dest, CV_32F, kernels[0], cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
        for (int k = 1; k < 8; ++k) {
            cv::filter2D(source, response, CV_32F, kernels[k], cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
            cv::max(dest, response, dest);
        }
        // The maximum can still be negative: a lone pixel of 1 on a zero background gives -4 under
        // all eight masks. Such values become 0.
        cv::max(dest, 0.0, dest);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_OpenCvShiftedDifference(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(1) != 0);
    TPlanes& p = Planes();
    const cv::Mat source = WrapPlane(*p.Source.Main);
    cv::Mat dest = WrapPlane(*p.Dest.Main);
    // warpAffine inverts this matrix, so the output at (x, y) samples the source at (x + 2.3, y -
    // 1.6).
    const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, -kShiftX, 0, 1, -kShiftY);
    cv::Mat shifted;
    for (auto _ : state) {
        cv::warpAffine(source, shifted, shift, source.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        cv::subtract(source, shifted, dest);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

BENCHMARK(BM_OpenCvSobel)->Apply(WidthArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvCompass)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvShiftedDifference)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
