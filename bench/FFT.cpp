#include "imaging/FFT.h"
#include "base/image/TBWImage.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#if defined(ORVETICA_BENCH_FFTW)
#include <fftw3.h>
#endif

// The two Fourier engines beside FFTW (plans made with FFTW_MEASURE outside
// the timed loop): a 16384-value real transform forward and back, as every
// tile of the 128-tile convolution takes it, and a 64 x 64 tile forward, its
// product with a kernel spectrum and the way back, one value at a time and in
// four lanes. Items processed are transforms (pairs of them for a round trip).

namespace {

constexpr int32_t kReal = 16384;

std::vector<double> RandomDoubles(int32_t n)
{
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = dist(gen);
    return v;
}

void BM_RealFFTRoundTrip(benchmark::State& state)
{
    int32_t ip[ov::kFFTScratchInts];
    std::vector<double> w(kReal / 2);
    ov::MakeTwiddleTable(kReal / 2, ip, w.data());
    std::vector<double> data = RandomDoubles(kReal);
    for (auto _ : state) {
        ov::RealFFT(kReal, 1, data.data(), ip, w.data());
        ov::RealFFT(kReal, -1, data.data(), ip, w.data());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealFFTRoundTrip);

void BM_RealFFTForward(benchmark::State& state)
{
    int32_t ip[ov::kFFTScratchInts];
    std::vector<double> w(kReal / 2);
    ov::MakeTwiddleTable(kReal / 2, ip, w.data());
    const std::vector<double> source = RandomDoubles(kReal);
    std::vector<double> data = source;
    for (auto _ : state) {
        ov::RealFFT(kReal, 1, data.data(), ip, w.data());
        benchmark::DoNotOptimize(data.data());
        state.PauseTiming();
        data = source;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealFFTForward);

// A tile and the spectrum of the kernel that gives the tile back (an impulse
// of 1/16384), both 64 x 66, so that the values stay put however often the
// loop runs.
struct TTilePlanes
{
    ov::TBWImage Tile;
    ov::TBWImage Kernel;
    TTilePlanes()
    {
        Tile.SetSize(ov::kTileSide, ov::kTileRows);
        Kernel.SetSize(ov::kTileSide, ov::kTileRows);
        std::mt19937 gen(2);
        std::uniform_real_distribution<float> dist(0.0f, 1.0f);
        for (int32_t i = 0; i < Tile.Count; ++i)
            Tile.Data[i] = dist(gen);
        Kernel.Fill(0.0f);
        Kernel.Data[0] = 1.0f / 16384.0f;
        ov::TileColumnsForward(Kernel, false);
        ov::TileRowsTransform(Kernel, false, false);
    }
};

void BM_TileConvolution(benchmark::State& state)
{
    const bool lanes = state.range(0) != 0;
    TTilePlanes p;
    for (auto _ : state) {
        ov::TileColumnsForward(p.Tile, lanes);
        ov::TileRowsTransform(p.Tile, false, lanes);
        ov::TileSpectrumMultiply(p.Tile, p.Kernel, lanes);
        ov::TileRowsTransform(p.Tile, true, lanes);
        ov::TileColumnsInverse(p.Tile, lanes);
        benchmark::DoNotOptimize(p.Tile.Data);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TileConvolution)->Arg(0)->Arg(1);

#if defined(ORVETICA_BENCH_FFTW)

void BM_FftwRealRoundTrip(benchmark::State& state)
{
    double* in = fftw_alloc_real(kReal);
    fftw_complex* out = fftw_alloc_complex(kReal / 2 + 1);
    fftw_plan forward = fftw_plan_dft_r2c_1d(kReal, in, out, FFTW_MEASURE);
    fftw_plan backward = fftw_plan_dft_c2r_1d(kReal, out, in, FFTW_MEASURE);
    const std::vector<double> source = RandomDoubles(kReal);
    std::copy(source.begin(), source.end(), in);
    const double scale = 1.0 / kReal;
    for (auto _ : state) {
        fftw_execute(forward);
        fftw_execute(backward);
        for (int32_t i = 0; i < kReal; ++i)
            in[i] *= scale;
        benchmark::DoNotOptimize(in);
    }
    state.SetItemsProcessed(state.iterations());
    fftw_destroy_plan(forward);
    fftw_destroy_plan(backward);
    fftw_free(out);
    fftw_free(in);
}
BENCHMARK(BM_FftwRealRoundTrip);

void BM_FftwRealForward(benchmark::State& state)
{
    double* in = fftw_alloc_real(kReal);
    fftw_complex* out = fftw_alloc_complex(kReal / 2 + 1);
    fftw_plan forward = fftw_plan_dft_r2c_1d(kReal, in, out, FFTW_MEASURE);
    const std::vector<double> source = RandomDoubles(kReal);
    std::copy(source.begin(), source.end(), in);
    for (auto _ : state) {
        fftw_execute(forward);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    fftw_destroy_plan(forward);
    fftw_free(out);
    fftw_free(in);
}
BENCHMARK(BM_FftwRealForward);

// The same tile work in single precision: r2c of 64 x 64, the product with a
// 64 x 33 kernel spectrum, c2r back into the tile.
void BM_FftwTileConvolution(benchmark::State& state)
{
    constexpr int32_t kSpectrum = 64 * 33;
    float* tile = fftwf_alloc_real(64 * 64);
    fftwf_complex* spectrum = fftwf_alloc_complex(kSpectrum);
    fftwf_complex* kernel = fftwf_alloc_complex(kSpectrum);
    fftwf_plan forward = fftwf_plan_dft_r2c_2d(64, 64, tile, spectrum, FFTW_MEASURE);
    fftwf_plan backward = fftwf_plan_dft_c2r_2d(64, 64, spectrum, tile, FFTW_MEASURE);
    TTilePlanes p;
    std::copy(p.Tile.Data, p.Tile.Data + 64 * 64, tile);
    for (int32_t i = 0; i < kSpectrum; ++i) {
        kernel[i][0] = 1.0f / 4096.0f;
        kernel[i][1] = 0.0f;
    }
    for (auto _ : state) {
        fftwf_execute(forward);
        for (int32_t i = 0; i < kSpectrum; ++i) {
            const float a = spectrum[i][0], b = spectrum[i][1];
            spectrum[i][0] = a * kernel[i][0] - b * kernel[i][1];
            spectrum[i][1] = a * kernel[i][1] + b * kernel[i][0];
        }
        fftwf_execute(backward);
        benchmark::DoNotOptimize(tile);
    }
    state.SetItemsProcessed(state.iterations());
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(backward);
    fftwf_free(kernel);
    fftwf_free(spectrum);
    fftwf_free(tile);
}
BENCHMARK(BM_FftwTileConvolution);

#endif

} // namespace
