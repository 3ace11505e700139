#include "atlas/PlateCacheQuery.h"

#include "core/astrometry/NullSkyProvider.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace ov {
namespace plate_cache_query_test {

class TNumberPlate : public TCatalogPlate
{
public:
    std::vector<int32_t> Records;
    int32_t Count() const { return static_cast<int32_t>(Records.size()); }
};

using TNoProvider = test::TNullSkyProvider;

class TOtherNumberPlate : public TNumberPlate
{
};

// Loads a plate of N records 0..N-1 over whatever it held; fails for N < 0.
auto LoadNumbers(int32_t n)
{
    return [n](TNumberPlate& plate) {
        if (n < 0) return false;
        plate.Records.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            plate.Records[static_cast<size_t>(i)] = i;
        return true;
    };
}

// A plate that cannot be loaded leaves the cache as if it had been added
// and deleted again: when the cache was full, its least recently used plate
// is gone too.
TEST(PlateCache, FailedLoadsDropThePlateAgain)
{
    TPlateCache cache;
    cache.Plates.SetCapacity(2);
    std::string status = "old";
    cache.Begin(status);
    EXPECT_EQ(status, "");
    cache.Use<TNumberPlate>("a", LoadNumbers(1), status, "no a");
    cache.Use<TNumberPlate>("b", LoadNumbers(2), status, "no b");
    EXPECT_EQ(status, "");
    cache.Use<TNumberPlate>("c", LoadNumbers(-1), status, "no c");
    EXPECT_EQ(status, "no c");
    EXPECT_EQ(cache.Plates.Count(), 1);
    EXPECT_EQ(cache.Plates.Find("a"), nullptr);
    ASSERT_NE(cache.Plates.Find("B"), nullptr);
    // A load that throws adds nothing and evicts nothing.
    EXPECT_THROW(cache.Use<TNumberPlate>(
                     "d", [](TNumberPlate&) -> bool { throw EOrvetica("File read error"); }, status, "no d"),
                 EOrvetica);
    EXPECT_EQ(cache.Plates.Count(), 1);
    // A new query clears the marks: a cached plate counts only once used.
    cache.Begin(status);
    EXPECT_FALSE(cache.Plates.GetItem(0)->InUse);
    cache.Use<TNumberPlate>("b", LoadNumbers(-1), status, "unused");
    EXPECT_TRUE(cache.Plates.GetItem(0)->InUse);
    EXPECT_EQ(status, "");
}

// The plate a full cache drops holds the next load, which sees its old
// records; a plate of another class is never handed to a load, a much
// larger one gives back what it does not need, and Reset frees it.
TEST(PlateCache, DroppedPlateHoldsTheNextLoad)
{
    TPlateCache cache;
    cache.Reset(2);
    std::string status;
    cache.Begin(status);
    cache.Use<TNumberPlate>("a", LoadNumbers(1000), status, "");
    const TCatalogPlate* first = cache.Plates.GetItem(0);
    cache.Use<TNumberPlate>("b", LoadNumbers(2), status, "");
    const TCatalogPlate* second = cache.Plates.GetItem(0);
    cache.Use<TNumberPlate>("c", LoadNumbers(3), status, ""); // drops a
    cache.Use<TNumberPlate>(
        "d",
        [&](TNumberPlate& plate) {
            EXPECT_EQ(&plate, first);
            EXPECT_EQ(plate.Count(), 1000);
            return LoadNumbers(600)(plate);
        },
        status, "");
    ASSERT_EQ(cache.Plates.Count(), 2);
    const auto* d = static_cast<const TNumberPlate*>(cache.Plates.GetItem(0));
    EXPECT_EQ(d, first);
    ASSERT_EQ(d->Count(), 600);
    EXPECT_EQ(d->Records[599], 599);
    // b was dropped for d; a plate of another class is made new.
    cache.Use<TOtherNumberPlate>(
        "e",
        [&](TOtherNumberPlate& plate) {
            EXPECT_NE(&plate, second);
            EXPECT_EQ(plate.Count(), 0);
            return LoadNumbers(1)(plate);
        },
        status, "");
    // f goes into c; d, dropped then, gives back most of its 1000 records'
    // room when g loads 10 into it.
    cache.Use<TNumberPlate>("f", LoadNumbers(10), status, "");
    cache.Use<TNumberPlate>("g", LoadNumbers(10), status, "");
    const auto* g = static_cast<const TNumberPlate*>(cache.Plates.GetItem(0));
    EXPECT_EQ(g, d);
    EXPECT_LE(g->Records.capacity(), 20u);
    // e, dropped for g, would hold h but for the Reset.
    cache.Reset(2);
    EXPECT_EQ(cache.Plates.Count(), 0);
    cache.Use<TOtherNumberPlate>(
        "h",
        [&](TOtherNumberPlate& plate) {
            EXPECT_EQ(plate.Count(), 0);
            return true;
        },
        status, "");
}

// Plates in use are scanned in cache order, their item numbers carrying
// the plate's position above the record's.
TEST(PlateCache, ScanNumbersItemsByPlateAndRecord)
{
    TPlateCache cache;
    cache.Plates.SetCapacity(4);
    std::string status;
    cache.Begin(status);
    cache.Use<TNumberPlate>("x", LoadNumbers(3), status, "");
    cache.Use<TNumberPlate>("y", LoadNumbers(2), status, "");
    cache.Begin(status);
    cache.Use<TNumberPlate>("z", LoadNumbers(2), status, "");
    cache.Use<TNumberPlate>("x", LoadNumbers(0), status, "");
    // Cache order now: x (in use), z (in use), y (not).
    TNoProvider provider;
    std::vector<TSkyItemRef> refs(10);
    TRefWriter writer(&provider, refs, 9, 1, 10);
    const int32_t n =
        cache.Scan<TNumberPlate>(writer, [](const TNumberPlate& plate, int32_t base, TRefWriter& w) {
            for (int32_t i = 0; i < plate.Count() && !w.Full(); ++i)
                w.Write(base + i);
        });
    ASSERT_EQ(n, 5);
    const std::vector<int32_t> expected = {0, 1, 2, 1 << 24, (1 << 24) + 1};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(refs[i + 1].Index, expected[i]);
        EXPECT_EQ(refs[i + 1].Provider, &provider);
        EXPECT_EQ(refs[i + 1].Y, -9999);
    }
    EXPECT_EQ(refs[0].Provider, nullptr);
    int32_t record = -1;
    EXPECT_EQ(cache.PlateOfItem<TNumberPlate>(2, record), cache.Plates.GetItem(0));
    EXPECT_EQ(record, 2);
    EXPECT_EQ(cache.PlateOfItem<TNumberPlate>(3, record), nullptr);
    EXPECT_EQ(cache.PlateOfItem<TNumberPlate>((2 << 24) + 1, record), cache.Plates.GetItem(2));
    EXPECT_EQ(cache.PlateOfItem<TNumberPlate>(3 << 24, record), nullptr);
    EXPECT_EQ(cache.PlateOfItem<TNumberPlate>(-5, record), nullptr);
}

