#include "base/image/TAMask.h"
#include "tools/MaskSmoothRun.h"
#include "vcl/TBitmap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#ifdef ORVETICA_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

// The mask smoothing dialog's preview on a 6000 x 4000 mask (argument: the
// blur in pixels, 6 or 60): the display bitmap prepared, the saved mask
// smoothed and truncated and painted over the brightness, beside the mask
// smoothing alone and OpenCV's GaussianBlur (CV_16U, one thread) followed by
// a threshold of the same data.

namespace {

constexpr int32_t kMaskWidth = 6000;
constexpr int32_t kMaskHeight = 4000;
constexpr double kTruncation = 0.001;

void MakeEditingMask(ov::TAMask& m)
{
    m.SetSize(kMaskWidth, kMaskHeight);
    m.Allocate();
    m.FillEllipse(kMaskWidth / 10, kMaskHeight / 8, kMaskWidth / 2, kMaskHeight / 2, 65535, false);
    m.FillEllipse(kMaskWidth / 3, kMaskHeight / 3, kMaskWidth - kMaskWidth / 6, kMaskHeight - kMaskHeight / 5,
                  65535, true);
}

void FillDisplay(ov::vcl::TBitmap& bitmap)
{
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        auto* p = reinterpret_cast<uint32_t*>(bitmap.ScanLine(y));
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            p[x] = static_cast<uint32_t>((x * 7 + y * 13) & 0xFFFFFF);
    }
}

// The sigma edit whose blur is the argument in pixels.
double SigmaEditFor(int64_t pixels)
{
    return static_cast<double>(pixels) / 60.0 * 100.0;
}

void BM_MaskPreviewSmoothing(benchmark::State& state)
{
    ov::TAMask saved, mask;
    MakeEditingMask(saved);
    mask.SetSize(kMaskWidth, kMaskHeight);
    mask.Allocate();
    ov::vcl::TBitmap display(kMaskWidth, kMaskHeight, ov::vcl::TPixelFormat::pf32bit);
    FillDisplay(display);
    const double sigmaEdit = SigmaEditFor(state.range(0));
    for (auto _ : state) {
        ov::PrepareMaskPreviewBitmap(display);
        ov::SmoothMaskPreview(saved, mask, sigmaEdit, kTruncation, &display);
        benchmark::DoNotOptimize(display.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * saved.Count());
}
BENCHMARK(BM_MaskPreviewSmoothing)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_MaskGaussAlone(benchmark::State& state)
{
    ov::TAMask saved, mask;
    MakeEditingMask(saved);
    mask.SetSize(kMaskWidth, kMaskHeight);
    mask.Allocate();
    for (auto _ : state) {
        saved.GaussSmooth(mask, static_cast<double>(state.range(0)));
        benchmark::DoNotOptimize(mask.Data());
    }
    state.SetItemsProcessed(state.iterations() * saved.Count());
}
BENCHMARK(BM_MaskGaussAlone)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond);

#ifdef ORVETICA_BENCH_OPENCV
void BM_OpenCvGaussThreshold(benchmark::State& state)
{
    ov::TAMask saved;
    MakeEditingMask(saved);
    const cv::Mat source(kMaskHeight, kMaskWidth, CV_16U, saved.Data());
    cv::Mat blurred;
    const double sigma = static_cast<double>(state.range(0));
    const int32_t side = 2 * static_cast<int32_t>(std::ceil(4.0 * sigma)) + 1;
    const int32_t threads = cv::getNumThreads();
    cv::setNumThreads(1);
    for (auto _ : state) {
        cv::GaussianBlur(source, blurred, cv::Size(side, side), sigma, sigma, cv::BORDER_REFLECT);
        cv::threshold(blurred, blurred, kTruncation * 65535.0, 0.0, cv::THRESH_TOZERO);
        benchmark::DoNotOptimize(blurred.data);
    }
    cv::setNumThreads(threads);
    state.SetItemsProcessed(state.iterations() * saved.Count());
}
BENCHMARK(BM_OpenCvGaussThreshold)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond);
#endif

} // namespace
