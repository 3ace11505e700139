#pragma once

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "documents/drawing/TImg32.h"
#include "platform/Processor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sched.h>
#include <string>
#include <system_error>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

// What the benchmark programs share: a private temporary folder for their
// files, the multithreading switch for one benchmark, the memcpy of a plane's bytes that every rate is set
// beside, the 4096 x 4096 test images of the image operations, a pattern for drawing surfaces, and the thread
// count and plane view of OpenCV where it is the peer.

// A private folder under the temporary folder for a benchmark's files
// (frames of hundreds of megabytes), removed with them when the object goes,
// and also when the program is stopped by Ctrl-C, a hang-up, a kill or an
// abort, so that an interrupted run leaves nothing behind. The removal in
// the signal handler is not async-signal-safe, but the program ends there
// anyway.
class TBenchTempFolder
{
public:
    explicit TBenchTempFolder(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        Live().push_back(path_);
        static const bool handlersSet = [] {
            for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGABRT})
                std::signal(sig, RemoveAllAndEnd);
            return true;
        }();
        (void)handlersSet;
    }
    ~TBenchTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        std::erase(Live(), path_);
    }
    TBenchTempFolder(const TBenchTempFolder&) = delete;
    TBenchTempFolder& operator=(const TBenchTempFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    static std::vector<std::string>& Live()
    {
        static std::vector<std::string> folders;
        return folders;
    }

    static void RemoveAllAndEnd(int sig)
    {
        for (const std::string& folder : Live()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }

    std::string path_;
};

// Sets the multithreading switch for one benchmark and restores it.
class TThreadSwitch
{
public:
    explicit TThreadSwitch(bool on) : old_(ov::platform::GetPermitMT()) { ov::platform::SetPermitMT(on); }
    ~TThreadSwitch() { ov::platform::SetPermitMT(old_); }
    TThreadSwitch(const TThreadSwitch&) = delete;
    TThreadSwitch& operator=(const TThreadSwitch&) = delete;

private:
    bool old_;
};

// Pins the process to the first N processors it may use while it lives
// (none for N <= 0).
class TPinnedProcessors
{
public:
    explicit TPinnedProcessors(int32_t n)
    {
        sched_getaffinity(0, sizeof(old_), &old_);
        if (n <= 0) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        int32_t taken = 0;
        for (int32_t c = 0; c < CPU_SETSIZE && taken < n; ++c)
            if (CPU_ISSET(c, &old_)) {
                CPU_SET(c, &set);
                ++taken;
            }
        sched_setaffinity(0, sizeof(set), &set);
    }
    ~TPinnedProcessors() { sched_setaffinity(0, sizeof(old_), &old_); }
    TPinnedProcessors(const TPinnedProcessors&) = delete;
    TPinnedProcessors& operator=(const TPinnedProcessors&) = delete;

private:
    cpu_set_t old_;
};

// Copies Count floats once per iteration; bytes processed are the bytes
// copied.
inline void MemcpyFloats(benchmark::State& state, int64_t count)
{
    std::vector<float> source(static_cast<size_t>(count), 1.0f);
    std::vector<float> target(source.size());
    const size_t bytes = source.size() * sizeof(float);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// The side of the large test images, and their pixels per plane.
inline constexpr int32_t kBenchSide = 4096;
inline constexpr int64_t kBenchCount = int64_t{kBenchSide} * kBenchSide;

// Every pixel uniform in 0 .. 65535 from a fixed seed.
inline void FillRandom(ov::TBWImage& p, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> values(0.0f, 65535.0f);
    for (int64_t i = 0; i < p.Count; ++i)
        p.Data[i] = values(gen);
}

// A raw Bayer frame of 16-bit samples for pattern index 3: a smooth sky
// whose red, green and blue places differ in level, with noise.
inline void PaintRawSky(ov::TBWImage& frame, int32_t width, int32_t height)
{
    frame.SetSize(width, height);
    std::mt19937 gen(1);
    std::normal_distribution<float> noise(0.0f, 40.0f);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double sky = 2000.0 + 800.0 * std::sin(x / 300.0) * std::cos(y / 200.0);
            const double colour = (x + y) % 2 == 0 ? 1.6 : ((y & 1) != 0 ? 1.0 : 0.7);
            *frame.PixelPtr(x, y) = std::nearbyint(static_cast<float>(sky * colour) + noise(gen));
        }
    }
}

// The raw frame of the demosaic benchmarks (PaintRawSky), painted once.
inline constexpr int32_t kRawSkyWidth = 6000;
inline constexpr int32_t kRawSkyHeight = 4000;
inline ov::TBWImage& RawSkyFrame()
{
    static ov::TBWImage frame;
    if (frame.Width != kRawSkyWidth) PaintRawSky(frame, kRawSkyWidth, kRawSkyHeight);
    return frame;
}

// A source image of Side x Side random pixels (planes seeded 1, 2, 3) and a
// destination of the same size and colour state.
struct TImagePair
{
    ov::TAImage Source;
    ov::TAImage Dest;
    TImagePair(int32_t side, bool color)
    {
        Source.Resize(side, side, color);
        Dest.Resize(side, side, color);
        FillRandom(*Source.Main, 1);
        if (color) {
            FillRandom(*Source.Red, 2);
            FillRandom(*Source.Blue, 3);
        }
    }
};

// The kBenchSide square images of each colour state, made on first use.
inline TImagePair& BenchImages(bool color)
{
    static TImagePair mono(kBenchSide, false);
    static TImagePair colour(kBenchSide, true);
    return color ? colour : mono;
}

// A drawing surface filled with a pattern of opaque pixels that differ from
// their neighbours.
inline void FillSurfacePattern(ov::TImg32& s)
{
    for (int32_t y = 0; y < s.Height; ++y) {
        uint32_t* row = s.PixelPtr(0, y);
        for (int32_t x = 0; x < s.Width; ++x)
            row[x] = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) & 0x00FFFFFFu;
    }
}

#if defined(ORVETICA_BENCH_OPENCV)

// OpenCV's own thread count for one benchmark: 1, or its default with All.
class TOpenCvThreads
{
public:
    explicit TOpenCvThreads(bool all) : old_(cv::getNumThreads()) { cv::setNumThreads(all ? -1 : 1); }
    ~TOpenCvThreads() { cv::setNumThreads(old_); }
    TOpenCvThreads(const TOpenCvThreads&) = delete;
    TOpenCvThreads& operator=(const TOpenCvThreads&) = delete;

private:
    int old_;
};

// The plane's pixels as an OpenCV matrix, not copied.
inline cv::Mat WrapPlane(ov::TBWImage& p)
{
    return cv::Mat(p.Height, p.Width, CV_32F, p.Data);
}

// OpenCV's calcHist with Bins bins over Low .. Low + Range on every plane of
// Image, once per iteration; bytes processed are the samples read.
inline void CalcHistPlanes(benchmark::State& state, ov::TAImage& image, int bins, double low, double range)
{
    const int histSize[] = {bins};
    const float limits[] = {static_cast<float>(low), static_cast<float>(low + range)};
    const float* ranges[] = {limits};
    const int channels[] = {0};
    cv::Mat hist;
    for (auto _ : state) {
        for (ov::TBWImage* plane : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
            if (plane == nullptr) continue;
            const cv::Mat source = WrapPlane(*plane);
            cv::calcHist(&source, 1, channels, cv::Mat(), hist, 1, histSize, ranges, true, false);
            benchmark::DoNotOptimize(hist.data);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * image.SampleCount() * int64_t{sizeof(float)});
}

#endif
