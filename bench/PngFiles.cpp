/*
 * Builds a synthetic star frame once per pixel format as raw PNG scanlines, then times several
 * codecs over those same bytes. The write benchmarks copy or point into that cached buffer, while
 * the read benchmarks share one file per format that the program's codec saves on first use. The
 * format index, which is the first benchmark argument, selects the layout, the cached frame and
 * the cached file alike, so these stay in step. Throughput is derived from the cached frame's size
 * in every benchmark, which makes the rates comparable.
 */
#include "base/ZlibUncompress.h"
#include "imagefiles/LibDeflateLibrary.h"
#include "imagefiles/TPNGManager.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef ORVETICA_BENCH_LIBPNG
#include <png.h>
#endif

// Writing and reading a 4000 x 3000 sky frame as PNG: 16-bit RGB (72 MB of
// samples) and 8-bit grey (12 MB), at the still writer's levels 6 and 1
// (FastSave). Beside the program's codec, in the same run: libpng with zlib
// at the same level and its own adaptive filters, and libdeflate alone on the
// already filtered rows (the floor: what is left once filtering and file
// output cost nothing). Reading, page cache hot: the codec's ReadPixelsFile
// with unfiltering beside libpng's png_read_image of the same file and zlib's
// uncompress of its data stream alone.
//
// Bytes processed are the raw scanline bytes, so the rates compare directly.
// Argument 0: RGB16, 1: grey 8; a second argument: FastSave (level 1) or not
// (level 6).

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

struct TFormat
{
    bool Color;
    int32_t Depth;
};
// Indexed by the first benchmark argument. The caches in RawScanlines and ReadFile have two slots
// to match, so a further format needs them enlarged too.
constexpr TFormat kFormats[] = {{true, 16}, {false, 8}};

// A sky frame: background with a gradient, noise, and stars; 16-bit values
// for RGB16, the display-stretched bytes for grey 8. PNG scanlines (filter
// bytes 0).
const std::vector<uint8_t>& RawScanlines(int32_t format)
{
    // Filled on the first call for a format and kept for the whole run. An empty vector marks a
    // frame not yet built, and callers hold references into this array.
    static std::vector<uint8_t> cache[2];
    std::vector<uint8_t>& raw = cache[format];
    if (!raw.empty()) return raw;
    const TFormat f = kFormats[format];
    const int32_t channels = f.Color ? 3 : 1;
    // One filter byte precedes the samples of each row: 1 + 4000 * 3 * 2 = 24001 bytes for RGB16
    // and 4001 for grey 8.
    const size_t rowLength = 1 + static_cast<size_t>(kWidth) * channels * (f.Depth / 8);
    raw.assign(rowLength * kHeight, 0);
    std::vector<float> sky(static_cast<size_t>(kWidth) * kHeight);
    // The fixed seed gives the same frame in each run, so file sizes and rates can be compared
    // between runs.
    std::mt19937 random(42);
    std::normal_distribution<float> noise(0.0f, 30.0f);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            sky[static_cast<size_t>(y) * kWidth + x] = 1000.0f + 0.05f * x + 0.03f * y + noise(random);
    std::uniform_real_distribution<float> where(0.0f, 1.0f);
    for (int32_t s = 0; s < 3000; ++s) {
        const float cx = where(random) * kWidth, cy = where(random) * kHeight;
        // The product of two uniform draws favours faint stars: the mean peak is a quarter of
        // 60000, and only a few come near the top.
        const float peak = 60000.0f * where(random) * where(random);
        // The 13 x 13 stamp is wide enough for the profile to fade out: six pixels from the centre
        // along an axis the factor is exp(-9), about 0.00012, or some 7 counts for the brightest
        // star.
        for (int32_t dy = -6; dy <= 6; ++dy)
            for (int32_t dx = -6; dx <= 6; ++dx) {
                const int32_t x = static_cast<int32_t>(cx) + dx, y = static_cast<int32_t>(cy) + dy;
                // Stars near the border are cut off at the frame's edge, since a stamp may reach
                // up to six pixels outside it.
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
                sky[static_cast<size_t>(y) * kWidth + x] += peak * std::exp(-(dx * dx + dy * dy) / 4.0f);
            }
    }
    for (int32_t y = 0; y < kHeight; ++y) {
        uint8_t* row = raw.data() + rowLength * y + 1;
        for (int32_t x = 0; x < kWidth; ++x) {
            // Overlapping stars can add up to more than 16 bits hold, so the sum is capped before
            // the cast to uint16_t.
            const float v = std::min(sky[static_cast<size_t>(y) * kWidth + x], 65535.0f);
            for (int32_t c = 0; c < channels; ++c) {
                if (f.Depth == 16) {
                    // Each channel is a tenth of the full value dimmer than the one before, so the
                    // three differ: a value of 1000 gives about 1000, 900 and 800. PNG stores
                    // 16-bit samples high byte first, so 1000 (0x03E8) is written as 03, E8.
                    const auto s = static_cast<uint16_t>(v * (1.0f - 0.1f * c));
                    row[2 * (x * channels + c)] = static_cast<uint8_t>(s >> 8);
                    row[2 * (x * channels + c) + 1] = static_cast<uint8_t>(s);
                } else {
                    // The stretch maps 900 to 0 and 1920 to 255, with everything outside clamped.
                    // A background of 1000 becomes 25, and the brighter far corner, near 1290,
                    // becomes 97.
                    row[x] = static_cast<uint8_t>(std::clamp((v - 900.0f) / 4.0f, 0.0f, 255.0f));
                }
            }
        }
    }
    return raw;
}

