#include "documents/TAPalette.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ov {
namespace {

TEST(TAPalette, NewPaletteIsGrey)
{
    const TAPalette palette;
    EXPECT_EQ(palette.GetKind(), 0);
    for (int32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(palette.Packed[i], static_cast<uint32_t>(i) * 0x010101u) << i;
        EXPECT_TRUE(palette.Entries[i].IsSet) << i;
    }
    EXPECT_EQ(palette.Packed[128], 0x808080u);
}

TEST(TAPalette, InterpolateFillsBetweenSetEntries)
{
    TAPalette palette;
    palette.Clear();
    palette.Entries[0] = {255, 255, 255, true};
    palette.Entries[255] = {0, 0, 0, true};
    palette.Interpolate();
    // 64 / 255 of the way from white to black.
    EXPECT_EQ(palette.Packed[64], 0xBFBFBFu);

    palette.Clear();
    palette.Entries[0] = {255, 0, 0, true};
    palette.Interpolate();
    EXPECT_EQ(palette.Packed[0], 0xFF0000u);
    EXPECT_EQ(palette.Packed[255], 0xFFFFFFu);
    EXPECT_EQ(palette.Packed[128], 0xFF8080u);

    palette.Clear();
    palette.Entries[100] = {10, 20, 30, true};
    palette.Interpolate();
    EXPECT_EQ(palette.Packed[50], 0x050A0Fu);
}

TEST(TAPalette, AssignToCopiesEntriesAndKindAndPacks)
{
    TAPalette source;
    source.Kind = 7;
    source.Entries[10] = {1, 2, 3, true};
    TAPalette target;
    source.AssignTo(target);
    EXPECT_EQ(target.GetKind(), 7);
    EXPECT_EQ(target.Packed[10], 0x010203u);
    EXPECT_EQ(target.Packed[11], 0x0B0B0Bu);
}

} // namespace
} // namespace ov
