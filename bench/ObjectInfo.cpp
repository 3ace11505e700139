// One refresh of the object information window after a day step, beside
// libnova in the same run. The window's refresh for the Moon: its new
// place, the culmination refined from the Moon's own place, setting and
// rising each refined in two passes, the grid's texts and the 24-hour graph
// with the Sun placed for every one of its 398 columns. libnova's share of
// the same times: the Moon's place, ln_get_object_rst for it and
// ln_get_solar_equ_coords for every column of the graph.

#include "atlas/ObjectInfo.h"
#include "astrometry/TSkyProvider.h"
#include "atlas/IAtlasCanvas.h"
#include "atlas/PlanetSeries.h"
#include "atlas/TSolarSystem.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"

#include <benchmark/benchmark.h>

#if defined(ORVETICA_BENCH_LIBNOVA)
#include <libnova/lunar.h>
#include <libnova/rise_set.h>
#include <libnova/solar.h>
#endif

#include <array>
#include <string>

namespace {

constexpr double kBenchDate = 2460500.25;
constexpr double kZone = 1.0 / 24.0;
constexpr int32_t kGraphWidth = 398;
constexpr int32_t kGraphHeight = 82;
constexpr double kLon = 8.5;
constexpr double kLat = 47.4;

// Texts are measured, not drawn.
class TMeasuringCanvas : public ov::IAtlasCanvas
{
public:
    void SetPenColor(uint32_t) override {}
    void SetPenStyle(ov::TAtlasPenStyle) override {}
    void SetBrushColor(uint32_t) override {}
    void SetFontColor(uint32_t c) override { font_ = c; }
    uint32_t FontColor() const override { return font_; }
    void SetTransparentBackground() override {}
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
    void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
    void Arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void PolyBezier(const ov::TPoint*, int32_t) override {}
    void TextOut(int32_t, int32_t, std::string_view t) override { benchmark::DoNotOptimize(t.data()); }
    int32_t TextWidth(std::string_view t) override { return 7 * static_cast<int32_t>(t.size()); }
    int32_t TextHeight(std::string_view) override { return 12; }
    void TextOutHalo(int32_t, int32_t, std::string_view, bool) override {}

private:
    uint32_t font_ = 0;
};

void UseSeriesAndSite()
{
    static const bool loaded = [] {
        ov::ResetPlanetSeries(std::string(ORVETICA_RESOURCES) + "/ephemerides");
        return ov::LoadPlanetSeries();
    }();
    benchmark::DoNotOptimize(loaded);
    ov::GlobalOptions.Observatory.Lon = kLon;
    ov::GlobalOptions.Observatory.Lat = kLat;
    ov::GlobalOptions.Observatory.UseCoordinatesParallax = true;
}

const std::array<std::string, 8> kCompass = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};

void BM_ObjectInfoShiftDays(benchmark::State& state)
{
    UseSeriesAndSite();
    ov::TSkyItem moon;
    moon.Kind = ov::kSkyKindSolarSystem;
    moon.Name = "Moon";
    ov::TObjectInfo info;
    info.Show(moon, ov::kBodyMoon, kBenchDate, kZone);
    ov::TImg32 graph(false);
    graph.SetSize(kGraphWidth, kGraphHeight);
    TMeasuringCanvas canvas;
    int32_t step = 1;
    for (auto _ : state) {
        info.ShiftDays(step);
        step = -step;
        benchmark::DoNotOptimize(info.Cells(false, kCompass));
        info.DrawAltitudeGraph(graph, canvas, 0, false);
        benchmark::DoNotOptimize(graph.Pixels);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectInfoShiftDays)->Unit(benchmark::kMicrosecond);

#if defined(ORVETICA_BENCH_LIBNOVA)
void BM_LibnovaRiseSetAndSunColumns(benchmark::State& state)
{
    ln_lnlat_posn observer{kLon, kLat};
    double jd = kBenchDate;
    double step = 1.0;
    for (auto _ : state) {
        jd += step;
        step = -step;
        ln_equ_posn moon{};
        ln_get_lunar_equ_coords(jd, &moon);
        ln_rst_time rst{};
        benchmark::DoNotOptimize(ln_get_object_rst(jd, &observer, &moon, &rst));
        const double m = ov::NearestLocalMidnight(jd, kZone);
        for (int32_t i = 0; i < kGraphWidth; ++i) {
            ln_equ_posn sun{};
            ln_get_solar_equ_coords(m + static_cast<double>(i) / kGraphWidth - 0.5, &sun);
            benchmark::DoNotOptimize(sun);
        }
        benchmark::DoNotOptimize(rst);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibnovaRiseSetAndSunColumns)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
