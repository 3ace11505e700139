/*
 * Measures stacking from files and from memory, each against a plain baseline on the same data.
 * The file benchmarks share a list of frames that is created on first use and deleted when the
 * program's statics are destroyed; both open the whole list once before their timed loops. The
 * median benchmarks share frames held in memory: one hands them to the engine before timing, the
 * other gathers each pixel's values inside the loop. All four run a fixed two iterations, which
 * bounds the total time of these heavy passes.
 */
#include "preprocessing/CombineFiles.h"
#include "base/image/TAImage.h"
#include "imagefiles/OpenImageFile.h"
#include "preprocessing/TSigmaMan.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

// Stacking. AverageFiles of 50 FITS frames of 4096 x 3072 16-bit samples
// (24 MiB each) beside opening the same 50 files alone through the open
// dispatcher: the difference is the adding and the final scaling. And the
// combine engine's median of 20 frames of 4096 x 4096 (kept in memory as
// 16-bit values) beside the plain per-pixel std::nth_element over the same
// 16-bit values. The files are written once into a private temporary folder,
// read once before the timing (so both sides find them in the page cache) and
// removed at the end.

namespace {

// Width and height are also written out as text in the header cards below, so they must be changed
// in both places.
constexpr int32_t kFileWidth = 4096;
constexpr int32_t kFileHeight = 3072;
constexpr int32_t kFiles = 50;
// The count is even, and BM_NthElementMedian relies on that when it averages two middle values.
constexpr int32_t kMedianFrames = 20;

std::string Card(const std::string& text)
{
    // A FITS header card is exactly 80 characters. A longer text would make the unsigned
    // subtraction wrap to a huge count, and the string constructor would throw.
    return text + std::string(80 - text.size(), ' ');
}

struct TFrameFiles
{
    std::string Folder;
    std::vector<ov::TCombineEntry> List;

    TFrameFiles()
    {
        // mkdtemp replaces the six X characters in place, so the string must be writable and holds
        // the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "ovbenchcombineXXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        Folder = pattern;
        std::string bytes = Card("SIMPLE  =                    T") + Card("BITPIX  =                   16") +
                            Card("NAXIS   =                    2") + Card("NAXIS1  =                 4096") +
                            Card("NAXIS2  =                 3072") + Card("BZERO   =                32768") +
                            Card("EXPTIME =                   30") + Card("END");
        // FITS blocks are 2880 bytes. Eight cards take 640, so 2240 spaces follow; the outer
        // remainder adds nothing when the block is already full.
        bytes.append((2880 - bytes.size() % 2880) % 2880, ' ');
        std::mt19937 gen(5);
        std::normal_distribution<float> noise(1000.0f, 30.0f);
        for (int64_t i = 0; i < int64_t{kFileWidth} * kFileHeight; ++i) {
            // FITS has signed 16-bit samples, stored high byte first, and the BZERO card tells
            // readers to add 32768 back. A value of 1000 becomes -31768, written as the bytes 0x83
            // 0xE8.
            const auto v = static_cast<int32_t>(std::clamp(noise(gen), 0.0f, 65535.0f)) - 32768;
            bytes += static_cast<char>((v >> 8) & 0xFF);
            bytes += static_cast<char>(v & 0xFF);
        }
        // The samples leave 384 bytes in the last block, so 2496 zeros complete it.
        bytes.append((2880 - bytes.size() % 2880) % 2880, '\0');
        for (int32_t k = 0; k < kFiles; ++k) {
            const std::string name = Folder + "/frame" + std::to_string(k) + ".fits";
            std::FILE* f = std::fopen(name.c_str(), "wb");
            // fclose is checked too, because buffered data may fail to reach the disk only then.
            // The files all get the same bytes and differ only in name.
            if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
                std::fclose(f) != 0)
                std::abort();
            List.push_back({name});
        }
    }
    ~TFrameFiles()
    {
        // The error_code overload reports failure without throwing, which matters in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }
};

const TFrameFiles& Files()
{
    static const TFrameFiles files;
    return files;
}

void OpenAll(benchmark::State& state)
{
    for (const ov::TCombineEntry& entry : Files().List) {
        // A new image for each file puts its allocation and release into the measured time.
        ov::TAImage image;
        // Only bit 256 of the result counts as a failure here; other bits are ignored.
        if (ov::OpenImageFile(entry.FileName, 0, nullptr, image) & 256) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.Main->Data);
    }
}

