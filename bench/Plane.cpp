#include "base/image/TBWImage.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Whole-plane copies and fills of a 4096 x 4096 plane (64 MB, memory bound)
// against memcpy and memset of the same bytes.

namespace {

constexpr int32_t kSide = 4096;
constexpr int64_t kBytes = static_cast<int64_t>(kSide) * kSide * sizeof(float);

void MakePlane(ov::TBWImage& p, float value)
{
    p.SetSize(kSide, kSide);
    std::fill(p.Data, p.Data + p.Count, value);
}

void BM_PlaneCopyDataTo(benchmark::State& state)
{
    ov::TBWImage source;
    ov::TBWImage target;
    MakePlane(source, 1.0f);
    MakePlane(target, 0.0f);
    for (auto _ : state) {
        source.CopyDataTo(target);
        benchmark::DoNotOptimize(target.Data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Memcpy(benchmark::State& state)
{
    MemcpyFloats(state, static_cast<int64_t>(kSide) * kSide);
}

void BM_PlaneFill(benchmark::State& state)
{
    ov::TBWImage target;
    MakePlane(target, 1.0f);
    for (auto _ : state) {
        target.Fill(0.0f);
        benchmark::DoNotOptimize(target.Data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

// A region taken wholly from outside the source: every pixel becomes OutValue.
void BM_PlaneCopyRegionToFill(benchmark::State& state)
{
    ov::TBWImage source;
    ov::TBWImage target;
    MakePlane(source, 1.0f);
    MakePlane(target, 1.0f);
    for (auto _ : state) {
        source.CopyRegionTo(target, kSide, 0);
        benchmark::DoNotOptimize(target.Data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

// A region shifted by a few pixels: row copies with short filled ends.
void BM_PlaneCopyRegionToShifted(benchmark::State& state)
{
    ov::TBWImage source;
    ov::TBWImage target;
    MakePlane(source, 1.0f);
    MakePlane(target, 0.0f);
    for (auto _ : state) {
        source.CopyRegionTo(target, 7, -5);
        benchmark::DoNotOptimize(target.Data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Memset(benchmark::State& state)
{
    std::vector<float> target(static_cast<size_t>(kSide) * kSide, 1.0f);
    for (auto _ : state) {
        std::memset(target.data(), 0, kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

BENCHMARK(BM_PlaneCopyDataTo);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_PlaneCopyRegionToShifted);
BENCHMARK(BM_PlaneCopyRegionToFill);
BENCHMARK(BM_PlaneFill);
BENCHMARK(BM_Memset);

} // namespace
