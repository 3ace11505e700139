/*
 * Checks how a TAVisu object turns two levels and a curve kind into a pair of lookup tables, one
 * of bytes and one of floats, that map 4096 steps to display values 0..255. BuildLut is the entry
 * point: small kinds bend the line by a power or an arc, one kind uses the editable curve, and the
 * equalising kinds derive the table from the values of a plane. The expected numbers come from
 * closed formulas or from planes whose value distribution is known in advance. Later tests cover
 * copying between objects, where the palette travels separately, and ranges that hold no pixel at
 * all.
 */
#include "base/display/TAVisu.h"
#include "base/image/TBWImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ov {
namespace {

// The tables hold 4112 entries, but the curve occupies indices 0 to 4095; the 16 entries behind
// kLast are not part of the monotonic checks.
constexpr int32_t kLast = TAVisu::kLutEntries - 1;

// Serves the kinds whose table follows from the kind or the stored curve alone. The plane stays
// empty, so equalising kinds need a direct BuildLut call with a filled plane instead.
void Build(TAVisu& visu, int32_t kind)
{
    const TBWImage plane;
    visu.BuildLut(plane, 10.0f, 500.0f, kind);
}

// Equal neighbours pass, because 4096 entries share 256 byte values and the byte table must
// therefore repeat. A single step down in either table fails.
bool Increasing(const TAVisu& visu)
{
    for (int32_t i = 1; i <= kLast; ++i) {
        if (visu.FloatLut[i] < visu.FloatLut[i - 1] || visu.ByteLut[i] < visu.ByteLut[i - 1]) return false;
    }
    return true;
}

TEST(TAVisu, NewStateHasZeroLevelsDefaultCurveAndGreyPalette)
{
    const TAVisu visu;
    EXPECT_EQ(visu.Black, 0.0f);
    EXPECT_EQ(visu.White, 0.0f);
    EXPECT_EQ(visu.CurveKind, 0);
    // The text holds X and Y of each point as three digits in 999ths, so 300649 is a point at
    // about (0.3, 0.65).
    EXPECT_EQ(CurveToText(visu.Curve), "300649000000000000000000");
    EXPECT_EQ(visu.Palette.GetKind(), 0);
    EXPECT_EQ(visu.Palette.Packed[128], 0x808080u);
    EXPECT_EQ(visu.ByteLut.size(), 4112u);
    EXPECT_EQ(visu.FloatLut.size(), 4112u);
}

TEST(TAVisu, BuildLutStoresLevelsAndKind)
{
    TAVisu visu;
    const TBWImage plane;
    // A negative black level and a negative kind are stored as given, without clamping or
    // reduction.
    visu.BuildLut(plane, -3.5f, 1200.25f, -7);
    EXPECT_EQ(visu.Black, -3.5f);
    EXPECT_EQ(visu.White, 1200.25f);
    EXPECT_EQ(visu.CurveKind, -7);
}

TEST(TAVisu, LinearTableMapsEqualStepsOntoDisplayBytes)
{
    TAVisu visu;
    Build(visu, 0);
    // Counts how many indices land on each byte: 4096 entries over 256 values must give exactly 16
    // each.
    std::array<int32_t, 256> uses{};
    for (int32_t i = 0; i <= kLast; ++i) {
        // The linear byte comes from an integer division and not from rounding the float. Index 15
        // shows the difference: its float is 0.934, which would round to 1, while the byte is 0.
        EXPECT_EQ(visu.ByteLut[i], i / 16) << i;
        EXPECT_NEAR(visu.FloatLut[i], i * 255.0 / 4095.0, 1e-4) << i;
        ++uses[visu.ByteLut[i]];
    }
    for (int32_t b = 0; b < 256; ++b)
        EXPECT_EQ(uses[b], 16) << b;
    EXPECT_EQ(visu.ByteLut[100], 6);
    EXPECT_NEAR(visu.FloatLut[100], 6.227, 0.0005);
    EXPECT_EQ(visu.ByteLut[0], 0);
    EXPECT_EQ(visu.ByteLut[kLast], 255);
    EXPECT_EQ(visu.FloatLut[kLast], 255.0f);
}

TEST(TAVisu, PowerCurvesDarkenTheMidTones)
{
    struct Case
    {
        // Kind 10 gives h = 2, so index 2048 maps to 255 * 0.5001^2 = 63.78; kind 20 gives h = 4
        // and 15.95.
        int32_t kind;
        int32_t index;
        float expected;
    };
    // 255 (i / 4095)^h, h = 2^(kind / 10).
    const Case cases[] = {
        {10, 2048, 63.781139f},
        {20, 2048, 15.953073f},
        {1, 1000, 56.278523f},
    };
    for (const Case& c : cases) {
        TAVisu visu;
        Build(visu, c.kind);
        EXPECT_NEAR(visu.FloatLut[c.index], c.expected, 1e-4) << c.kind;
        EXPECT_TRUE(Increasing(visu)) << c.kind;
        // The ends are left out because each power curve meets the straight line at 0 and 255,
        // where a strict comparison would fail.
        for (int32_t i = 1; i < kLast; ++i)
            EXPECT_LT(visu.FloatLut[i], i * 255.0f / 4095.0f) << c.kind << " " << i;
    }
    TAVisu visu;
    Build(visu, 10);
    // 63.78 becomes 64, so power curves round to the nearest byte, unlike the linear table, which
    // would hold 2048 / 16 = 128 here.
    EXPECT_EQ(visu.ByteLut[2048], 64);
    EXPECT_EQ(visu.ByteLut[0], 0);
    EXPECT_EQ(visu.ByteLut[kLast], 255);
}

TEST(TAVisu, ArcCurvesBrightenTheMidTones)
{
    struct Case
    {
        // Strength 20 gives Round(44) degrees, an arc from 179 to 91, which is almost a full
        // quarter circle and therefore lifts the middle to 219.
        int32_t kind;
        int32_t index;
        float expected;
    };
    // Arc between 135 +- Round(2.2 strength) degrees: kind -3 spans 142..128.
    const Case cases[] = {
        {-3, 2048, 143.069445f},
        {-3, 1000, 74.526144f},
        {-20, 2048, 218.970829f},
    };
    for (const Case& c : cases) {
        TAVisu visu;
        Build(visu, c.kind);
        EXPECT_NEAR(visu.FloatLut[c.index], c.expected, 1e-3) << c.kind;
        EXPECT_TRUE(Increasing(visu)) << c.kind;
        for (int32_t i = 1; i < kLast; ++i)
            EXPECT_GT(visu.FloatLut[i], i * 255.0f / 4095.0f) << c.kind << " " << i;
        // Adding 0.5 before the cast rounds the positive expectation to nearest: 143.07 gives 143
        // and 74.53 gives 75.
        EXPECT_EQ(visu.ByteLut[c.index], static_cast<int32_t>(c.expected + 0.5f));
    }
}

// The strength is the remainder of the kind by 32, with its sign kept, then limited to -20..20. So
// 33 acts as 1, 25 is cut to 20, and -53 leaves -21, which is cut to -20. Kinds of 1000 and above
// that name no special curve fall back to the straight line: 2000 would leave 16 but must act as
// 0.
TEST(TAVisu, KindsActLikeTheirStrength)
{
    struct Case
    {
        int32_t kind;
        int32_t sameAs;
    };
    // The smallest int32_t has no positive counterpart, so taking its absolute value before the
    // remainder would overflow. Its remainder by 32 is 0.
    const Case cases[] = {
        {25, 20},
        {31, 20},
        {32, 0},
        {33, 1},
        {2000, 0},
        {1005, 0},
        {-32, 0},
        {-35, -3},
        {-53, -20},
        {-1000, -8},
        {std::numeric_limits<int32_t>::min(), 0},
    };
    for (const Case& c : cases) {
        TAVisu a;
        TAVisu b;
        Build(a, c.kind);
        Build(b, c.sameAs);
        EXPECT_EQ(a.ByteLut, b.ByteLut) << c.kind;
        EXPECT_EQ(a.FloatLut, b.FloatLut) << c.kind;
        // The reduction affects the tables alone; the kind is kept as the caller passed it.
        EXPECT_EQ(a.CurveKind, c.kind);
    }
}

TEST(TAVisu, CustomCurveTable)
{
    TAVisu visu;
    Build(visu, TAVisu::kCurveCustom);
    EXPECT_EQ(visu.ByteLut[0], 0);
    EXPECT_EQ(visu.ByteLut[kLast], 255);
    EXPECT_TRUE(Increasing(visu));
    // The default curve bends at (0.3, 0.65); the smoothing rounds the bend.
    // A Gaussian of sigma 40 * 17.33 / 4096 (the spread at x = 0.3) across
    // slopes 0.65 / 0.3 and 0.35 / 0.7 lowers the corner by about
    // (2.167 - 0.5) * 0.169 / sqrt(2 pi) = 0.113: 255 * 0.537 = 137.
    EXPECT_NEAR(visu.FloatLut[1229], 137.0, 1.5);
    // Index 410 is x = 0.1, on the first segment from (0, 0) to (0.3, 0.65): 0.1 * 0.65 / 0.3 =
    // 0.217, or 55.25 on the display.
    EXPECT_NEAR(visu.FloatLut[410], 0.1 * 0.65 / 0.3 * 255, 1.5);

    // A straight curve stays straight: the smoothing is symmetric, normalised
    // and continued across the ends.
    CurveFromText(visu.Curve, "500500000000000000000000");
    Build(visu, TAVisu::kCurveCustom);
    // The point 500500 lies on the diagonal. The tolerance of 0.08 also admits a last entry of
    // exactly 255, which is 0.062 above 4095 * 255 / 4096.
    for (int32_t i = 0; i <= kLast; ++i)
        EXPECT_NEAR(visu.FloatLut[i], i * 255.0 / 4096.0, 0.08) << i;

    // Points out of order make a curve that falls; the bytes stay in range.
    CurveFromText(visu.Curve, "200999400000600999800000");
    Build(visu, TAVisu::kCurveCustom);
    // The outputs alternate between 999 and 0, so monotonicity cannot be asked for. What must hold
    // is that each byte is its float rounded and limited to 0..255.
    for (int32_t i = 0; i <= kLast; ++i)
        EXPECT_EQ(visu.ByteLut[i],
                  std::clamp(static_cast<int32_t>(std::nearbyint(visu.FloatLut[i])), 0, 255));
}

TEST(TAVisu, AssignToCopiesAllButThePalette)
{
    TAVisu source;
    CurveFromText(source.Curve, "100200500600000000000000");
    Build(source, 7);
    // Indices 4100 and 4111 lie behind the curve's last entry; marking them shows that the copy
    // covers the whole arrays.
    source.ByteLut[4100] = 9;
    source.FloatLut[4111] = 3.5f;
    // Makes the source palette differ from the target's, so that the check for kind 0 after
    // AssignTo would notice a palette copied along.
    source.Palette.Kind = 1;

    TAVisu target;
    source.AssignTo(target);
    EXPECT_EQ(target.Black, 10.0f);
    EXPECT_EQ(target.White, 500.0f);
    EXPECT_EQ(target.CurveKind, 7);
    EXPECT_EQ(CurveToText(target.Curve), "100200500600000000000000");
    EXPECT_EQ(target.ByteLut, source.ByteLut);
    EXPECT_EQ(target.FloatLut, source.FloatLut);
    EXPECT_EQ(target.Palette.GetKind(), 0);

    // Pack runs after the edit so that the packed words reflect it. The three values land from the
    // high byte down: 200, 100, 50 are C8, 64, 32.
    source.Palette.Entries[3] = {200, 100, 50, true};
    source.Palette.Pack();
    source.AssignPaletteTo(target);
    EXPECT_EQ(target.Palette.GetKind(), 1);
    EXPECT_EQ(target.Palette.Packed[3], 0xC86432u);
}

// The index is a share of the pixels in 1024ths and the entry is the display level for that share.
// Half of the pixels, index 512, gives the middle level 128. The table climbs quickly at both ends
// and stops at 252, so it does not reach 255.
TEST(TAVisu, GaussTableFollowsTheTruncatedNormal)
{
    const std::array<uint8_t, 1024>& g = DisplayGaussTable();
    const int32_t first[] = {4, 9, 14, 17, 20, 22};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(g[i], first[i]) << i;
    EXPECT_EQ(g[512], 128);
    EXPECT_EQ(g[1021], 242);
    EXPECT_EQ(g[1023], 252);
    for (int32_t i = 1; i < 1024; ++i)
        EXPECT_GE(g[i], g[i - 1]) << i;
}

// A plane whose values are Fill(i) for element i.
void FillPlane(TBWImage& plane, int32_t w, int32_t h, float (*fill)(int32_t))
{
    // SetSize must come first, because it sets the Count that bounds the loop and provides the
    // elements behind Data.
    plane.SetSize(w, h);
    for (int32_t i = 0; i < plane.Count; ++i)
        plane.Data[i] = fill(i);
}

TEST(TAVisu, EqualisationOfEvenlySpreadValuesIsNearlyLinear)
{
    TBWImage plane;
    // 20000 pixels hold each value from 0 to 999 exactly 20 times, so the cumulative count is a
    // straight line and equalising changes little.
    FillPlane(plane, 200, 100, [](int32_t i) { return static_cast<float>(i % 1000); });
    TAVisu visu;
    visu.BuildLut(plane, 0.0f, 999.0f, TAVisu::kCurveEqualize);
    EXPECT_EQ(visu.CurveKind, TAVisu::kCurveEqualize);
    EXPECT_TRUE(Increasing(visu));
    EXPECT_EQ(visu.ByteLut[0], 0);
    EXPECT_EQ(visu.ByteLut[kLast], 255);
    for (const int32_t i : {512, 1024, 2048, 3072})
        EXPECT_NEAR(visu.FloatLut[i], i * 255.0 / 4095.0, 1.5) << i;
    // Inner bytes are the rounded floats. The two ends are checked on their own above, as fixed 0
    // and 255.
    for (int32_t i = 1; i < kLast; ++i)
        EXPECT_EQ(visu.ByteLut[i], static_cast<int32_t>(std::nearbyint(visu.FloatLut[i]))) << i;
}

TEST(TAVisu, EqualisationSpreadsCrowdedValues)
{
    // Nine tenths of the pixels in the lowest tenth of the range.
    TBWImage plane;
    // Multiples of ten get values from 100 to 990; the other 9000 of 10000 pixels get 1 to 99.
    FillPlane(plane, 100, 100, [](int32_t i) {
        return i % 10 == 0 ? static_cast<float>(100 + i % 900) : static_cast<float>(i % 100);
    });
    TAVisu linear;
    linear.BuildLut(plane, 0.0f, 1000.0f, 0);
    for (const int32_t kind : {TAVisu::kCurveEqualize, TAVisu::kCurveEqualizeStrong}) {
        TAVisu visu;
        visu.BuildLut(plane, 0.0f, 1000.0f, kind);
        // Index 410 is a tenth of the range, where the linear table shows 25.5, so the equalised
        // one must exceed 127.7.
        EXPECT_TRUE(Increasing(visu)) << kind;
        // The crowded tenth takes far more than a tenth of the display.
        EXPECT_GT(visu.FloatLut[410], 5.0f * linear.FloatLut[410]) << kind;
    }
    TAVisu weak;
    weak.BuildLut(plane, 0.0f, 1000.0f, TAVisu::kCurveEqualize);
    TAVisu strong;
    strong.BuildLut(plane, 0.0f, 1000.0f, TAVisu::kCurveEqualizeStrong);
    // The strong clip limits the crowded bins more.
    EXPECT_LT(strong.FloatLut[410], weak.FloatLut[410]);
}

TEST(TAVisu, GaussianEqualisationMapsThroughTheNormalTable)
{
    TBWImage plane;
    // 20000 is not a multiple of 4096: values up to 3615 occur five times and the others four. The
    // lower quarter therefore holds 25.6 percent of the pixels, or 65.3 on the display, which the
    // tolerance of 2 allows for.
    FillPlane(plane, 200, 100, [](int32_t i) { return static_cast<float>(i % 4096); });
    TAVisu gauss;
    gauss.BuildLut(plane, 0.0f, 4095.0f, TAVisu::kCurveEqualizeGauss);
    TAVisu mixed;
    mixed.BuildLut(plane, 0.0f, 4095.0f, TAVisu::kCurveEqualizeGaussStrong);
    TAVisu plain;
    plain.BuildLut(plane, 0.0f, 4095.0f, TAVisu::kCurveEqualizeStrong);
    EXPECT_TRUE(Increasing(gauss));
    EXPECT_TRUE(Increasing(mixed));
    // The middle goes to the middle; the normal curve spends more display
    // on the middle, so the lower quarter already shows at about 100, not 64.
    EXPECT_NEAR(gauss.FloatLut[2048], 128.0, 2.0);
    EXPECT_NEAR(plain.FloatLut[1024], 64.0, 2.0);
    EXPECT_NEAR(gauss.FloatLut[1024], 99.5, 2.0);
    // The strong Gaussian kind lies halfway between the normal table and plain equalisation: about
    // (99.5 + 64) / 2 = 82.
    EXPECT_NEAR(mixed.FloatLut[1024], 0.5 * (gauss.FloatLut[1024] + plain.FloatLut[1024]), 2.0);
}

TEST(TAVisu, EqualisationOverAnEmptyRangeKeepsTheInnerEntries)
{
    TBWImage plane;
    // Every pixel is 5000, far above the white level of 100, so no pixel falls into the range and
    // there is no distribution to equalise.
    FillPlane(plane, 20, 20, [](int32_t) { return 5000.0f; });
    TAVisu visu;
    // A power table goes in first because its entries differ from a fresh object's; an equalising
    // build that finds no pixels must leave them standing.
    visu.BuildLut(plane, 0.0f, 100.0f, 10);
    const auto bytes = visu.ByteLut;
    const auto floats = visu.FloatLut;
    for (const int32_t kind : {1000, 1001, 1003, 1004}) {
        // In the crossed call further down, 5000 lies between the two levels, so a count that
        // swapped them into order would find all 400 pixels and change the table.
        visu.BuildLut(plane, 0.0f, 100.0f, kind);
        EXPECT_EQ(visu.ByteLut, bytes) << kind;
        EXPECT_EQ(visu.FloatLut, floats) << kind;
        // Crossed levels count nothing either.
        visu.BuildLut(plane, 6000.0f, 4000.0f, kind);
        EXPECT_EQ(visu.ByteLut, bytes) << kind;
    }
}

} // namespace
} // namespace ov
