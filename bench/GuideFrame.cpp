#include "base/image/TBWImage.h"
#include "devicewindows/TFocusGuide.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

// A full guide frame becomes an image: 16-bit samples minus the dark frame
// (never below 0), as floats, mirrored both ways, on a 4096 x 4096 sensor;
// against copying the frame's bytes with std::memcpy in the same run. The
// conversion runs after every guide-camera frame the user selects a star on,
// so it should cost no more than a few copies of the frame.

namespace {

constexpr int32_t kSide = 4096;
constexpr size_t kSamples = static_cast<size_t>(kSide) * kSide;

std::vector<uint16_t> Samples(uint32_t seed)
{
    std::vector<uint16_t> samples(kSamples);
    uint32_t x = seed;
    for (uint16_t& s : samples) {
        x = x * 1664525u + 1013904223u;
        s = static_cast<uint16_t>(x >> 16);
    }
    return samples;
}

void BM_ConvertGuideFrame(benchmark::State& state)
{
    const std::vector<uint16_t> frame = Samples(1);
    const std::vector<uint16_t> dark = Samples(2);
    ov::TBWImage plane;
    plane.SetSize(kSide, kSide);
    for (auto _ : state) {
        ov::ConvertGuideFrame(frame, dark, plane, true, true);
        benchmark::DoNotOptimize(plane.Data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSamples * sizeof(uint16_t)));
}

void BM_ConvertGuideFrameWithoutDark(benchmark::State& state)
{
    const std::vector<uint16_t> frame = Samples(1);
    ov::TBWImage plane;
    plane.SetSize(kSide, kSide);
    for (auto _ : state) {
        ov::ConvertGuideFrame(frame, {}, plane, true, true);
        benchmark::DoNotOptimize(plane.Data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSamples * sizeof(uint16_t)));
}

void BM_MemcpyGuideFrame(benchmark::State& state)
{
    const std::vector<uint16_t> frame = Samples(1);
    std::vector<uint16_t> copy(kSamples);
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), kSamples * sizeof(uint16_t));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSamples * sizeof(uint16_t)));
}

} // namespace

BENCHMARK(BM_ConvertGuideFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertGuideFrameWithoutDark)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyGuideFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
