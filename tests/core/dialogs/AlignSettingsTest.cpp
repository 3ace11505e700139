// The alignment settings as texts and as recorded parameters: the texts
// preprocessing keeps in its session files, what a bad text leaves alone,
// saturation levels that once shifted every later field, and the parameter
// form of macros.

#include "dialogs/AlignSettings.h"
#include "base/Sentinels.h"
#include "base/options/TAlignOptions.h"
#include "dialogs/AlignEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test {
namespace align_settings_test {

TEST(AlignSettingsText, ExampleTextsRoundTrip)
{
    // The number of fields depends on the method, down to none for 6. Texts count methods from 1
    // while the settings count from 0, so 6 is the planet method, which the caption table at the
    // end lists at index 5.
    for (const std::string text :
         {"2 30 45 2 95000 1.2 14.5 0 0", "4 120 340 50 800 210 50 1", "6", "1 12 10 5 60000.5 1.4 9.5 0 0",
          "2 41 90 3 30000 2 20 3 1", "7 10 20 50 300 40 50 1"}) {
        TAlignSettings s;
        ASSERT_TRUE(SetAlignSettingsText(s, text)) << text;
        EXPECT_EQ(GetAlignSettingsText(s), text);
    }
}

TEST(AlignSettingsText, FieldsLandWhereTheyBelong)
{
    TAlignSettings s;
    ASSERT_TRUE(SetAlignSettingsText(s, "4 120 340 50 800 210 60 0"));
    EXPECT_EQ(s.Method, kAlignTwoStars);
    EXPECT_EQ(s.X1, 120);
    EXPECT_EQ(s.Y1, 340);
    EXPECT_EQ(s.R1, 50);
    EXPECT_EQ(s.X2, 800);
    EXPECT_EQ(s.Y2, 210);
    EXPECT_EQ(s.R2, 60);
    EXPECT_FALSE(s.StarShape);
    // Seven numbers only: the shape check is on.
    ASSERT_TRUE(SetAlignSettingsText(s, "3 10,5 20 30 40 50 60"));
    // The same object just had this flag switched off by the previous text, so a missing field has
    // to set the default actively and not leave the old value.
    EXPECT_TRUE(s.StarShape);
    EXPECT_EQ(s.X1, 10); // 10.5 rounds to the even 10

    ASSERT_TRUE(SetAlignSettingsText(s, "2 20 30 4 80000 1.4 9 3 1"));
    EXPECT_TRUE(s.Distort);
    // One number carries two settings: 0 switches the distortion off, and a higher number is the
    // order, stored one lower. Here 3 becomes index 2.
    EXPECT_EQ(s.OrderIndex, 2);
    EXPECT_TRUE(s.Landscape);
    // The landscape flag needs all nine numbers.
    ASSERT_TRUE(SetAlignSettingsText(s, "2 20 30 4 80000 1.4 9 0"));
    EXPECT_FALSE(s.Distort);
    // Landscape was true after the text before, so this also shows that a short text resets it.
    EXPECT_FALSE(s.Landscape);
}

TEST(AlignSettingsText, ForeignMethodNumbersChangeNothing)
{
    for (const std::string text : {"8 1 2 3", "0", "", "abc", "-3 5"}) {
        TAlignSettings s;
        // These values differ from what the texts could set, so a field written before the method
        // number was checked would show. Only 1 to 7 are methods.
        s.Method = kAlignCorrelation;
        s.X1 = 77;
        EXPECT_FALSE(SetAlignSettingsText(s, text)) << text;
        EXPECT_EQ(s.Method, kAlignCorrelation);
        EXPECT_EQ(s.X1, 77);
    }
}

TEST(AlignSettingsText, MethodAloneClearsPersonalizedSettings)
{
    TAlignSettings s;
    // Starts from personalized settings being on; without that the later check would prove
    // nothing.
    ASSERT_TRUE(s.Custom);
    ASSERT_TRUE(SetAlignSettingsText(s, "2"));
    EXPECT_EQ(s.Method, kAlignStarPattern);
    EXPECT_FALSE(s.Custom);
    EXPECT_EQ(GetAlignSettingsText(s), "2");
}

TEST(AlignSettingsText, LargeSaturationLevelsKeepTheLaterFields)
{
    for (const double adu : {95000.0, 1e6, 2.5e9, 1e12}) {
        TAlignSettings s;
        s.Method = kAlignStarPattern;
        s.SetAdu(adu);
        // The fields after the level get values other than their defaults. If the level were
        // written in a form that the reader splits, they would shift and could not pass by
        // accident.
        s.FWMin = 1.6;
        s.Distort = true;
        s.OrderIndex = 1;
        const std::string text = GetAlignSettingsText(s);
        EXPECT_EQ(text.find('E'), std::string::npos) << text;
        TAlignSettings back;
        ASSERT_TRUE(SetAlignSettingsText(back, text));
        EXPECT_EQ(back.Adu, adu) << text;
        EXPECT_EQ(back.FWMin, 1.6) << text;
        EXPECT_TRUE(back.Distort) << text;
        EXPECT_EQ(back.OrderIndex, 1) << text;
    }
}

TEST(AlignSettingsText, EngineClearsTheTargetOnlyForAReadText)
{
    TAlignEngine engine;
    EXPECT_FALSE(engine.SetSettingsText("9"));
    EXPECT_TRUE(engine.SetSettingsText("6"));
    EXPECT_EQ(engine.Settings.Method, kAlignPlanet);
    EXPECT_EQ(engine.TargetDoc(), nullptr);
}

TEST(AlignParameters, PerMethodValuesAndTheUnsetMarker)
{
    TAlignSettings s;
    s.Method = kAlignStarPattern;
    s.Landscape = true;
    std::array<double, 9> v = GetAlignParameters(s);
    EXPECT_EQ(v, (std::array<double, 9>{2, 30, 45, 2, 95000, 1.2, 14.5, 0, 1}));
    s.Custom = false;
    v = GetAlignParameters(s);
    // Without personalized settings only the method number is meaningful, and the remaining places
    // carry the marker instead of values that are not in use.
    for (size_t i = 1; i < 9; ++i)
        EXPECT_EQ(v[i], kUnsetParam);

    s.Method = kAlignCorrelation;
    s.X1 = 5;
    s.Y1 = 6;
    s.X2 = 7;
    s.Y2 = 8;
    v = GetAlignParameters(s);
    // The first value is the method counted from 1, followed by x, y and radius for each of the
    // two positions. This method has no use for the last two places.
    EXPECT_EQ(v, (std::array<double, 9>{5, 5, 6, 50, 7, 8, 50, kUnsetParam, kUnsetParam}));

    TAlignSettings back;
    SetAlignParameters(back, v);
    EXPECT_EQ(GetAlignParameters(back), v);
    // No image is known here, so the position limit stays at its wide default.
    EXPECT_EQ(back.MaxX, 29999);
}

TEST(AlignParameters, UnsetFirstValueOnlySelectsTheMethod)
{
    TAlignEngine engine;
    TAlignSettings& s = engine.Settings;
    s.X1 = 12;
    s.R1 = 80;
    // The marker in the second place makes the engine ignore what follows: the ones after it would
    // otherwise overwrite X1 and R1.
    engine.SetParameters({3, kUnsetParam, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_TRUE(engine.KeepPositions);
    EXPECT_EQ(s.Method, kAlignOneStar);
    EXPECT_FALSE(s.Custom);
    EXPECT_EQ(s.X1, 12);
    EXPECT_EQ(s.R1, 80);
    // Out-of-range method numbers are limited to the list.
    engine.SetParameters({12, kUnsetParam, 0, 0, 0, 0, 0, 0, 0});
    // 12 is limited to 7, the last method.
    EXPECT_EQ(s.Method, kAlignSpectrum);
}

TEST(AlignSettings, OptionsKeepPersonalizedValuesOnlyWhenInUse)
{
    TAlignOptions options;
    TAlignSettings s;
    s.Custom = false;
    s.Stars = 60;
    s.Distort = true;
    s.OrderIndex = 2;
    s.R1 = 70;
    s.StoreOptions(options);
    // 60 is not stored because personalized settings are off; the default 30 goes in instead.
    // Distortion, order and radius are stored either way.
    EXPECT_EQ(options.Stars, 30);
    EXPECT_TRUE(options.Distortions);
    EXPECT_EQ(options.Order, 2);
    EXPECT_EQ(options.Radius, 70);
    s.Custom = true;
    s.StoreOptions(options);
    EXPECT_EQ(options.Stars, 60);
    options.Order = 9;
    TAlignSettings loaded;
    loaded.LoadOptions(options);
    // A stored order beyond the list is limited to the highest index.
    EXPECT_EQ(loaded.OrderIndex, 2);
    // The options hold a single radius, taken from R1, and loading gives it to the second position
    // as well.
    EXPECT_EQ(loaded.R2, 70);
}

TEST(AlignSettings, MethodCaptions)
{
    TAlignSettings s;
    s.X1 = 1;
    s.Y1 = 2;
    s.X2 = 3;
    s.Y2 = 4;
    const std::array<std::string, kAlignMethodCount> expected = {"Star pattern",
                                                                 "Star pattern + Rotate",
                                                                 "One star: X,Y = 1,2",
                                                                 "Two stars: X,Y = 1,2  3,4",
                                                                 "Correlation: X,Y = 1,2  3,4",
                                                                 "Planet",
                                                                 "Spectrum: X,Y = 1,2  3,4"};
    for (int32_t m = 0; m < kAlignMethodCount; ++m) {
        s.Method = m;
        EXPECT_EQ(GetAlignMethodCaption(s), expected[static_cast<size_t>(m)]);
    }
}

} // namespace align_settings_test
} // namespace ov::test
