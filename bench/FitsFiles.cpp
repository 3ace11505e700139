#include "imagefiles/FitsFiles.h"
#include "base/image/TAImage.h"
#include "imagefiles/OpenImageFile.h"
#include "platform/Processor.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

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

// Reading and writing an 8000 x 6000 frame, page cache hot: BITPIX 16 with
// BZERO 32768 (96 MB of samples) and BITPIX -32 (192 MB), and a RICE
// compressed copy of the 16-bit frame. Beside them, in the same run: CFITSIO's
// fits_read_pix / fits_write_pix with floats in an aligned buffer, funpack on
// the compressed file, and memcpy of the float plane.
//
// Bytes processed count the bytes a pass has to move: the samples read plus
// the floats written (or the floats read plus the samples written), and for
// memcpy the bytes read plus the bytes written, so the rates compare
// directly. Argument 0: the 16-bit frame, 1: the float frame; a second
// argument of the program's own reads and writes: multithreading on (1) or
// off (0).
//
// Opening the frames through the open dispatcher (OpenImageFile) is measured
// beside the bare reader; "load and finish" adds only the statistics the
// dispatcher runs after a loader (UpdateMinMax, UpdateBackground), and the
// automatic levels are measured alone.
//
// Every destination is touched once before the timing: the first touch of a
// fresh 192 MB plane costs the operating system far more than any pass over
// it (seconds on some virtual machines), and is the same for every reader.

namespace {

constexpr int32_t kWidth = 8000;
constexpr int32_t kHeight = 6000;
constexpr int64_t kPixels = static_cast<int64_t>(kWidth) * kHeight;

struct TFrames
{
    std::string folder;
    std::string u16;
    std::string f32;
    std::string rice;
    std::unique_ptr<ov::TAImage> image16;
    std::unique_ptr<ov::TAImage> imageFloat;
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

TFrames& Frames()
{
    static TFrames frames = [] {
        TFrames f;
        f.folder =
            (std::filesystem::temp_directory_path() / ("ovbench-fits-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(f.folder);
        f.u16 = f.folder + "/u16.fits";
        f.f32 = f.folder + "/f32.fits";
        f.rice = f.folder + "/u16.fz";
        f.image16 = std::make_unique<ov::TAImage>();
        f.image16->Resize(kWidth, kHeight, false);
        FillSky(*f.image16->Main, true);
        f.imageFloat = std::make_unique<ov::TAImage>();
        f.imageFloat->Resize(kWidth, kHeight, false);
        FillSky(*f.imageFloat->Main, false);
        f.imageFloat->FloatData = true;
        if (!f.image16->SaveToFits(f.u16, false) || !f.imageFloat->SaveToFits(f.f32, false) ||
            !f.image16->SaveToFits(f.rice, true))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(Frames().folder); });
        return f;
    }();
    return frames;
}

const std::string& FileOf(int64_t arg)
{
    return arg == 0 ? Frames().u16 : Frames().f32;
}

int64_t SampleBytes(int64_t arg)
{
    return arg == 0 ? 2 : 4;
}

void CountBytes(benchmark::State& state, int64_t bytesPerPixel)
{
    state.SetBytesProcessed(state.iterations() * kPixels * bytesPerPixel);
}

void BM_FitsLoadImage(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    const std::string& file = FileOf(state.range(0));
    ov::TAImage image;
    ov::FitsLoadImage(image, file, 0, false);
    for (auto _ : state) {
        image.LoadStatus = 0;
        ov::FitsLoadImage(image, file, 0, false);
        if (image.LoadStatus != 130) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.Main->Data[kPixels - 1]);
    }
    CountBytes(state, SampleBytes(state.range(0)) + 4);
}
BENCHMARK(BM_FitsLoadImage)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitsLoadAndFinish(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    const std::string& file = FileOf(state.range(0));
    ov::TAImage image;
    ov::FitsLoadImage(image, file, 0, false);
    for (auto _ : state) {
        image.LoadStatus = 0;
        ov::FitsLoadImage(image, file, 0, false);
        image.UpdateMinMax();
        image.UpdateBackground();
        benchmark::DoNotOptimize(image.Background);
    }
    CountBytes(state, SampleBytes(state.range(0)) + 4);
}
BENCHMARK(BM_FitsLoadAndFinish)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenImageFile(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    const std::string& file = FileOf(state.range(0));
    ov::TAImage image;
    ov::OpenImageFile(file, 0, nullptr, image);
    for (auto _ : state) {
        image.LoadStatus = 0;
        if (ov::OpenImageFile(file, 0, nullptr, image) != 130) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.Main->Data[kPixels - 1]);
    }
    CountBytes(state, SampleBytes(state.range(0)) + 4);
}
BENCHMARK(BM_OpenImageFile)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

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

