#include "base/image/TAImage.h"
#include "imaging/Destripe.h"
#include "imaging/GradientAdaptive.h"
#include "imaging/GradientCorners.h"
#include "imaging/GradientPoints.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The background repairs on a 4096 x 4096 plane (64 MiB): the corner models,
// the vignetting model and the destriping beside std::memcpy of the plane;
// the circle median of radius 100 beside a plain gather of the same offsets
// and std::nth_element; the points model's apply beside OpenCV's bilinear
// resize (x3) of the model and a subtraction or a multiplication; the points
// model's prepare beside the same loop with std::exp. All on one thread (the
// multithreading switch off, OpenCV's own threads at 1) unless an argument of
// 1 says all (the apply's argument picks subtract or divide). Bytes processed
// count one plane per pass.

namespace {

constexpr int32_t kMedianRadius = 100;
constexpr int32_t kPreparePoints = 200;

// A sky of 1000 with noise and a gradient, and its points model.
struct TBackground
{
    ov::TAImage Sky;
    ov::TAImage Work;
    std::unique_ptr<ov::TAImage> Model;
    std::vector<ov::TGradientPoint> Points;
    TBackground()
    {
        Sky.Resize(kBenchSide, kBenchSide, false);
        std::mt19937 gen(1);
        std::normal_distribution<float> noise(0.0f, 30.0f);
        for (int32_t y = 0; y < kBenchSide; ++y)
            for (int32_t x = 0; x < kBenchSide; ++x)
                *Sky.Main->PixelPtr(x, y) = 1000.0f + 0.05f * x + 0.02f * y + noise(gen);
        Sky.CopyTo(Work);
        Model = ov::NewGradientModelImage(Sky);
        std::uniform_int_distribution<int32_t> place(0, kBenchSide - 1);
        for (int32_t i = 0; i < kPreparePoints; ++i)
            Points.push_back({place(gen), place(gen), 0.0f});
        ov::RemoveGradientPointsPrepare(*Model, Sky, 0.5, Points.data(), kPreparePoints);
    }
};

TBackground& Background()
{
    static TBackground background;
    return background;
}

void CountPlane(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * kBenchCount * static_cast<int64_t>(sizeof(float)));
}

void BM_Memcpy(benchmark::State& state)
{
    MemcpyFloats(state, kBenchCount);
}

