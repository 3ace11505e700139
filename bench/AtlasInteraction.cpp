/*
 * Times pointer hit tests and a catalogue star request on an atlas engine whose references are
 * written by hand, without a sky query. TPointerScene scatters random stars over the chart, stores
 * each in a provider's list and gives it a reference with its pixel already set. The benchmarks
 * build a scene of their own before the timed loop, with a full reference array for the hit test
 * and the memory copy, and 10,000 stars for the image list. The engine owns the provider and the
 * references point back to it, so they belong to one scene and end with it.
 */
#include "astrometry/TSkyProvider.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasEngine.h"
#include "base/stars/TStarList.h"
#include "vcl/TBitmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <span>
#include <vector>

// The star atlas under the pointer, in one thread:
// - ObjectAt, the hit test every mouse move runs, over a full query of
//   70,000 references scattered over a 1000 x 700 chart, at a cycle of 64
//   pointer positions;
// - CatalogStarsForImage of 10,000 projected catalogue stars into a star list
//   scaled to an image, as the automatic identification asks for it;
// beside memcpy of the 70,000 references (1.1 MB), the floor of one pass
// over them. Rates count references.

namespace {

constexpr int32_t kChartW = 1000;
constexpr int32_t kChartH = 700;
constexpr int32_t kListStars = 10000;
constexpr double kFieldDeg = 2.0;
constexpr double kCentreRA = 83.8;
constexpr double kCentreDec = -5.4;
constexpr int32_t kPointers = 64;

// Stars scattered over the chart's field; GetItem hands them out by number.
class TScatteredStars : public ov::TSkyProvider
{
public:
    std::vector<ov::TSkyItem> Items;

    bool Open() override { return true; }
    bool Close() override { return true; }
    int32_t Query(double, double, double, double, double, std::span<ov::TSkyItemRef>, int32_t, int32_t,
                  int32_t) override
    {
        // Adds no references, because TPointerScene writes them itself.
        return 0;
    }
    bool GetItem(int32_t index, ov::TSkyItem& item, bool) override
    {
        if (index < 0 || index >= static_cast<int32_t>(Items.size())) return false;
        item = Items[static_cast<size_t>(index)];
        return true;
    }
};

struct TPointerScene
{
    ov::TAtlasEngine Engine;
    // Not owned: the engine's provider slot holds the object, and this pointer is good only while
    // that slot keeps it.
    TScatteredStars* Stars = nullptr;

    // Star i goes to reference slot i without a check, so count must not exceed the size of
    // Engine.Refs.
    explicit TPointerScene(int32_t count)
    {
        Engine.Chart->SetSize(kChartW, kChartH);
        Engine.Chart->SetField(kFieldDeg);
        Engine.Chart->SetCentre(kCentreRA, kCentreDec);
        Engine.ChartBitmap =
            std::make_unique<ov::vcl::TBitmap>(kChartW, kChartH, ov::vcl::TPixelFormat::pf32bit);
        auto stars = std::make_unique<TScatteredStars>();
        // Taken before the move below, which leaves the unique pointer empty.
        Stars = stars.get();
        Engine.Providers[ov::TAtlasEngine::kSlotCatalog1] = std::move(stars);
        std::mt19937 rng(5);
        std::uniform_int_distribution<int32_t> px(0, kChartW - 1);
        std::uniform_int_distribution<int32_t> py(0, kChartH - 1);
        std::uniform_real_distribution<float> mag(6.0f, 16.0f);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x = px(rng);
            const int32_t y = py(rng);
            ov::TSkyItem item;
            // The sky position comes from the same whole pixel that is stored in the reference, so
            // the two agree without a projection pass.
            Engine.ScreenToRaDec(x, y, item.RA, item.Dec);
            item.Mag = mag(rng);
            item.BV = 99.0f;
            item.Kind = ov::kSkyKindStar;
            item.Catalog = ov::kSkySourceGaiaCompressed;
            Stars->Items.push_back(item);
            ov::TSkyItemRef& ref = Engine.Refs[static_cast<size_t>(i)];
            // The reference names the star by number, not by address, so the list may still
            // reallocate while it grows.
            ref.Init(Stars, i);
            ref.X = static_cast<int16_t>(x);
            ref.Y = static_cast<int16_t>(y);
        }
        // With 10,000 stars the rest of the array is left over; a null provider keeps those slots
        // from referring to a star.
        for (size_t i = static_cast<size_t>(count); i < Engine.Refs.size(); ++i)
            Engine.Refs[i].Provider = nullptr;
    }
};

void BM_ObjectAt(benchmark::State& state)
{
    TPointerScene scene(ov::TAtlasEngine::kRefCount);
    std::mt19937 rng(9);
    std::uniform_int_distribution<int32_t> px(0, kChartW - 1);
    std::uniform_int_distribution<int32_t> py(0, kChartH - 1);
    // The positions are drawn ahead of the loop, so that the random generator is not timed.
    int32_t pointers[kPointers][2];
    for (auto& p : pointers) {
        p[0] = px(rng);
        p[1] = py(rng);
    }
    ov::TSkyItem item;
    int32_t k = 0;
    for (auto _ : state) {
        const bool hit = scene.Engine.ObjectAt(pointers[k][0], pointers[k][1], item);
        benchmark::DoNotOptimize(hit);
        k = (k + 1) % kPointers;
    }
    state.SetItemsProcessed(state.iterations() * ov::TAtlasEngine::kRefCount);
}
BENCHMARK(BM_ObjectAt)->Unit(benchmark::kMicrosecond);

void BM_RefsMemcpy(benchmark::State& state)
{
    TPointerScene scene(ov::TAtlasEngine::kRefCount);
    std::vector<ov::TSkyItemRef> copy(scene.Engine.Refs.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), scene.Engine.Refs.data(), copy.size() * sizeof(ov::TSkyItemRef));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(copy.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(copy.size() * sizeof(ov::TSkyItemRef)));
}
BENCHMARK(BM_RefsMemcpy)->Unit(benchmark::kMicrosecond);

void BM_CatalogStarsForImage(benchmark::State& state)
{
    TPointerScene scene(kListStars);
    ov::TStarList list;
    for (auto _ : state) {
        // The same list is passed on each repeat, so after the first one the call starts with a
        // list that already holds the previous result.
        scene.Engine.CatalogStarsForImage(list, 5000.0);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kListStars);
}
BENCHMARK(BM_CatalogStarsForImage)->Unit(benchmark::kMicrosecond);

} // namespace