// Sets the image up for one format and allocates its buffer. Allocate takes no arguments, so the
// dimensions and depth must be set before it; callers copy the scanlines into Data only
// afterwards.
void Prepare(ov::TPNGManager& png, int32_t format, bool fast)
{
    png.Width = kWidth;
    png.Height = kHeight;
    png.IsColor = kFormats[format].Color;
    png.BitDepth = kFormats[format].Depth;
    png.FastSave = fast;
    if (!png.Allocate()) std::abort();
}

std::string BenchFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("ovbench-") + name)).string();
}

// Call after the timing loop. The libpng benchmarks are credited with the filter bytes too,
// although their rows leave them out; that is one byte in 24001 for RGB16.
void SetRate(benchmark::State& state, int32_t format)
{
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(RawScanlines(format).size()));
}

void BM_OrveticaPngWrite(benchmark::State& state)
{
    const auto format = static_cast<int32_t>(state.range(0));
    const bool fast = state.range(1) != 0;
    const std::vector<uint8_t>& raw = RawScanlines(format);
    const std::string file = BenchFile("ours.png");
    ov::TPNGManager png;
    Prepare(png, format, fast);
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled before each save, outside the timing, so that each pass starts from the same
        // unfiltered rows whatever the previous save left in the buffer.
        std::memcpy(png.Data.get(), raw.data(), raw.size());
        // Removing the old file, also untimed, makes each save create a new one instead of
        // overwriting.
        std::remove(file.c_str());
        state.ResumeTiming();
        if (!png.SaveToFile(file)) state.SkipWithError("save failed");
        state.PauseTiming();
        bytes = std::filesystem::file_size(file);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    SetRate(state, format);
    std::remove(file.c_str());
}

// libdeflate alone on the rows as the codec filters them.
void BM_LibdeflateFloor(benchmark::State& state)
{
    const auto format = static_cast<int32_t>(state.range(0));
    const int32_t level = state.range(1) != 0 ? 1 : 6;
    ov::TPNGManager png;
    // The fast flag has no part here, because SaveToFile is not called and the level goes straight
    // to libdeflate.
    Prepare(png, format, false);
    std::memcpy(png.Data.get(), RawScanlines(format).data(), png.DataSize);
    png.UpdateBytesPerPixel();
    // Filtering happens once, before the loop, and works on Data itself. Compression only reads
    // that buffer, so each pass gets the same input.
    png.FilterRows(4);
    std::vector<uint8_t> out(static_cast<size_t>(ov::LibDeflateZlibCompressBound(png.DataSize, level)));
    int64_t n = 0;
    for (auto _ : state) {
        n = ov::LibDeflateZlibCompress(out.data(), png.Data.get(), png.DataSize, out.size(), level);
        benchmark::DoNotOptimize(n);
    }
    state.counters["file_MB"] = static_cast<double>(n) / 1e6;
    SetRate(state, format);
}

