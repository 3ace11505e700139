#include "base/image/TAImage.h"
#include "imaging/DDPFilter.h"
#include "imaging/ScaleTrFunc.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/core.hpp>
#endif

// Writing the display stretch into a 4096 x 4096 plane (64 MiB) with the
// linear, a power (kind 7, exponent 2^0.7) and a table curve (the custom curve, 1002), beside
// OpenCV's convertTo (a linear map without the clamp) and pow (the power
// alone), and std::memcpy of one plane; digital development of a mono and a
// colour image beside the same memcpy. Argument: 0 for one thread, 1 for all
// (the stretch takes at most four; OpenCV its own count). The stretch works in
// place: each pass starts from a fresh copy of the source, made outside the
// timing. Bytes processed count one plane per pass and plane.

namespace {

constexpr int32_t kSide = kBenchSide;
constexpr int64_t kCount = kBenchCount;

// Levels 1000 .. 60000 on the source; the destination is the working copy.
struct TImages : TImagePair
{
    explicit TImages(bool color) : TImagePair(kSide, color)
    {
        Source.SetLevels(1000.0f, 60000.0f, 0);
        Source.CopyPixelsTo(Dest);
    }
};

TImages& Images(bool color)
{
    static TImages mono(false);
    static TImages colour(true);
    return color ? colour : mono;
}

void CountPlanes(benchmark::State& state, int64_t planes)
{
    state.SetBytesProcessed(state.iterations() * planes * kCount * static_cast<int64_t>(sizeof(float)));
}

void BM_Memcpy(benchmark::State& state)
{
    MemcpyFloats(state, kCount);
}

void Stretch(benchmark::State& state, int32_t kind)
{
    const TThreadSwitch threads(state.range(0) != 0);
    TImages& images = Images(false);
    ov::TAVisu visu;
    visu.BuildLut(*images.Source.Main, 1000.0f, 60000.0f, kind);
    for (auto _ : state) {
        state.PauseTiming();
        images.Source.Main->CopyDataTo(*images.Dest.Main);
        state.ResumeTiming();
        ov::ScaleTrFuncBW(*images.Dest.Main, visu, 65535.0);
        benchmark::ClobberMemory();
    }
    CountPlanes(state, 1);
}

void BM_StretchLinear(benchmark::State& state)
{
    Stretch(state, 0);
}

void BM_StretchPower(benchmark::State& state)
{
    Stretch(state, 7);
}

void BM_StretchTable(benchmark::State& state)
{
    Stretch(state, ov::TAVisu::kCurveCustom);
}

void Develop(benchmark::State& state, bool color)
{
    const TThreadSwitch threads(state.range(0) != 0);
    TImages& images = Images(color);
    for (auto _ : state) {
        ov::DDPFilter(images.Dest, &images.Source, ov::TDDPParams{});
        benchmark::ClobberMemory();
    }
    CountPlanes(state, color ? 3 : 1);
}

void BM_DDPMono(benchmark::State& state)
{
    Develop(state, false);
}

void BM_DDPColor(benchmark::State& state)
{
    Develop(state, true);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StretchLinear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StretchPower)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StretchTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DDPMono)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DDPColor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

template <class OpFn> void OpenCvInPlace(benchmark::State& state, OpFn op)
{
    const TOpenCvThreads threads(state.range(0) != 0);
    TImages& images = Images(false);
    cv::Mat work = WrapPlane(*images.Dest.Main);
    for (auto _ : state) {
        state.PauseTiming();
        images.Source.Main->CopyDataTo(*images.Dest.Main);
        state.ResumeTiming();
        op(work);
        benchmark::ClobberMemory();
    }
    CountPlanes(state, 1);
}

void BM_OpenCvConvertTo(benchmark::State& state)
{
    OpenCvInPlace(state,
                  [](cv::Mat& m) { m.convertTo(m, CV_32F, 65535.0 / 59000.0, -1000.0 * 65535.0 / 59000.0); });
}

void BM_OpenCvPow(benchmark::State& state)
{
    OpenCvInPlace(state, [](cv::Mat& m) { cv::pow(m, std::exp2(0.7), m); });
}

BENCHMARK(BM_OpenCvConvertTo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvPow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
