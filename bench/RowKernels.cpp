/*
 * Times row kernels over one plane of 16,777,216 floats and reports bytes per second beside a
 * plain memcpy of the same plane. The benchmarks share two buffers built on first use: Source
 * supplies the random input and Target is the plane they write to. Target keeps what the previous
 * benchmark left in it, so a benchmark that needs known values there writes them first. Copies and
 * guard values are set before the timed loop, which holds the kernel call and the barriers that
 * stop the compiler from dropping its results.
 */
#include "base/image/RowKernels.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <new>
#include <random>
#include <vector>

// The row kernels over a whole 4096 x 4096 plane (64 MiB, far beyond the
// caches) against std::memcpy of the same bytes: memory bandwidth is the floor
// every one-pass kernel is measured against.

namespace {

constexpr int32_t kSide = 4096;
// 4096 * 4096 = 16,777,216 still fits the int32_t count that the kernels take.
constexpr int32_t kCount = kSide * kSide;
constexpr int32_t kBins = 65536;

// A plane-like buffer: 64-byte aligned, with the guard after the last value.
class TPlaneBuffer
{
public:
    TPlaneBuffer()
        : data_(static_cast<float*>(
              ::operator new[](sizeof(float) * (kCount + ov::kRowGuardFloats), std::align_val_t{64})))
    {
        // The fixed seed gives both buffers the same values in every run. Writing all kCount
        // floats also touches their pages before a copy is timed. The guard stays unset until
        // FillGuard.
        std::mt19937 gen(1);
        std::uniform_real_distribution<float> values(0.0f, 65535.0f);
        for (int32_t i = 0; i < kCount; ++i)
            data_[i] = values(gen);
    }
    // The buffer owns a raw allocation, so a copied object would free the same block twice.
    TPlaneBuffer(const TPlaneBuffer&) = delete;
    TPlaneBuffer& operator=(const TPlaneBuffer&) = delete;
    // Memory from the aligned operator new[] has to go back through the delete[] that takes the
    // same alignment.
    ~TPlaneBuffer() { ::operator delete[](data_, std::align_val_t{64}); }

    float* Data() { return data_; }
    void FillGuard(float v)
    {
        for (int32_t i = 0; i < ov::kRowGuardFloats; ++i)
            data_[kCount + i] = v;
    }

private:
    float* data_;
};

TPlaneBuffer& Source()
{
    static TPlaneBuffer plane;
    return plane;
}

TPlaneBuffer& Target()
{
    static TPlaneBuffer plane;
    return plane;
}

// Counts the plane once per pass, 67,108,864 bytes, even where a kernel both reads and writes it.
// The memcpy is counted the same way, so the rates divide directly.
void CountBytes(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kCount) * sizeof(float));
}

void BM_Memcpy(benchmark::State& state)
{
    float* src = Source().Data();
    float* dst = Target().Data();
    for (auto _ : state) {
        std::memcpy(dst, src, sizeof(float) * kCount);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_RowSumVec(benchmark::State& state)
{
    TPlaneBuffer& plane = Source();
    // Zeros add nothing to the sum if the kernel loads past the last value.
    plane.FillGuard(0.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(ov::RowSumVec(plane.Data(), kCount));
    CountBytes(state);
}

void BM_RowSumSquaresVec(benchmark::State& state)
{
    TPlaneBuffer& plane = Source();
    plane.FillGuard(0.0f);
    for (auto _ : state) {
        double sum = 0, squares = 0;
        ov::RowSumSquaresVec(plane.Data(), kCount, sum, squares);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(squares);
    }
    CountBytes(state);
}

template <void (*Kernel)(float*, int32_t, float&, float&)> void BM_MinMax(benchmark::State& state)
{
    TPlaneBuffer& plane = Target();
    std::memcpy(plane.Data(), Source().Data(), sizeof(float) * kCount);
    // Repeating the last value means that a read into the guard cannot bring in a new minimum or
    // maximum.
    plane.FillGuard(plane.Data()[kCount - 1]);
    for (auto _ : state) {
        float min = 0, max = 0;
        Kernel(plane.Data(), kCount, min, max);
        benchmark::DoNotOptimize(min);
        benchmark::DoNotOptimize(max);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

template <void (*Kernel)(float*, int32_t)> void BM_Round(benchmark::State& state)
{
    TPlaneBuffer& plane = Target();
    // Copied once and not per pass, so whatever the kernel writes back is the input of the next
    // pass.
    std::memcpy(plane.Data(), Source().Data(), sizeof(float) * kCount);
    plane.FillGuard(plane.Data()[kCount - 1]);
    for (auto _ : state) {
        Kernel(plane.Data(), kCount);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_RowHistogram(benchmark::State& state)
{
    std::vector<uint32_t> bins(kBins);
    // The scale is 65535 / (65535 - 0) = 1, one bin per unit of value.
    const float lo = 0.0f, hi = 65535.0f, scale = (kBins - 1) / (hi - lo);
    for (auto _ : state) {
        ov::RowHistogram(Source().Data(), bins.data(), kCount, scale, lo, hi);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_RowHistogramVec(benchmark::State& state)
{
    std::vector<uint32_t> bins(kBins);
    const float lo = 0.0f, hi = 65535.0f, scale = (kBins - 1) / (hi - lo);
    for (auto _ : state) {
        ov::RowHistogramVec(Source().Data(), bins.data(), kCount, ov::TRowHistogramParams{scale, lo, hi});
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_RowStretchRange(benchmark::State& state)
{
    for (auto _ : state) {
        ov::RowStretchRange(Target().Data(), Source().Data(), kCount, 1000.0, 60000.0);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_RowUnstretchRange(benchmark::State& state)
{
    ov::RowStretchRange(Target().Data(), Source().Data(), kCount, 1000.0, 60000.0);
    // The stretched values move to their own vector because Target becomes the destination, and
    // each pass must read the same input.
    std::vector<float> stretched(Target().Data(), Target().Data() + kCount);
    for (auto _ : state) {
        ov::RowUnstretchRange(Target().Data(), stretched.data(), kCount, 1000.0, 60000.0);
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowSumVec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowSumSquaresVec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinMax<ov::RowMinMax>)->Name("BM_RowMinMax")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinMax<ov::RowMinMaxVec>)->Name("BM_RowMinMaxVec")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinMax<ov::RowMinMaxRounded>)->Name("BM_RowMinMaxRounded")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinMax<ov::RowMinMaxRoundedVec>)->Name("BM_RowMinMaxRoundedVec")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Round<ov::RowRound>)->Name("BM_RowRound")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Round<ov::RowRoundVec>)->Name("BM_RowRoundVec")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowHistogram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowHistogramVec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowStretchRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowUnstretchRange)->Unit(benchmark::kMillisecond);

} // namespace