// Fn(work image) once per iteration on a fresh copy of the sky (the copy is
// not timed).
template <class Fn> void TimeOnSky(benchmark::State& state, Fn&& fn)
{
    const TThreadSwitch threads(state.range(0) != 0);
    TBackground& b = Background();
    for (auto _ : state) {
        state.PauseTiming();
        b.Sky.Main->CopyDataTo(*b.Work.Main);
        state.ResumeTiming();
        fn(b.Work);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_CornerGradient(benchmark::State& state)
{
    TimeOnSky(state, [](ov::TAImage& image) { ov::RemoveCornerGradient(image); });
}

void BM_Vignetting(benchmark::State& state)
{
    TimeOnSky(state, [](ov::TAImage& image) { ov::RemoveVignetting(image); });
}

void BM_DestripeX(benchmark::State& state)
{
    TimeOnSky(state, [](ov::TAImage& image) { ov::DestripeXFilter(image, 0, kBenchSide - 1); });
}

void BM_DestripeY(benchmark::State& state)
{
    TimeOnSky(state, [](ov::TAImage& image) { ov::DestripeYFilter(image, 0, kBenchSide - 1); });
}

void BM_CircleMedian(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    TBackground& b = Background();
    for (auto _ : state) {
        ov::CircleMedianFilterBW(*b.Work.Main, *b.Sky.Main, kMedianRadius, false);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

// The same offsets per row, read with clamped coordinates, and the lower
// middle element by std::nth_element; one thread.
void BM_GatherNthElement(benchmark::State& state)
{
    TBackground& b = Background();
    const ov::TBWImage& s = *b.Sky.Main;
    ov::TBWImage& d = *b.Work.Main;
    std::vector<float> values(ov::kCircleSampleMax);
    ov::TSampleOffset offsets[ov::kCircleSampleMax];
    for (auto _ : state) {
        for (int32_t y = 0; y < kBenchSide; ++y) {
            const int32_t n = ov::CircleSamplePattern(y, kMedianRadius, offsets);
            int32_t t = -1;
            for (int32_t x = 0; x < kBenchSide; ++x) {
                for (int32_t i = 0; i < n; ++i)
                    values[i] = s.GetPixelClamped(x + offsets[i].DX, y + offsets[i].DY + t);
                std::nth_element(values.begin(), values.begin() + (n - 1) / 2, values.begin() + n);
                *d.PixelPtr(x, y) = values[(n - 1) / 2];
                t = t == 1 ? -1 : t + 1;
            }
        }
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

// Argument 1 subtracts the model, 0 divides by it.
void BM_PointsApply(benchmark::State& state)
{
    TBackground& b = Background();
    const double level = b.Model->Main->Mean();
    const bool subtract = state.range(0) != 0;
    for (auto _ : state) {
        ov::RemoveGradientPointsApply(b.Work, b.Sky, *b.Model, 1.0, level, subtract, false);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_PointsPrepare(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    TBackground& b = Background();
    for (auto _ : state) {
        ov::RemoveGradientPointsPrepareBW(*b.Model->Main, *b.Sky.Main, 0.5, b.Points.data(), kPreparePoints);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

// The prepare's weighting loop with std::exp in place of the fast
// exponential, over the same model and points; one thread.
void BM_PointsPrepareStdExp(benchmark::State& state)
{
    TBackground& b = Background();
    ov::TBWImage& model = *b.Model->Main;
    const std::vector<ov::TGradientPoint>& points = b.Points;
    const double sigma = (2.0 * kBenchSide) / (std::sqrt(kPreparePoints) / 7.0) * (1.35 * 0.5 + 0.65) / 15.0;
    const double beta = -1.0 / (sigma * sigma);
    std::vector<double> dy2(points.size());
    for (auto _ : state) {
        for (int32_t j = 0; j < model.Height; ++j) {
            for (size_t k = 0; k < points.size(); ++k)
                dy2[k] = static_cast<double>((3 * j - points[k].Y) * (3 * j - points[k].Y));
            float* row = model.PixelPtr(0, j);
            for (int32_t i = 0; i < model.Width; ++i) {
                double weighted = 0.0, weights = 0.0;
                for (size_t k = 0; k < points.size(); ++k) {
                    const double dx = 3.0 * i - points[k].X;
                    const double e = (dx * dx + dy2[k]) * beta;
                    if (e <= -20.0) continue;
                    const double w = std::exp(e);
                    weighted += w * points[k].Value;
                    weights += w;
                }
                row[i] = static_cast<float>(weights > 0.0 ? weighted / weights : 0.0);
            }
        }
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

#if defined(ORVETICA_BENCH_OPENCV)

// The model enlarged three times by cv::resize (INTER_LINEAR), then
// subtracted from the sky with the level added (argument 1) or multiplied
// into it with the level as the scale (argument 0); one thread.
void BM_OpenCvResizeApply(benchmark::State& state)
{
    const TOpenCvThreads threads(false);
    TBackground& b = Background();
    const cv::Mat model = WrapPlane(*b.Model->Main);
    const cv::Mat sky = WrapPlane(*b.Sky.Main);
    cv::Mat out = WrapPlane(*b.Work.Main);
    cv::Mat enlarged;
    const double level = b.Model->Main->Mean();
    const bool subtract = state.range(0) != 0;
    for (auto _ : state) {
        cv::resize(model, enlarged, cv::Size(), 3.0, 3.0, cv::INTER_LINEAR);
        const cv::Mat cut = enlarged(cv::Rect(0, 0, kBenchSide, kBenchSide));
        if (subtract) {
            cv::subtract(sky, cut, out);
            out += level;
        } else {
            cv::multiply(sky, cut, out, level);
        }
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}
BENCHMARK(BM_OpenCvResizeApply)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

void OneOrAll(benchmark::internal::Benchmark* b)
{
    b->Arg(0)->Arg(1);
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CornerGradient)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vignetting)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DestripeX)->Apply(OneOrAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DestripeY)->Apply(OneOrAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CircleMedian)->Apply(OneOrAll)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GatherNthElement)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointsApply)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointsPrepare)->Apply(OneOrAll)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointsPrepareStdExp)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
