#include "imaging/DemosaicPreview.h"
#include "base/image/TBWImage.h"
#include "imaging/DemosaicSettings.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The demosaic dialog's preview refresh of a 6000 x 4000 raw frame of 16-bit
// samples with the settings of a fresh dialog (binning, average white
// balance, RGB bias, 20 % saturation): the half-size demosaic, the white
// balance estimated and applied, the stretch, the adaptive saturation and the
// rendering into the 32-bit preview bitmap. Beside it OpenCV turns the same
// samples into a half-size colour picture: cvtColor (Bayer to BGR, bilinear)
// then resize to half by INTER_AREA. The argument is 0 for one thread, 1 for
// all (the multithreading switch, and OpenCV's own thread count); times are
// wall-clock, items processed are frame pixels.

namespace {

constexpr int32_t kWidth = kRawSkyWidth;
constexpr int32_t kHeight = kRawSkyHeight;
constexpr int64_t kCount = int64_t{kWidth} * kHeight;

void ThreadArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_PreviewRefresh(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    ov::TDemosaicSettings settings;
    ov::TDemosaicPreview preview(settings);
    const ov::TBWImage& frame = RawSkyFrame();
    preview.SizeFor(frame);
    for (auto _ : state) {
        preview.Update(&frame, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BM_PreviewRefresh)->Apply(ThreadArgs);

#if defined(ORVETICA_BENCH_OPENCV)

void BM_OpenCvBayerHalf(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(0) != 0);
    cv::Mat words;
    cv::Mat(kHeight, kWidth, CV_32F, RawSkyFrame().Data).convertTo(words, CV_16U);
    cv::Mat bgr, half;
    for (auto _ : state) {
        // Pattern index 3 is OpenCV's GR: green and red on the second row.
        cv::cvtColor(words, bgr, cv::COLOR_BayerGR2BGR);
        cv::resize(bgr, half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BM_OpenCvBayerHalf)->Apply(ThreadArgs);

#endif

} // namespace
