#include "base/image/TAImage.h"
#include "imagefiles/FitsFiles.h"
#include "imagefiles/OpenImageFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#ifdef ORVETICA_BENCH_CFITSIO
#include <fitsio.h>
#endif

// Opening an 8000 x 6000 frame through the open dispatcher, page cache hot:
// BITPIX 16 with BZERO 32768 (96 MB of samples, argument 0) and BITPIX -32
// (192 MB, argument 1). Beside it, in the same run: the bare FITS reader, the
// same reader followed by the dispatcher's statistics pass (what finishing
// costs on top of reading), CFITSIO's fits_read_pix into an aligned float
// buffer, and memcpy of the float plane.
//
// Bytes processed are the sample bytes read plus the float bytes written (for
// memcpy the bytes read plus written), so the rates compare directly. The
// images are reused across iterations: the first touch of a fresh 192 MB
// plane costs the operating system more than any pass over it and is the
// same for every reader.

namespace {

constexpr int32_t kWidth = 8000;
constexpr int32_t kHeight = 6000;
constexpr int64_t kPixels = static_cast<int64_t>(kWidth) * kHeight;

struct TFrames
{
    std::string folder;
    std::string u16;
    std::string f32;
};

// A sky of noise around 1000 with a star every few hundred pixels.
void FillSky(ov::TBWImage& plane, bool whole)
{
    std::mt19937 gen(3);
    std::normal_distribution<float> noise(1000.0f, 30.0f);
    for (int64_t i = 0; i < plane.Count; ++i) {
        const float v = (i % 397 == 0) ? 60000.0f : noise(gen);
        plane.Data[i] = whole ? std::nearbyint(v) : v;
    }
}

const TFrames& Frames()
{
    static const TFrames frames = [] {
        TFrames f;
        f.folder =
            (std::filesystem::temp_directory_path() / ("ovbench-open-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(f.folder);
        f.u16 = f.folder + "/u16.fits";
        f.f32 = f.folder + "/f32.fits";
        for (const bool whole : {true, false}) {
            ov::TAImage image;
            image.Resize(kWidth, kHeight, false);
            FillSky(*image.Main, whole);
            image.FloatData = !whole;
            if (!image.SaveToFits(whole ? f.u16 : f.f32, false)) std::abort();
        }
        std::atexit([] { std::filesystem::remove_all(Frames().folder); });
        return f;
    }();
    return frames;
}

const std::string& FileOf(int64_t arg)
{
    return arg == 0 ? Frames().u16 : Frames().f32;
}

void CountBytes(benchmark::State& state, int64_t bytesPerPixel)
{
    state.SetBytesProcessed(state.iterations() * kPixels * bytesPerPixel);
}

int64_t ReadBytesPerPixel(benchmark::State& state)
{
    return (state.range(0) == 0 ? 2 : 4) + 4;
}

void BM_OpenImageFile(benchmark::State& state)
{
    const std::string& file = FileOf(state.range(0));
    ov::TAImage image;
    ov::OpenImageFile(file, 0, nullptr, image);
    for (auto _ : state) {
        image.LoadStatus = 0;
        if (ov::OpenImageFile(file, 0, nullptr, image) != 130) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.Main->Data[kPixels - 1]);
    }
    CountBytes(state, ReadBytesPerPixel(state));
}
BENCHMARK(BM_OpenImageFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitsLoadImage(benchmark::State& state)
{
    const std::string& file = FileOf(state.range(0));
    ov::TAImage image;
    ov::FitsLoadImage(image, file, 0, false);
    for (auto _ : state) {
        image.LoadStatus = 0;
        ov::FitsLoadImage(image, file, 0, false);
        if (image.LoadStatus != 130) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.Main->Data[kPixels - 1]);
    }
    CountBytes(state, ReadBytesPerPixel(state));
}
BENCHMARK(BM_FitsLoadImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dispatcher's finishing alone, on an image already read: the
// statistics (argument 1 picks the frame as above), and the automatic levels
// an image without stored ones gets.
void BM_FinishingStatistics(benchmark::State& state)
{
    ov::TAImage image;
    ov::FitsLoadImage(image, FileOf(state.range(0)), 0, false);
    for (auto _ : state) {
        image.UpdateMinMax();
        image.UpdateBackground();
        benchmark::DoNotOptimize(image.Background);
    }
    CountBytes(state, 4);
}
BENCHMARK(BM_FinishingStatistics)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AutoLevels(benchmark::State& state)
{
    ov::TAImage image;
    ov::FitsLoadImage(image, FileOf(state.range(0)), 0, false);
    image.UpdateMinMax();
    for (auto _ : state) {
        image.AutoLevels();
        benchmark::DoNotOptimize(image.Visu.White);
    }
}
BENCHMARK(BM_AutoLevels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy(benchmark::State& state)
{
    ov::TAImage source;
    ov::FitsLoadImage(source, Frames().f32, 0, false);
    ov::TAImage target;
    target.Resize(kWidth, kHeight, false);
    target.Main->Fill(0.0f);
    for (auto _ : state) {
        std::memcpy(target.Main->Data, source.Main->Data, kPixels * sizeof(float));
        benchmark::DoNotOptimize(target.Main->Data[kPixels - 1]);
    }
    CountBytes(state, 2 * 4);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ORVETICA_BENCH_CFITSIO
struct TAlignedFree
{
    void operator()(float* p) const { std::free(p); }
};

void BM_CfitsioReadPix(benchmark::State& state)
{
    const std::string& file = FileOf(state.range(0));
    std::unique_ptr<float, TAlignedFree> pixels(
        static_cast<float*>(std::aligned_alloc(64, static_cast<size_t>(kPixels) * sizeof(float))));
    std::memset(pixels.get(), 0, static_cast<size_t>(kPixels) * sizeof(float));
    for (auto _ : state) {
        int status = 0;
        fitsfile* f = nullptr;
        fits_open_diskfile(&f, file.c_str(), READONLY, &status);
        long first[2] = {1, 1};
        int anyNull = 0;
        fits_read_pix(f, TFLOAT, first, kPixels, nullptr, pixels.get(), &anyNull, &status);
        fits_close_file(f, &status);
        if (status != 0) state.SkipWithError("CFITSIO failed");
        benchmark::DoNotOptimize(pixels.get()[kPixels - 1]);
    }
    CountBytes(state, ReadBytesPerPixel(state));
}
BENCHMARK(BM_CfitsioReadPix)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