#ifdef ORVETICA_BENCH_LIBPNG
// The image through libpng's writer; false when it gives up.
bool LibpngWriteImage(png_structp png, png_infop info, std::FILE* out, int32_t format, int32_t level,
                      png_bytepp rows)
{
    // libpng reports an error by jumping back here, which makes setjmp return non-zero. The vector
    // of rows belongs to the caller, so the jump skips no destructor, and the caller still frees
    // the structs and closes the file.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, out);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, kWidth, kHeight, kFormats[format].Depth,
                 kFormats[format].Color ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

bool LibpngWrite(const std::string& file, int32_t format, int32_t level, const std::vector<uint8_t>& raw)
{
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const size_t rowLength = raw.size() / kHeight;
    std::vector<png_bytep> rows;
    // The row pointers skip the filter byte, since libpng chooses filters and writes those bytes
    // itself. The cast is needed because its interface takes non-const rows; the shared frame must
    // stay unchanged.
    for (int32_t y = 0; y < kHeight; ++y)
        rows.push_back(const_cast<png_bytep>(raw.data() + rowLength * y + 1));
    const bool ok = LibpngWriteImage(png, info, out, format, level, rows.data());
    png_destroy_write_struct(&png, &info);
    // fclose comes first so that the file is closed even after a failed write. Its result counts
    // as well, because buffered data may only reach the disk at that point.
    return std::fclose(out) == 0 && ok;
}

void BM_LibpngWrite(benchmark::State& state)
{
    const auto format = static_cast<int32_t>(state.range(0));
    const int32_t level = state.range(1) != 0 ? 1 : 6;
    const std::vector<uint8_t>& raw = RawScanlines(format);
    const std::string file = BenchFile("libpng.png");
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(file.c_str());
        state.ResumeTiming();
        if (!LibpngWrite(file, format, level, raw)) state.SkipWithError("libpng failed");
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    SetRate(state, format);
    std::remove(file.c_str());
}

// The image through libpng's reader into Pixels; false when it gives up.
bool LibpngReadImage(png_structp png, png_infop info, std::FILE* in, std::vector<uint8_t>& pixels,
                     std::vector<png_bytep>& rows)
{
    // Errors in the calls below land here. Pixels and rows are the caller's, so whatever they
    // already hold is released normally after a jump.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, in);
    png_read_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // libpng's row size has no filter byte, so RGB16 needs 24000 * 3000 bytes here, against 24001
    // per row in the raw scanlines.
    pixels.resize(rowBytes * height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows.push_back(pixels.data() + rowBytes * y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

bool LibpngRead(const std::string& file, std::vector<uint8_t>& pixels)
{
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    const bool ok = LibpngReadImage(png, info, in, pixels, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return ok;
}
#endif

// The codec's file of the frame, written once, and its data stream.
const std::string& ReadFile(int32_t format, std::vector<uint8_t>* stream = nullptr)
{
    static std::string files[2];
    std::string& file = files[format];
    // An empty name means the file has not been written in this run. It is saved at the normal
    // level and stays in the temporary folder for later benchmarks.
    if (file.empty()) {
        file = BenchFile(format == 0 ? "read-rgb16.png" : "read-grey8.png");
        ov::TPNGManager png;
        Prepare(png, format, false);
        std::memcpy(png.Data.get(), RawScanlines(format).data(), png.DataSize);
        if (!png.SaveToFile(file)) std::abort();
    }
    if (stream != nullptr) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Walks the chunks after the 8-byte signature. Each has a 4-byte length, a 4-byte type,
        // the data and a 4-byte checksum, so the 13-byte header chunk at 8 leads to the next at 8
        // + 12 + 13 = 33.
        for (size_t pos = 8; pos + 12 <= bytes.size();) {
            const size_t length = ov::GetBigEndian32(reinterpret_cast<const uint8_t*>(bytes.data() + pos));
            // A PNG may split its zlib stream over several IDAT chunks, so their data is joined in
            // file order. It is appended to the vector, which the caller must pass in empty.
            if (bytes.compare(pos + 4, 4, "IDAT") == 0)
                stream->insert(stream->end(), bytes.begin() + static_cast<ptrdiff_t>(pos + 8),
                               bytes.begin() + static_cast<ptrdiff_t>(pos + 8 + length));
            pos += 12 + length;
        }
    }
    return file;
}

void BM_OrveticaPngRead(benchmark::State& state)
{
    const auto format = static_cast<int32_t>(state.range(0));
    const std::string& file = ReadFile(format);
    for (auto _ : state) {
        // Constructed inside the loop, so its setup and release are part of the timed read, like
        // the pixel vector in the libpng counterpart.
        ov::TPNGManager png;
        if (!png.ReadPixelsFile(file, true)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(png.Data.get());
    }
    SetRate(state, format);
}

#ifdef ORVETICA_BENCH_LIBPNG
void BM_LibpngRead(benchmark::State& state)
{
    const auto format = static_cast<int32_t>(state.range(0));
    const std::string& file = ReadFile(format);
    for (auto _ : state) {
        std::vector<uint8_t> pixels;
        if (!LibpngRead(file, pixels)) state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    SetRate(state, format);
}
#endif

void BM_ZlibUncompressAlone(benchmark::State& state)
{
    const auto format = static_cast<int32_t>(state.range(0));
    std::vector<uint8_t> stream;
    ReadFile(format, &stream);
    // The stream unpacks to filtered rows with their filter bytes, which is exactly the size of
    // the raw scanlines.
    std::vector<uint8_t> out(RawScanlines(format).size());
    for (auto _ : state) {
        // uncompress takes the capacity in this variable and overwrites it with the length
        // produced, so it is set again in each pass.
        uLongf length = out.size();
        if (uncompress(out.data(), &length, stream.data(), stream.size()) != Z_OK)
            state.SkipWithError("zlib");
        benchmark::DoNotOptimize(out.data());
    }
    SetRate(state, format);
}

// Runs both formats at both levels. Wall time is used so that waiting for the disk and work on
// other threads count in the rates.
void WriteArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"grey8", "fast"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void ReadArgs(benchmark::internal::Benchmark* b)
{
    b->ArgName("grey8")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_OrveticaPngWrite)->Apply(WriteArgs);
#ifdef ORVETICA_BENCH_LIBPNG
BENCHMARK(BM_LibpngWrite)->Apply(WriteArgs);
#endif
BENCHMARK(BM_LibdeflateFloor)->Apply(WriteArgs);
BENCHMARK(BM_OrveticaPngRead)->Apply(ReadArgs);
#ifdef ORVETICA_BENCH_LIBPNG
BENCHMARK(BM_LibpngRead)->Apply(ReadArgs);
#endif
BENCHMARK(BM_ZlibUncompressAlone)->Apply(ReadArgs);