void BM_OpenFilesAlone(benchmark::State& state)
{
    OpenAll(state);
    for (auto _ : state)
        OpenAll(state);
    // Two bytes per sample make 24 MiB a file, or 1200 MiB a pass.
    state.SetBytesProcessed(state.iterations() * kFiles * int64_t{kFileWidth} * kFileHeight * 2);
}
BENCHMARK(BM_OpenFilesAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_AverageFiles(benchmark::State& state)
{
    OpenAll(state);
    for (auto _ : state) {
        const auto result = ov::AverageFiles(Files().List);
        if (!result) state.SkipWithError("no result");
        benchmark::DoNotOptimize(result->Main->Data);
    }
    state.SetBytesProcessed(state.iterations() * kFiles * int64_t{kFileWidth} * kFileHeight * 2);
}
BENCHMARK(BM_AverageFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The frames of the median: 16-bit values around 1000, a different seed each.
const std::vector<std::vector<uint16_t>>& MedianFrames()
{
    // At 4096 x 4096 samples of two bytes, each frame takes 32 MiB, so the 20 together hold 640
    // MiB until the program ends.
    static const std::vector<std::vector<uint16_t>> frames = [] {
        std::vector<std::vector<uint16_t>> all(kMedianFrames);
        for (int32_t k = 0; k < kMedianFrames; ++k) {
            std::mt19937 gen(static_cast<uint32_t>(k + 10));
            std::uniform_int_distribution<int> values(900, 1100);
            all[static_cast<size_t>(k)].resize(static_cast<size_t>(kBenchCount));
            for (uint16_t& v : all[static_cast<size_t>(k)])
                v = static_cast<uint16_t>(values(gen));
        }
        return all;
    }();
    return frames;
}

void BM_SigmaManMedian(benchmark::State& state)
{
    ov::TSigmaMan engine(3000, std::filesystem::temp_directory_path().string());
    // One image carries each input in turn, widened to float, and later receives the result.
    ov::TAImage frame;
    frame.Resize(kBenchSide, kBenchSide, false);
    for (const std::vector<uint16_t>& values : MedianFrames()) {
        std::copy(values.begin(), values.end(), frame.Main->Data);
        if (engine.AddImage(frame, 1.0f) != 0) state.SkipWithError("not stored");
    }
    for (auto _ : state) {
        engine.Calculate(ov::kCombineMedian, 3.0, frame);
        benchmark::DoNotOptimize(frame.Main->Data);
    }
    state.SetItemsProcessed(state.iterations() * kBenchCount);
}
BENCHMARK(BM_SigmaManMedian)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_NthElementMedian(benchmark::State& state)
{
    const auto& frames = MedianFrames();
    ov::TBWImage out;
    out.SetSize(kBenchSide, kBenchSide);
    for (auto _ : state) {
        int32_t values[kMedianFrames];
        for (int64_t i = 0; i < kBenchCount; ++i) {
            for (int32_t k = 0; k < kMedianFrames; ++k)
                values[k] = frames[static_cast<size_t>(k)][static_cast<size_t>(i)];
            // With 20 values this puts the eleventh smallest at index 10 and nothing larger before
            // it, so the maximum of the first ten is the other middle value.
            std::nth_element(values, values + kMedianFrames / 2, values + kMedianFrames);
            const int32_t upper = values[kMedianFrames / 2];
            const int32_t lower = *std::max_element(values, values + kMedianFrames / 2);
            // The division is on whole numbers and drops the half: 1000 and 1003 give 1001.
            out.Data[i] = static_cast<float>((lower + upper) / 2);
        }
        benchmark::DoNotOptimize(out.Data);
    }
    state.SetItemsProcessed(state.iterations() * kBenchCount);
}
BENCHMARK(BM_NthElementMedian)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
