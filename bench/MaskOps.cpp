/*
 * Times mask smoothing, dilation, flood fill and box medians, each with a counterpart that gets
 * the same shapes, sizes and arguments. Masks are allocated, zeroed and painted before the timed
 * loop, and the OpenCV versions mostly wrap the mask's own buffer instead of copying it. Loops
 * whose work would vanish or repeat on identical input change something per pass: the fill value
 * or the box position.
 */
#include "base/ArrayMedians.h"
#include "base/image/LocalMeasures.h"
#include "base/image/MaskSmoothing.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#ifdef ORVETICA_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

// Mask operations beside OpenCV on the same 16-bit data:
// - Gauss smoothing of a 6000 x 4000 selection (argument: sigma) beside
//   GaussianBlur (CV_16U, reflected border, kernel 2 ceil(4 sigma) + 1);
// - disc dilation of a 1000 x 1000 selection in a 1400 x 1400 mask
//   (argument: size) beside cv::dilate with an elliptic element of that size,
//   multithreading on for both;
// - flood fill of a comb whose scan leaves millions of seeds pending beside
//   cv::floodFill (4-connected, float image since it takes no 16-bit data);
// - the box median of a plane (argument: box side) beside std::nth_element on
//   the same values gathered by hand.

namespace {

void PaintSelection(ov::TAMask& m)
{
    // All positions scale with the mask. At 6000 x 4000 the ellipses span (600, 500) to (3000,
    // 2000) and (2000, 1333) to (5000, 3200), so their boxes overlap, and the soft circle is
    // centred on (4800, 1000).
    const int32_t w = m.Width(), h = m.Height();
    m.FillEllipse(w / 10, h / 8, w / 2, h / 2, 65535, false);
    m.FillEllipse(w / 3, h / 3, w - w / 6, h - h / 5, 65535, true);
    m.FillCircleSoft(w * 0.8, h * 0.25, std::min(w, h) / 6.0, std::min(w, h) / 12.0);
}

void MakeMask(ov::TAMask& m, int32_t w, int32_t h)
{
    m.SetSize(w, h);
    m.Allocate();
    m.Fill(0);
}

void BM_MaskGauss(benchmark::State& state)
{
    ov::TAMask src, dst;
    MakeMask(src, 6000, 4000);
    MakeMask(dst, 6000, 4000);
    PaintSelection(src);
    for (auto _ : state) {
        src.GaussSmooth(dst, static_cast<double>(state.range(0)));
        benchmark::DoNotOptimize(dst.Data());
    }
    state.SetItemsProcessed(state.iterations() * src.Count());
}
BENCHMARK(BM_MaskGauss)->Arg(3)->Arg(6)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_MaskDilate(benchmark::State& state)
{
    TThreadSwitch threads(true);
    ov::TAMask src, dst;
    MakeMask(src, 1400, 1400);
    MakeMask(dst, 1400, 1400);
    // The selection covers 200 to 1199, 1000 pixels each way, and the 200-pixel margin leaves room
    // for the largest element, 49, to grow it without meeting the mask's edge.
    src.FillEllipse(200, 200, 1199, 1199, 65535, true);
    src.UpdateBounds();
    for (auto _ : state) {
        ov::AMaskErosionDilation(src, dst, static_cast<int32_t>(state.range(0)), false);
        benchmark::DoNotOptimize(dst.Data());
    }
    // Counts the selection's 1000 x 1000 box, not the 1400 x 1400 mask; the OpenCV entry does the
    // same, so the rates compare.
    state.SetItemsProcessed(state.iterations() * 1000 * 1000);
}
BENCHMARK(BM_MaskDilate)->Arg(3)->Arg(9)->Arg(25)->Arg(49)->Unit(benchmark::kMillisecond);

// Even rows open, odd rows open at even columns: the fill climbs with about
// 4000 seeds pending per two rows.
void MakeComb(ov::TAMask& m, int32_t side)
{
    MakeMask(m, side, side);
    // Walls of value 1 stand where both coordinates are odd. For side 4000 that is 4,000,000
    // walls, leaving 12,000,000 connected zero pixels to fill.
    for (int32_t y = 1; y < side; y += 2)
        for (int32_t x = 1; x < side; x += 2)
            m.SetValue(x, y, 1);
}

void BM_MaskFloodFill(benchmark::State& state)
{
    ov::TAMask m;
    MakeComb(m, 4000);
    uint16_t v = 2;
    for (auto _ : state) {
        m.FloodFill(0, 0, v);
        // The region must hold another value than the one being filled, or a pass would have
        // nothing to do. It goes from 0 to 2, then 3, then 2 again, and never takes 1, which would
        // merge it with the walls.
        v = v == 2 ? 3 : 2;
    }
    state.SetItemsProcessed(state.iterations() * m.Count());
}
BENCHMARK(BM_MaskFloodFill)->Unit(benchmark::kMillisecond);

void BM_PlaneMedianAt(benchmark::State& state)
{
    ov::TBWImage p;
    p.SetSize(512, 512);
    std::mt19937 gen(1);
    for (int32_t i = 0; i < p.Count; ++i)
        p.Data[i] = static_cast<float>(gen() % 60000);
    const int32_t size = static_cast<int32_t>(state.range(0));
    int32_t x = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ov::PlaneMedianAt(p, x, 200, size));
        // The centre runs from 100 to 400 and wraps. Even the 25-wide box then reads only columns
        // 88 to 412 of 512, so no box is cut by the plane's edge.
        x = x < 400 ? x + 1 : 100;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaneMedianAt)->Arg(5)->Arg(9)->Arg(15)->Arg(25);

