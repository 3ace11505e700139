// Stacking of 30 synthetic 16-bit 6000 x 4000 frames (stars, sky noise, hot
// pixels) by the combine engine beside siril's stack step and gnuastro's
// arithmetic program on the same files at the same thread count, with the
// warm reading of the files and a memcpy of their bytes as floors.
//
// The frames are made once into ORVETICA_STACK_FRAMES (default
// /tmp/orvetica-stack-frames) and kept for later runs.

#include "BenchSupport.h"

#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"
#include "preprocessing/TSigmaMan.h"

#include <random>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace ov;

constexpr int32_t kFrames = 30;
constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
constexpr int32_t kStars = 3000;
constexpr int32_t kHotPixels = 2000;
constexpr double kKappa = 3.0;

std::string FrameFolder()
{
    const char* dir = std::getenv("ORVETICA_STACK_FRAMES");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp/orvetica-stack-frames";
}

std::string FrameName(int32_t i)
{
    char name[32];
    std::snprintf(name, sizeof name, "/stk_%05d.fits", i + 1);
    return FrameFolder() + name;
}

// One frame: a sky of 800 with a gentle gradient and noise of 12, the same
// stars in every frame at slightly changing seeing, a satellite trail in
// frame 7, and hot pixels that sit still.
void MakeFrame(int32_t index, TAImage& image)
{
    image.Resize(kWidth, kHeight, false);
    TBWImage& p = *image.Main;
    TSyncCounter rows(ThreadCount());
    TSyncCounter::ParCall(rows, [&] {
        for (int32_t y = rows.NextIndex(); y < kHeight; y = rows.NextIndex()) {
            std::mt19937 gen(static_cast<uint32_t>(index * 100003 + y));
            std::normal_distribution<float> noise(0.0f, 12.0f);
            for (int32_t x = 0; x < kWidth; ++x)
                p.Data[static_cast<int64_t>(y) * kWidth + x] = 800.0f + 0.01f * x + noise(gen);
        }
    });
    std::mt19937 stars(7);
    std::uniform_real_distribution<double> ux(8.0, kWidth - 8.0);
    std::uniform_real_distribution<double> uy(8.0, kHeight - 8.0);
    std::exponential_distribution<double> flux(1.0 / 3000.0);
    const double sigma = 1.3 + 0.05 * (index % 5);
    for (int32_t s = 0; s < kStars; ++s) {
        const double cx = ux(stars);
        const double cy = uy(stars);
        const double peak = flux(stars);
        for (int32_t y = static_cast<int32_t>(cy) - 6; y <= static_cast<int32_t>(cy) + 6; ++y)
            for (int32_t x = static_cast<int32_t>(cx) - 6; x <= static_cast<int32_t>(cx) + 6; ++x) {
                const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                p.Data[static_cast<int64_t>(y) * kWidth + x] +=
                    static_cast<float>(peak * std::exp(-r2 / (2 * sigma * sigma)));
            }
    }
    if (index == 7)
        for (int32_t x = 0; x < kWidth; ++x) {
            const int32_t y = kHeight / 3 + x / 4;
            if (y < kHeight) p.Data[static_cast<int64_t>(y) * kWidth + x] += 5000.0f;
        }
    std::mt19937 hot(11);
    std::uniform_int_distribution<int64_t> where(0, static_cast<int64_t>(kWidth) * kHeight - 1);
    for (int32_t h = 0; h < kHotPixels; ++h)
        p.Data[where(hot)] = 30000.0f + static_cast<float>(h);
    for (int64_t i = 0; i < p.Count; ++i)
        p.Data[i] = std::clamp(std::nearbyint(p.Data[i]), 0.0f, 65535.0f);
    image.UpdateMinMax();
}

// Makes the frames that are missing.
bool EnsureFrames()
{
    static const bool ready = [] {
        std::filesystem::create_directories(FrameFolder());
        for (int32_t i = 0; i < kFrames; ++i) {
            if (std::filesystem::exists(FrameName(i))) continue;
            TAImage image;
            MakeFrame(i, image);
            if (!image.SaveToFits(FrameName(i), false)) return false;
        }
        return true;
    }();
    return ready;
}

int64_t FrameBytes()
{
    return static_cast<int64_t>(kWidth) * kHeight * 2 * kFrames;
}

