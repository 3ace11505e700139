/*
 * Measures how fast the guiding error graphs are painted into 800 x 600 memory surfaces, and sets
 * that against a plain copy of as many bytes and, where OpenCV is built in, against the same
 * figures drawn by it. All the drawing benchmarks read one shared history, filled on the first
 * request and then reused, so they work on equal data whichever runs first. Surfaces are made and
 * sized before the timed loop, which leaves drawing alone in the measurement. Each item count is
 * multiplied by the number of surfaces drawn, so that rates per pixel can be compared between the
 * benchmarks.
 */
#include "devices/GuideGraphs.h"
#include "devices/GuideHistory.h"
#include "documents/drawing/TImg32.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The guide windows' graphs at 800 x 600 with a full history of 10,000
// samples (errors within +-3 pixels):
// - DrawGuideErrors (the scatter graph: bands, squares, 10,000 markers)
//   beside OpenCV drawing the same rectangles, lines and 3 x 3 markers on a
//   CV_8UC4 image;
// - DrawGuideScale of RA and Dec (levels and bars) beside OpenCV's lines;
// - the whole redraw (scatter and both time graphs) beside a memcpy of the
//   three surfaces' bytes.
// Rates count the surface's pixels.

namespace {

constexpr int32_t kGuideWidth = 800;
constexpr int32_t kGuideHeight = 600;

ov::TGuideHistory& BenchHistory()
{
    // Built on the first call and kept until the program ends. Callers ask for it before their
    // timed loop, so filling it is not measured.
    static std::unique_ptr<ov::TGuideHistory> history;
    if (!history) {
        history = std::make_unique<ov::TGuideHistory>();
        ov::InitGuideHistory(*history, 0);
        // The fixed seed gives the same errors on every run, which keeps timings comparable from
        // run to run.
        std::mt19937 random(7);
        std::normal_distribution<double> error(0.0, 0.8);
        // Fills the history to its capacity. With a deviation of 0.8 the clamp at 3 lies 3.75
        // deviations out, so it touches few samples. The last argument grows by 2000 a sample: the
        // 10,000th gets 9999 * 2000 = 19,998,000, well inside int32_t.
        for (int32_t i = 0; i < ov::TGuideHistory::MaxSamples; ++i)
            ov::AddGuideHistory(*history, std::clamp(error(random), -3.0, 3.0),
                                std::clamp(error(random), -3.0, 3.0), i * 2000);
    }
    return *history;
}

void BM_DrawGuideErrors(benchmark::State& state)
{
    ov::TGuideHistory& history = BenchHistory();
    ov::TImg32 surface(false);
    surface.SetSize(kGuideWidth, kGuideHeight);
    for (auto _ : state) {
        // The limits 0.8 and 0.6 are also written into the bands and the inner rectangle of
        // BM_OpenCVGuideErrors; change them in both places or the two no longer draw the same
        // picture.
        ov::DrawGuideErrors(history, surface, 0.8, 0.6, nullptr);
        benchmark::DoNotOptimize(surface.Pixels);
    }
    // One pass counts 800 * 600 = 480,000 pixels. The 64-bit iteration count stands first, so the
    // whole product is computed in 64 bits.
    state.SetItemsProcessed(state.iterations() * kGuideWidth * kGuideHeight);
}
BENCHMARK(BM_DrawGuideErrors)->Unit(benchmark::kMicrosecond);

void BM_DrawGuideTimeGraphs(benchmark::State& state)
{
    ov::TGuideHistory& history = BenchHistory();
    ov::TImg32 ra(false), dec(false);
    ra.SetSize(kGuideWidth, kGuideHeight);
    dec.SetSize(kGuideWidth, kGuideHeight);
    for (auto _ : state) {
        ov::DrawGuideScale(history, ra, 0.8, true, 1, nullptr);
        ov::DrawGuideScale(history, dec, 0.6, false, 1, nullptr);
        benchmark::DoNotOptimize(ra.Pixels);
        benchmark::DoNotOptimize(dec.Pixels);
    }
    // Two surfaces a pass, hence the factor 2.
    state.SetItemsProcessed(state.iterations() * 2 * kGuideWidth * kGuideHeight);
}
BENCHMARK(BM_DrawGuideTimeGraphs)->Unit(benchmark::kMicrosecond);

void BM_GuideRedrawWhole(benchmark::State& state)
{
    ov::TGuideHistory& history = BenchHistory();
    ov::TImg32 scatter(false), ra(false), dec(false);
    for (ov::TImg32* s : {&scatter, &ra, &dec})
        s->SetSize(kGuideWidth, kGuideHeight);
    for (auto _ : state) {
        ov::DrawGuideErrors(history, scatter, 0.8, 0.6, nullptr);
        ov::DrawGuideScale(history, ra, 0.8, true, 1, nullptr);
        ov::DrawGuideScale(history, dec, 0.6, false, 1, nullptr);
        benchmark::DoNotOptimize(scatter.Pixels);
    }
    state.SetItemsProcessed(state.iterations() * 3 * kGuideWidth * kGuideHeight);
}
BENCHMARK(BM_GuideRedrawWhole)->Unit(benchmark::kMicrosecond);

void BM_GuideRedrawMemcpy(benchmark::State& state)
{
    // 800 * 600 * 4 = 1,920,000 bytes a surface, so each pass copies 5,760,000 bytes.
    const size_t bytes = size_t{kGuideWidth} * kGuideHeight * 4;
    // Both buffers are written here, so their memory pages are already in place when the timing
    // starts.
    std::vector<uint8_t> from(3 * bytes, 1), to(3 * bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(state.iterations() * 3 * kGuideWidth * kGuideHeight);
}
BENCHMARK(BM_GuideRedrawMemcpy)->Unit(benchmark::kMicrosecond);

#if defined(ORVETICA_BENCH_OPENCV)
// The same offsets as the scatter graph's.
int32_t CvGuideOffset(double v)
{
    // Called for every marker inside the timed loop, so the cost of turning errors into pixels
    // counts for OpenCV's side too.
    return ov::GuideScatterOffset(v, kGuideWidth, kGuideHeight, 1.0);
}

void BM_OpenCVGuideErrors(benchmark::State& state)
{
    ov::TGuideHistory& history = BenchHistory();
    // cv::Mat takes rows before columns, so the height comes first.
    cv::Mat image(kGuideHeight, kGuideWidth, CV_8UC4);
    const int32_t cx = kGuideWidth / 2, cy = kGuideHeight / 2;
    // The offsets are added to the centre, (400, 300). Y adds as well, so a positive second error
    // lies below the centre, since image rows grow downwards.
    const auto X = [&](double v) { return cx + CvGuideOffset(v); };
    const auto Y = [&](double v) { return cy + CvGuideOffset(v); };
    for (auto _ : state) {
        // Clearing belongs to the redraw. What follows is painted from back to front: filled
        // bands, centre lines, inner rectangle, squares and markers last, each covering what lies
        // under it.
        image.setTo(cv::Scalar(0, 0, 0, 0));
        cv::rectangle(image, cv::Point(X(-5), Y(-0.6)), cv::Point(X(5), Y(0.6)), cv::Scalar(36, 36, 36, 0),
                      cv::FILLED);
        cv::rectangle(image, cv::Point(X(-0.8), Y(-5)), cv::Point(X(0.8), Y(5)), cv::Scalar(36, 36, 36, 0),
                      cv::FILLED);
        cv::line(image, cv::Point(X(-5), Y(0)), cv::Point(X(5), Y(0)), cv::Scalar(52, 52, 52, 0));
        cv::line(image, cv::Point(X(0), Y(-5)), cv::Point(X(0), Y(5)), cv::Scalar(52, 52, 52, 0));
        cv::rectangle(image, cv::Point(X(-0.8), Y(-0.6)), cv::Point(X(0.8), Y(0.6)),
                      cv::Scalar(72, 72, 176, 0));
        // Ten nested outlines with half sides of 1 to 10 error units; OpenCV clips whatever falls
        // outside the image.
        for (int32_t n = 1; n <= 10; ++n)
            cv::rectangle(image, cv::Point(X(-n), Y(-n)), cv::Point(X(n), Y(n)), cv::Scalar(80, 80, 80, 0));
        for (int32_t i = 0; i < history.Count; ++i) {
            const int32_t x = X(history.RA[static_cast<size_t>(i)]),
                          y = Y(history.Dec[static_cast<size_t>(i)]);
            // A filled rectangle includes both corners, so x - 1 to x + 1 is three pixels: a
            // sample at x = 400 covers columns 399 to 401.
            cv::rectangle(image, cv::Point(x - 1, y - 1), cv::Point(x + 1, y + 1),
                          cv::Scalar(148, 148, 148, 0), cv::FILLED);
        }
        benchmark::DoNotOptimize(image.data);
    }
    state.SetItemsProcessed(state.iterations() * kGuideWidth * kGuideHeight);
}
BENCHMARK(BM_OpenCVGuideErrors)->Unit(benchmark::kMicrosecond);

void BM_OpenCVGuideTimeGraphs(benchmark::State& state)
{
    ov::TGuideHistory& history = BenchHistory();
    cv::Mat ra(kGuideHeight, kGuideWidth, CV_8UC4), dec(kGuideHeight, kGuideWidth, CV_8UC4);
    const int32_t mid = kGuideHeight / 2;
    // An error of 1 is 600 / 1.5 / 2 = 200 pixels high. The level distance below is 603 / 3 = 201,
    // which puts the lines at rows 99, 300 and 501, one pixel beyond the end of a bar of height 1.
    const double d = kGuideHeight / 1.5 / 2.0;
    const int32_t b = (kGuideHeight + 3) / 3;
    for (auto _ : state) {
        for (cv::Mat* image : {&ra, &dec}) {
            const auto& values = image == &ra ? history.RA : history.Dec;
            image->setTo(cv::Scalar(0, 0, 0, 0));
            for (int32_t level : {mid, mid - b, mid + b})
                cv::line(*image, cv::Point(0, level), cv::Point(kGuideWidth - 1, level),
                         cv::Scalar(64, 64, 64, 0));
            int32_t index = history.Count - 1;
            // Goes backwards from the history's last entry while x moves right, so that entry is
            // drawn at column 24. Columns 24 to 798 hold 775 bars, and a full history is therefore
            // read only in part; a short one ends the loop through the index.
            for (int32_t x = 24; x < kGuideWidth - 1 && index >= 0; ++x, --index) {
                double v = values[static_cast<size_t>(index)];
                // Beyond 1 the scale is halved without a jump: 1 stays 1, 2 becomes 1.5 and 3
                // becomes 2. A value of 2 ends 300 pixels above the middle, at row 0; larger ones
                // leave the image and are clipped.
                v = v > 1.0 ? 0.5 * v + 0.5 : (v < -1.0 ? 0.5 * v - 0.5 : v);
                cv::line(*image, cv::Point(x, mid),
                         cv::Point(x, mid - static_cast<int32_t>(std::lrint(v * d))),
                         cv::Scalar(160, 128, 96, 0));
            }
        }
        benchmark::DoNotOptimize(ra.data);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kGuideWidth * kGuideHeight);
}
BENCHMARK(BM_OpenCVGuideTimeGraphs)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
