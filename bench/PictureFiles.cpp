#include "base/image/TAImage.h"
#include "imagefiles/ImaFiles.h"
#include "vcl/TBitmap.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <jpeglib.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef ORVETICA_BENCH_LIBTIFF
#include <tiffio.h>
#endif

// Opening picture and video files, page cache hot, each beside its peer in
// the same run:
// - a 6000 x 4000 colour JPEG (quality 90) by the JPEG loader, whole and as a
//   thumbnail (decoded fast at 1/8), beside libjpeg-turbo decoding the same
//   file into a buffer of the same size (the loader's floor: it also copies
//   the pixels into three float planes);
// - 1920 x 1080 16-bit frames of a SER video by the SER loader, in order and
//   in a random order, beside pread of the same frame bytes and their
//   conversion to floats;
// - a 6000 x 4000 16-bit grey TIFF by the TIFF loader beside libtiff reading
//   its strip into a buffer.
// The loaders run with multithreading on (argument 1) and off (0). Every
// reader, the program's and the peers', runs once before the timing, so that
// all of them write into memory that was touched before (a fresh image takes
// the planes the previous one gave back; the peers reuse their buffers): the
// first touch of fresh memory is measured in bench_Plane.
// Bytes processed are the decoded samples (JPEG: 3 bytes a pixel) or the
// frame's bytes in the file.

