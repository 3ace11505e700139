/*
 * Times star removal and star compression on one synthetic sky. The sky, its star list and the
 * output image live in a static object that the first benchmark to ask for it builds before its
 * timed loop, and the three benchmarks share it. Each iteration passes the same planes and list
 * again, so runs differ only in the settings of the call.
 */
#include "base/image/TAImage.h"
#include "base/stars/TStarItem.h"
#include "base/stars/TStarList.h"
#include "imaging/StarCompression.h"
#include "imaging/StarRemoval.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

// Star removal and star compression of 3000 listed stars on a 4096 x 4096
// sky with noise; items processed count stars, so the rate is stars per
// second. Compression runs on one thread or, from 1000 stars on, on all
// (argument 0 or 1); removal always runs on one.

namespace {

constexpr int32_t kStars = 3000;

struct TStarField
{
    ov::TAImage Sky;
    ov::TAImage Work;
    ov::TStarList List;
    TStarField()
    {
        Sky.Resize(kBenchSide, kBenchSide, false);
        std::mt19937 gen(3);
        std::normal_distribution<float> noise(1000.0f, 10.0f);
        for (int64_t i = 0; i < kBenchCount; ++i)
            Sky.Main->Data[i] = noise(gen);
        // Keeps every star clear of the edge, as the pixel loop below has no bounds check: the
        // widest star (sigma 2.5) reaches 13 pixels, so the lowest column or row touched is 7.
        std::uniform_real_distribution<float> place(20.0f, kBenchSide - 21.0f);
        std::uniform_real_distribution<float> peak(200.0f, 20000.0f);
        std::uniform_real_distribution<float> sigma(1.0f, 2.5f);
        for (int32_t k = 0; k < kStars; ++k) {
            const float x0 = place(gen), y0 = place(gen), a = peak(gen), s = sigma(gen);
            // Cut at 5 sigma, where the Gaussian is down to exp(-12.5): a peak of 20000 adds less
            // than 0.1 there, far below the noise of 10.
            const int32_t reach = static_cast<int32_t>(5 * s) + 1;
            for (int32_t y = static_cast<int32_t>(y0) - reach; y <= static_cast<int32_t>(y0) + reach; ++y)
                for (int32_t x = static_cast<int32_t>(x0) - reach; x <= static_cast<int32_t>(x0) + reach; ++x)
                    *Sky.Main->PixelPtr(x, y) +=
                        a * std::exp(-((x - x0) * (x - x0) + (y - y0) * (y - y0)) / (2 * s * s));
            ov::TStarItem star;
            star.Init(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(5 * s), 0, 0,
                      0.0);
            // Init takes whole pixels only; a star at 100.7 gets 100 there and its true centre
            // here.
            star.Xc = x0;
            star.Yc = y0;
            star.FWHM = 2.3548f * s;
            List.Add(star);
        }
        Sky.CopyTo(Work);
    }
};

TStarField& Field()
{
    static TStarField field;
    return field;
}

void BM_RemoveStars(benchmark::State& state)
{
    TStarField& f = Field();
    for (auto _ : state) {
        ov::RemoveStarsBW(*f.Work.Main, *f.Sky.Main, f.List, 100, state.range(0) != 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStars);
}

void BM_RemoveStarsAdaptive(benchmark::State& state)
{
    TStarField& f = Field();
    for (auto _ : state) {
        // The call of BM_RemoveStars with argument 0, except for 0 in place of 100.
        ov::RemoveStarsBW(*f.Work.Main, *f.Sky.Main, f.List, 0, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStars);
}

void BM_CompressStars(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    TStarField& f = Field();
    for (auto _ : state) {
        ov::CompressStarsBW(*f.Work.Main, *f.Sky.Main, f.List, 100, false, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStars);
}

} // namespace

// Argument of the removal: 0 constant sky, 1 interpolated sky.
BENCHMARK(BM_RemoveStars)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveStarsAdaptive)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time, because the default CPU time would count the main thread only.
BENCHMARK(BM_CompressStars)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
