#include "base/display/TAPalette.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

struct TRgb
{
    int32_t R;
    int32_t G;
    int32_t B;
};

TRgb At(const TAPalette& p, int32_t i)
{
    const uint32_t c = p.Packed[i];
    return {static_cast<int32_t>(c >> 16), static_cast<int32_t>((c >> 8) & 255),
            static_cast<int32_t>(c & 255)};
}

void ExpectColour(const TAPalette& p, int32_t i, TRgb expected)
{
    const TRgb c = At(p, i);
    EXPECT_EQ(c.R, expected.R) << "entry " << i;
    EXPECT_EQ(c.G, expected.G) << "entry " << i;
    EXPECT_EQ(c.B, expected.B) << "entry " << i;
}

TEST(TAPalette, BuiltInKindsPassThroughTheirStops)
{
    struct Stop
    {
        int32_t kind;
        int32_t entry;
        TRgb colour;
    };
    const Stop stops[] = {
        {TAPalette::kGray, 128, {128, 128, 128}},    {TAPalette::kNegative, 0, {255, 255, 255}},
        {TAPalette::kNegative, 64, {191, 191, 191}}, {TAPalette::kNegative, 255, {0, 0, 0}},
        {TAPalette::kColor, 0, {32, 0, 32}},         {TAPalette::kColor, 100, {224, 64, 224}},
        {TAPalette::kColor, 200, {255, 255, 0}},     {TAPalette::kColor, 255, {255, 255, 192}},
        {TAPalette::kColor, 50, {128, 32, 128}},     {TAPalette::kFlame, 0, {0, 0, 0}},
        {TAPalette::kFlame, 85, {255, 0, 0}},        {TAPalette::kFlame, 170, {255, 255, 0}},
        {TAPalette::kFlame, 255, {255, 255, 255}},   {TAPalette::kRainbow, 63, {0, 0, 255}},
        {TAPalette::kRainbow, 127, {0, 255, 0}},     {TAPalette::kRainbow, 191, {255, 0, 0}},
        {TAPalette::kRainbow, 223, {255, 255, 0}},   {TAPalette::kJazz, 42, {255, 0, 0}},
        {TAPalette::kJazz, 85, {0, 0, 255}},         {TAPalette::kJazz, 127, {0, 255, 0}},
        {TAPalette::kJazz, 170, {0, 127, 255}},      {TAPalette::kJazz, 223, {255, 63, 63}},
    };
    for (const Stop& s : stops) {
        TAPalette p;
        p.SetKind(s.kind, 0);
        EXPECT_EQ(p.GetKind(), s.kind);
        ExpectColour(p, s.entry, s.colour);
    }
    // Flame between yellow (170) and white (255).
    TAPalette flame;
    flame.SetKind(TAPalette::kFlame, 0);
    const TRgb c = At(flame, 200);
    EXPECT_EQ(c.R, 255);
    EXPECT_EQ(c.G, 255);
    EXPECT_GT(c.B, 0);
    EXPECT_LT(c.B, 255);
}

TEST(TAPalette, SawToothRampsPerBand)
{
    TAPalette p;
    p.SetKind(TAPalette::kSawTooth, 4);
    EXPECT_EQ(p.GetKind(), TAPalette::kSawTooth);
    for (const int32_t top : {63, 127, 191})
        ExpectColour(p, top, {255, 255, 255});
    for (const int32_t bottom : {0, 64, 128, 192})
        ExpectColour(p, bottom, {0, 0, 0});
    ExpectColour(p, 255, {255, 255, 255});
    EXPECT_LT(At(p, 100).R, At(p, 101).R);

    TAPalette one;
    one.SetKind(TAPalette::kSawTooth, 1);
    EXPECT_EQ(one.GetKind(), TAPalette::kGray);
    EXPECT_EQ(one.Packed, TAPalette().Packed);

    TAPalette sixty;
    sixty.SetKind(TAPalette::kSawTooth, 60);
    TAPalette fifty;
    fifty.SetKind(TAPalette::kSawTooth, 50);
    EXPECT_EQ(sixty.Packed, fifty.Packed);
    // 50 bands: w = 5, white stops 4, 9, ... 249 and black stops 5, ... 250.
    ExpectColour(fifty, 249, {255, 255, 255});
    ExpectColour(fifty, 250, {0, 0, 0});
}