namespace {

std::string BenchFile(const std::string& name)
{
    static const TBenchTempFolder folder("ovbench");
    return folder.Path() + "/" + name;
}

// A sky-like picture: gradient, noise and some bright discs.
uint8_t SkyByte(int32_t x, int32_t y, int32_t c, std::mt19937& random)
{
    const int32_t base = 30 + (x / 50 + y / 70 + 20 * c) % 60;
    return static_cast<uint8_t>(std::min<uint32_t>(255, static_cast<uint32_t>(base) + random() % 12));
}

constexpr int32_t kJpegWidth = 6000;
constexpr int32_t kJpegHeight = 4000;

const std::string& JpegFile()
{
    static const std::string path = [] {
        const std::string name = BenchFile("sky.jpg");
        std::FILE* file = std::fopen(name.c_str(), "wb");
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = kJpegWidth;
        info.image_height = kJpegHeight;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        std::vector<uint8_t> row(static_cast<size_t>(kJpegWidth) * 3);
        std::mt19937 random(7);
        for (int32_t y = 0; y < kJpegHeight; ++y) {
            for (int32_t x = 0; x < kJpegWidth; ++x)
                for (int32_t c = 0; c < 3; ++c)
                    row[static_cast<size_t>(3 * x + c)] = SkyByte(x, y, c, random);
            JSAMPROW rows[] = {row.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(file);
        return name;
    }();
    return path;
}

// Runs Once before the timing and then once an iteration.
template <typename F> void Timed(benchmark::State& state, F once)
{
    once();
    for (auto _ : state)
        once();
}

void BM_JpegLoader(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    const std::string& name = JpegFile();
    Timed(state, [&] {
        ov::TAImage image;
        ov::LoadJPEG(name, 0, nullptr, image);
        if (image.LoadStatus != 133) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.Main->Data);
    });
    state.SetBytesProcessed(state.iterations() * int64_t{kJpegWidth} * kJpegHeight * 3);
}

void BM_JpegLoaderThumbnail(benchmark::State& state)
{
    const std::string& name = JpegFile();
    Timed(state, [&] {
        ov::TAImage image;
        ov::vcl::TBitmap thumbnail(256, 256, ov::vcl::TPixelFormat::pf32bit);
        ov::LoadJPEG(name, 0, &thumbnail, image);
        if (image.LoadStatus != 141) state.SkipWithError("not drawn");
        benchmark::DoNotOptimize(thumbnail.ScanLine(0));
    });
    state.SetBytesProcessed(state.iterations() * int64_t{kJpegWidth} * kJpegHeight * 3);
}

// libjpeg-turbo alone: the file decoded into one buffer of BGR rows.
void LibjpegDecode(const std::string& name, std::vector<uint8_t>& pixels, unsigned denominator, bool fast)
{
    std::FILE* file = std::fopen(name.c_str(), "rb");
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = denominator;
    info.out_color_space = JCS_EXT_BGR;
    if (fast) {
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
    }
    jpeg_start_decompress(&info);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 3;
    pixels.resize(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
}

void BM_LibjpegTurbo(benchmark::State& state)
{
    const std::string& name = JpegFile();
    std::vector<uint8_t> pixels;
    Timed(state, [&] {
        LibjpegDecode(name, pixels, 1, false);
        benchmark::DoNotOptimize(pixels.data());
    });
    state.SetBytesProcessed(state.iterations() * int64_t{kJpegWidth} * kJpegHeight * 3);
}

void BM_LibjpegTurboEighthFast(benchmark::State& state)
{
    const std::string& name = JpegFile();
    std::vector<uint8_t> pixels;
    Timed(state, [&] {
        LibjpegDecode(name, pixels, 8, true);
        benchmark::DoNotOptimize(pixels.data());
    });
    state.SetBytesProcessed(state.iterations() * int64_t{kJpegWidth} * kJpegHeight * 3);
}

// --- SER ---

constexpr int32_t kSerWidth = 1920;
constexpr int32_t kSerHeight = 1080;
constexpr int32_t kSerFrames = 24;
constexpr int64_t kSerFrameBytes = int64_t{kSerWidth} * kSerHeight * 2;

void PutLe32(std::string& bytes, uint32_t v)
{
    for (int32_t i = 0; i < 4; ++i)
        bytes += static_cast<char>(v >> (8 * i));
}

const std::string& SerFile()
{
    static const std::string path = [] {
        const std::string name = BenchFile("planet.ser");
        std::string header = "LUCAM-RECORDER";
        for (const uint32_t v : {0u, 0u, 0u, static_cast<uint32_t>(kSerWidth),
                                 static_cast<uint32_t>(kSerHeight), 16u, static_cast<uint32_t>(kSerFrames)})
            PutLe32(header, v);
        header.resize(178, '\0');
        std::FILE* file = std::fopen(name.c_str(), "wb");
        std::fwrite(header.data(), 1, header.size(), file);
        std::vector<uint16_t> frame(static_cast<size_t>(kSerWidth) * kSerHeight);
        std::mt19937 random(3);
        for (int32_t f = 0; f < kSerFrames; ++f) {
            for (uint16_t& v : frame)
                v = static_cast<uint16_t>(random() & 0x0FFF);
            std::fwrite(frame.data(), 2, frame.size(), file);
        }
        std::fclose(file);
        return name;
    }();
    return path;
}

// Frame numbers in order, or shuffled.
std::vector<int32_t> FrameOrder(bool random)
{
    std::vector<int32_t> order(kSerFrames);
    for (int32_t i = 0; i < kSerFrames; ++i)
        order[static_cast<size_t>(i)] = i;
    if (random) std::shuffle(order.begin(), order.end(), std::mt19937(11));
    return order;
}

// Arguments: frames in order (0) or shuffled (1); multithreading.
void BM_SerLoader(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(1) != 0);
    const std::string& name = SerFile();
    const std::vector<int32_t> order = FrameOrder(state.range(0) != 0);
    size_t next = 0;
    ov::TAImage image;
    Timed(state, [&] {
        image.LoadStatus = 0;
        ov::LoadSER(name, order[next++ % order.size()], nullptr, image);
        if (image.LoadStatus != 128) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.Main->Data);
    });
    state.SetBytesProcessed(state.iterations() * kSerFrameBytes);
}

// The frame's bytes by pread, then every little-endian sample to a float.
void BM_SerPreadConvert(benchmark::State& state)
{
    const std::string& name = SerFile();
    const std::vector<int32_t> order = FrameOrder(state.range(0) != 0);
    std::vector<uint16_t> samples(static_cast<size_t>(kSerFrameBytes / 2));
    std::vector<float> pixels(samples.size());
    size_t next = 0;
    Timed(state, [&] {
        const int fd = open(name.c_str(), O_RDONLY);
        const int64_t offset = 178 + order[next++ % order.size()] * kSerFrameBytes;
        if (pread(fd, samples.data(), kSerFrameBytes, offset) != kSerFrameBytes)
            state.SkipWithError("short read");
        close(fd);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = samples[i];
        benchmark::DoNotOptimize(pixels.data());
    });
    state.SetBytesProcessed(state.iterations() * kSerFrameBytes);
}

// --- TIFF ---

#ifdef ORVETICA_BENCH_LIBTIFF
constexpr int32_t kTiffWidth = 6000;
constexpr int32_t kTiffHeight = 4000;
constexpr int64_t kTiffBytes = int64_t{kTiffWidth} * kTiffHeight * 2;

const std::string& TiffFile()
{
    static const std::string path = [] {
        const std::string name = BenchFile("frame.tif");
        TIFF* tif = TIFFOpen(name.c_str(), "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kTiffWidth);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kTiffHeight);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kTiffHeight);
        std::vector<uint16_t> row(kTiffWidth);
        std::mt19937 random(5);
        for (int32_t y = 0; y < kTiffHeight; ++y) {
            for (uint16_t& v : row)
                v = static_cast<uint16_t>(random());
            TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
        }
        TIFFClose(tif);
        return name;
    }();
    return path;
}

void BM_TiffLoader(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    const std::string& name = TiffFile();
    Timed(state, [&] {
        ov::TAImage image;
        ov::LoadTIFF(name, 0, nullptr, image);
        if (image.LoadStatus != 128) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.Main->Data);
    });
    state.SetBytesProcessed(state.iterations() * kTiffBytes);
}

void BM_Libtiff(benchmark::State& state)
{
    const std::string& name = TiffFile();
    std::vector<uint8_t> pixels(static_cast<size_t>(kTiffBytes));
    TIFFSetWarningHandler(nullptr);
    Timed(state, [&] {
        // "c": the strip whole, not chopped into pieces of 8 MB.
        TIFF* tif = TIFFOpen(name.c_str(), "rc");
        if (TIFFReadEncodedStrip(tif, 0, pixels.data(), kTiffBytes) != kTiffBytes)
            state.SkipWithError("short");
        TIFFClose(tif);
        benchmark::DoNotOptimize(pixels.data());
    });
    state.SetBytesProcessed(state.iterations() * kTiffBytes);
}

BENCHMARK(BM_TiffLoader)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Libtiff)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(BM_JpegLoader)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibjpegTurbo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegLoaderThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibjpegTurboEighthFast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerLoader)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerPreadConvert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
