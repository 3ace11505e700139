#include "base/image/TBWImage.h"
#include "imaging/SpectrumImages.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#if defined(ORVETICA_BENCH_FFTW)
#include <fftw3.h>
#endif

// The forward spectrum image of 512 x 512 and 1000 x 1000 images (planes two
// rows taller) beside FFTW's single-precision two-dimensional real transform
// of the same data. The spectrum images are direct sums by design, so the
// figure to read is the rate of complex multiply-adds ("CMAD/ns", of all
// threads together), against the cost FFTW has for the same answer.
// Arguments: side, then 0 for one thread or 1 for all.

namespace {

void FillRandom(ov::TBWImage& p)
{
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> values(0.0f, 1000.0f);
    for (int32_t i = 0; i < p.Count; ++i)
        p.Data[i] = values(gen);
}

// The multiply-adds of a forward transform: (N/2 + 1) bins of N/2 - 1 terms
// per column, W/2 pairs of bins of W terms per row pair (W even).
double MultiplyAdds(int64_t w, int64_t n)
{
    return static_cast<double>(w * (n / 2 + 1) * (n / 2 - 1) + (n / 2 + 1) * (w / 2) * w);
}

void BM_ImageToFFT(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    const auto side = static_cast<int32_t>(state.range(0));
    ov::TBWImage plane;
    plane.SetSize(side, side + 2);
    FillRandom(plane);
    for (auto _ : state) {
        ov::ImageToFFTBW(plane);
        benchmark::ClobberMemory();
    }
    state.counters["CMAD/ns"] =
        benchmark::Counter(MultiplyAdds(side, side) / 1e9, benchmark::Counter::kIsIterationInvariantRate);
}

void SideArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t side : {512, 1000}) {
        for (const int64_t all : {0, 1})
            b->Args({side, all});
    }
}

BENCHMARK(BM_ImageToFFT)->Apply(SideArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_FFTW)

void BM_FftwRealForward2D(benchmark::State& state)
{
    const auto side = static_cast<int>(state.range(0));
    float* in = fftwf_alloc_real(static_cast<size_t>(side) * side);
    fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(side) * (side / 2 + 1));
    fftwf_plan plan = fftwf_plan_dft_r2c_2d(side, side, in, out, FFTW_MEASURE);
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> values(0.0f, 1000.0f);
    for (int i = 0; i < side * side; ++i)
        in[i] = values(gen);
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}

BENCHMARK(BM_FftwRealForward2D)->Arg(512)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
