/*
 * Times the atlas's image mapping and its star pass against OpenCV and Cairo doing comparable
 * work. Two scenes are built on first use and kept for the rest of the process: one holds a turned
 * chart with a grey and a colour texture, the other an engine whose reference array is filled from
 * a list of synthetic stars. The OpenCV run reads the same texture memory through a matrix that
 * restates the chart's turn and scale. The Cairo run draws discs taken from the star references
 * the engine left behind. Both scene builders reset the process-wide options before they set up
 * anything else.
 */
#include "BenchSupport.h"
#include "SilentAtlasCanvas.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/AtlasDrawPass.h"
#include "atlas/IAtlasCanvas.h"
#include "atlas/IAtlasView.h"
#include "atlas/MappedImageDrawing.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasEngine.h"
#include "atlas/TAtlasTarget.h"
#include "atlas/TChartMappedImage.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "vcl/TBitmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif
#if defined(ORVETICA_BENCH_CAIRO)
#include <cairo.h>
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

// Both textures share one chart and one solution, so the grey and colour runs cover the same
// pixels and differ in the texture's format.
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
    // TanProject below reads sinDec0 and cosDec0, which must belong to the CRVAL just set, so the
    // derived values are refreshed before the first projection and again once the matrix is
    // complete.
    w.UpdateDerived();
    const double step = 100.0;
    double ra, dec, xi, eta;
    chart.PixelToRaDec(chart.CentreX + step, chart.CentreY, ra, dec);
    ov::TanProject(ra, dec, w.CRVAL1, w.sinDec0, w.cosDec0, xi, eta);
    // The sky offset over 100 chart pixels, divided by 100, is the offset for one chart pixel;
    // dividing by 1.6 gives it for one texture pixel. This step along x fills the first CD column,
    // and the step along y below fills the second.
    w.CD11 = xi / step / kTexturePerChart;
    w.CD21 = eta / step / kTexturePerChart;
    chart.PixelToRaDec(chart.CentreX, chart.CentreY + step, ra, dec);
    ov::TanProject(ra, dec, w.CRVAL1, w.sinDec0, w.cosDec0, xi, eta);
    w.CD12 = xi / step / kTexturePerChart;
    w.CD22 = eta / step / kTexturePerChart;
    // Pixel centres count from 0, so the middle of 4000 columns is 1999.5 and that of 3000 rows is
    // 1499.5. The OpenCV map uses the same centres.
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
        // Taken before SetRotation: the solution has to describe the unturned chart, so that the
        // later turn leaves 20 degrees between texture and chart. Taken afterwards, the two would
        // line up and the run would no longer match the OpenCV map.
        const ov::TWcsSolution wcs = TextureSolution(s->Chart);
        // At 1.6 the texture spans 2500 x 1875 chart pixels. The turned chart needs about 2221 x
        // 1624 of them (2000 cos 20 + 1000 sin 20 by 2000 sin 20 + 1000 cos 20), so no corner
        // falls outside the image.
        s->Chart.SetRotation(kTurnDeg * ov::kRadPerDeg);
        for (ov::TChartMappedImage* image : {&s->Grey, &s->Colour}) {
            image->Wcs = wcs;
            // 4000 / 1.6 = 2500 chart pixels, 1.25 times the chart's width, which makes 12.5
            // degrees.
            image->FieldDeg = kTextureW / kTexturePerChart / kChartW * kFieldDeg;
        }
        s->Colour.Texture32 = std::make_unique<ov::TImg32>(false);
        s->Colour.Texture32->SetSize(kTextureW, kTextureH);
        FillSurfacePattern(*s->Colour.Texture32);
        s->Grey.Texture8 = std::make_unique<ov::TImg8>();
        s->Grey.Texture8->SetSize(kTextureW, kTextureH);
        // Converted from the colour pattern, so this has to follow FillSurfacePattern.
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
    // These headers wrap the scene's pixel buffers without copying them, so the buffers must
    // outlive the loop; the scene is never released.
    const cv::Mat src = colour ? cv::Mat(kTextureH, kTextureW, CV_8UC4, scene.Colour.Texture32->Pixels)
                               : cv::Mat(kTextureH, kTextureW, CV_8UC1, scene.Grey.Texture8->Pixels);
    cv::Mat dst(kChartH, kChartW, colour ? CV_8UC4 : CV_8UC1);
    // Chart pixel to texture pixel: turned and scaled about both centres.
    const double t = kTurnDeg * ov::kRadPerDeg, k = kTexturePerChart;
    const double c = std::cos(t) * k, s = std::sin(t) * k;
    const double cx = (kChartW - 1) / 2.0, cy = (kChartH - 1) / 2.0;
    const double tx = (kTextureW - 1) / 2.0, ty = (kTextureH - 1) / 2.0;
    // WARP_INVERSE_MAP makes warpAffine read this matrix as destination to source. The
    // translations pin the centres together: at (999.5, 499.5) the c and s terms cancel and leave
    // (1999.5, 1499.5). With c about 1.504 and s about 0.547, one step along a chart row moves 1.6
    // texture pixels in a direction turned by 20 degrees.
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