TEST(TAPalette, SetEntryIgnoresIndexesOutsideTheTable)
{
    TAPalette p;
    p.SetEntry(-1, 0xFFFFFF);
    p.SetEntry(256, 0xFFFFFF);
    p.SetEntry(7, 0xFF102030);
    EXPECT_TRUE(p.Entries[7].IsSet);
    EXPECT_EQ(p.Entries[7].R, 0x10);
    EXPECT_EQ(p.Entries[7].G, 0x20);
    EXPECT_EQ(p.Entries[7].B, 0x30);
}

TEST(TAPalette, LoadFromFile)
{
    const platform::test::TTempFolder folder;
    struct Case
    {
        std::string content;
        bool result;
        int32_t entry;
        TRgb colour;
    };
    const Case cases[] = {
        // One red record at 0: a ramp from red to white.
        {"any header\n1\n0 255 0 0\n", true, 0, {255, 0, 0}},
        {"any header\n1\n0 255 0 0\n", true, 128, {255, 128, 128}},
        // Records may span lines; the rest of a record's line is skipped.
        {"h\r\n2\r\n10\r\n1 2 3 comment\r\n20 4 5 6\r\n", true, 10, {1, 2, 3}},
        {"h\n2\n10 1 2 3 9 9 9\n20 4 5 6", true, 20, {4, 5, 6}},
        // Only an index outside 0..255: the grey ramp, false.
        {"h\n1\n300 255 0 0\n", false, 100, {100, 100, 100}},
        // A token that is not an integer ends the reading, keeping what was read.
        {"h\n3\n10 1 2 3\n20 x 5 6\n30 7 8 9\n", false, 10, {1, 2, 3}},
        // Entry 30 is interpolated between entry 10 and white: record 30 was
        // not read.
        {"h\n3\n10 1 2 3\n20 x 5 6\n30 7 8 9\n", false, 30, {22, 23, 24}},
        // The file ends early.
        {"h\n5\n10 1 2 3\n20 4\n", false, 10, {1, 2, 3}},
        {"h\n", false, 50, {50, 50, 50}},
        {"", false, 50, {50, 50, 50}},
        {"h\n99999999999999999999\n", false, 50, {50, 50, 50}},
    };
    for (const Case& c : cases) {
        const std::string file = folder.Write("p.pal", c.content);
        TAPalette p;
        p.SetKind(TAPalette::kFlame, 0);
        EXPECT_EQ(p.LoadFromFile(file), c.result) << c.content;
        EXPECT_EQ(p.GetKind(), TAPalette::kFromFile);
        ExpectColour(p, c.entry, c.colour);
    }
}

TEST(TAPalette, LoadFromFileClampsChannels)
{
    // Unclamped, 300 would carry into the next channel and -5 would set every
    // bit up to the transparency byte.
    const platform::test::TTempFolder folder;
    TAPalette p;
    EXPECT_TRUE(p.LoadFromFile(folder.Write("p.txt", "h\n2\n5 300 -5 2\n6 -5 7 300\n")));
    ExpectColour(p, 5, {255, 0, 2});
    ExpectColour(p, 6, {0, 7, 255});
    EXPECT_EQ(p.Packed[5], 0x00FF0002u);
    EXPECT_EQ(p.Packed[6], 0x000007FFu);
}

TEST(TAPalette, MissingFileLeavesThePalette)
{
    const platform::test::TTempFolder folder;
    TAPalette p;
    p.SetKind(TAPalette::kFlame, 0);
    const auto before = p.Packed;
    EXPECT_FALSE(p.LoadFromFile(folder / "missing.pal"));
    EXPECT_FALSE(p.LoadFromFile(folder.Path()));
    EXPECT_EQ(p.GetKind(), TAPalette::kFlame);
    EXPECT_EQ(p.Packed, before);
}

} // namespace
} // namespace ov
