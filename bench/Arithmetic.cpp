#include "base/image/TBWImage.h"
#include "platform/Processor.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/core.hpp>
#endif

// Whole-plane arithmetic and the 16-bit sample conversion on a 4096 x 4096
// plane (64 MiB of floats, far beyond the caches), beside OpenCV's matching
// operations on the same data and std::memcpy of one plane: memory bandwidth
// is the floor. Bytes processed count one plane per pass for every entry so
// that the rates compare directly; times are wall-clock. The plane
// operations run with the multithreading switch on (argument 1) and off (0).

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kCount = kSide * kSide;

void FillRandom(float* p, int64_t n, uint32_t seed, float lo, float hi)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> values(lo, hi);
    for (int64_t i = 0; i < n; ++i)
        p[i] = values(gen);
}

ov::TBWImage& Plane()
{
    static ov::TBWImage plane;
    static bool ready = false;
    if (!ready) {
        plane.SetSize(kSide, kSide);
        FillRandom(plane.Data, kCount, 1, 0.0f, 65535.0f);
        ready = true;
    }
    return plane;
}

// The second operand: a flat around 1 with a few pixels at or below the threshold.
ov::TBWImage& Flat()
{
    static ov::TBWImage plane;
    static bool ready = false;
    if (!ready) {
        plane.SetSize(kSide, kSide);
        FillRandom(plane.Data, kCount, 2, 0.5f, 1.5f);
        for (int64_t i = 0; i < kCount; i += 1009)
            plane.Data[i] = 0.0f;
        ready = true;
    }
    return plane;
}

// The flat's inverse (0 where the flat is 0): dividing by the flat and then by
// this keeps the plane's values where they were, so repeated passes never
// drift into infinities or denormal numbers.
ov::TBWImage& InverseFlat()
{
    static ov::TBWImage plane;
    static bool ready = false;
    if (!ready) {
        const ov::TBWImage& flat = Flat();
        plane.SetSize(kSide, kSide);
        for (int64_t i = 0; i < kCount; ++i)
            plane.Data[i] = flat.Data[i] == 0.0f ? 0.0f : 1.0f / flat.Data[i];
        ready = true;
    }
    return plane;
}

const std::vector<uint16_t>& Samples()
{
    static const std::vector<uint16_t> samples = [] {
        std::vector<uint16_t> s(kCount);
        std::mt19937 gen(3);
        for (uint16_t& v : s)
            v = static_cast<uint16_t>(gen());
        return s;
    }();
    return samples;
}

// Sets the multithreading switch from the benchmark's argument for its run.
void CountBytes(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kCount) * sizeof(float));
}

void BM_Memcpy(benchmark::State& state)
{
    static std::vector<float> target(kCount);
    const float* source = Plane().Data;
    for (auto _ : state) {
        std::memcpy(target.data(), source, sizeof(float) * kCount);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_AddImage(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    ov::TBWImage& p = Plane();
    const ov::TBWImage& q = Flat();
    for (auto _ : state) {
        p.AddImage(q);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_DivideImage(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    ov::TBWImage& p = Plane();
    ov::TBWImage* flats[2] = {&Flat(), &InverseFlat()};
    int64_t k = 0;
    for (auto _ : state) {
        p.DivideImage(*flats[k++ & 1], 1.0);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_MultiplyAdd(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    ov::TBWImage& p = Plane();
    for (auto _ : state) {
        p.MultiplyAdd(0.5, 16384.0);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

// Each pass needs the samples at the start of the storage again; the copy is
// not timed.
void BM_ConvertUInt16(benchmark::State& state)
{
    ov::TBWImage& p = Plane();
    const std::vector<uint16_t>& samples = Samples();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(p.Data, samples.data(), samples.size() * sizeof(uint16_t));
        state.ResumeTiming();
        p.ConvertUInt16(false);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DivideImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MultiplyAdd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertUInt16)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

void BM_OpenCvAdd(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(0) != 0);
    cv::Mat p = WrapPlane(Plane());
    const cv::Mat q = WrapPlane(Flat());
    for (auto _ : state) {
        cv::add(p, q, p);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_OpenCvDivide(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(0) != 0);
    cv::Mat p = WrapPlane(Plane());
    const cv::Mat flats[2] = {WrapPlane(Flat()), WrapPlane(InverseFlat())};
    int64_t k = 0;
    for (auto _ : state) {
        cv::divide(p, flats[k++ & 1], p, 1.0);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_OpenCvScaleAdd(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(0) != 0);
    cv::Mat p = WrapPlane(Plane());
    for (auto _ : state) {
        p.convertTo(p, CV_32F, 0.5, 16384.0);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

// Out of place, as OpenCV has no in-place widening conversion.
void BM_OpenCvConvertUInt16(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(0) != 0);
    const cv::Mat samples(kSide, kSide, CV_16U, const_cast<uint16_t*>(Samples().data()));
    cv::Mat target = WrapPlane(Plane());
    for (auto _ : state) {
        samples.convertTo(target, CV_32F);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

BENCHMARK(BM_OpenCvAdd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvDivide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvScaleAdd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvConvertUInt16)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
