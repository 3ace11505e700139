#include "imagefiles/TAvi.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <jpeglib.h>
#include <random>
#include <string>
#include <vector>

// Motion JPEG frames of a 4000 x 3000 AVI video (baseline, 4:2:0, quality
// 90, as cameras write them), page cache hot, beside libjpeg-turbo decoding
// the same frame from memory into one buffer of BGR rows (the floor: the
// reader also reads the frame's bytes from the file):
// - opening the video and decoding its first frame: the first frame is
//   decoded twice, once row by row into one row's buffer to learn that it
//   decodes whole before the bitmap of its size is made, then into the
//   bitmap; the fresh pages of that bitmap, made anew for every file, cost
//   as much again on a virtual machine;
// - decoding the later frames of an open video, once each.
// Bytes processed are the decoded samples (3 bytes a pixel).

namespace {

constexpr int32_t kAviWidth = 4000;
constexpr int32_t kAviHeight = 3000;
constexpr int32_t kAviFrames = 4;

std::string Le32Bytes(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

std::string RiffChunk(const std::string& id, const std::string& data)
{
    return id + Le32Bytes(static_cast<uint32_t>(data.size())) + data + std::string(data.size() % 2, '\0');
}

// A sky-like frame (gradient, noise, the frame number in its brightness)
// coded by libjpeg-turbo.
std::string SkyFrame(int32_t number)
{
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = kAviWidth;
    info.image_height = kAviHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(kAviWidth) * 3);
    std::mt19937 random(static_cast<uint32_t>(number));
    for (int32_t y = 0; y < kAviHeight; ++y) {
        for (int32_t x = 0; x < kAviWidth; ++x)
            for (int32_t c = 0; c < 3; ++c)
                row[static_cast<size_t>(3 * x + c)] =
                    static_cast<uint8_t>(20 + 4 * number + (x / 60 + y / 80 + 15 * c) % 50 + random() % 10);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

const std::vector<std::string>& Frames()
{
    static const std::vector<std::string> frames = [] {
        std::vector<std::string> list;
        for (int32_t n = 0; n < kAviFrames; ++n)
            list.push_back(SkyFrame(n));
        return list;
    }();
    return frames;
}

// The video: a main header and one Motion JPEG stream of the frames.
const std::string& AviFile()
{
    static const TBenchTempFolder folder("ovbenchavi");
    static const std::string path = [] {
        std::string avih(56, '\0');
        avih.replace(32, 8, Le32Bytes(kAviWidth) + Le32Bytes(kAviHeight));
        const std::string strh = "vidsMJPG" + std::string(48, '\0');
        const std::string strf = Le32Bytes(40) + Le32Bytes(kAviWidth) + Le32Bytes(kAviHeight) +
                                 std::string("\x01\x00\x18\x00", 4) + "MJPG" + std::string(20, '\0');
        const std::string hdrl = RiffChunk(
            "LIST", "hdrl" + RiffChunk("avih", avih) +
                        RiffChunk("LIST", "strl" + RiffChunk("strh", strh) + RiffChunk("strf", strf)));
        std::string movi = "movi";
        for (const std::string& frame : Frames())
            movi += RiffChunk("00dc", frame);
        const std::string name = folder.Path() + "/video.avi";
        std::ofstream(name, std::ios::binary) << RiffChunk("RIFF", "AVI " + hdrl + RiffChunk("LIST", movi));
        return name;
    }();
    return path;
}

// Runs Once before the timing and then once an iteration.
template <typename F> void TimedFrames(benchmark::State& state, F once)
{
    once();
    for (auto _ : state)
        once();
    state.SetBytesProcessed(state.iterations() * int64_t{kAviWidth} * kAviHeight * 3);
}

void BM_AviOpenFirstFrame(benchmark::State& state)
{
    const std::string& name = AviFile();
    TimedFrames(state, [&] {
        ov::TAvi avi;
        if (avi.Open(name) != 0 || !avi.GetFrame(0)) state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(avi.Bitmap.ScanLine(0));
        avi.Close();
    });
}

void BM_AviLaterFrames(benchmark::State& state)
{
    const std::string& name = AviFile();
    ov::TAvi avi;
    if (avi.Open(name) != 0) state.SkipWithError("not opened");
    int32_t n = 0;
    TimedFrames(state, [&] {
        n = n % (kAviFrames - 1) + 1;
        if (!avi.GetFrame(n)) state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(avi.Bitmap.ScanLine(0));
    });
    avi.Close();
}

// libjpeg-turbo alone: a frame from memory into one buffer of BGR rows.
void BM_LibjpegTurboFrame(benchmark::State& state)
{
    const std::string& frame = Frames()[1];
    std::vector<uint8_t> pixels(static_cast<size_t>(kAviWidth) * kAviHeight * 3);
    TimedFrames(state, [&] {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(frame.data()), frame.size());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        const size_t rowBytes = static_cast<size_t>(info.output_width) * 3;
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + rowBytes * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    });
}

BENCHMARK(BM_AviOpenFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AviLaterFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibjpegTurboFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