// ---- The drawing pass over a field query ----

constexpr int32_t kPassW = 2000;
constexpr int32_t kPassH = 1000;
constexpr int32_t kPassStars = 10000;
constexpr int32_t kPassRefs = 70000;

class TBenchView : public ov::IAtlasView
{
public:
    ov::IAtlasCanvas& ChartCanvas() override { return canvas_; }

private:
    TSilentAtlasCanvas canvas_;
};

// A catalogue that answers every query with its whole list.
class TListProvider : public ov::TSkyProvider
{
public:
    std::vector<ov::TSkyItem> Items;

    bool Open() override { return true; }
    bool Close() override { return true; }
    int32_t Query(double, double, double, double, double, std::span<ov::TSkyItemRef> refs, int32_t lastIndex,
                  int32_t start, int32_t maxCount) override
    {
        // lastIndex is inclusive, hence the + 1: start 0 with lastIndex 9 leaves room for ten
        // references. The smallest of list size, maxCount and that room decides, and the five
        // leading arguments play no part.
        const int32_t n = std::min({static_cast<int32_t>(Items.size()), maxCount, lastIndex - start + 1});
        for (int32_t i = 0; i < n; ++i)
            refs[static_cast<size_t>(start + i)].Init(this, i);
        return n;
    }
    bool GetItem(int32_t index, ov::TSkyItem& item, bool) override
    {
        if (index < 0 || index >= static_cast<int32_t>(Items.size())) return false;
        item = Items[static_cast<size_t>(index)];
        return true;
    }
};

// Engine.View points at View and the references point at Provider, so the three must stay at a
// fixed address; PassScene allocates them together, once.
struct TPassScene
{
    ov::TAtlasEngine Engine;
    TBenchView View;
    TListProvider Provider;
};

TPassScene& PassScene()
{
    static TPassScene* scene = [] {
        ov::ResetGlobalOptions();
        ov::TAtlasOptions& o = ov::GlobalOptions.Atlas;
        o.ShowMilkyWay = o.ShowHorizon = o.ShowMeridian = o.ShowEquGrid = o.ShowEcliptic = false;
        o.ShowCameraFrame = o.ShowConstellations = o.ShowBounds = o.ShowTimePanel = false;
        o.StarsColor = 1;
        auto* s = new TPassScene;
        ov::TAtlasEngine& e = s->Engine;
        e.View = &s->View;
        e.Chart->SetSize(kPassW, kPassH);
        e.Chart->SetField(5.0);
        e.Chart->SetCentre(83.8, -5.4);
        e.ChartBitmap = std::make_unique<ov::vcl::TBitmap>(kPassW, kPassH, ov::vcl::TPixelFormat::pf32bit);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int32_t i = 0; i < kPassRefs; ++i) {
            // Chart pixels (y up); beyond the first 10,000 above or below.
            const double x = unit(random) * (kPassW - 1);
            double y = unit(random) * (kPassH - 1);
            // Stars from number 10,000 on are moved off the chart: y = 200 becomes -201 and y =
            // 700 becomes 1700. That leaves 60,000 references outside and 10,000 to draw, the
            // number BM_DrawChart checks.
            if (i >= kPassStars) y = y < kPassH / 2.0 ? -1.0 - y : kPassH + y;
            double ra = 0.0, dec = 0.0;
            e.Chart->PixelToRaDec(x, y, ra, dec);
            ov::TSkyItem item;
            // PixelToRaDec gives radians, while the catalogue item holds degrees.
            item.RA = ra * ov::kDegPerRad;
            item.Dec = dec * ov::kDegPerRad;
            // The square root crowds the stars towards the faint end of the range 3 to 12: a draw
            // of 0.25 gives 7.5, so only about a quarter of them are brighter than that.
            item.Mag = static_cast<float>(3.0 + 9.0 * std::sqrt(unit(random)));
            item.BV = static_cast<float>(-0.3 + 2.3 * unit(random));
            item.Kind = ov::kSkyKindStar;
            s->Provider.Items.push_back(item);
        }
        const int32_t n = s->Provider.Query(0, 0, 0, -99, 99, e.Refs, ov::TAtlasEngine::kRefCount - 1, 0,
                                            ov::TAtlasEngine::kRefCount);
        // Slots the query did not fill get a null provider, so that none of them refers to a star
        // of the list.
        for (size_t i = static_cast<size_t>(n); i < e.Refs.size(); ++i)
            e.Refs[i].Provider = nullptr;
        // The first pass projects; later ones reuse the pixels of the stars
        // on the chart, as a redraw does.
        e.DrawChart();
        return s;
    }();
    return *scene;
}

