// The Stars window's sort of a document's star list by one column, beside
// std::sort with the same key on the same 50,000 stars. The argument is the
// field (0..19). Every iteration first copies the unsorted list into the work
// list; BM_StarCopyOnly times that copy alone.

#include "astrometry/StarGridFields.h"
#include "astrometry/TStarTable.h"
#include "base/stars/TStarItem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int64_t kStars = 50000;

// Built once from a fixed seed and then only read. All fields draw from one engine, so adding or
// moving a draw changes the values that follow it.
const std::vector<ov::TStarItem>& Stars()
{
    static const std::vector<ov::TStarItem> stars = [] {
        std::mt19937 engine(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<ov::TStarItem> v(kStars);
        for (int64_t i = 0; i < kStars; ++i) {
            ov::TStarItem& s = v[i];
            // Whole-number values repeat often: 50,000 stars share 3000 values of Y, about 17
            // stars each, so the sorts also meet many ties.
            s.Init(static_cast<int32_t>(unit(engine) * 4000), static_cast<int32_t>(unit(engine) * 3000),
                   6 + static_cast<int32_t>(unit(engine) * 3), 2, 8 + static_cast<int32_t>(unit(engine) * 4),
                   0.0);
            s.Serial = static_cast<int32_t>(i + 1);
            s.Xc = static_cast<float>(s.X + unit(engine));
            s.Yc = static_cast<float>(s.Y + unit(engine));
            // Evenly spread in the logarithm, from 100 to 100,000; a draw of 0.5 gives about 3162.
            s.Flux = 100.0 * std::pow(1000.0, unit(engine));
            s.RA = 360.0 * unit(engine);
            s.Dec = 180.0 * unit(engine) - 90.0;
            s.Mag = 8.0 + 10.0 * unit(engine);
            // About half the stars get the same 99, one long run of equal keys; the others lie
            // between 0 and 2 and take one more draw.
            s.BV = static_cast<float>(unit(engine) < 0.5 ? 99.0 : 2.0 * unit(engine));
            s.EPos = static_cast<float>(unit(engine));
            s.EMag = static_cast<float>(unit(engine) * 0.1);
            s.FWHM = static_cast<float>(2.0 + 3.0 * unit(engine));
            s.Roundness = static_cast<float>(0.5 + 0.5 * unit(engine));
            s.SN = static_cast<float>(5.0 + 500.0 * unit(engine));
            s.PSNR = static_cast<float>(28.0 + 40.0 * unit(engine));
            s.AstroRef = unit(engine) < 0.3;
            s.PhotoRef = unit(engine) < 0.3;
            s.SetName("S" + std::to_string(static_cast<int32_t>(unit(engine) * 1e6)));
        }
        return v;
    }();
    return stars;
}

// The table's name order: larger names (ignoring the case of ASCII letters)
// first.
bool NameGreater(const ov::TStarItem& a, const ov::TStarItem& b)
{
    // Bounded by the size of the array, so a name that fills it without a closing zero is not read
    // past its end.
    for (size_t i = 0; i < sizeof(a.Name); ++i) {
        // Unsigned, so that bytes above 127 rank above ASCII whether or not char is signed.
        const auto ca = static_cast<unsigned char>(a.Name[i]);
        const auto cb = static_cast<unsigned char>(b.Name[i]);
        const int ua = ca >= 'a' && ca <= 'z' ? ca - 32 : ca;
        const int ub = cb >= 'a' && cb <= 'z' ? cb - 32 : cb;
        if (ua != ub) return ua > ub;
        // Both names end here and are equal. std::sort needs false for equal items, so "s12" and
        // "S12" are neither before the other, while "S9" comes before "S10".
        if (ca == 0) return false;
    }
    return false;
}

template <typename Work> void RunSort(benchmark::State& state, Work work)
{
    const std::vector<ov::TStarItem>& source = Stars();
    std::vector<ov::TStarItem> v(source.size());
    const auto field = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // Without this copy, iterations after the first would sort a list already in order.
        std::copy(source.begin(), source.end(), v.begin());
        work(v, field);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStars);
}

void BM_StarCopyOnly(benchmark::State& state)
{
    RunSort(state, [](std::vector<ov::TStarItem>&, int32_t) {});
}

void BM_StarTableQuickSort(benchmark::State& state)
{
    const ov::TStarTable table;
    RunSort(state, [&table](std::vector<ov::TStarItem>& v, int32_t field) {
        table.QuickSort(std::span<ov::TStarItem>(v), field);
    });
}

void BM_StarStdSort(benchmark::State& state)
{
    RunSort(state, [](std::vector<ov::TStarItem>& v, int32_t field) {
        // Names are compared as text; other fields go by their numeric key, larger first.
        if (field == ov::kStarFieldName) {
            std::sort(v.begin(), v.end(), NameGreater);
            return;
        }
        std::sort(v.begin(), v.end(), [field](const ov::TStarItem& a, const ov::TStarItem& b) {
            return ov::StarSortKey(a, field) > ov::StarSortKey(b, field);
        });
    });
}

} // namespace

// The copy ignores the field, but RunSort reads argument 0, so one must be given.
BENCHMARK(BM_StarCopyOnly)->Arg(0)->Unit(benchmark::kMillisecond);
// Both ends are included, which gives 20 runs.
BENCHMARK(BM_StarTableQuickSort)->DenseRange(0, 19)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarStdSort)->DenseRange(0, 19)->Unit(benchmark::kMillisecond);
