/*
 * Tests the display state of a TAImage: black and white level, curve kind, tables and palette, and
 * the bytes, colours and text derived from them. A typical test sets levels through SetLevels,
 * applies one operation and reads the levels back. Whether they come back whole depends on
 * FloatData: integer images round, halves going to the even neighbour, while real-valued ones keep
 * fractions, so the flag has to be set before the levels. MakeMono supplies pixels where levels or
 * colours are worked out from the data.
 */
#include "base/image/TAImage.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace ov {
namespace {

// A mono image of W x H whose pixel i is Value(i).
template <class F> void MakeMono(TAImage& image, int32_t w, int32_t h, F value)
{
    image.Resize(w, h, false);
    // Pixels are numbered row by row, so i / w is the row and i % w the column of the pixel a
    // caller's function fills.
    for (int32_t i = 0; i < image.PixelCount(); ++i)
        image.Main->Data[i] = value(i);
}

TEST(TAImageDisplay, SetLevelsOrdersAndRoundsUnlessRealValued)
{
    TAImage image;
    // A black level above the white one is pulled down to it, so 300 and 200 give 200 twice; the
    // two are not swapped.
    image.SetLevels(300.0f, 200.0f, 0);
    EXPECT_EQ(image.BlackLevel(), 200.0f);
    EXPECT_EQ(image.WhiteLevel(), 200.0f);
    // 10.4 rounds to 10 and 20.5 to the even 20.
    image.SetLevels(10.4f, 20.5f, -3);
    EXPECT_EQ(image.BlackLevel(), 10.0f);
    EXPECT_EQ(image.WhiteLevel(), 20.0f);
    EXPECT_EQ(image.CurveKind(), -3);
    image.FloatData = true;
    image.SetLevels(10.4f, 20.5f, 0);
    EXPECT_EQ(image.BlackLevel(), 10.4f);
    EXPECT_EQ(image.WhiteLevel(), 20.5f);
}

TEST(TAImageDisplay, SingleValueSettersLeaveTheTables)
{
    TAImage image;
    // The single setters store their number and leave the tables as they were, so the tables can
    // lag behind the levels until SetLevels is called.
    const auto before = image.Visu.ByteLut;
    image.SetBlackLevel(5.0f);
    image.SetWhiteLevel(6.0f);
    image.SetCurveKind(10);
    EXPECT_EQ(image.BlackLevel(), 5.0f);
    EXPECT_EQ(image.WhiteLevel(), 6.0f);
    EXPECT_EQ(image.CurveKind(), 10);
    EXPECT_EQ(image.Visu.ByteLut, before);
}

TEST(TAImageDisplay, StepBrightnessContrast)
{
    struct Case
    {
        float black;
        float white;
        int32_t brightness;
        int32_t contrast;
        float newBlack;
        float newWhite;
    };
    // A brightness step up lowers black by a twentieth of the range, and a step down multiplies
    // the range by 20 / 21, which undoes it: 1000 to 1050 and back. A contrast step multiplies the
    // range by 3 / 4 or 4 / 3 and moves white. In the narrow range the number of steps does not
    // matter: three brightness steps still lower black by 1, and steps that would narrow it change
    // nothing.
    const Case cases[] = {
        {0.0f, 1000.0f, 1, 0, -50.0f, 1000.0f},
        {0.0f, 1000.0f, 2, 0, -102.0f, 1000.0f}, // -50 - 1050 / 20 = -102.5, even
        {0.0f, 1000.0f, -1, 0, 48.0f, 1000.0f},  // 50 * 20 / 21 = 47.6
        {0.0f, 1000.0f, 0, 1, 0.0f, 750.0f},
        {0.0f, 1000.0f, 0, -1, 0.0f, 1333.0f},
        {0.0f, 1000.0f, 1, 1, -38.0f, 750.0f}, // contrast first: 0 - 750 / 20 = -37.5, even
        {0.0f, 1000.0f, 0, 0, 0.0f, 1000.0f},
        // A narrow range only widens by 1.
        {100.0f, 110.0f, 1, 0, 99.0f, 110.0f},
        {100.0f, 110.0f, 0, -1, 100.0f, 111.0f},
        {100.0f, 110.0f, 3, -2, 99.0f, 111.0f},
        {100.0f, 110.0f, -1, 1, 100.0f, 110.0f},
    };
    for (const Case& c : cases) {
        // A new image for each case keeps the rounded result of one case out of the next.
        TAImage image;
        image.SetLevels(c.black, c.white, -4);
        image.StepBrightnessContrast(c.brightness, c.contrast);
        EXPECT_EQ(image.BlackLevel(), c.newBlack) << c.brightness << " " << c.contrast;
        EXPECT_EQ(image.WhiteLevel(), c.newWhite) << c.brightness << " " << c.contrast;
        EXPECT_EQ(image.CurveKind(), -4);
    }
}

TEST(TAImageDisplay, StepLevelsOnce)
{
    struct Case
    {
        float black;
        float white;
        bool down;
        bool moveBlack;
        bool fine;
        float newBlack;
        float newWhite;
    };
    // The end that is not moved stays fixed and the range is scaled towards it. Moving black down
    // gives a range of 1000 * 26 / 25 = 1040, so black is 1000 - 1040 = -40; moving it up gives
    // 961.5, so black is 38.5, rounded to 38.
    const Case cases[] = {
        {0.0f, 1000.0f, true, false, false, 0.0f, 800.0f},   // range 4 / 5
        {0.0f, 1000.0f, false, false, false, 0.0f, 1250.0f}, // range 5 / 4
        {0.0f, 1000.0f, true, false, true, 0.0f, 950.0f},    // range 19 / 20
        {0.0f, 1000.0f, true, true, false, -40.0f, 1000.0f}, // range 26 / 25
        {0.0f, 1000.0f, false, true, false, 38.0f, 1000.0f}, // range 25 / 26
        {0.0f, 1000.0f, true, true, true, -10.0f, 1000.0f},  // range 101 / 100
        // Narrow integer ranges move at least 1.1 before rounding.
        {100.0f, 110.0f, true, false, false, 100.0f, 108.0f},
        {100.0f, 110.0f, false, true, false, 101.0f, 110.0f}, // 100.385 -> 101.1
        {100.0f, 101.0f, true, false, true, 100.0f, 100.0f},  // 100.95 -> 99.9, not below black
    };
    for (const Case& c : cases) {
        TAImage image;
        image.SetLevels(c.black, c.white, 7);
        image.StepLevelsOnce(c.down, c.moveBlack, c.fine);
        EXPECT_EQ(image.BlackLevel(), c.newBlack)
            << c.black << " " << c.white << " " << c.down << c.moveBlack;
        EXPECT_EQ(image.WhiteLevel(), c.newWhite)
            << c.black << " " << c.white << " " << c.down << c.moveBlack;
        EXPECT_EQ(image.CurveKind(), 7);
    }
}

TEST(TAImageDisplay, StepLevelsOnRealDataUseTheQuartileSpread)
{
    TAImage image;
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    MakeMono(image, 100, 100, [&](int32_t) { return uniform(gen); });
    // Without this flag SetLevels would round the white level 0.001 to 0.
    image.FloatData = true;
    // The range alone would move black by 0.001 / 26, about 0.00004. That is far below the least
    // move of a thousandth of the quartile spread, so the least move decides the result.
    image.SetLevels(0.0f, 0.001f, 0);
    // The quartiles lie about 0.5 apart: the least move is about 0.0005.
    image.StepLevelsOnce(false, true, false);
    EXPECT_NEAR(image.BlackLevel(), 0.0005f, 0.00005f);
    EXPECT_EQ(image.WhiteLevel(), 0.001f);
}

TEST(TAImageDisplay, StepLevelsRepeatsByTheCount)
{
    TAImage image;
    image.SetLevels(0.0f, 1000.0f, 0);
    // A positive count steps down and a negative one up. Three coarse steps take the range from
    // 1000 to 800, 640 and 512.
    image.StepLevels(3, false, false);
    EXPECT_EQ(image.WhiteLevel(), 512.0f);
    image.SetLevels(0.0f, 1000.0f, 0);
    image.StepLevels(-2, false, false);
    EXPECT_EQ(image.WhiteLevel(), 1562.0f); // 1562.5, even
    image.StepLevels(0, true, false);
    EXPECT_EQ(image.BlackLevel(), 0.0f);
    EXPECT_EQ(image.WhiteLevel(), 1562.0f);
}

TEST(TAImageDisplay, LevelsByPercentile)
{
    TAImage image;
    // Row y holds 100 pixels of y + 0.25, so each percent of the pixels is one row and has one
    // value.
    MakeMono(image, 100, 100, [](int32_t i) { return static_cast<float>(i / 100) + 0.25f; });
    image.Minimum = -7.0f;
    image.Maximum = 12345.0f;
    // At exactly 0 and 100 the stored Minimum and Maximum are taken. They are set to numbers that
    // do not occur in the pixels, so levels read from the data would fail.
    image.SetLevelsByPercentile(0.0, 100.0, 5, 0);
    EXPECT_EQ(image.BlackLevel(), -7.0f);
    EXPECT_EQ(image.WhiteLevel(), 12345.0f);
    EXPECT_EQ(image.CurveKind(), 5);
    // 20.5 percent of 10,000 pixels is rank 2050, in the middle of row 20, so a rank that is off
    // by a few still finds 20.25.
    image.SetLevelsByPercentile(20.5, 80.5, 0, 0);
    EXPECT_EQ(image.BlackLevel(), 20.0f); // 20.25 rounded
    EXPECT_EQ(image.WhiteLevel(), 80.0f);
    image.FloatData = true;
    image.SetLevelsByPercentile(20.5, 80.5, 0, 0);
    EXPECT_EQ(image.BlackLevel(), 20.25f);
    EXPECT_EQ(image.WhiteLevel(), 80.25f);
    // Sigma mode uses the samples even at 0 and 100.
    image.SetLevelsByPercentile(0.0, 100.0, 0, 1);
    EXPECT_EQ(image.BlackLevel(), 49.25f);
    EXPECT_GT(image.WhiteLevel(), 1000.0f);
}

TEST(TAImageDisplay, AutomaticAndQuickLevels)
{
    TAImage image;
    std::mt19937 gen(2);
    std::normal_distribution<float> sky(500.0f, 20.0f);
    MakeMono(image, 300, 200, [&](int32_t) { return sky(gen); });
    const TDisplayLevels values = image.AutoLevelsValues();
    EXPECT_EQ(values.Black, ComputeAutoLevels(*image.Main, nullptr, nullptr).Black);
    // The pixels have not changed since AutoLevelsValues, so the levels set here must be the same
    // values, rounded because the image holds integers.
    image.AutoLevels();
    EXPECT_EQ(image.BlackLevel(), std::nearbyint(values.Black));
    EXPECT_EQ(image.WhiteLevel(), std::nearbyint(values.White));
    EXPECT_EQ(image.CurveKind(), values.Curve);

    const TDisplayLevels narrow = image.PercentileLevels(0);
    const TDisplayLevels wide = image.PercentileLevels(1);
    EXPECT_EQ(narrow.Black, ComputeQuickLevels(*image.Main, false).Black);
    EXPECT_EQ(wide.White, ComputeQuickLevels(*image.Main, true).White);
    // Despite the names, the second choice raises black as well as white, so it is not simply a
    // wider range.
    EXPECT_GT(wide.Black, narrow.Black);
    EXPECT_GE(wide.White, narrow.White);
}

TEST(TAImageDisplay, SymmetricLevelsAndCopies)
{
    TAImage image;
    // The width is even, so the columns alternate between -30 and 30 and the data lies evenly
    // around zero.
    MakeMono(image, 50, 50, [](int32_t i) { return i % 2 ? 30.0f : -30.0f; });
    image.SetSymmetricLevels();
    const float a = image.SampleAbsLevel();
    EXPECT_GT(a, 0.0f);
    EXPECT_EQ(image.BlackLevel(), -a);
    EXPECT_EQ(image.WhiteLevel(), a);
    EXPECT_EQ(image.CurveKind(), 0);

    image.FloatData = true;
    image.SetLevels(1.5f, 99.5f, -2);
    TAImage other;
    // The source keeps 1.5 and 99.5, but the copy rounds them by the target's rule, both to the
    // even neighbour. CopyDisplayTo, in contrast, keeps fractions.
    image.CopyLevelsTo(other);
    EXPECT_EQ(other.BlackLevel(), 2.0f); // the other image holds integers
    EXPECT_EQ(other.WhiteLevel(), 100.0f);
    EXPECT_EQ(other.CurveKind(), -2);
}

TEST(TAImageDisplay, SaveAndRestoreDisplayIncludingThePalette)
{
    TAImage image;
    // Restoring with nothing saved must do nothing and must not create a saved state.
    image.RestoreDisplay(); // nothing kept yet
    EXPECT_EQ(image.SavedVisu, nullptr);
    image.SetLevels(10.0f, 90.0f, 3);
    image.SetPaletteKind(TAPalette::kFlame, 0);
    image.SaveDisplay();
    image.SetLevels(0.0f, 5.0f, 0);
    image.SetPaletteKind(TAPalette::kNegative, 0);
    EXPECT_TRUE(image.PaletteIsKind1());
    image.RestoreDisplay();
    EXPECT_EQ(image.BlackLevel(), 10.0f);
    EXPECT_EQ(image.WhiteLevel(), 90.0f);
    EXPECT_EQ(image.CurveKind(), 3);
    EXPECT_EQ(image.Visu.Palette.GetKind(), TAPalette::kFlame);
    EXPECT_FALSE(image.PaletteIsKind1());
}

TEST(TAImageDisplay, PaletteFiles)
{
    const platform::test::TTempFolder folder;
    TAImage image;
    // The last line sets entry 255 to (0, 255, 0), which is packed as 0x00FF00.
    EXPECT_TRUE(image.LoadPaletteFile(folder.Write("a.pal", "x\n1\n255 0 255 0\n")));
    EXPECT_EQ(image.Visu.Palette.GetKind(), TAPalette::kFromFile);
    EXPECT_EQ(image.Visu.Palette.Packed[255], 0x00FF00u);
    EXPECT_FALSE(image.LoadPaletteFile(folder / "none.pal"));
}

TEST(TAImageDisplay, CurveText)
{
    TAImage image;
    // The fallback text is returned unless the flag is set or the curve kind is the custom one;
    // then the image's own curve is written out.
    EXPECT_EQ(image.CurveText(false, "keep"), "keep");
    EXPECT_EQ(image.CurveText(true, "keep"), "300649000000000000000000");
    image.SetLevels(0.0f, 100.0f, TAVisu::kCurveCustom);
    EXPECT_EQ(image.CurveText(false, "keep"), "300649000000000000000000");
}

TEST(TAImageDisplay, DisplayValuesOfPixels)
{
    TAImage image;
    MakeMono(image, 4, 2, [](int32_t i) { return static_cast<float>(i * 100); });
    image.SetLevels(100.0f, 600.0f, 0);
    // Table steps for each unit of pixel value, over a range of 600 - 100 = 500: 8.19. The caller
    // passes the scale in, so it must fit the levels set above.
    const float s = 4095.0f / 500.0f;
    EXPECT_EQ(image.DisplayByteAt(-1, 0, s), -1);
    EXPECT_EQ(image.DisplayByteAt(4, 0, s), -1);
    EXPECT_EQ(image.DisplayByteAt(0, 2, s), -1);
    EXPECT_EQ(image.DisplayByteAt(0, 0, s), 0);   // below black
    EXPECT_EQ(image.DisplayByteAt(1, 0, s), 0);   // at black
    EXPECT_EQ(image.DisplayByteAt(3, 0, s), 102); // 200 / 500 * 4095 = 1638, div 16
    EXPECT_EQ(image.DisplayByteAt(2, 1, s), 255); // 600 at white
    EXPECT_EQ(image.DisplayByteAt(3, 1, s), 255); // above

    EXPECT_EQ(image.DisplayColorAt(3, 0, false), 102u * 0x010101u);
    image.SetPaletteKind(TAPalette::kNegative, 0);
    // The negative palette turns byte 102 into 255 - 102 = 153.
    EXPECT_EQ(image.DisplayColorAt(3, 0, false), 153u * 0x010101u);
    EXPECT_EQ(image.DisplayColorAt(0, 0, false), 0xFFFFFFu);

    EXPECT_EQ(image.DisplayLevelOf(0.0f), 0.0f);
    EXPECT_EQ(image.DisplayLevelOf(700.0f), 255.0f);
    // (350 - 100) / 500 * 255 = 127.5: this value is not cut to a whole byte, unlike
    // DisplayByteAt.
    EXPECT_NEAR(image.DisplayLevelOf(350.0f), 127.5f, 1e-3f);
}

TEST(TAImageDisplay, DisplayColoursOfColourPixels)
{
    TAImage image;
    image.Resize(8, 8, true);
    std::fill(image.Red->Data, image.Red->Data + 64, 1000.0f);
    std::fill(image.Main->Data, image.Main->Data + 64, 0.0f);
    std::fill(image.Blue->Data, image.Blue->Data + 64, 600.0f);
    image.SetLevels(0.0f, 1000.0f, 0);
    // Blue: entry 2457, byte 153.
    EXPECT_EQ(image.DisplayColorAt(2, 3, false), 0xFF0099u);
    // The grid mean of constant planes is the pixel.
    EXPECT_EQ(image.DisplayColorAt(2, 3, true), 0xFF0099u);
    image.SetPaletteKind(TAPalette::kNegative, 0);
    // Each channel is inverted on its own: FF to 00, 00 to FF and 99 to 66.
    EXPECT_EQ(image.DisplayColorAt(2, 3, false), 0x00FF66u);
    // Another display state: its levels, tables and palette (grey).
    TAVisu other;
    other.BuildLut(*image.Main, 0.0f, 1500.0f, 0);
    // With white at 1500, red 1000 falls on entry 2730, byte 170 or AA, and blue 600 on entry
    // 1638, byte 102 or 66.
    EXPECT_EQ(image.DisplayColorWithLevels(2, 3, other), 0xAA0066u);
    // Equal levels: no scale, everything above black is white.
    other.BuildLut(*image.Main, 500.0f, 500.0f, 0);
    EXPECT_EQ(image.DisplayColorWithLevels(2, 3, other), 0xFF00FFu);
}

TEST(TAImageDisplay, InfoLineAndCurveNames)
{
    TAImage image;
    image.Minimum = 0.0f;
    image.Maximum = 65535.0f;
    image.Background = 1234.5f;
    image.SetLevels(100.0f, 2000.0f, 0);
    EXPECT_EQ(image.InfoLine(false), "0 : 65535     B = 1234.5     V = 100 : 2000 Lin");
    EXPECT_EQ(image.InfoLine(true), "0 : 65535     B = 1234.5     100 : 2000 Lin");
    EXPECT_EQ(image.MinMaxText(), "0 : 65535   Bkg 1234.5");
    image.FloatData = true;
    // Large values are shortened with a suffix, so 2.5e9 is shown as 2.5G.
    image.Maximum = 2.5e9f;
    EXPECT_EQ(image.InfoLine(true), "FP 0 : 2.5G     B = 1234.5     100 : 2000 Lin");

    struct Case
    {
        int32_t kind;
        const char* suffix;
    };
    const Case cases[] = {{0, " Lin"},    {-3, " Log"},   {5, " Exp"},    {1000, " Equ"}, {1001, " Gau"},
                          {1002, " Crv"}, {1003, " Equ"}, {1004, " Gau"}, {2000, " Equ"}};
    for (const Case& c : cases) {
        // SetCurveKind changes just the kind, so the lines differ in their last four characters, a
        // space and the three-letter name.
        image.SetCurveKind(c.kind);
        const std::string line = image.InfoLine(false);
        EXPECT_EQ(line.substr(line.size() - 4), c.suffix) << c.kind;
    }
}

} // namespace
} // namespace ov