void BM_DrawChart(benchmark::State& state)
{
    const TThreadSwitch oneCore(false);
    TPassScene& scene = PassScene();
    for (auto _ : state) {
        scene.Engine.DrawChart();
        benchmark::ClobberMemory();
    }
    // A pass that draws fewer or more stars does different work and its time could not be
    // compared, so the count left by the last pass is checked.
    if (scene.Engine.StarCount != kPassStars) state.SkipWithError("not every star was drawn");
    state.SetItemsProcessed(state.iterations() * kPassRefs);
}
BENCHMARK(BM_DrawChart)->Unit(benchmark::kMillisecond);

#if defined(ORVETICA_BENCH_CAIRO)
// The drawn stars' pixels (y down), disc radii and colours.
struct TCairoDisc
{
    double X, Y, R, Red, Green, Blue;
};

// Reads the references the last DrawChart left in StarRefs. PassScene draws once while it builds,
// so they exist even when BM_DrawChart has not run. The index in a reference leads back to the
// provider's item for its magnitude and colour index.
std::vector<TCairoDisc> PassDiscs()
{
    TPassScene& scene = PassScene();
    const ov::TAtlasEngine& e = scene.Engine;
    std::vector<TCairoDisc> discs;
    for (int32_t i = 0; i < e.StarCount; ++i) {
        const ov::TSkyItemRef& ref = e.StarRefs[static_cast<size_t>(i)];
        const ov::TSkyItem& item = scene.Provider.Items[static_cast<size_t>(ref.Index)];
        const double r =
            ov::StarDiscRadius(item.Mag, e.Chart->StarMagOffset, ov::GlobalOptions.Atlas.LumStars);
        // Blue-white to orange along the colour index.
        const double t = std::clamp((item.BV + 0.3) / 2.3, 0.0, 1.0);
        // Half a pixel moves the disc to the pixel's centre, as Cairo's whole coordinates lie on
        // pixel edges. A radius of 3 becomes 2.6, and one of 0.5 would become 0.35 and is held at
        // 0.5. The colour runs from (0.8, 0.85, 1.0) at t = 0 to (1.0, 0.65, 0.4) at t = 1.
        discs.push_back({ref.X + 0.5, ref.Y + 0.5, std::clamp(r * 0.9 - 0.1, 0.5, 6.75), 0.8 + 0.2 * t,
                         0.85 - 0.2 * t, 1.0 - 0.6 * t});
    }
    return discs;
}

void BM_CairoStarDiscs(benchmark::State& state)
{
    const std::vector<TCairoDisc> discs = PassDiscs();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPassW, kPassH);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (auto _ : state) {
        // The background is repainted within the timing; without it the discs would pile up on
        // those of the previous repeat.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        for (const TCairoDisc& d : discs) {
            cairo_set_source_rgb(cr, d.Red, d.Green, d.Blue);
            cairo_arc(cr, d.X, d.Y, d.R, 0, 2 * std::numbers::pi);
            // cairo_fill also clears the path, so the next arc starts afresh and is not joined to
            // this disc by a line.
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(discs.size()));
}
BENCHMARK(BM_CairoStarDiscs)->Unit(benchmark::kMillisecond);
#endif

} // namespace
