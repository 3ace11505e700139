// The 3-D view's renderer at its largest (1800 x 1024, a 219 grid) beside
// the floors it is measured against in the same run: copying the five byte
// planes and the bitmap (what any renderer must at least touch), and for the
// anti-aliased kind a naive compose of the same planes with a power per
// channel per sample.

#include "base/display/TAPalette.h"
#include "tools/uRender.h"
#include "vcl/TBitmap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBenchW = 1800;
constexpr int32_t kBenchH = 1024;
constexpr int32_t kBenchN = 219;

struct TView3dBench
{
    std::unique_ptr<ov::TMesh> Mesh = std::make_unique<ov::TMesh>();
    std::vector<uint8_t> Planes = std::vector<uint8_t>(static_cast<size_t>(5) * kBenchW * kBenchH);
    ov::vcl::TBitmap View{kBenchW, kBenchH, ov::vcl::TPixelFormat::pf32bit};
    ov::TAPalette Palette;

    TView3dBench()
    {
        std::vector<uint8_t> h(static_cast<size_t>(kBenchN) * kBenchN);
        for (int32_t i = 0; i < kBenchN; ++i)
            for (int32_t j = 0; j < kBenchN; ++j) {
                const double r2 = (i - 109.5) * (i - 109.5) + (j - 109.5) * (j - 109.5);
                h[static_cast<size_t>(i) * kBenchN + j] = static_cast<uint8_t>(
                    30 + 200 * std::exp(-r2 / 900.0) + 10 * std::sin(i * 0.3) * std::cos(j * 0.2) + 10);
            }
        Mesh->BuildFromHeights(kBenchN, kBenchN, 0.25f, -0.4f, h.data());
        Palette.SetKind(ov::TAPalette::kColor, 0);
    }
};

TView3dBench& Bench()
{
    static TView3dBench bench;
    return bench;
}

void BM_RenderShaded(benchmark::State& state)
{
    TView3dBench& b = Bench();
    b.Mesh->Threads = 1;
    for (auto _ : state) {
        b.Mesh->Render(b.View, b.Planes.data(), -10, 40, 0, 0, 5, 22.5f, 5, b.Palette);
        benchmark::DoNotOptimize(b.View.Pixels32FromBottom(0));
    }
}
BENCHMARK(BM_RenderShaded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderAntialiased(benchmark::State& state)
{
    TView3dBench& b = Bench();
    b.Mesh->Threads = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        b.Mesh->Render(b.View, b.Planes.data(), -10, 40, 0, 0, 5, 22.5f, 4, b.Palette);
        benchmark::DoNotOptimize(b.View.Pixels32FromBottom(0));
    }
}
BENCHMARK(BM_RenderAntialiased)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the five planes and the bitmap copied once.
void BM_CopyPlanesAndBitmap(benchmark::State& state)
{
    TView3dBench& b = Bench();
    std::vector<uint8_t> planes(b.Planes.size());
    std::vector<uint32_t> pixels(static_cast<size_t>(kBenchW) * kBenchH);
    for (auto _ : state) {
        std::memcpy(planes.data(), b.Planes.data(), planes.size());
        for (int32_t y = 0; y < kBenchH; ++y)
            std::memcpy(pixels.data() + static_cast<size_t>(y) * kBenchW, b.View.Pixels32FromBottom(y),
                        kBenchW * sizeof(uint32_t));
        benchmark::DoNotOptimize(planes.data());
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_CopyPlanesAndBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The naive compose of the five planes: sRGB to linear and back with powf
// for every channel of every sample.
void BM_NaivePowCompose(benchmark::State& state)
{
    TView3dBench& b = Bench();
    b.Mesh->Threads = 1;
    b.Mesh->Render(b.View, b.Planes.data(), -10, 40, 0, 0, 5, 22.5f, 4, b.Palette);
    const size_t size = static_cast<size_t>(kBenchW) * kBenchH;
    std::vector<uint32_t> out(size);
    const auto toLinear = [](float v) {
        return v < 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    const auto toSrgb = [](float v) {
        return v < 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    };
    for (auto _ : state) {
        for (size_t i = 0; i < size; ++i) {
            float r = 0, g = 0, bl = 0;
            for (int32_t k = 0; k < 5; ++k) {
                const uint32_t c = b.Palette.Packed[b.Planes[k * size + i]];
                r += toLinear(((c >> 16) & 0xFF) / 255.0f);
                g += toLinear(((c >> 8) & 0xFF) / 255.0f);
                bl += toLinear((c & 0xFF) / 255.0f);
            }
            out[i] = static_cast<uint32_t>(toSrgb(r / 5) * 255.0f + 0.5f) << 16 |
                     static_cast<uint32_t>(toSrgb(g / 5) * 255.0f + 0.5f) << 8 |
                     static_cast<uint32_t>(toSrgb(bl / 5) * 255.0f + 0.5f);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_NaivePowCompose)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
