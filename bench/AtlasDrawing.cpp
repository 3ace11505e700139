#include "BenchSupport.h"

#include "atlas/MappedImageDrawing.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasTarget.h"
#include "atlas/TChartMappedImage.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The star atlas's drawing beside its peers, each in one thread:
// - DrawMappedImage of a 4000 x 3000 grey and colour texture onto a 2000 x
//   1000 chart turned by 20 degrees, 1.6 texture pixels a chart pixel, so
//   that the image covers the whole chart; beside OpenCV's warpAffine
//   (INTER_LINEAR, CV_8UC1 and CV_8UC4) of the same texture through the same
//   map to the same size. The chart's surface is cleared outside the timing
//   (the layer mark would otherwise make every repeat a no-op).
// Rates count chart pixels.

namespace {

constexpr int32_t kChartW = 2000;
constexpr int32_t kChartH = 1000;
constexpr int32_t kTextureW = 4000;
constexpr int32_t kTextureH = 3000;
constexpr double kTexturePerChart = 1.6;
constexpr double kTurnDeg = 20.0;
constexpr double kFieldDeg = 10.0;

struct TMappedScene
{
    ov::TAChart Chart;
    ov::TChartMappedImage Grey;
    ov::TChartMappedImage Colour;
};

// The gnomonic solution of the unturned chart, at 1.6 texture pixels a chart
// pixel about the texture's centre; the chart is turned afterwards.
ov::TWcsSolution TextureSolution(const ov::TAChart& chart)
{
    ov::TWcsSolution w;
    w.InitDefault(kTextureW, kTextureH);
    chart.PixelToRaDec(chart.CentreX, chart.CentreY, w.CRVAL1, w.CRVAL2);
    w.UpdateDerived();
    const double step = 100.0;
    double ra, dec, xi, eta;
    chart.PixelToRaDec(chart.CentreX + step, chart.CentreY, ra, dec);
    ov::TanProject(ra, dec, w.CRVAL1, w.sinDec0, w.cosDec0, xi, eta);
    w.CD11 = xi / step / kTexturePerChart;
    w.CD21 = eta / step / kTexturePerChart;
    chart.PixelToRaDec(chart.CentreX, chart.CentreY + step, ra, dec);
    ov::TanProject(ra, dec, w.CRVAL1, w.sinDec0, w.cosDec0, xi, eta);
    w.CD12 = xi / step / kTexturePerChart;
    w.CD22 = eta / step / kTexturePerChart;
    w.CRPIX1 = (kTextureW - 1) / 2.0;
    w.CRPIX2 = (kTextureH - 1) / 2.0;
    w.UpdateDerived();
    return w;
}

TMappedScene& Scene()
{
    static TMappedScene* scene = [] {
        ov::ResetGlobalOptions();
        auto* s = new TMappedScene;
        s->Chart.SetSize(kChartW, kChartH);
        s->Chart.SetField(kFieldDeg);
        s->Chart.SetCentre(83.8, -5.4);
        const ov::TWcsSolution wcs = TextureSolution(s->Chart);
        s->Chart.SetRotation(kTurnDeg * ov::kRadPerDeg);
        for (ov::TChartMappedImage* image : {&s->Grey, &s->Colour}) {
            image->Wcs = wcs;
            image->FieldDeg = kTextureW / kTexturePerChart / kChartW * kFieldDeg;
        }
        s->Colour.Texture32 = std::make_unique<ov::TImg32>(false);
        s->Colour.Texture32->SetSize(kTextureW, kTextureH);
        FillSurfacePattern(*s->Colour.Texture32);
        s->Grey.Texture8 = std::make_unique<ov::TImg8>();
        s->Grey.Texture8->SetSize(kTextureW, kTextureH);
        s->Grey.Texture8->FromRGB32(s->Colour.Texture32->Pixels);
        return s;
    }();
    return *scene;
}

// Arg(0): colour; Arg(1): SSE sampling.
void BM_DrawMappedImage(benchmark::State& state)
{
    TMappedScene& scene = Scene();
    const bool colour = state.range(0) != 0, sse = state.range(1) != 0;
    ov::TImg32 surface(false);
    surface.SetSize(kChartW, kChartH);
    ov::TAtlasTarget target;
    ov::InitScreenTarget(target, nullptr, &surface, kChartW, kChartH);
    for (auto _ : state) {
        state.PauseTiming();
        surface.Fill(0);
        state.ResumeTiming();
        ov::DrawMappedImage(target, scene.Chart, 0xFFFFFF, 100.0, colour ? scene.Colour : scene.Grey, sse);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kChartW} * kChartH);
}
BENCHMARK(BM_DrawMappedImage)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

#if defined(ORVETICA_BENCH_OPENCV)
// Arg(0): colour.
void BM_OpenCvWarpAffine(benchmark::State& state)
{
    TOpenCvThreads threads(false);
    TMappedScene& scene = Scene();
    const bool colour = state.range(0) != 0;
    const cv::Mat src = colour ? cv::Mat(kTextureH, kTextureW, CV_8UC4, scene.Colour.Texture32->Pixels)
                               : cv::Mat(kTextureH, kTextureW, CV_8UC1, scene.Grey.Texture8->Pixels);
    cv::Mat dst(kChartH, kChartW, colour ? CV_8UC4 : CV_8UC1);
    // Chart pixel to texture pixel: turned and scaled about both centres.
    const double t = kTurnDeg * ov::kRadPerDeg, k = kTexturePerChart;
    const double c = std::cos(t) * k, s = std::sin(t) * k;
    const double cx = (kChartW - 1) / 2.0, cy = (kChartH - 1) / 2.0;
    const double tx = (kTextureW - 1) / 2.0, ty = (kTextureH - 1) / 2.0;
    const cv::Mat map = (cv::Mat_<double>(2, 3) << c, s, tx - c * cx - s * cy, -s, c, ty + s * cx - c * cy);
    for (auto _ : state) {
        cv::warpAffine(src, dst, map, dst.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                       cv::BORDER_CONSTANT);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kChartW} * kChartH);
}
BENCHMARK(BM_OpenCvWarpAffine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace
