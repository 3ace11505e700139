// The star chart's hot paths beside their peers, in one run: projecting
// 100,000 stars (equatorial and horizon) beside wcslib's TAN projection of
// the same points; the ground beside a per-pixel altitude pass and a memset
// of the surface; the overlay pass (grids, ecliptic, figures, boundaries)
// beside cairo stroking the same projected segments.

#include "atlas/ChartOverlays.h"
#include "atlas/IAtlasCanvas.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasTarget.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/TD3Vector.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"

#include <benchmark/benchmark.h>

#if defined(ORVETICA_BENCH_WCSLIB)
#include <wcslib/wcs.h>
#endif
#if defined(ORVETICA_BENCH_CAIRO)
#include <cairo.h>
#endif

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

using namespace ov;

namespace {

// This count sizes the star list and the wcslib arrays and scales the item counters, so the
// per-star rates of the projection benchmarks stay comparable when it changes.
constexpr int32_t kBenchStars = 100000;
constexpr double kBenchJD = 2461120.395833333;
// Both are in degrees, as SetCentre takes them here; the stars built around them are stored in
// radians.
constexpr double kBenchRA = 83.8, kBenchDec = -5.4;

struct TBenchStar
{
    double RA, Dec;
};

// Stars spread over a cap of 10 degrees about the centre.
const std::vector<TBenchStar>& BenchStars()
{
    // The list is built once, at the first call, and the fixed seed gives each benchmark in the
    // run the same stars.
    static const std::vector<TBenchStar> stars = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::vector<TBenchStar> s(kBenchStars);
        for (TBenchStar& star : s) {
            star.Dec = (kBenchDec + 10.0 * u(rng)) * kRadPerDeg;
            // Dec has to be set first, since RA divides by its cosine: circles of declination
            // shrink away from the equator, and the division keeps the spread on the sky about
            // equal. At Dec -15.4 the cosine is 0.964, so an offset of 10 degrees becomes 10.37
            // degrees of RA.
            star.RA = (kBenchRA + 10.0 * u(rng) / std::cos(star.Dec)) * kRadPerDeg;
        }
        return s;
    }();
    return stars;
}

void SetUpBenchChart(TAChart& chart, int32_t w, int32_t h, double field, bool altAz)
{
    // The observatory lives in global options that other code in the process can see, so it is
    // written on each setup instead of being left to whatever ran before.
    GlobalOptions.Observatory.Lon = 6.9;
    GlobalOptions.Observatory.Lat = 46.2;
    chart.SetSize(w, h);
    chart.SetDate(kBenchJD);
    chart.AltAzMode = altAz;
    chart.SetField(field);
    chart.SetCentre(kBenchRA, kBenchDec);
}

// The unit vectors are computed before the timing, so the loop measures the projection alone;
// BM_ChartRaDecToPixel starts from the angles instead.
void ProjectVectors(benchmark::State& state, bool altAz)
{
    TAChart chart;
    SetUpBenchChart(chart, 1920, 1080, 25.0, altAz);
    std::vector<TD3Vector> vectors;
    for (const TBenchStar& s : BenchStars())
        vectors.push_back(SphericalToD3Vector(s.RA, s.Dec));
    for (auto _ : state) {
        double sum = 0.0;
        for (const TD3Vector& v : vectors) {
            // These are read only when the call returns true. Stars it turns down add nothing to
            // the sum but still count as processed items.
            double x, y;
            if (chart.ProjectVector(v, x, y)) sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBenchStars);
}

void BM_ChartProjectVectorEquatorial(benchmark::State& state)
{
    ProjectVectors(state, false);
}
BENCHMARK(BM_ChartProjectVectorEquatorial)->Unit(benchmark::kMicrosecond);

void BM_ChartProjectVectorHorizon(benchmark::State& state)
{
    ProjectVectors(state, true);
}
BENCHMARK(BM_ChartProjectVectorHorizon)->Unit(benchmark::kMicrosecond);

void BM_ChartRaDecToPixel(benchmark::State& state)
{
    TAChart chart;
    // The argument picks the mode: 0 for equatorial, 1 for horizon.
    SetUpBenchChart(chart, 1920, 1080, 25.0, state.range(0) != 0);
    for (auto _ : state) {
        double sum = 0.0;
        for (const TBenchStar& s : BenchStars()) {
            double x, y;
            if (chart.RaDecToPixel(s.RA, s.Dec, x, y)) sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBenchStars);
}
BENCHMARK(BM_ChartRaDecToPixel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

#if defined(ORVETICA_BENCH_WCSLIB)
// wcslib's TAN projection of the same stars, all in one call as it prefers.
void BM_WcslibTanS2P(benchmark::State& state)
{
    // The chart projects nothing here; it only supplies the centre and scale, so that wcslib maps
    // onto the same page.
    TAChart chart;
    SetUpBenchChart(chart, 1920, 1080, 25.0, false);
    wcsprm wcs{};
    // wcsini needs a flag of -1 on a struct it has not seen before; with another value it may take
    // the memory pointers for its own from an earlier call.
    wcs.flag = -1;
    wcsini(1, 2, &wcs);
    std::snprintf(wcs.ctype[0], 72, "RA---TAN");
    std::snprintf(wcs.ctype[1], 72, "DEC--TAN");
    wcs.crval[0] = kBenchRA;
    wcs.crval[1] = kBenchDec;
    // FITS counts pixels from 1 where the chart counts from 0, so a centre at 960 becomes 961.
    wcs.crpix[0] = chart.CentreX + 1.0;
    wcs.crpix[1] = chart.CentreY + 1.0;
    // Scale is used as pixels per radian, so the quotient is degrees per pixel: 1000 pixels per
    // radian would give 0.0573. The minus sign makes right ascension grow to the left.
    wcs.cdelt[0] = -kDegPerRad / chart.Scale;
    wcs.cdelt[1] = kDegPerRad / chart.Scale;
    // This derives the projection's working values from the fields above, so it follows them; done
    // here, it stays out of the first timed wcss2p call.
    wcsset(&wcs);
    std::vector<double> world(2 * kBenchStars), imgcrd(2 * kBenchStars), pixcrd(2 * kBenchStars);
    std::vector<double> phi(kBenchStars), theta(kBenchStars);
    std::vector<int> stat(kBenchStars);
    for (int32_t i = 0; i < kBenchStars; ++i) {
        // wcslib takes degrees, with RA and Dec interleaved; the 2 passed to wcss2p is the step
        // from one star to the next.
        world[2 * i] = BenchStars()[i].RA * kDegPerRad;
        world[2 * i + 1] = BenchStars()[i].Dec * kDegPerRad;
    }
    for (auto _ : state) {
        wcss2p(&wcs, kBenchStars, 2, world.data(), phi.data(), theta.data(), imgcrd.data(), pixcrd.data(),
               stat.data());
        benchmark::DoNotOptimize(pixcrd.data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchStars);
    wcsfree(&wcs);
}
BENCHMARK(BM_WcslibTanS2P)->Unit(benchmark::kMicrosecond);
#endif

// The horizon runs across a 1920 x 1080 chart looking low in the south.
void SetUpGroundChart(TAChart& chart)
{
    SetUpBenchChart(chart, 1920, 1080, 30.0, true);
    // This has to follow SetUpBenchChart, which places the centre by RA and Dec and turns horizon
    // mode on. The centre stands 6 degrees up, well within half of the 30 degree field, so sky and
    // ground are both in view.
    chart.SetCentreAltAz(std::numbers::pi, 6.0 * kRadPerDeg);
}

void BM_ChartShadeBelowHorizon(benchmark::State& state)
{
    TAChart chart;
    SetUpGroundChart(chart);
    TImg32 surface(false);
    surface.SetSize(1920, 1080);
    for (auto _ : state) {
        // Clearing is part of the timed pass, so each pass shades a blank surface; the memset
        // benchmark below shows how much of the time such clearing takes.
        surface.Fill(0);
        ShadeBelowHorizon(surface, chart);
        benchmark::DoNotOptimize(surface.Pixels);
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_ChartShadeBelowHorizon)->Unit(benchmark::kMicrosecond);

// What the ground would cost decided pixel by pixel.
void BM_ChartAltitudeEveryPixel(benchmark::State& state)
{
    TAChart chart;
    SetUpGroundChart(chart);
    TImg32 surface(false);
    surface.SetSize(1920, 1080);
    for (auto _ : state) {
        surface.Fill(0);
        // Each pass makes 1920 x 1080 = 2,073,600 separate altitude computations, with no use of a
        // neighbour's result; only pixels under the threshold are written.
        for (int32_t y = 0; y < 1080; ++y)
            for (int32_t x = 0; x < 1920; ++x)
                if (chart.AltitudeAtPixel(x, y) < -0.0103) surface.SetPixel(x, y, kChartGroundColour);
        benchmark::DoNotOptimize(surface.Pixels);
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_ChartAltitudeEveryPixel)->Unit(benchmark::kMillisecond);

// The floor: clearing the surface.
void BM_ChartSurfaceMemset(benchmark::State& state)
{
    TImg32 surface(false);
    surface.SetSize(1920, 1080);
    for (auto _ : state) {
        // One call covers 8,294,400 bytes, which relies on the rows lying one after another with
        // no padding between them.
        std::memset(surface.Pixels, 0, sizeof(uint32_t) * 1920 * 1080);
        benchmark::DoNotOptimize(surface.Pixels);
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_ChartSurfaceMemset)->Unit(benchmark::kMicrosecond);

// A canvas that measures texts and collects pen lines, drawing nothing.
class TBenchSegmentCanvas : public IAtlasCanvas
{
public:
    // Each entry is x1, y1, x2, y2 in drawing order. Nothing empties the list, so a second pass on
    // the same canvas would append to it.
    std::vector<std::array<int32_t, 4>> Lines;

    void SetPenColor(uint32_t) override {}
    void SetPenStyle(TAtlasPenStyle) override {}
    void SetBrushColor(uint32_t) override {}
    void SetFontColor(uint32_t) override {}
    uint32_t FontColor() const override { return 0; }
    void SetTransparentBackground() override {}
    void MoveTo(int32_t x, int32_t y) override { pos_ = {x, y}; }
    // A segment starts where the pen stands and moves the pen to its end, so a polyline comes out
    // as joined segments: MoveTo(0, 0), LineTo(10, 0), LineTo(10, 5) records {0, 0, 10, 0} and
    // {10, 0, 10, 5}.
    void LineTo(int32_t x, int32_t y) override
    {
        Lines.push_back({pos_[0], pos_[1], x, y});
        pos_ = {x, y};
    }
    void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
    void Arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void PolyBezier(const TPoint*, int32_t) override {}
    void TextOut(int32_t, int32_t, std::string_view) override {}
    // Fixed metrics keep label layout independent of installed fonts: 7 units per byte, so a
    // 6-byte text measures 42.
    int32_t TextWidth(std::string_view t) override { return 7 * static_cast<int32_t>(t.size()); }
    int32_t TextHeight(std::string_view) override { return 12; }
    void TextOutHalo(int32_t, int32_t, std::string_view, bool) override {}

private:
    std::array<int32_t, 2> pos_{};
};

// Both overlay benchmarks go through this one function, so a layer added or removed here changes
// the cairo segments along with the chart's own pass.
void OverlayPass(const TAtlasTarget& target, const TAChart& chart)
{
    DrawEquatorialGrid(target, chart);
    DrawEcliptic(target, chart);
    DrawConstellationLines(target, chart);
    DrawConstellationBoundaries(target, chart);
}

void BM_ChartOverlayPass(benchmark::State& state)
{
    TAChart chart;
    // The benchmark argument is the field passed to SetField, so a narrow and a wide view are
    // timed apart.
    SetUpBenchChart(chart, 1920, 1080, static_cast<double>(state.range(0)), false);
    TImg32 surface(false);
    surface.SetSize(1920, 1080);
    TBenchSegmentCanvas canvas;
    TAtlasTarget target;
    InitScreenTarget(target, &canvas, &surface, 1920, 1080);
    for (auto _ : state) {
        std::memset(surface.Pixels, 0, sizeof(uint32_t) * 1920 * 1080);
        OverlayPass(target, chart);
        benchmark::DoNotOptimize(surface.Pixels);
    }
}
BENCHMARK(BM_ChartOverlayPass)->Arg(5)->Arg(60)->Unit(benchmark::kMicrosecond);

#if defined(ORVETICA_BENCH_CAIRO)
// Cairo strokes the segments the same pass projects (collected once on a
// page of the chart's size), antialiased, one pixel wide; it neither
// projects nor clips, so it is given only the drawing. Both clear their
// surface with the same memset.
void BM_CairoStrokeOverlaySegments(benchmark::State& state)
{
    TAChart chart;
    SetUpBenchChart(chart, 1920, 1080, static_cast<double>(state.range(0)), false);
    TBenchSegmentCanvas canvas;
    TAtlasTarget page;
    // This target gets the canvas but no pixel surface, so the pass can be recorded as segments.
    // It runs once, before the loop, which leaves only stroking in the timing.
    InitPrintTarget(page, &canvas, {0, 0, 1919, 1080}, 1.0, 1.0);
    OverlayPass(page, chart);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1920, 1080);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_width(cr, 1.0);
    for (auto _ : state) {
        cairo_surface_flush(surface);
        // Cairo may pad its rows, so the size comes from the stride and not from 4 x 1920. Direct
        // access to the pixels must sit between a flush and mark_dirty, or cairo may work from
        // stale contents.
        std::memset(cairo_image_surface_get_data(surface), 0,
                    static_cast<size_t>(cairo_image_surface_get_stride(surface)) * 1080);
        cairo_surface_mark_dirty(surface);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        for (const auto& l : canvas.Lines) {
            // Whole coordinates are pixel edges in cairo. The half moves a line to pixel centres:
            // at 100.5 a one-pixel horizontal line fills row 100, while at 100 it would spread
            // over rows 99 and 100.
            cairo_move_to(cr, l[0] + 0.5, l[1] + 0.5);
            cairo_line_to(cr, l[2] + 0.5, l[3] + 0.5);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    // The segment count is reported so that times for different fields can be weighed against the
    // amount drawn.
    state.counters["segments"] = static_cast<double>(canvas.Lines.size());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoStrokeOverlaySegments)->Arg(5)->Arg(60)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
