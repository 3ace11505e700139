#include "devicewindows/FocusMeasures.h"
#include "base/image/TAImage.h"

#include "SyntheticStars.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#ifdef ORVETICA_BENCH_SEP
#include "SepExtraction.h"
#endif

// The focus window's measure of one frame: FocusMeasure and PeakCentroid of
// each method on a 200 x 200 subframe holding one star (sigma 1.6 pixels on a
// sky of 300 ADU with photon and read noise), or for method 5 a drawn Bahtinov
// pattern; beside SEP on the same subframe: its background, subtraction,
// extraction and the half-flux radius of the brightest object. Each iteration
// starts from a fresh copy of the frame on both sides (method 5 and SEP write
// into it).

namespace {

constexpr int32_t kSide = 200;

const ov::TAImage& Frame(bool pattern)
{
    static const auto make = [](bool withPattern) {
        auto image = std::make_unique<ov::TAImage>();
        ov::test::MakeField(*image, kSide, kSide, {{100.3, 99.6, 2e5, 1.6}},
                            ov::test::NoisySky(300.0, 5.0, 3));
        if (withPattern) ov::DrawBahtinovTestPattern(*image->Main, 10300);
        return image;
    };
    static const auto star = make(false);
    static const auto bahtinov = make(true);
    return pattern ? *bahtinov : *star;
}

void BM_FocusMeasure(benchmark::State& state)
{
    const auto method = static_cast<int32_t>(state.range(0));
    const ov::TAImage& frame = Frame(method == 5);
    ov::TAImage work;
    work.Resize(kSide, kSide, false);
    for (auto _ : state) {
        std::copy(frame.Main->Data, frame.Main->Data + frame.Main->Count, work.Main->Data);
        const ov::TFocusMeasure measure = ov::FocusMeasure(work, method, 0.0);
        double x = 0.0, y = 0.0;
        ov::PeakCentroid(*work.Main, x, y);
        benchmark::DoNotOptimize(measure.Value);
        benchmark::DoNotOptimize(x);
    }
}

BENCHMARK(BM_FocusMeasure)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

#ifdef ORVETICA_BENCH_SEP

void BM_SepFluxRadius(benchmark::State& state)
{
    const ov::TBWImage& plane = *Frame(false).Main;
    const std::vector<float> original(plane.Data, plane.Data + plane.Count);
    for (auto _ : state) {
        std::vector<float> data = original;
        sep_image im = ov::bench::SepImage(data, kSide, kSide);
        const char* error = nullptr;
        sep_catalog* catalog = ov::bench::SepBackgroundAndExtract(data, im, error);
        if (catalog == nullptr || catalog->nobj == 0) {
            state.SkipWithError(catalog == nullptr ? error : "sep_extract found nothing");
            sep_catalog_free(catalog);
            return;
        }
        int brightest = 0;
        for (int i = 1; i < catalog->nobj; ++i)
            if (catalog->flux[i] > catalog->flux[brightest]) brightest = i;
        const double total = catalog->flux[brightest];
        const double half = 0.5;
        double radius = 0.0;
        short flag = 0;
        sep_flux_radius(&im, catalog->x[brightest], catalog->y[brightest], 6.0, 0, 5, 0, &total, &half, 1,
                        &radius, &flag);
        sep_catalog_free(catalog);
        benchmark::DoNotOptimize(radius);
    }
}

BENCHMARK(BM_SepFluxRadius)->Unit(benchmark::kMicrosecond);

#endif

} // namespace
