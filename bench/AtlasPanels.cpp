#include "BenchSupport.h"
#include "SilentAtlasCanvas.h"

#include "atlas/IAtlasCanvas.h"
#include "atlas/IAtlasView.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasEngine.h"
#include "atlas/TChartMappedImage.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "base/wcs/TWcsSolution.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "vcl/TBitmap.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The atlas's overlaid-images panel beside its peer, each in one thread:
// - AtlasBlinkTick: one tick of the blink timer in the phase that shows the
//   images, that is a redraw of the 2000 x 1000 chart with three 4000 x 3000
//   grey images laid side by side across it (six texture pixels a chart
//   pixel, 667 x 500 chart pixels each; every other layer off);
// - OpenCV's warpAffine (INTER_LINEAR, CV_8UC1) of the same three textures
//   through the same maps to their 667 x 500 footprints.
// Rates count the chart pixels the images cover.

namespace {

constexpr int32_t kBlinkChartW = 2000;
constexpr int32_t kBlinkChartH = 1000;
constexpr int32_t kBlinkTextureW = 4000;
constexpr int32_t kBlinkTextureH = 3000;
constexpr double kBlinkTexturePerChart = 6.0;
constexpr double kBlinkFieldDeg = 10.0;
constexpr int32_t kBlinkImages = 3;
constexpr int32_t kFootprintW = 667;
constexpr int32_t kFootprintH = 500;

// The window while it blinks, in the phase that shows the images.
class TBlinkingView : public ov::IAtlasView
{
public:
    ov::IAtlasCanvas& ChartCanvas() override { return canvas_; }
    bool BlinkRunning() const override { return true; }
    int BlinkPhase() const override { return 0; }

private:
    TSilentAtlasCanvas canvas_;
};

struct TBlinkScene
{
    ov::TAtlasEngine Engine;
    TBlinkingView View;
    ov::TImg8 Textures[kBlinkImages];
};

// The chart pixel (y up) of the centre of image I.
double FootprintCentreX(int32_t i)
{
    return (i + 0.5) * kBlinkChartW / kBlinkImages;
}

// The gnomonic solution that maps the texture's pixels onto the chart at six
// texture pixels a chart pixel about chart pixel (Cx, Cy).
ov::TWcsSolution FootprintSolution(const ov::TAChart& chart, double cx, double cy)
{
    ov::TWcsSolution w;
    w.InitDefault(kBlinkTextureW, kBlinkTextureH);
    chart.PixelToRaDec(cx, cy, w.CRVAL1, w.CRVAL2);
    w.UpdateDerived();
    const double step = 100.0;
    double ra, dec, xi, eta;
    chart.PixelToRaDec(cx + step, cy, ra, dec);
    ov::TanProject(ra, dec, w.CRVAL1, w.sinDec0, w.cosDec0, xi, eta);
    w.CD11 = xi / step / kBlinkTexturePerChart;
    w.CD21 = eta / step / kBlinkTexturePerChart;
    chart.PixelToRaDec(cx, cy + step, ra, dec);
    ov::TanProject(ra, dec, w.CRVAL1, w.sinDec0, w.cosDec0, xi, eta);
    w.CD12 = xi / step / kBlinkTexturePerChart;
    w.CD22 = eta / step / kBlinkTexturePerChart;
    w.CRPIX1 = (kBlinkTextureW - 1) / 2.0;
    w.CRPIX2 = (kBlinkTextureH - 1) / 2.0;
    w.UpdateDerived();
    return w;
}

TBlinkScene& BlinkScene()
{
    static TBlinkScene* scene = [] {
        ov::ResetGlobalOptions();
        ov::TAtlasOptions& o = ov::GlobalOptions.Atlas;
        o.ShowMilkyWay = o.ShowHorizon = o.ShowMeridian = o.ShowEquGrid = o.ShowEcliptic = false;
        o.ShowCameraFrame = o.ShowConstellations = o.ShowBounds = o.ShowTimePanel = false;
        o.ShowFrameDirection = false;
        auto* s = new TBlinkScene;
        ov::TAtlasEngine& e = s->Engine;
        e.View = &s->View;
        e.Chart->SetSize(kBlinkChartW, kBlinkChartH);
        e.Chart->SetField(kBlinkFieldDeg);
        e.Chart->SetCentre(83.8, -5.4);
        e.ChartBitmap =
            std::make_unique<ov::vcl::TBitmap>(kBlinkChartW, kBlinkChartH, ov::vcl::TPixelFormat::pf32bit);
        ov::TImg32 pattern(false);
        pattern.SetSize(kBlinkTextureW, kBlinkTextureH);
        FillSurfacePattern(pattern);
        for (int32_t i = 0; i < kBlinkImages; ++i) {
            auto image = std::make_unique<ov::TChartMappedImage>();
            image->Wcs = FootprintSolution(*e.Chart, FootprintCentreX(i), kBlinkChartH / 2.0);
            image->FieldDeg = kFootprintW * kBlinkFieldDeg / kBlinkChartW;
            image->Texture8 = std::make_unique<ov::TImg8>();
            image->Texture8->SetSize(kBlinkTextureW, kBlinkTextureH);
            image->Texture8->FromRGB32(pattern.Pixels);
            s->Textures[i].SetSize(kBlinkTextureW, kBlinkTextureH);
            s->Textures[i].FromRGB32(pattern.Pixels);
            e.MappedImages.Add(std::move(image));
        }
        return s;
    }();
    return *scene;
}

void BM_AtlasBlinkTick(benchmark::State& state)
{
    const TThreadSwitch oneCore(false);
    TBlinkScene& scene = BlinkScene();
    for (auto _ : state) {
        scene.Engine.Redraw();
        benchmark::ClobberMemory();
    }
    const uint32_t middle = scene.Engine.ChartBitmap->Pixels32FromBottom(kBlinkChartH / 2)[kBlinkChartW / 2];
    if ((middle & 0xFFFFFF) == 0) state.SkipWithError("the images were not drawn");
    state.SetItemsProcessed(state.iterations() * int64_t{kBlinkImages} * kFootprintW * kFootprintH);
}
BENCHMARK(BM_AtlasBlinkTick)->Unit(benchmark::kMillisecond);

#if defined(ORVETICA_BENCH_OPENCV)
void BM_OpenCvWarpAffineThree(benchmark::State& state)
{
    TOpenCvThreads threads(false);
    TBlinkScene& scene = BlinkScene();
    std::array<cv::Mat, kBlinkImages> sources;
    std::array<cv::Mat, kBlinkImages> targets;
    for (int32_t i = 0; i < kBlinkImages; ++i) {
        sources[static_cast<size_t>(i)] =
            cv::Mat(kBlinkTextureH, kBlinkTextureW, CV_8UC1, scene.Textures[i].Pixels);
        targets[static_cast<size_t>(i)] = cv::Mat(kFootprintH, kFootprintW, CV_8UC1);
    }
    // Footprint pixel to texture pixel: scaled about both centres.
    const double k = kBlinkTexturePerChart;
    const double fx = (kFootprintW - 1) / 2.0, fy = (kFootprintH - 1) / 2.0;
    const double tx = (kBlinkTextureW - 1) / 2.0, ty = (kBlinkTextureH - 1) / 2.0;
    const cv::Mat map = (cv::Mat_<double>(2, 3) << k, 0.0, tx - k * fx, 0.0, k, ty - k * fy);
    for (auto _ : state) {
        for (int32_t i = 0; i < kBlinkImages; ++i)
            cv::warpAffine(sources[static_cast<size_t>(i)], targets[static_cast<size_t>(i)], map,
                           targets[static_cast<size_t>(i)].size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                           cv::BORDER_CONSTANT);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kBlinkImages} * kFootprintW * kFootprintH);
}
BENCHMARK(BM_OpenCvWarpAffineThree)->Unit(benchmark::kMillisecond);
#endif

} // namespace
