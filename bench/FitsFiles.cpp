#include "imagefiles/FitsFiles.h"
#include "base/image/TAImage.h"
#include "imagefiles/OpenImageFile.h"
#include "platform/Processor.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifdef ORVETICA_BENCH_CFITSIO
#include <fitsio.h>
#endif

// Reading and writing an 8000 x 6000 frame, page cache hot: BITPIX 16 with
// BZERO 32768 (96 MB of samples) and BITPIX -32 (192 MB), and a RICE
// compressed copy of the 16-bit frame. Beside them, in the same run: CFITSIO's
// fits_read_pix / fits_write_pix with floats in an aligned buffer, funpack on
// the compressed file, memcpy of the float plane, and pread of the samples
// alone.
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
// Every reader, ours and CFITSIO alike, reads its file once before the timing,
// and the counter "cached" gives the share of the file's pages the page cache
// held when the timing began: a peer that must read its file from the disk
// (a 192 MB frame costs a third of a second cold) is no comparison. The frames
// are kept as files only, and loaded by the benchmarks that need them as
// images, so the process holds as little memory as the page cache may want.
//
// Opening the image after a table of 2.2 GB (a sparse file: an empty primary,
// the table, a 10 x 10 image) is measured beside CFITSIO's fits_open_file and
// fits_movabs_hdu to the same image and fits_read_pix of its pixels.

namespace {

constexpr int32_t kWidth = 8000;
constexpr int32_t kHeight = 6000;
constexpr int64_t kPixels = static_cast<int64_t>(kWidth) * kHeight;

// The files, in a folder that goes with them when the program ends.
struct TFrames
{
    TBenchTempFolder temp{"ovbench-fits-"};
    std::string folder = temp.Path();
    std::string u16 = folder + "/u16.fits";
    std::string f32 = folder + "/f32.fits";
    std::string rice = folder + "/u16.fz";
    std::string largeTable = folder + "/large-table.fits";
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

// The header cards of one HDU as whole blocks.
std::string HeaderBlocks(const std::vector<std::string>& cards)
{
    std::string bytes;
    for (const std::string& card : cards)
        bytes += card + std::string(80 - card.size(), ' ');
    bytes += "END" + std::string(77, ' ');
    bytes.append((2880 - bytes.size() % 2880) % 2880, ' ');
    return bytes;
}

// An empty primary, a table of 750000 rows of 2880 bytes, never written, and
// a 10 x 10 image of 8-bit samples after it.
void WriteLargeTableFile(const std::string& path)
{
    constexpr long long kRows = 750000;
    const std::string head =
        HeaderBlocks({"SIMPLE  =                    T", "BITPIX  =                    8",
                      "NAXIS   =                    0", "EXTEND  =                    T"}) +
        HeaderBlocks({"XTENSION= 'BINTABLE'", "BITPIX  =                    8",
                      "NAXIS   =                    2", "NAXIS1  =                 2880",
                      "NAXIS2  =               750000", "PCOUNT  =                    0",
                      "GCOUNT  =                    1", "TFIELDS =                    1",
                      "TFORM1  = '2880A   '"});
    const std::string image =
        HeaderBlocks({"XTENSION= 'IMAGE   '", "BITPIX  =                    8",
                      "NAXIS   =                    2", "NAXIS1  =                   10",
                      "NAXIS2  =                   10", "PCOUNT  =                    0",
                      "GCOUNT  =                    1"}) +
        std::string(100, '\x2a') + std::string(2780, '\0');
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(head.data(), 1, head.size(), f) != head.size() ||
        fseeko(f, static_cast<off_t>(head.size()) + kRows * 2880, SEEK_SET) != 0 ||
        std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0)
        std::abort();
}

TFrames& Frames()
{
    static TFrames frames;
    static const bool written = [](const TFrames& f) {
        ov::TAImage image16;
        image16.Resize(kWidth, kHeight, false);
        FillSky(*image16.Main, true);
        ov::TAImage imageFloat;
        imageFloat.Resize(kWidth, kHeight, false);
        FillSky(*imageFloat.Main, false);
        imageFloat.FloatData = true;
        if (!image16.SaveToFits(f.u16, false) || !imageFloat.SaveToFits(f.f32, false) ||
            !image16.SaveToFits(f.rice, true))
            std::abort();
        WriteLargeTableFile(f.largeTable);
        return true;
    }(frames);
    (void)written;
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

// The share of the file's pages in the page cache.
double CachedShare(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) {
        if (fd >= 0) close(fd);
        return 0.0;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return 0.0;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size + page - 1) / page);
    double share = 0.0;
    if (mincore(map, size, resident.data()) == 0)
        share = static_cast<double>(std::count_if(resident.begin(), resident.end(),
                                                  [](unsigned char r) { return (r & 1) != 0; })) /
                static_cast<double>(resident.size());
    munmap(map, size);
    return share;
}

void CountCached(benchmark::State& state, const std::string& path)
{
    state.counters["cached"] = CachedShare(path);
}

// The frame of the argument as an image.
std::unique_ptr<ov::TAImage> LoadFrame(int64_t arg)
{
    auto image = std::make_unique<ov::TAImage>();
    ov::FitsLoadImage(*image, FileOf(arg), 0, false);
    if (image->LoadStatus != 130) std::abort();
    image->FloatData = arg != 0;
    return image;
}

