#include "devicewindows/SubGuideFrame.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "devicewindows/TFocusGuide.h"
#include "imaging/HotPixelFilter.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// The subframe guide window's work on each frame of a tick: the 16-bit
// samples taken in and mirrored, the full-frame dark aligned over the 7 x 7
// offsets and subtracted, hot pixels filtered and the star measured, on
// guide subframes of 200 x 200 and 400 x 400 pixels. The dark alignment
// stands beside OpenCV's matchTemplate (TM_SQDIFF of the same interior over
// the same 49 offsets, single-threaded, as the alignment is), the whole tick
// beside a memcpy of the frame's samples.

namespace {

constexpr int32_t kDarkWidth = 1200;
constexpr int32_t kDarkHeight = 900;
constexpr int32_t kCornerX = 300;
constexpr int32_t kCornerY = 200;

struct TSubGuideScene
{
    ov::TBWImage Dark;
    std::vector<uint16_t> Samples;
    ov::TAImage Frame;
};

// A dark of fixed noise and hot pixels; a frame read 2 pixels right and
// 1 down of the subframe's corner, with sky and one star.
const TSubGuideScene& Scene(int32_t side)
{
    static TSubGuideScene scenes[2];
    TSubGuideScene& s = scenes[side > 200 ? 1 : 0];
    if (!s.Samples.empty()) return s;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(200.0f, 260.0f);
    s.Dark.SetSize(kDarkWidth, kDarkHeight);
    for (int32_t y = 0; y < kDarkHeight; ++y)
        for (int32_t x = 0; x < kDarkWidth; ++x)
            s.Dark.SetPixel(x, y, noise(random) + ((x * 7 + y * 13) % 997 == 0 ? 20000.0f : 0.0f));
    s.Samples.resize(static_cast<size_t>(side) * side);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const double r2 = (x - side * 0.45) * (x - side * 0.45) + (y - side * 0.55) * (y - side * 0.55);
            const double v = s.Dark.GetPixel(kCornerX + x + 2, kCornerY + y - 1) + 800.0 +
                             20000.0 * std::exp(-r2 / (2.0 * 1.6 * 1.6));
            // Stored turned round: the conversion mirrors it back.
            s.Samples[static_cast<size_t>(side - 1 - y) * side + (side - 1 - x)] =
                static_cast<uint16_t>(std::min(v, 65535.0));
        }
    s.Frame.Resize(side, side, false);
    ov::ConvertGuideFrame(s.Samples, {}, *s.Frame.Main, true, true);
    return s;
}

void BM_SubGuideDarkAlignment(benchmark::State& state)
{
    const TSubGuideScene& s = Scene(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        int32_t dx = 0;
        int32_t dy = 0;
        ov::AlignDark(*s.Frame.Main, s.Dark, kCornerX, kCornerY, dx, dy);
        benchmark::DoNotOptimize(dx);
        benchmark::DoNotOptimize(dy);
        if (dx != 2 || dy != -1) state.SkipWithError("wrong offset");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_SubGuideDarkAlignment)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

#if defined(ORVETICA_BENCH_OPENCV)
void BM_OpenCvMatchTemplate(benchmark::State& state)
{
    TOpenCvThreads threads(false);
    const int32_t side = static_cast<int32_t>(state.range(0));
    const TSubGuideScene& s = Scene(side);
    const int32_t r = ov::kDarkAlignRange;
    // The frame's interior against the dark about the corner: 7 x 7 results.
    const cv::Mat dark(s.Dark.Height, s.Dark.Width, CV_32F, s.Dark.Data);
    const cv::Mat frame(side, side, CV_32F, s.Frame.Main->Data);
    const cv::Mat templ = frame(cv::Rect(r, r, side - 2 * r, side - 2 * r));
    const cv::Mat image = dark(cv::Rect(kCornerX, kCornerY, side, side));
    cv::Mat result;
    for (auto _ : state) {
        cv::matchTemplate(image, templ, result, cv::TM_SQDIFF);
        cv::Point best;
        cv::minMaxLoc(result, nullptr, nullptr, &best, nullptr);
        benchmark::DoNotOptimize(best);
        if (best.x - r != 2 || best.y - r != -1) state.SkipWithError("wrong offset");
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_OpenCvMatchTemplate)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);
#endif

void BM_SubGuideTick(benchmark::State& state)
{
    const int32_t side = static_cast<int32_t>(state.range(0));
    const TSubGuideScene& s = Scene(side);
    ov::TAImage frame;
    frame.Resize(side, side, false);
    for (auto _ : state) {
        ov::ConvertGuideFrame(s.Samples, {}, *frame.Main, true, true);
        int32_t dx = 0;
        int32_t dy = 0;
        ov::AlignDark(*frame.Main, s.Dark, kCornerX, kCornerY, dx, dy);
        ov::SubtractDarkAt(*frame.Main, s.Dark, kCornerX + dx, kCornerY + dy);
        ov::HotPixelQuickFilter(frame, 60.0f);
        double x = 0.0;
        double y = 0.0;
        ov::MeasureGuideStar(frame, x, y);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        if (dx != 2 || dy != -1) state.SkipWithError("wrong offset");
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_SubGuideTick)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_SubGuideFrameMemcpy(benchmark::State& state)
{
    const int32_t side = static_cast<int32_t>(state.range(0));
    const TSubGuideScene& s = Scene(side);
    std::vector<uint16_t> target(s.Samples.size());
    for (auto _ : state) {
        std::memcpy(target.data(), s.Samples.data(), s.Samples.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_SubGuideFrameMemcpy)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace
