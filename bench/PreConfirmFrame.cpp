#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "vcl/TBitmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// What the preprocessing run's confirmation window does with each new frame
// of another size: the kept display steps and a render of a 6000 x 4000
// frame into its 32-bit bitmap, beside memcpy of the bitmap's bytes (the
// floor of anything that writes them).

namespace {

constexpr int32_t kConfirmW = 6000;
constexpr int32_t kConfirmH = 4000;

ov::TAImage& ConfirmFrame()
{
    static std::unique_ptr<ov::TAImage> image = [] {
        auto made = std::make_unique<ov::TAImage>();
        made->Resize(kConfirmW, kConfirmH, false);
        for (int32_t y = 0; y < kConfirmH; ++y)
            for (int32_t x = 0; x < kConfirmW; ++x)
                made->Main->SetPixel(x, y, static_cast<float>(1000 + (x * 7 + y * 13) % 3000));
        made->UpdateMinMax();
        made->AutoLevels();
        return made;
    }();
    return *image;
}

void BM_PreConfirmTakeFrame(benchmark::State& state)
{
    ov::TAImage& image = ConfirmFrame();
    ov::vcl::TBitmap bitmap(16, 16, ov::vcl::TPixelFormat::pf32bit);
    for (auto _ : state) {
        image.StepBrightnessContrast(0, 0);
        bitmap.SetSize(16, 16);
        bitmap.SetSize(kConfirmW, kConfirmH);
        image.DrawBitmap32(bitmap);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kConfirmW} * kConfirmH * 4);
}
BENCHMARK(BM_PreConfirmTakeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreConfirmMemcpyPeer(benchmark::State& state)
{
    const size_t bytes = size_t{kConfirmW} * kConfirmH * 4;
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PreConfirmMemcpyPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