void BM_FitsLoadRice(benchmark::State& state)
{
    ov::TAImage image;
    ov::FitsLoadImage(image, Frames().rice, 0, false);
    for (auto _ : state) {
        image.LoadStatus = 0;
        ov::FitsLoadImage(image, Frames().rice, 0, false);
        if (image.LoadStatus != 130) state.SkipWithError("not loaded");
    }
    CountBytes(state, 4);
}
BENCHMARK(BM_FitsLoadRice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveToFits(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    TFrames& f = Frames();
    ov::TAImage& image = state.range(0) == 0 ? *f.image16 : *f.imageFloat;
    const std::string out = f.folder + "/saved.fits";
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(out.c_str());
        state.ResumeTiming();
        if (!image.SaveToFits(out, false)) state.SkipWithError("not saved");
    }
    CountBytes(state, SampleBytes(state.range(0)) + 4);
}
BENCHMARK(BM_SaveToFits)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy(benchmark::State& state)
{
    const ov::TAImage& source = *Frames().imageFloat;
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

std::unique_ptr<float, TAlignedFree> AlignedPlane()
{
    std::unique_ptr<float, TAlignedFree> plane(
        static_cast<float*>(std::aligned_alloc(64, static_cast<size_t>(kPixels) * sizeof(float))));
    std::memset(plane.get(), 0, static_cast<size_t>(kPixels) * sizeof(float));
    return plane;
}

void CfitsioRead(benchmark::State& state, const std::string& file, int hdu, int64_t bytesPerPixel)
{
    const auto pixels = AlignedPlane();
    for (auto _ : state) {
        int status = 0;
        fitsfile* f = nullptr;
        fits_open_diskfile(&f, file.c_str(), READONLY, &status);
        int type = 0;
        fits_movabs_hdu(f, hdu, &type, &status);
        long first[2] = {1, 1};
        int anyNull = 0;
        fits_read_pix(f, TFLOAT, first, kPixels, nullptr, pixels.get(), &anyNull, &status);
        fits_close_file(f, &status);
        if (status != 0) state.SkipWithError("CFITSIO failed");
        benchmark::DoNotOptimize(pixels.get()[kPixels - 1]);
    }
    CountBytes(state, bytesPerPixel);
}

void BM_CfitsioReadPix(benchmark::State& state)
{
    CfitsioRead(state, FileOf(state.range(0)), 1, SampleBytes(state.range(0)) + 4);
}
BENCHMARK(BM_CfitsioReadPix)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CfitsioReadRice(benchmark::State& state)
{
    CfitsioRead(state, Frames().rice, 2, 4);
}
BENCHMARK(BM_CfitsioReadRice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CfitsioWritePix(benchmark::State& state)
{
    TFrames& frames = Frames();
    const bool unsigned16 = state.range(0) == 0;
    const auto pixels = AlignedPlane();
    const ov::TAImage& image = unsigned16 ? *frames.image16 : *frames.imageFloat;
    std::memcpy(pixels.get(), image.Main->Data, kPixels * sizeof(float));
    const std::string out = frames.folder + "/cfitsio.fits";
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(out.c_str());
        state.ResumeTiming();
        int status = 0;
        fitsfile* f = nullptr;
        fits_create_diskfile(&f, out.c_str(), &status);
        long axes[2] = {kWidth, kHeight};
        fits_create_img(f, unsigned16 ? USHORT_IMG : FLOAT_IMG, 2, axes, &status);
        long first[2] = {1, 1};
        fits_write_pix(f, TFLOAT, first, kPixels, pixels.get(), &status);
        fits_close_file(f, &status);
        if (status != 0) state.SkipWithError("CFITSIO failed");
    }
    CountBytes(state, SampleBytes(state.range(0)) + 4);
}
BENCHMARK(BM_CfitsioWritePix)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

#ifdef ORVETICA_BENCH_FUNPACK
// The whole program: start, decode, write the plain file to a pipe that
// discards it.
void BM_Funpack(benchmark::State& state)
{
    const std::string command =
        std::string(ORVETICA_BENCH_FUNPACK) + " -S '" + Frames().rice + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("funpack failed");
    CountBytes(state, 4);
}
BENCHMARK(BM_Funpack)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
