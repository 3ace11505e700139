/*
 * Tests the plate cache, the sky item records, the web field sizes, the copying of options into a
 * provider and the catalogue file lookup. The cache tests fill a list with tagged plates that
 * share one static count of living instances, so a returned plate can be recognised by its tag and
 * a release shows as a drop in the count. Because that count is shared, a test has to end with its
 * plates freed. The file lookup runs against a real temporary folder.
 */
#include "astrometry/TSkyProvider.h"
#include "astrometry/CatalogFunctions.h"
#include "astrometry/TItemList.h"
#include "base/options/TCatalogOptions.h"

#include "NullSkyProvider.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace ov {
namespace sky_provider_test {

// A plate that counts how many of its kind are alive.
class TCountedPlate : public TCatalogPlate
{
public:
    explicit TCountedPlate(int32_t tag) : Tag(tag) { ++Alive; }
    ~TCountedPlate() override { --Alive; }
    int32_t Tag;
    static inline int32_t Alive = 0;
};

std::unique_ptr<TCatalogPlate> Plate(int32_t tag)
{
    return std::make_unique<TCountedPlate>(tag);
}

// The cast is unchecked, so a list passed through here must hold plates made by Plate(). A null
// pointer reads as -1, which lets a miss be compared like a tag.
int32_t TagOf(const TCatalogPlate* plate)
{
    return plate == nullptr ? -1 : static_cast<const TCountedPlate*>(plate)->Tag;
}

TEST(TItemList, KeepsTheMostRecentlyUsedAndFreesTheRest)
{
    {
        TItemList list;
        EXPECT_EQ(list.Capacity, 4);
        for (int32_t i = 1; i <= 4; ++i)
            list.Add("z00" + std::to_string(i), Plate(i));
        // This lookup moves z001 to the front, giving the order 1, 4, 3, 2. That is why the next
        // addition pushes out z002 and not the older z001.
        EXPECT_EQ(TagOf(list.Find("z001")), 1);
        // The fifth frees the least recently used (z002), keeping four.
        list.Add("z005", Plate(5));
        EXPECT_EQ(list.Count(), 4);
        EXPECT_EQ(TCountedPlate::Alive, 4);
        EXPECT_EQ(list.Find("z002"), nullptr);
        // Keys in another case find the entry and bring it first.
        EXPECT_EQ(TagOf(list.Find("Z003")), 3);
        EXPECT_EQ(TagOf(list.GetItem(0)), 3);
        // The key was added in lower case and reads back in upper case, so callers must not expect
        // the spelling they passed in.
        EXPECT_EQ(list.KeyAt(1), "Z005");
        EXPECT_EQ(list.GetItem(4), nullptr);
        EXPECT_EQ(list.GetItem(-1), nullptr);
        EXPECT_EQ(list.KeyAt(9), "");
        // Duplicate keys are kept; Find answers the more recent.
        list.Add("z003", Plate(33));
        // The order is now 33, 3, 5, 1: adding the second z003 filled a fifth place and pushed out
        // z004.
        EXPECT_EQ(TagOf(list.Find("z003")), 33);
        // Indexes outside the list are ignored, so neither call changes the count.
        list.Delete(7);
        list.Delete(-1);
        EXPECT_EQ(list.Count(), 4);
        list.Delete(0);
        EXPECT_EQ(list.Count(), 3);
        EXPECT_EQ(TCountedPlate::Alive, 3);
        // Lowering the capacity frees the surplus at once, without waiting for the next addition;
        // a capacity of 0 empties the list.
        list.SetCapacity(1);
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(TCountedPlate::Alive, 1);
        list.SetCapacity(0);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(TCountedPlate::Alive, 0);
        list.SetCapacity(4);
        // The list is refilled so that its destructor has two plates to free; the count is read
        // after the scope closes.
        list.Add("a", Plate(1));
        list.Add("b", Plate(2));
    }
    EXPECT_EQ(TCountedPlate::Alive, 0);
}

// Web fields are keyed by Round(RA x 60) and Round((Dec + 90) x 60); a
// field is near within the tolerance in Dec and in RA scaled by cos Dec,
// without wrapping at 0/360; other keys are passed over.
TEST(TItemList, FindNearReadsFieldKeys)
{
    TItemList list;
    // Five plates follow, one more than the default capacity of 4, which would push out the first
    // field.
    list.SetCapacity(10);
    list.Add("06000_08400", Plate(1)); // RA 100, Dec +50
    list.Add("not a field key", Plate(2));
    list.Add("0600x_08400", Plate(3));
    list.Add("06000", Plate(4));
    list.Add("21540_05400", Plate(5)); // RA 359, Dec -0
    // Positions are compared in whole arc minutes. Dec 50.42 gives 8425.2, rounded to 8425, which
    // is 25 from 8400 and a hit; 50.43 rounds to 8426 and misses. RA 100.64 is 38 away, times cos
    // 50 about 24.4, a hit, while 100.66 gives 40 and about 25.7.
    const struct
    {
        double RA, Dec;
        int32_t Tolerance, Tag;
    } cases[] = {{100.0, 50.0, 0, 1},  {100.0, 50.4, 25, 1},  {100.0, 50.42, 25, 1},  {100.0, 50.43, 25, -1},
                 {100.5, 50.0, 20, 1}, {100.64, 50.0, 25, 1}, {100.66, 50.0, 25, -1}, {359.0, 0.0, 5, 5},
                 {0.5, 0.0, 25, -1},   {358.6, 0.0, 25, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(TagOf(list.FindNear(c.RA, c.Dec, c.Tolerance)), c.Tag) << c.RA << " " << c.Dec;
    // A hit comes first.
    list.FindNear(100.0, 50.0, 1);
    // The last hit in the table brought plate 5 to the front, so finding plate 1 here shows that
    // FindNear reorders as Find does.
    EXPECT_EQ(TagOf(list.GetItem(0)), 1);
}

TEST(SkyItems, RecordsAndCodes)
{
    TSkyItemRef ref;
    // No provider lives at this address. It is a recognisable pointer value that Init has to store
    // without using it.
    TSkyProvider* const provider = reinterpret_cast<TSkyProvider*>(&ref);
    ref.Index = 1;
    ref.X = 3;
    ref.Init(provider, 77);
    EXPECT_EQ(ref.X, -9999);
    // 55537 is 65536 - 9999, the same marker as in X read as an unsigned 16-bit value.
    EXPECT_EQ(static_cast<uint16_t>(ref.Y), 55537);
    EXPECT_EQ(ref.Index, 77);
    EXPECT_EQ(ref.Provider, provider);

    TSkyItem item;
    item.Name = "UCAC4";
    for (const auto& [catalog, labelled] :
         {std::pair{kSkySourceUcac4, true}, std::pair{kSkySourceHipparcos, true},
          std::pair{kSkySourceGrappa3, true}, std::pair{kSkySourceGSC, false},
          std::pair{kSkySourceUcac5, false}}) {
        item.Catalog = catalog;
        EXPECT_EQ(item.GetCatalogDesignation(), labelled ? "UCAC4" : "") << catalog;
    }
    item.Catalog = kSkySourceUcac4;
    // The catalogue is one that gave a designation above, so the empty result comes from the name:
    // both must fit.
    item.Name = "HIP1";
    EXPECT_EQ(item.GetCatalogDesignation(), "");
    for (int32_t kind = 0; kind < kSkyKindCount; ++kind) {
        item.Kind = kind;
        EXPECT_EQ(item.IsMinorBody(), kind == kSkyKindAsteroid || kind == kSkyKindComet) << kind;
    }
    // Clear resets the item's data but keeps RefIndex, so a cleared item still holds its
    // reference.
    item.RefIndex = 12;
    item.Mag = 3;
    item.Marked = true;
    item.Clear();
    EXPECT_EQ(item.RefIndex, 12);
    EXPECT_EQ(item.Mag, 0.0f);
    EXPECT_FALSE(item.Marked);
    EXPECT_EQ(item.Name, "");

    EXPECT_EQ(SkyItemKindNames[0], "Galaxy");
    EXPECT_EQ(SkyItemKindNames[5], "Star");
    EXPECT_EQ(SkyItemKindNames[10], "Star");
    EXPECT_EQ(SkyItemKindNames[11], "Variable star");
    EXPECT_EQ(SkyItemKindNames[14], "Galaxy group");
    EXPECT_EQ(SkyItemKindNames[15], "Unknown");
    EXPECT_EQ(SolarSystemNames[3], "Sun");
    EXPECT_EQ(SolarSystemNamesEnglish[9], "Pluto");
}

TEST(CatalogFunctions, WebFieldSizeSteps)
{
    // The steps lie just past the whole magnitudes: 16.01 still gets 50 and 16.02 drops to 42, as
    // 20.01 and 20.02 do between 24 and 20.
    const struct
    {
        double Mag;
        int32_t Size;
    } cases[] = {{10.0, 50},  {16.01, 50}, {16.02, 42}, {17.01, 42}, {18.0, 35},
                 {19.01, 27}, {20.0, 24},  {20.01, 24}, {20.02, 20}, {25.0, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(WebFieldSizeArcmin(c.Mag), c.Size) << c.Mag;
}

TEST(TSkyProvider, ConfigureCopiesTheOptions)
{
    TCatalogOptions options;
    options.FileDir = "/data/ucac4";
    options.BandCode = 3;
    options.MinMag = 6.0;
    options.MaxMag = 14.5;
    options.ProperMotionEpoch = 2024.5;
    options.ShowNonStars = true;
    test::TNullSkyProvider provider;
    provider.Configure(options);
    EXPECT_EQ(provider.CatalogDir, "/data/ucac4/");
    EXPECT_EQ(provider.BandCode, 3);
    EXPECT_EQ(provider.MinMag, 6.0);
    EXPECT_EQ(provider.MaxMag, 14.5);
    EXPECT_EQ(provider.ProperMotionEpoch, 2024.5);
    EXPECT_TRUE(provider.ShowNonStars);
    // A folder that already ends in a slash gets no second one, and an empty folder stays empty
    // instead of turning into the root "/".
    options.FileDir = "/data/";
    provider.Configure(options);
    EXPECT_EQ(provider.CatalogDir, "/data/");
    options.FileDir = "";
    provider.Configure(options);
    EXPECT_EQ(provider.CatalogDir, "");
    EXPECT_EQ(provider.GetQueryText(10, 20), "");
    EXPECT_TRUE(provider.NamesWhileDrawing());
}

TEST(CatalogFunctions, CatalogFileExistsInsideTheFolderInAnyCase)
{
    platform::test::TTempFolder folder;
    std::filesystem::create_directory(folder / "U4B");
    folder.Write("U4B/Z001", "x");
    folder.Write("u2index.DA", "x");
    const std::string dir = folder.Path() + "/";
    EXPECT_TRUE(CatalogFileExists(dir, "u2index.da"));
    EXPECT_TRUE(CatalogFileExists(dir, "u4b/z001"));
    // The folder U4B exists, but a folder does not count as a file.
    EXPECT_FALSE(CatalogFileExists(dir, "u4b"));
    EXPECT_FALSE(CatalogFileExists(dir, "u4b/z002"));
    // This path leaves the folder and comes back to a file that does exist, so the refusal is due
    // to the step outside and not to a missing file.
    EXPECT_FALSE(
        CatalogFileExists(dir, "../" + folder.Path().substr(folder.Path().rfind('/') + 1) + "/u2index.da"));
    EXPECT_FALSE(CatalogFileExists("", "u2index.da"));
    EXPECT_FALSE(CatalogFileExists(dir + "missing/", "u2index.da"));
}

} // namespace sky_provider_test
} // namespace ov