TEST(PlateCache, RefWriterLimits)
{
    TNoProvider provider;
    std::vector<TSkyItemRef> refs(10);
    const struct
    {
        int32_t LastIndex, Start, MaxCount, Room;
    } cases[] = {{9, 0, 100, 10}, {9, 3, 4, 4},  {9, 8, 100, 2}, {4, 2, 100, 3}, {9, 0, 0, 0},
                 {9, 0, -3, 0},   {9, -1, 5, 0}, {9, 10, 5, 0},  {2, 5, 5, 0},   {99, 5, 100, 5}};
    for (const auto& c : cases) {
        TRefWriter writer(&provider, refs, c.LastIndex, c.Start, c.MaxCount);
        int32_t room = 0;
        while (!writer.Full()) {
            writer.Write(room);
            ++room;
        }
        EXPECT_EQ(room, c.Room) << c.LastIndex << " " << c.Start << " " << c.MaxCount;
        EXPECT_EQ(writer.Count(), c.Room);
    }
}

TEST(PlateCache, QueryBox)
{
    TNoProvider provider;
    provider.MinMag = 8.0;
    provider.MaxMag = 14.0;
    TPlateQueryBox box = MakePlateQueryBox(provider, -10.0, 89.5, 1.0, -99.0, 16.0, 3600000.0, 1000.0);
    EXPECT_EQ(box.RA, 350.0);
    EXPECT_EQ(box.DecLo, 318600000);
    EXPECT_EQ(box.DecHi, 325800000);
    EXPECT_EQ(box.MagLo, 8000);
    EXPECT_EQ(box.MagHi, 14000);
    // Beyond the pole the box takes every RA.
    EXPECT_FLOAT_EQ(box.K, static_cast<float>(std::cos(std::numbers::pi / 2)) + 0.000001f);
    EXPECT_TRUE(box.RAWindow(1000.0, 0.0).Contains(170000));
    EXPECT_TRUE(box.RAWindow(1000.0, 0.0).Contains(-5));
    box = MakePlateQueryBox(provider, 370.0, 0.0, 0.5, 9.99999, 13.99999, 1.0, 1000.0);
    EXPECT_EQ(box.RA, 10.0);
    EXPECT_EQ(box.MagLo, 9999);
    EXPECT_EQ(box.MagHi, 13999);
    // 0.5 / cos(0.5 degrees) either side, in whole thousandths of a degree.
    TRAWindow window = box.RAWindow(1000.0, 0.0);
    EXPECT_TRUE(window.Contains(9500));
    EXPECT_TRUE(window.Contains(10500));
    EXPECT_FALSE(window.Contains(9499));
    EXPECT_FALSE(window.Contains(10501));
    EXPECT_FALSE(window.Contains(369500));
    // Across RA 0, counted from a cell's corner at 348 degrees too.
    box.RA = 359.8;
    window = box.RAWindow(1000.0, 0.0);
    EXPECT_TRUE(window.Contains(290));
    EXPECT_FALSE(window.Contains(310));
    EXPECT_TRUE(window.Contains(359300));
    EXPECT_FALSE(window.Contains(359299));
    window = box.RAWindow(1000.0, 348.0);
    EXPECT_TRUE(window.Contains(11999));
    EXPECT_TRUE(window.Contains(11300));
    EXPECT_FALSE(window.Contains(11299));
    box.RA = 0.2;
    window = box.RAWindow(1000.0, 348.0);
    EXPECT_TRUE(window.Contains(11999));
    EXPECT_FALSE(window.Contains(11600));
    // Magnitudes are unsigned 16-bit values: "none" (30000) passes only a
    // window reaching 30.
    EXPECT_FALSE(box.MagRange().Contains(30000));
    box.MagHi = 30000;
    EXPECT_TRUE(box.MagRange().Contains(30000));
    EXPECT_FALSE(box.MagRange().Contains(65535));
    EXPECT_TRUE(box.MagRange().Contains(9999));
    EXPECT_FALSE(box.MagRange().Contains(9998));
    EXPECT_TRUE(box.DecRange().Contains(0));
    EXPECT_FALSE(box.DecRange().Contains(-2000000000));
}

} // namespace plate_cache_query_test
} // namespace ov
