#include "BenchSupport.h"

#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg32Files.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The drawing surface's bulk moves on a 6000 x 4000 picture: a same-size
// CopyFrom (plain memory, and bitmap-backed) beside std::memcpy of the same
// bytes, both counting the bytes read and written; SaveBmp of the colour
// surface beside FreeImage's BMP writer given the same pixels as its own
// 24-bit bitmap, both writing a new file in the temporary folder each time
// (the old one is removed outside the timing), counting the bytes of the
// file.

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

ov::TImg32& Surface(bool useBitmap)
{
    static ov::TImg32 plain(false);
    static ov::TImg32 bitmap(true);
    ov::TImg32& s = useBitmap ? bitmap : plain;
    if (!s.HasPixels()) {
        s.SetSize(kWidth, kHeight);
        FillSurfacePattern(s);
    }
    return s;
}

// Arg(0): 1 for bitmap-backed surfaces.
void BM_CopyFromSameSize(benchmark::State& state)
{
    const bool useBitmap = state.range(0) != 0;
    const ov::TImg32& source = Surface(useBitmap);
    ov::TImg32 target(useBitmap);
    target.SetSize(kWidth, kHeight);
    target.Fill(0);
    for (auto _ : state) {
        target.CopyFrom(source, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixels * 4 * 2);
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> source(static_cast<size_t>(kPixels), 1u);
    std::vector<uint32_t> target(source.size(), 0u);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixels * 4 * 2);
}

std::string TargetFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

constexpr int64_t kBmpBytes = 54 + int64_t{kWidth} * 3 * kHeight;

void BM_SaveBmp(benchmark::State& state)
{
    const ov::TImg32& surface = Surface(false);
    const std::string file = TargetFile("orvetica_bench_img32.bmp");
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(file.c_str());
        state.ResumeTiming();
        if (!surface.SaveBmp(file, false)) state.SkipWithError("SaveBmp failed");
    }
    std::remove(file.c_str());
    state.SetBytesProcessed(state.iterations() * kBmpBytes);
}

void BM_FreeImageSaveBmp(benchmark::State& state)
{
    const ov::TImg32& surface = Surface(false);
    const ov::TFreeImagePtr dib(FreeImage_Allocate(kWidth, kHeight, 24));
    for (int32_t y = 0; y < kHeight; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib.get(), y);
        const uint32_t* row = surface.PixelPtr(0, y);
        for (int32_t x = 0; x < kWidth; ++x) {
            line[3 * x] = static_cast<BYTE>(row[x]);
            line[3 * x + 1] = static_cast<BYTE>(row[x] >> 8);
            line[3 * x + 2] = static_cast<BYTE>(row[x] >> 16);
        }
    }
    const std::string file = TargetFile("orvetica_bench_freeimage.bmp");
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(file.c_str());
        state.ResumeTiming();
        if (!FreeImage_Save(FIF_BMP, dib.get(), file.c_str(), BMP_DEFAULT))
            state.SkipWithError("FreeImage failed");
    }
    std::remove(file.c_str());
    state.SetBytesProcessed(state.iterations() * kBmpBytes);
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyFromSameSize)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("bitmap")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SaveBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FreeImageSaveBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