void BM_FitsLoadImage(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    const std::string& file = FileOf(state.range(0));
    ov::TAImage image;
    ov::FitsLoadImage(image, file, 0, false);
    CountCached(state, file);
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

// Argument: multithreading on (1) or off (0); CFITSIO's read beside it
// (BM_CfitsioReadRice) runs on one thread.
void BM_FitsLoadRice(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    ov::TAImage image;
    ov::FitsLoadImage(image, Frames().rice, 0, false);
    for (auto _ : state) {
        image.LoadStatus = 0;
        ov::FitsLoadImage(image, Frames().rice, 0, false);
        if (image.LoadStatus != 130) state.SkipWithError("not loaded");
    }
    CountBytes(state, 4);
}
BENCHMARK(BM_FitsLoadRice)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveToFits(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    const std::unique_ptr<ov::TAImage> image = LoadFrame(state.range(0));
    const std::string out = Frames().folder + "/saved.fits";
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(out.c_str());
        state.ResumeTiming();
        if (!image->SaveToFits(out, false)) state.SkipWithError("not saved");
    }
    std::remove(out.c_str());
    CountBytes(state, SampleBytes(state.range(0)) + 4);
}
BENCHMARK(BM_SaveToFits)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy(benchmark::State& state)
{
    const std::unique_ptr<ov::TAImage> source = LoadFrame(1);
    ov::TAImage target;
    target.Resize(kWidth, kHeight, false);
    target.Main->Fill(0.0f);
    for (auto _ : state) {
        std::memcpy(target.Main->Data, source->Main->Data, kPixels * sizeof(float));
        benchmark::DoNotOptimize(target.Main->Data[kPixels - 1]);
    }
    CountBytes(state, 2 * 4);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of every reader on one thread: the frame's bytes copied out of
// the page cache by pread, 256 KB at a time into one buffer (the run the
// loader reads before it converts the run), without any conversion.
void BM_PreadRuns(benchmark::State& state)
{
    const std::string& file = FileOf(state.range(0));
    const int64_t bytes = kPixels * SampleBytes(state.range(0));
    constexpr int64_t kRunBytes = int64_t{256} << 10;
    std::vector<uint8_t> buffer(static_cast<size_t>(kRunBytes));
    const auto readAll = [&] {
        const int fd = open(file.c_str(), O_RDONLY);
        // As many bytes as the samples, after the first header block.
        for (int64_t at = 0; at < bytes; at += kRunBytes)
            if (pread(fd, buffer.data(), static_cast<size_t>(std::min(kRunBytes, bytes - at)), 2880 + at) <=
                0)
                state.SkipWithError("short read");
        close(fd);
    };
    readAll();
    CountCached(state, file);
    for (auto _ : state) {
        readAll();
        benchmark::DoNotOptimize(buffer.data());
    }
    CountBytes(state, SampleBytes(state.range(0)) + 4);
}
BENCHMARK(BM_PreadRuns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitsLoadAfterLargeTable(benchmark::State& state)
{
    const std::string& file = Frames().largeTable;
    ov::TAImage image;
    for (auto _ : state) {
        image.LoadStatus = 0;
        ov::FitsLoadImage(image, file, 0, false);
        if (image.LoadStatus != 130) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.Main->Data[99]);
    }
}
BENCHMARK(BM_FitsLoadAfterLargeTable)->Unit(benchmark::kMicrosecond)->UseRealTime();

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

// Opens the file, moves to the HDU and reads Count pixels as floats; false
// when the library reports an error.
bool CfitsioReadPixels(const std::string& file, int hdu, float* pixels, int64_t count)
{
    int status = 0;
    fitsfile* f = nullptr;
    fits_open_diskfile(&f, file.c_str(), READONLY, &status);
    int type = 0;
    fits_movabs_hdu(f, hdu, &type, &status);
    long first[2] = {1, 1};
    int anyNull = 0;
    fits_read_pix(f, TFLOAT, first, count, nullptr, pixels, &anyNull, &status);
    int closeStatus = 0;
    if (f != nullptr) fits_close_file(f, &closeStatus);
    return status == 0;
}

void CfitsioRead(benchmark::State& state, const std::string& file, int hdu, int64_t bytesPerPixel)
{
    const auto pixels = AlignedPlane();
    if (!CfitsioReadPixels(file, hdu, pixels.get(), kPixels)) state.SkipWithError("CFITSIO failed");
    CountCached(state, file);
    for (auto _ : state) {
        if (!CfitsioReadPixels(file, hdu, pixels.get(), kPixels)) state.SkipWithError("CFITSIO failed");
        benchmark::DoNotOptimize(pixels.get()[kPixels - 1]);
    }
    CountBytes(state, bytesPerPixel);
}

void BM_CfitsioReadAfterLargeTable(benchmark::State& state)
{
    const std::string& file = Frames().largeTable;
    float pixels[100] = {};
    for (auto _ : state) {
        if (!CfitsioReadPixels(file, 3, pixels, 100)) state.SkipWithError("CFITSIO failed");
        benchmark::DoNotOptimize(pixels[99]);
    }
}
BENCHMARK(BM_CfitsioReadAfterLargeTable)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
    std::memcpy(pixels.get(), LoadFrame(state.range(0))->Main->Data, kPixels * sizeof(float));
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
