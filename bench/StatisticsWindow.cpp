/*
 * Times the figures and text lines of the statistics window against a plain mean, deviation and
 * extrema pass by OpenCV, when that is built in. Both benchmarks take 0 for the mono case and 1
 * for the colour case and get their pixels from Document(), which builds a frame on first request
 * and hands out the same one afterwards. That filling happens before the timing loop of the run
 * that needs it.
 */
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "documents/uAstroDoc.h"
#include "tools/StatisticsEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef ORVETICA_BENCH_OPENCV
#include <opencv2/core.hpp>
#endif

// A tracked update of the statistics window (its figures and its lines) on
// a 2000 x 2000 rectangle of a 6000 x 4000 mono frame and on a whole
// 6000 x 4000 colour frame, beside OpenCV's meanStdDev and minMaxLoc on the
// same pixels (each plane of the colour frame).

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
constexpr int32_t kRect = 2000;

// The fixed seed gives the same pixels in each run. One pixel in 97 is bright: i = 97 gets 20097,
// i = 1067 gets 20067, while the others are noise around 1000.
void FillSkyPlane(ov::TBWImage& p, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> noise(1000.0f, 30.0f);
    for (int32_t i = 0; i < p.Count; ++i)
        p.Data[i] = (i % 97 == 0) ? 20000.0f + static_cast<float>(i % 1000) : noise(gen);
}

ov::TAstroDocument& Document(bool color)
{
    // Static, so the references returned and the cv::Mat headers over the planes stay valid
    // between benchmarks.
    static std::unique_ptr<ov::TAstroDocument> mono, colour;
    std::unique_ptr<ov::TAstroDocument>& doc = color ? colour : mono;
    if (!doc) {
        doc = ov::TAstroDocument::CreateBlank(kWidth, kHeight, color, true);
        FillSkyPlane(*doc->Image->Main, 1);
        if (color) {
            FillSkyPlane(*doc->Image->Red, 2);
            FillSkyPlane(*doc->Image->Blue, 3);
        } else {
            // The last index is 1000 + 2000 - 1 = 2999, which matches cv::Rect(1000, 1000, 2000,
            // 2000) in the OpenCV run.
            doc->SelectRect(1000, 1000 + kRect - 1, 1000, 1000 + kRect - 1);
        }
    }
    return *doc;
}

void BM_TrackedUpdate(benchmark::State& state)
{
    ov::TAstroDocument& doc = Document(state.range(0) != 0);
    ov::TStatisticsRecord stats;
    for (auto _ : state) {
        ov::ComputeStatistics(doc, 0, 0, stats);
        std::vector<std::string> lines = ov::BuildStatisticsLines(&doc, stats, 0);
        benchmark::DoNotOptimize(lines.data());
    }
    const int64_t pixels = state.range(0) != 0 ? int64_t{kWidth} * kHeight * 3 : int64_t{kRect} * kRect;
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_TrackedUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ORVETICA_BENCH_OPENCV
void BM_OpenCvMeanStdDevMinMax(benchmark::State& state)
{
    const bool color = state.range(0) != 0;
    ov::TAstroDocument& doc = Document(color);
    std::vector<cv::Mat> planes;
    auto wrap = [&](ov::TBWImage& p) {
        // This header only points at the plane's data and copies nothing; the rows must lie
        // without gaps.
        cv::Mat all(kHeight, kWidth, CV_32F, p.Data);
        planes.push_back(color ? all : all(cv::Rect(1000, 1000, kRect, kRect)));
    };
    wrap(*doc.Image->Main);
    if (color) {
        wrap(*doc.Image->Red);
        wrap(*doc.Image->Blue);
    }
    for (auto _ : state) {
        for (const cv::Mat& m : planes) {
            cv::Scalar mean, sigma;
            double lo = 0, hi = 0;
            cv::Point at, at2;
            cv::meanStdDev(m, mean, sigma);
            cv::minMaxLoc(m, &lo, &hi, &at, &at2);
            // Using all four results in one sum keeps the compiler from dropping either call.
            benchmark::DoNotOptimize(lo + hi + mean[0] + sigma[0]);
        }
    }
    const int64_t pixels = color ? int64_t{kWidth} * kHeight * 3 : int64_t{kRect} * kRect;
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_OpenCvMeanStdDevMinMax)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
