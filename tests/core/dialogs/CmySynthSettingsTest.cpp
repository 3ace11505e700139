// The CMY demosaic settings: the expected pattern grids, the measured grid,
// the settings text, the values a run without the dialog reads from the
// control-state store, and the synthesis it runs.

#include "dialogs/CmySynthSettings.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TAutosaver.h"
#include "dialogs/IFormCMYSynth.h"

#include <gtest/gtest.h>

namespace ov::test {
namespace cmy_synth_settings_test {

TEST(CmyPattern, OffsetsMoveTheExpectedGrid)
{
    // Column 0, rows 0..3 and column 1 of "1x1" without offsets.
    const int32_t column0[4] = {96, 70, 96, 140};
    const int32_t column1[4] = {180, 140, 180, 70};
    for (int32_t r = 0; r < 4; ++r) {
        EXPECT_EQ(CmyExpectedLevel(kCmy1x1, 0, r, 0, 0), column0[r]);
        EXPECT_EQ(CmyExpectedLevel(kCmy1x1, 1, r, 0, 0), column1[r]);
        // X = 1 swaps the two columns; Y = 2 moves the rows by two.
        EXPECT_EQ(CmyExpectedLevel(kCmy1x1, 0, r, 1, 0), column1[r]);
        EXPECT_EQ(CmyExpectedLevel(kCmy1x1, 0, r, 0, 2), column0[(r + 2) % 4]);
    }
    EXPECT_EQ(CmyExpectedLevel(kCmy1x1Filtered, 1, 3, 0, 0), 110);
    EXPECT_EQ(CmyExpectedLevel(kCmy2x2, 0, 1, 0, 0), 120);
}

TEST(CmyPattern, ImageGridShowsTheBottomCellRowAtTheBottom)
{
    std::array<float, 8> levels = {60, 70, 80, 90, 100, 110, 120, 130.5f};
    EXPECT_EQ(CmyImageCellLevel(levels, 0, 3), 60);
    EXPECT_EQ(CmyImageCellLevel(levels, 1, 3), 70);
    EXPECT_EQ(CmyImageCellLevel(levels, 1, 0), 130); // halves to even
    levels[0] = -1.0f;
    EXPECT_EQ(CmyImageCellLevel(levels, 1, 0), -1);
    // A plane too small to measure leaves the grid empty.
    TBWImage tiny;
    tiny.SetSize(4, 4);
    EXPECT_LT(CmyMeasureCellLevels(tiny)[0], 0.0f);
}

TEST(CmySettings, TwoByTwoLowersTheRowOffset)
{
    TCmySynthSettings s;
    s.Y = 3;
    s.SetMethod(kCmy2x2);
    EXPECT_EQ(s.Y, 1);
    s.SetMethod(kCmy1x1);
    EXPECT_EQ(s.MaxY(), 3);
}

TEST(CmySettings, TextAndStoreRoundTrip)
{
    TCmySynthSettings s;
    s.Y = 1;
    EXPECT_EQ(GetCmySettingsText(s), "1x1  0 1  0 40");
    s.SetMethod(kCmy1x1Filtered);
    s.X = 1;
    s.Hot = 30;
    s.AntiAlias = 12.5;
    s.LowPass = s.Curves = true;
    EXPECT_EQ(GetCmySettingsText(s), "1x1 filtered  1 1  30 12");

    TAutosaver store;
    store.Lines.push_back("other%line");
    s.SaveToStore(store);
    TCmySynthSettings back;
    back.LoadFromStore(store);
    EXPECT_EQ(back.Method, kCmy1x1Filtered);
    EXPECT_EQ(back.X, 1);
    EXPECT_EQ(back.Y, 1);
    EXPECT_EQ(back.Hot, 30);
    EXPECT_EQ(back.AntiAlias, 12.5);
    EXPECT_TRUE(back.LowPass);
    EXPECT_TRUE(back.Curves);
    EXPECT_FALSE(back.Balance);
    EXPECT_EQ(store.Lines.front(), "other%line");
    // Nothing stored: the start values.
    TCmySynthSettings fresh;
    fresh.LoadFromStore(TAutosaver{});
    EXPECT_EQ(GetCmySettingsText(fresh), "1x1  0 0  0 40");
}

TEST(CmySynthesis, MakesAColourImageAlsoFromItsOwnPlane)
{
    TAImage frame;
    frame.Resize(16, 16, false);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            frame.Main->SetPixel(x, y, static_cast<float>(1000 + 300 * (x & 1) + 100 * (y & 3)));
    const std::unique_ptr<TBWImage> raw = frame.Main->Clone();
    for (const int32_t method : {kCmy1x1, kCmy1x1Filtered, kCmy2x2}) {
        TCmySynthSettings s;
        s.SetMethod(method);
        TAImage separate;
        CCDSynthesis(s, separate, *raw);
        ASSERT_TRUE(separate.IsColor());
        EXPECT_TRUE(separate.HasSize(16, 16));
        TAImage inPlace;
        frame.CopyTo(inPlace);
        CCDSynthesis(s, inPlace, *inPlace.Main);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                ASSERT_EQ(inPlace.Red->GetPixel(x, y), separate.Red->GetPixel(x, y)) << method;
                ASSERT_EQ(inPlace.Blue->GetPixel(x, y), separate.Blue->GetPixel(x, y)) << method;
            }
    }
}

} // namespace cmy_synth_settings_test
} // namespace ov::test
