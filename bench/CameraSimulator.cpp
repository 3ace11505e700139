#include "base/options/TDebugOptions.h"
#include "devices/CameraBuffers.h"
#include "devices/TSimuCCD.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// One full frame of each simulator (camera 1568 x 1056, guider 640 x 416, and
// the camera binned 2 x 2, which draws four sensor values per pixel), against
// filling the same buffer with std::memset in the same run. A simulated
// camera must render its frame in well under the 1111 ms of download it
// pretends to take, and a guider within its shortest exposures.

namespace {

void RenderFrame(benchmark::State& state, ov::TSimuCCD& sim, int32_t binning)
{
    ov::TDebugOptions debug;
    sim.Debug = &debug;
    ov::SimWindowMode(sim, 0, 0, 100000, 100000, binning);
    ov::SimStartExposure(sim, 1000, 1);
    std::vector<uint16_t> buffer(static_cast<size_t>(sim.WindowWidth) * sim.WindowHeight);
    for (auto _ : state) {
        ov::StampImageBufferHeader(buffer, sim.WindowWidth, sim.WindowHeight);
        benchmark::DoNotOptimize(ov::SimReadImage(sim, buffer));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
    sim.Debug = nullptr;
}

void BM_CameraSimulatorFrame(benchmark::State& state)
{
    RenderFrame(state, ov::SimuCamera(), 0);
}

void BM_CameraSimulatorFrameBinned2(benchmark::State& state)
{
    RenderFrame(state, ov::SimuCamera(), 1);
}

void BM_GuiderSimulatorFrame(benchmark::State& state)
{
    RenderFrame(state, ov::SimuGuider(), 0);
}

void BM_MemsetCameraFrame(benchmark::State& state)
{
    std::vector<uint16_t> buffer(static_cast<size_t>(ov::TSimuCCD::CameraWidth) * ov::TSimuCCD::CameraHeight);
    for (auto _ : state) {
        std::memset(buffer.data(), 0x11, buffer.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}

} // namespace

BENCHMARK(BM_CameraSimulatorFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraSimulatorFrameBinned2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiderSimulatorFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemsetCameraFrame)->Unit(benchmark::kMillisecond);
