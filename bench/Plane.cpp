#include "base/ParallelFor.h"
#include "base/image/PlaneMemory.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Whole-plane copies and fills of a 4096 x 4096 plane (64 MB, memory bound)
// against memcpy and memset of the same bytes; and a new 6000 x 4000 colour
// image (288 MB of planes) made and filled, as every loader does it, beside
// memcpy of the same bytes into a warm buffer and beside the same planes
// from malloc.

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

constexpr int32_t kColorWidth = 6000;
constexpr int32_t kColorHeight = 4000;
constexpr int64_t kColorBytes = int64_t{kColorWidth} * kColorHeight * 3 * sizeof(float);

// A new colour image each time, its rows filled on one thread (first
// argument 0) or on all (1), so that each thread touches the rows it writes
// first; the planes are fresh memory (second argument 0) or blocks the
// previous image gave back (1).
void BM_NewColorImageFill(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    const size_t limit = ov::PlaneCacheLimit();
    ov::SetPlaneCacheLimit(state.range(1) != 0 ? size_t{1} << 30 : 0);
    for (auto _ : state) {
        ov::TAImage image;
        image.Resize(kColorWidth, kColorHeight, true);
        ov::TSyncCounter rows(ov::ThreadCount());
        ov::TSyncCounter::ParCall(rows, [&] {
            for (int32_t y = rows.NextIndex(); y < kColorHeight; y = rows.NextIndex())
                for (ov::TBWImage* plane : {image.Main.get(), image.Red.get(), image.Blue.get()})
                    std::fill_n(plane->PixelPtr(0, y), kColorWidth, 1.0f);
        });
        benchmark::DoNotOptimize(image.Main->Data);
        benchmark::ClobberMemory();
    }
    ov::SetPlaneCacheLimit(limit);
    state.SetBytesProcessed(state.iterations() * kColorBytes);
}

// What the planes cost before they had an allocator of their own: the same
// three planes from malloc (fresh pages of 4 KB each time) and filled the
// same way.
void BM_MallocColorImageFill(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    constexpr int64_t kPlaneFloats = int64_t{kColorWidth} * kColorHeight;
    for (auto _ : state) {
        std::vector<float*> planes;
        for (int32_t c = 0; c < 3; ++c)
            planes.push_back(
                static_cast<float*>(std::malloc(static_cast<size_t>(kPlaneFloats) * sizeof(float))));
        ov::TSyncCounter rows(ov::ThreadCount());
        ov::TSyncCounter::ParCall(rows, [&] {
            for (int32_t y = rows.NextIndex(); y < kColorHeight; y = rows.NextIndex())
                for (float* plane : planes)
                    std::fill_n(plane + static_cast<int64_t>(y) * kColorWidth, kColorWidth, 1.0f);
        });
        benchmark::DoNotOptimize(planes[0]);
        benchmark::ClobberMemory();
        for (float* plane : planes)
            std::free(plane);
    }
    state.SetBytesProcessed(state.iterations() * kColorBytes);
}

void BM_MemcpyColorImage(benchmark::State& state)
{
    MemcpyFloats(state, kColorBytes / static_cast<int64_t>(sizeof(float)));
}

BENCHMARK(BM_NewColorImageFill)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MallocColorImageFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyColorImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaneCopyDataTo);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_PlaneCopyRegionToShifted);
BENCHMARK(BM_PlaneCopyRegionToFill);
BENCHMARK(BM_PlaneFill);
BENCHMARK(BM_Memset);

} // namespace