void BM_NthElementMedian(benchmark::State& state)
{
    ov::TBWImage p;
    p.SetSize(512, 512);
    std::mt19937 gen(1);
    for (int32_t i = 0; i < p.Count; ++i)
        p.Data[i] = static_cast<float>(gen() % 60000);
    const int32_t s = static_cast<int32_t>(state.range(0));
    std::vector<float> box(static_cast<size_t>(s) * s);
    int32_t x = 100;
    for (auto _ : state) {
        // Gathering is part of the timed work and must be redone each pass, since nth_element
        // reorders the box. For side 5 at x = 100 it copies columns 98 to 102 of rows 198 to 202,
        // and element 12 of 25 is the median.
        for (int32_t j = 0; j < s; ++j)
            std::copy_n(p.PixelPtr(x - s / 2, 200 - s / 2 + j), s, box.begin() + j * s);
        std::nth_element(box.begin(), box.begin() + static_cast<ptrdiff_t>(box.size() / 2), box.end());
        benchmark::DoNotOptimize(box[box.size() / 2]);
        x = x < 400 ? x + 1 : 100;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NthElementMedian)->Arg(5)->Arg(9)->Arg(15)->Arg(25);

#ifdef ORVETICA_BENCH_OPENCV
void BM_OpenCvGaussianBlur(benchmark::State& state)
{
    ov::TAMask src;
    MakeMask(src, 6000, 4000);
    PaintSelection(src);
    // Wraps the mask's memory without a copy, rows before columns, so src must outlive the Mat.
    const cv::Mat in(4000, 6000, CV_16U, src.Data());
    cv::Mat out;
    const double sigma = static_cast<double>(state.range(0));
    // Always odd, as GaussianBlur requires: sigma 3 gives 25 and sigma 60 gives 481.
    const int32_t k = 2 * static_cast<int32_t>(std::ceil(4 * sigma)) + 1;
    for (auto _ : state) {
        cv::GaussianBlur(in, out, cv::Size(k, k), sigma, sigma, cv::BORDER_REFLECT);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * src.Count());
}
BENCHMARK(BM_OpenCvGaussianBlur)->Arg(3)->Arg(6)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_OpenCvDilate(benchmark::State& state)
{
    ov::TAMask src;
    MakeMask(src, 1400, 1400);
    src.FillEllipse(200, 200, 1199, 1199, 65535, true);
    const cv::Mat in(1400, 1400, CV_16U, src.Data());
    cv::Mat out;
    const int32_t size = static_cast<int32_t>(state.range(0));
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(size, size));
    for (auto _ : state) {
        cv::dilate(in, out, element);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * 1000 * 1000);
}
BENCHMARK(BM_OpenCvDilate)->Arg(3)->Arg(9)->Arg(25)->Arg(49)->Unit(benchmark::kMillisecond);

void BM_OpenCvFloodFill(benchmark::State& state)
{
    ov::TAMask m;
    MakeComb(m, 4000);
    cv::Mat img(4000, 4000, CV_32F);
    for (int32_t y = 0; y < 4000; ++y)
        for (int32_t x = 0; x < 4000; ++x)
            img.at<float>(y, x) = m.GetValue(x, y);
    float v = 2.0f;
    for (auto _ : state) {
        // Zero tolerances let only equal neighbours join, so the walls stop the fill, and the
        // final 4 selects edge neighbours only. The value alternates for the same reason as in
        // BM_MaskFloodFill.
        cv::floodFill(img, cv::Point(0, 0), cv::Scalar(v), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
        v = v == 2.0f ? 3.0f : 2.0f;
    }
    state.SetItemsProcessed(state.iterations() * m.Count());
}
BENCHMARK(BM_OpenCvFloodFill)->Unit(benchmark::kMillisecond);
#endif

} // namespace
