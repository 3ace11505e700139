/*
 * Times two ways of filling one plane from another at fractional positions, with a plain memory
 * copy as the baseline. Both resampling benchmarks build their planes before the timed loop, so
 * only sampling and storing are measured. Each reports the target's bytes per iteration, which
 * makes the throughputs comparable.
 */
#include "base/image/PlaneSampling.h"
#include "base/image/TBWImage.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Resampling a 2048 x 2048 plane shifted by a fraction of a pixel, one
// bilinear read per pixel and four per sampler call, against memcpy of the
// same bytes (the floor any per-pixel pass stands on).

namespace {

// Must stay a multiple of 4: BM_GetBilinear4 stores four floats at a time, so its last store
// covers columns 2044 to 2047.
constexpr int32_t kSide = 2048;
constexpr int64_t kBytes = static_cast<int64_t>(kSide) * kSide * sizeof(float);

void MakePlane(ov::TBWImage& p)
{
    p.SetSize(kSide, kSide);
    // 977 does not divide 2048, so neighbouring rows differ: row 1 starts at 2048 % 977 = 94.
    for (int32_t i = 0; i < p.Count; ++i)
        p.Data[i] = static_cast<float>(i % 977);
}

void BM_GetBilinear(benchmark::State& state)
{
    ov::TBWImage source;
    ov::TBWImage target;
    MakePlane(source);
    target.SetSize(kSide, kSide);
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y) {
            float* row = target.PixelPtr(0, y);
            const float sy = static_cast<float>(y) + 0.3f;
            for (int32_t x = 0; x < kSide; ++x)
                row[x] = source.GetBilinear(static_cast<float>(x) + 0.7f, sy);
        }
        // Keeps the compiler from dropping the stores, as nothing reads the target.
        benchmark::DoNotOptimize(target.Data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_GetBilinear4(benchmark::State& state)
{
    ov::TBWImage source;
    ov::TBWImage target;
    MakePlane(source);
    target.SetSize(kSide, kSide);
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y) {
            float* row = target.PixelPtr(0, y);
            ov::Bilinear4 sampler;
            // Set anew for each row; the inner loop never repositions the sampler itself.
            sampler.SetStart(1.7, y + 1.3);
            sampler.SetStep(1.0, 0.0);
            float out[4];
            for (int32_t x = 0; x < kSide; x += 4) {
                source.GetBilinear4(sampler, out);
                std::memcpy(row + x, out, sizeof(out));
            }
        }
        benchmark::DoNotOptimize(target.Data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Memcpy(benchmark::State& state)
{
    // Takes a count of floats, not bytes: 4194304, which is kBytes / 4.
    MemcpyFloats(state, static_cast<int64_t>(kSide) * kSide);
}

} // namespace

BENCHMARK(BM_GetBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetBilinear4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
