#include "base/display/TRowJob.h"
#include "base/image/DisplayRender.h"
#include "base/image/TAImage.h"
#include "platform/Processor.h"
#include "vcl/TBitmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/core.hpp>
#endif

// Rendering an 8000 x 6000 image into its 32-bit display bitmap, mono on one
// thread and colour on one and two, against std::memcpy in the same run. Every
// benchmark counts the bytes it reads plus the bytes it writes, so the
// bytes_per_second of a render divided by that of memcpy is its share of the
// memory bandwidth: a mono render moves as much as a copy of one plane, a
// colour render as much as a copy of two planes.
//
// Renders run with the linear curve, whose table the vector kernels compute,
// and with an arc (curve -3), whose table they read by gathers (AVX2) or lane
// by lane (SSE2).
//
// The colour kernels also run alone on one thread over the whole image: the
// plain one through the linear table and the direct one without it
// (RenderRGBSse2, the direct switch), the inverted palette, false colours by
// luminance and the balanced one with a table per channel. OpenCV renders the
// same planes in the same run: per plane convertScaleAbs to bytes (the
// levels' scale and offset), LUT through a 256-entry arc table, then merge of
// blue, green, red and a zero byte into the bitmap's 32-bit pixels; without
// the LUT it is the peer of the direct kernel.

namespace {

constexpr int32_t kWidth = 8000;
constexpr int32_t kHeight = 6000;
constexpr int64_t kPixels = static_cast<int64_t>(kWidth) * kHeight;

// A sky with stars: values over the whole display range and beyond it.
void FillPlane(ov::TBWImage& plane, uint32_t seed)
{
    uint32_t state = seed;
    for (int64_t i = 0; i < kPixels; ++i) {
        state = state * 1664525u + 1013904223u;
        plane.Data[i] =
            900.0f + static_cast<float>(state >> 20) * 0.05f + ((state & 0xFFF) == 0 ? 30000.0f : 0.0f);
    }
}

ov::TAImage& Image(bool color)
{
    static std::unique_ptr<ov::TAImage> images[2];
    std::unique_ptr<ov::TAImage>& image = images[color ? 1 : 0];
    if (!image) {
        image = std::make_unique<ov::TAImage>();
        image->Resize(kWidth, kHeight, color);
        FillPlane(*image->Main, 1);
        if (color) {
            FillPlane(*image->Red, 2);
            FillPlane(*image->Blue, 3);
        }
    }
    return *image;
}

ov::vcl::TBitmap& Bitmap()
{
    static ov::vcl::TBitmap bitmap(kWidth, kHeight, ov::vcl::TPixelFormat::pf32bit);
    return bitmap;
}

// Arg(0): threads (1, or 2 with the multithreading switch on); Arg(1): curve
// kind; Arg(2): 1 for the AVX2 kernels, 0 for SSE2.
void Render(benchmark::State& state, bool color)
{
    const bool sse = ov::platform::GetPermitSSE();
    const bool mt = ov::platform::GetPermitMT();
    ov::platform::SetPermitSSE(true);
    ov::platform::SetPermitMT(state.range(0) > 1);
    ov::SetRowJobAvx2(state.range(2) != 0);
    if (state.range(2) != 0 && !ov::RowJobAvx2()) {
        state.SkipWithError("no AVX2");
        return;
    }
    ov::TAImage& image = Image(color);
    image.SetLevels(950.0f, 1100.0f, static_cast<int32_t>(state.range(1)));
    ov::vcl::TBitmap& bitmap = Bitmap();
    for (auto _ : state) {
        image.DrawBitmap32(bitmap);
        benchmark::ClobberMemory();
    }
    ov::platform::SetPermitSSE(sse);
    ov::platform::SetPermitMT(mt);
    ov::SetRowJobAvx2(true);
    const int64_t planes = color ? 3 : 1;
    state.SetBytesProcessed(state.iterations() * kPixels * 4 * (planes + 1));
}

void BM_RenderMono(benchmark::State& state)
{
    Render(state, false);
}

void BM_RenderColor(benchmark::State& state)
{
    Render(state, true);
}

// Arg(0): planes' worth of bytes copied; Arg(1): threads, each copying its
// own half.
void BM_Memcpy(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(kPixels) * 4 * static_cast<size_t>(state.range(0));
    static std::vector<char> source;
    static std::vector<char> target;
    if (source.size() < bytes) {
        source.assign(bytes, 1);
        target.assign(bytes, 0);
    }
    const int32_t threads = static_cast<int32_t>(state.range(1));
    const size_t part = bytes / threads;
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (int32_t t = 1; t < threads; ++t)
            workers.emplace_back(
                [&, t] { std::memcpy(target.data() + t * part, source.data() + t * part, part); });
        std::memcpy(target.data(), source.data(), part);
        for (std::thread& w : workers)
            w.join();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes) * 2);
}

enum TKernel : int64_t
{
    kPlain,
    kDirect,
    kInverted,
    kLuminance,
    kBalanced,
};

