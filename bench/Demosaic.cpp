#include "imaging/Demosaic.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// Full-resolution demosaicing of a 6000 x 4000 raw frame of 16-bit samples
// (pattern index 3, a smooth sky with noise) beside OpenCV's cvtColor on the
// same samples: COLOR_BayerGR2BGR (bilinear) and its edge-aware _EA variant on
// 16-bit data, _VNG on an 8-bit copy (the only depth it takes), and memcpy of
// the frame's floats. The program reads float samples and writes three float
// planes; OpenCV reads and writes 16-bit words. The last argument is 0 for one
// thread, 1 for all (the multithreading switch, and OpenCV's own thread
// count); times are wall-clock, items processed are frame pixels.

namespace {

constexpr int32_t kWidth = kRawSkyWidth;
constexpr int32_t kHeight = kRawSkyHeight;
constexpr int64_t kCount = int64_t{kWidth} * kHeight;
constexpr int32_t kPattern = 3;

ov::TAImage& Output()
{
    static ov::TAImage image;
    if (image.Width() != kWidth) image.SetDemosaicSize(kWidth, kHeight, ov::kDemosaicBilinear);
    return image;
}

void CountPixels(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kCount);
}

void RunDemosaic(benchmark::State& state, int32_t code)
{
    const TThreadSwitch threads(state.range(0) != 0);
    ov::TBWImage& frame = RawSkyFrame();
    ov::TAImage& out = Output();
    for (auto _ : state) {
        out.Demosaic(frame, kPattern, code, false);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}

void BM_Bilinear(benchmark::State& state)
{
    RunDemosaic(state, ov::kDemosaicBilinear);
}

void BM_TwoGradients(benchmark::State& state)
{
    RunDemosaic(state, ov::kDemosaicTwoGradients);
}

void BM_FourGradients(benchmark::State& state)
{
    RunDemosaic(state, ov::kDemosaicFourGradients);
}

void BM_Memcpy(benchmark::State& state)
{
    MemcpyFloats(state, kCount);
}

void ThreadArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Bilinear)->Apply(ThreadArgs);
BENCHMARK(BM_TwoGradients)->Apply(ThreadArgs);
BENCHMARK(BM_FourGradients)->Apply(ThreadArgs);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

// The frame's samples as 16-bit words, or scaled to 8 bits.
const cv::Mat& Mosaic(int depth)
{
    static cv::Mat words, bytes;
    if (words.empty()) {
        cv::Mat(kHeight, kWidth, CV_32F, RawSkyFrame().Data).convertTo(words, CV_16U);
        words.convertTo(bytes, CV_8U, 1.0 / 16.0);
    }
    return depth == CV_8U ? bytes : words;
}

void RunOpenCv(benchmark::State& state, int code, int depth)
{
    const TOpenCvThreads threads(state.range(0) != 0);
    const cv::Mat& mosaic = Mosaic(depth);
    cv::Mat bgr;
    for (auto _ : state) {
        cv::cvtColor(mosaic, bgr, code);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}

void BM_OpenCvBilinear(benchmark::State& state)
{
    RunOpenCv(state, cv::COLOR_BayerGR2BGR, CV_16U);
}

void BM_OpenCvEdgeAware(benchmark::State& state)
{
    RunOpenCv(state, cv::COLOR_BayerGR2BGR_EA, CV_16U);
}

void BM_OpenCvVng8(benchmark::State& state)
{
    RunOpenCv(state, cv::COLOR_BayerGR2BGR_VNG, CV_8U);
}

BENCHMARK(BM_OpenCvBilinear)->Apply(ThreadArgs);
BENCHMARK(BM_OpenCvEdgeAware)->Apply(ThreadArgs);
BENCHMARK(BM_OpenCvVng8)->Apply(ThreadArgs);

#endif

} // namespace