// The floor: every file read once more from the page cache.
void BM_CatFiles(benchmark::State& state)
{
    if (!EnsureFrames()) return state.SkipWithError("frames not made");
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
        for (int32_t i = 0; i < kFrames; ++i) {
            const int fd = open(FrameName(i).c_str(), O_RDONLY);
            while (read(fd, buffer.data(), buffer.size()) > 0) {
            }
            close(fd);
        }
    state.SetBytesProcessed(state.iterations() * FrameBytes());
}
BENCHMARK(BM_CatFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Memcpy(benchmark::State& state)
{
    MemcpyFloats(state, FrameBytes() / 4);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Reading the frames through the open dispatcher, as a run does.
void BM_OpenFrames(benchmark::State& state)
{
    if (!EnsureFrames()) return state.SkipWithError("frames not made");
    for (auto _ : state)
        for (int32_t i = 0; i < kFrames; ++i) {
            TAImage image;
            if ((OpenImageFile(FrameName(i), 0, nullptr, image) & kStatusLoaded) == 0)
                return state.SkipWithError("frame not read");
            benchmark::DoNotOptimize(image.Main->Data);
        }
    state.SetBytesProcessed(state.iterations() * FrameBytes());
}
BENCHMARK(BM_OpenFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The frames as the run hands them to the engine, read once.
const std::vector<std::unique_ptr<TAImage>>& LoadedFrames()
{
    static const std::vector<std::unique_ptr<TAImage>> frames = [] {
        std::vector<std::unique_ptr<TAImage>> loaded;
        if (!EnsureFrames()) return loaded;
        for (int32_t i = 0; i < kFrames; ++i) {
            auto image = std::make_unique<TAImage>();
            if ((OpenImageFile(FrameName(i), 0, nullptr, *image) & kStatusLoaded) == 0) return loaded;
            loaded.push_back(std::move(image));
        }
        return loaded;
    }();
    return frames;
}

// The engine: add the frames, combine. Args: method (0 median, 1 clipped
// mean), the memory budget in MB (3000, or 200 so that nearly every frame
// goes to its block file), participants (0 for all processors).
void BM_SigmaMan(benchmark::State& state)
{
    const auto& frames = LoadedFrames();
    if (frames.size() != static_cast<size_t>(kFrames)) return state.SkipWithError("frames not read");
    const auto method = static_cast<int32_t>(state.range(0));
    const auto budget = static_cast<int32_t>(state.range(1));
    double addSeconds = 0.0;
    double combineSeconds = 0.0;
    for (auto _ : state) {
        using clock = std::chrono::steady_clock;
        TSigmaMan engine(budget, "/tmp");
        engine.Workers = static_cast<int32_t>(state.range(2));
        const auto t0 = clock::now();
        for (const auto& frame : frames)
            if (engine.AddImage(*frame, 1.0f) != 0) return state.SkipWithError("frame not added");
        TAImage result;
        result.Resize(kWidth, kHeight, false);
        const auto t1 = clock::now();
        engine.Calculate(method, kKappa, result);
        const auto t2 = clock::now();
        addSeconds += std::chrono::duration<double>(t1 - t0).count();
        combineSeconds += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(result.Main->Data);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["add_s"] = addSeconds / n;
    state.counters["combine_s"] = combineSeconds / n;
    state.SetBytesProcessed(state.iterations() * FrameBytes());
}
BENCHMARK(BM_SigmaMan)
    ->Args({0, 3000, 0})
    ->Args({1, 3000, 0})
    ->Args({1, 200, 0})
    ->Args({1, 3000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void RunPeer(benchmark::State& state, const std::string& command)
{
    if (!EnsureFrames()) return state.SkipWithError("frames not made");
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError(command.c_str());
    state.SetBytesProcessed(state.iterations() * FrameBytes());
}

#ifdef ORVETICA_BENCH_SIRIL
// Siril's stack step alone on the sequence of the frames: median, or the
// mean with 3/3 sigma rejection, no normalisation, as many threads.
void BM_Siril(benchmark::State& state)
{
    const std::string script = FrameFolder() + (state.range(0) == 0 ? "/median.ssf" : "/sigma.ssf");
    std::ofstream(script) << "requires 1.0.0\nsetcpu " << ThreadCount() << "\nsetext fits\ncd "
                          << FrameFolder() << "\nstack stk_ "
                          << (state.range(0) == 0 ? "median -nonorm" : "rej s 3 3 -nonorm")
                          << " -out=" << FrameFolder() << "/siril_result\n";
    RunPeer(state, std::string(ORVETICA_BENCH_SIRIL) + " -s '" + script + "' > /dev/null 2>&1");
}
BENCHMARK(BM_Siril)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
#endif

#ifdef ORVETICA_BENCH_ASTARITHMETIC
// Gnuastro's arithmetic program on the files: the median, or the
// sigma-clipped mean (3 sigma, tolerance 0.2).
void BM_Astarithmetic(benchmark::State& state)
{
    std::string command = std::string(ORVETICA_BENCH_ASTARITHMETIC) +
                          " --quiet --numthreads=" + std::to_string(ThreadCount()) +
                          " -g0 --output=" + FrameFolder() + "/ast_result.fits";
    for (int32_t i = 0; i < kFrames; ++i)
        command += " " + FrameName(i);
    command += " " + std::to_string(kFrames) + (state.range(0) == 0 ? " median" : " 3 0.2 sigclip-mean");
    RunPeer(state, command + " > /dev/null 2>&1");
}
BENCHMARK(BM_Astarithmetic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
#endif

} // namespace