// Arg(0): the kernel; Arg(1): 1 for the AVX2 forms, 0 for SSE2 (the direct
// kernel has the SSE2 form only).
void BM_ColourKernel(benchmark::State& state)
{
    const auto kernel = static_cast<TKernel>(state.range(0));
    ov::SetRowJobAvx2(state.range(1) != 0);
    if (state.range(1) != 0 && (!ov::RowJobAvx2() || kernel == kDirect)) {
        state.SkipWithError(kernel == kDirect ? "SSE2 only" : "no AVX2");
        ov::SetRowJobAvx2(true);
        return;
    }
    ov::TAImage& image = Image(true);
    image.SetLevels(950.0f, 1100.0f, kernel == kBalanced ? -3 : 0);
    image.SetPaletteKind(kernel == kLuminance ? ov::TAPalette::kRainbow : ov::TAPalette::kGray, 0);
    std::vector<uint8_t> tables(3 * ov::TRowJob::kTableSize);
    for (int32_t k = 0; k < 3; ++k)
        std::copy_n(image.Visu.ByteLut.begin(), ov::TRowJob::kTableSize,
                    tables.begin() + k * ov::TRowJob::kTableSize);

    ov::TRowJob job;
    job.Total = static_cast<int32_t>(kPixels);
    job.DestBase = &Bitmap();
    job.GreenBase = image.Main->Data;
    job.RedBase = image.Red->Data;
    job.BlueBase = image.Blue->Data;
    job.Black = job.BlackRed = job.BlackBlue = image.Visu.Black;
    job.White = image.Visu.White;
    const ov::TDisplayScale scale = ov::DisplayScale4095(job.Black, job.White);
    job.WhiteRed = job.WhiteBlue = job.White;
    job.Scale = job.ScaleRed = job.ScaleBlue = scale.Scale;
    job.Scale255 = scale.Scale255;
    job.Lut = kernel == kBalanced ? tables.data() : image.Visu.ByteLut.data();
    job.Colors = image.Visu.Palette.Packed.data();
    job.PrepareChunk(0, job.Total);
    for (auto _ : state) {
        switch (kernel) {
        case kPlain:
            job.RenderRGBSse();
            break;
        case kDirect:
            job.RenderRGBSse2();
            break;
        case kInverted:
            job.RenderRGBPair();
            break;
        case kLuminance:
            job.RenderLuminancePalettePair();
            break;
        case kBalanced:
            job.RenderRGBBalancedPair();
            break;
        }
        benchmark::ClobberMemory();
    }
    ov::SetRowJobAvx2(true);
    image.SetPaletteKind(ov::TAPalette::kGray, 0);
    state.SetBytesProcessed(state.iterations() * kPixels * 4 * 4);
}

#if defined(ORVETICA_BENCH_OPENCV)

// Arg(0): OpenCV's threads; Arg(1): 1 to pass the bytes through the LUT.
void BM_OpenCvColour(benchmark::State& state)
{
    const int old = cv::getNumThreads();
    cv::setNumThreads(static_cast<int>(state.range(0)));
    ov::TAImage& image = Image(true);
    image.SetLevels(950.0f, 1100.0f, -3);
    float white = image.Visu.White;
    const double scale = ov::DisplayScale4095(image.Visu.Black, white).Scale255;
    cv::Mat lut(1, 256, CV_8U);
    for (int32_t i = 0; i < 256; ++i)
        lut.at<uint8_t>(i) = image.Visu.ByteLut[static_cast<size_t>(i) * 16];
    ov::TBWImage* planes[3] = {image.Blue.get(), image.Main.get(), image.Red.get()};
    std::vector<cv::Mat> bytes(4);
    for (cv::Mat& m : bytes)
        m = cv::Mat::zeros(kHeight, kWidth, CV_8U);
    // The bitmap's rows lie one after the other, top row first.
    cv::Mat target(kHeight, kWidth, CV_8UC4, Bitmap().Pixels32FromBottom(kHeight - 1));
    for (auto _ : state) {
        for (int32_t k = 0; k < 3; ++k) {
            const cv::Mat plane(kHeight, kWidth, CV_32F, planes[k]->Data);
            cv::convertScaleAbs(plane, bytes[k], scale, -image.Visu.Black * scale);
            if (state.range(1) != 0) cv::LUT(bytes[k], lut, bytes[k]);
        }
        cv::merge(bytes, target);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(old);
    state.SetBytesProcessed(state.iterations() * kPixels * 4 * 4);
}

BENCHMARK(BM_OpenCvColour)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"threads", "lut"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#endif

} // namespace

BENCHMARK(BM_ColourKernel)
    ->ArgsProduct({{kPlain, kDirect, kInverted, kLuminance, kBalanced}, {1, 0}})
    ->ArgNames({"kernel", "avx2"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Memcpy)
    ->ArgsProduct({{1, 2}, {1, 2}})
    ->ArgNames({"planes", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Mono images are always drawn on the calling thread alone.
BENCHMARK(BM_RenderMono)
    ->ArgsProduct({{1}, {0, -3}, {1, 0}})
    ->ArgNames({"threads", "curve", "avx2"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RenderColor)
    ->ArgsProduct({{1, 2}, {0, -3}, {1, 0}})
    ->ArgNames({"threads", "curve", "avx2"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
