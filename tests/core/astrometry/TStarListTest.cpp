#include "astrometry/TStarList.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(TStarList, HoldsRecordsInOrderAndCountsReferences)
{
    TStarList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CountAstrometricRefs(), 0);
    EXPECT_EQ(list.CountPhotometricRefs(), 0);
    EXPECT_EQ(list.GetItem(0), nullptr);
    const uint8_t flags[][2] = {{1, 0}, {0, 0}, {255, 7}, {0, 1}, {2, 0}};
    for (int32_t i = 0; i < 5; ++i) {
        TStarItem s;
        s.X = 1.5f * i;
        s.Flux = -i;
        s.AstroRef = flags[i][0];
        s.PhotoRef = flags[i][1];
        list.Add(s);
    }
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.CountAstrometricRefs(), 3);
    EXPECT_EQ(list.CountPhotometricRefs(), 2);
    EXPECT_EQ(list.GetItem(3)->X, 4.5f);
    EXPECT_EQ(list.GetItem(4)->Flux, -4.0);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(5), nullptr);
}

TEST(TStarList, RecordsChangeInPlace)
{
    TStarList list;
    list.Add(TStarItem{});
    list.Add(TStarItem{});
    list.GetItem(1)->PhotoRef = 1;
    list.GetItem(1)->CatMag = 12.5;
    EXPECT_EQ(list.CountPhotometricRefs(), 1);
    const TStarList& view = list;
    EXPECT_EQ(view.GetItem(1)->CatMag, 12.5);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CountPhotometricRefs(), 0);
}

} // namespace
} // namespace ov
