/*
 * Drives the demosaic settings without a dialog: the setters and the Choose and Typed calls stand
 * in for the controls, and the results are read back as text, options, setup file lines or pixels.
 * Expected pixels come from calling the image steps directly in the same order. A setup file is
 * either refused with nothing changed, or loaded with defaults for the keys it lacks. The global
 * options are state shared by the whole process, so the fixture resets them around each test. The
 * preview works on the same settings object at half the frame size.
 */
#include "imaging/DemosaicSettings.h"

#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "base/options/TDemosaicOptions.h"
#include "base/options/TOVOptions.h"
#include "core/base/image/AllocationGate.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/Demosaic.h"
#include "imaging/DemosaicPreview.h"
#include "imaging/WhiteBalance.h"
#include "platform/TextFileUTF8.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ov {
namespace demosaic_settings_test {

using test::FillRandom;
using test::SamePixels;

// Gives each test fresh global options and a folder of its own.
class DemosaicSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        // The test's name is part of the folder name, so two tests of this fixture do not meet in
        // the same files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("ov_demosaic_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        // Also runs after a failed assertion, so neither files nor changed options reach the next
        // test.
        std::filesystem::remove_all(folder_);
        ResetGlobalOptions();
    }

    std::string PathOf(const char* name) const { return (folder_ / name).string(); }

    void WriteText(const char* name, const std::string& text) const
    {
        // Binary mode keeps the line ends exactly as the test wrote them. The temporary stream
        // closes at the end of the statement, so the file is complete before it is opened for
        // reading.
        std::ofstream(PathOf(name), std::ios::binary) << text;
    }

    std::filesystem::path folder_;
};

// A Bayer frame of smooth sky with a few stars and hot pixels.
void MakeSkyFrame(TBWImage& frame, int32_t w, int32_t h)
{
    frame.SetSize(w, h);
    // The seed is fixed, so tests that ask for the same size get the same frame.
    FillRandom(frame, 41, 900.0f, 1100.0f);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Red places of pattern 3 brighter, so the balance has work.
            if ((y & 1) == 1 && (x & 1) == 0) *frame.PixelPtr(x, y) *= 1.4f;
        }
    }
    // The spots run from (5, 3) to (82, 58), so a frame must be at least 83 x 59; PixelPtr would
    // otherwise point outside it.
    for (int32_t i = 0; i < 12; ++i)
        *frame.PixelPtr(5 + 7 * i, 3 + 5 * i) = 60000.0f;
}

TEST_F(DemosaicSettingsTest, PatternCodesAndRecordedValues)
{
    TDemosaicSettings s;
    // The codes are not index + 1: the last two are swapped, so index 2 has code 4 and index 3 has
    // code 3.
    const int32_t codes[4] = {1, 2, 4, 3};
    for (int32_t index = 0; index < 4; ++index) {
        s.SetPatternIndex(index);
        EXPECT_EQ(s.GetSettings()[0], codes[index]) << index;
        EXPECT_EQ(TDemosaicSettings::PatternIndexFromCode(codes[index]), index);
    }
    // Codes outside 1 .. 4 fall back to index 3, the default pattern.
    EXPECT_EQ(TDemosaicSettings::PatternIndexFromCode(7), 3);
    EXPECT_EQ(TDemosaicSettings::PatternIndexFromCode(0), 3);

    // The defaults of a fresh dialog: pattern 3, binning, 20 % saturation.
    TDemosaicSettings fresh;
    fresh.ApplySettings(TDemosaicOptions());
    EXPECT_EQ(fresh.SettingsText(), "P3  2x2  20  0");
    // Index 2 must show as P4, since the text uses the code and not the index.
    fresh.SetPatternIndex(2);
    fresh.SetAlgorithmIndex(kDemosaicFourGradients);
    fresh.SetSaturation(12.5);
    fresh.SetHotPixels(37.5);
    fresh.SetWBModeIndex(kWhiteBalanceHistogram);
    fresh.SetBiasModeIndex(kBiasMinimum);
    fresh.SetLayoutIndex(kLayoutXTrans);
    // Whole numbers by halves to even.
    EXPECT_EQ(fresh.SettingsText(), "P4  1x1g4  12  38 XT");
    // The recorded values keep 12.5 and 37.5 as they are, where the text rounds them to the even
    // neighbours 12 and 38.
    EXPECT_EQ(fresh.GetSettings(), (std::array<double, 7>{4, 4, 12.5, 37.5, 3, 4, 1}));
}

TEST_F(DemosaicSettingsTest, SetupFileLinesAndTheirRoundTrip)
{
    TDemosaicSettings s;
    // The setup file stores the index, so this becomes BayerCode=1 although the code of index 1 is
    // 2.
    s.SetPatternIndex(1);
    s.SetAlgorithmIndex(kDemosaicTwoGradients);
    s.SetWBModeIndex(kWhiteBalanceUser);
    s.SetScale(0, 1.25);
    s.SetScale(2, 0.875);
    s.SetBiasModeIndex(kBiasUser);
    s.SetBias(0, 120.0);
    s.SetBias(2, -40.5);
    s.SetSaturation(35.0);
    s.SetHotPixels(40.0);
    s.SetLayoutIndex(kLayoutXTrans);
    s.SetPostBalance(true);
    s.SetPostFringes(true);
    // The order is part of the format here, beginning with the empty line. Values that were not
    // set, such as the green multiplier, are written with their defaults, and the X-Trans layout
    // appears as TrEnable=1.
    const std::vector<std::string> golden = {"",
                                             "[DemosaicOptions]",
                                             "BayerCode=1",
                                             "UserMulR=1.25",
                                             "UserMulG=1",
                                             "UserMulB=0.875",
                                             "UserBiasR=120",
                                             "UserBiasG=0",
                                             "UserBiasB=-40.5",
                                             "Saturation=35",
                                             "HotPixels=40",
                                             "DemosaicAlgorithm=2",
                                             "WBAlgorithm=5",
                                             "BiasAlgorithm=5",
                                             "TrOffX=0",
                                             "TrOffY=0",
                                             "TrEnable=1",
                                             "PostBalance=True",
                                             "PostCurves=False",
                                             "PostFringes=True"};
    EXPECT_EQ(s.SetupFileLines(), golden);

    // The offsets the phase detection stored are not the setup's business.
    GlobalOptions.Demosaic.TrOffX = 2;
    // Element 14 is the TrOffX line; it must stay 0 although the global option now holds 2.
    EXPECT_EQ(s.SetupFileLines()[14], "TrOffX=0");

    ASSERT_TRUE(s.SaveSetupFile(PathOf("setup.txt")));
    EXPECT_EQ(platform::LoadStringListUTF8(PathOf("setup.txt")), golden);
    TDemosaicSettings back;
    ASSERT_TRUE(back.OpenSetupFile(PathOf("setup.txt")));
    // Loading does more than set the visible values: the user scales and biases are also
    // remembered for a later return to "User defined", and the previous algorithm is reset. The
    // saving object did neither, so its choice is adjusted before the comparison.
    TDemosaicChoice expected = s.Choice();
    expected.UserScales = expected.Scales;
    expected.UserBiases = expected.Biases;
    expected.PreviousAlgorithm = kDemosaicGrey;
    EXPECT_EQ(back.Choice(), expected);
}

TEST_F(DemosaicSettingsTest, ValuesOfOtherModesAreNotStored)
{
    TDemosaicSettings s;
    // With modes other than "User defined" the multipliers and biases are results of a balance,
    // not the user's own input.
    s.SetWBModeIndex(kWhiteBalanceAverage);
    s.SetBiasModeIndex(kBiasSkyBackground);
    s.SetScale(0, 1.7);
    s.SetScale(1, 0.9);
    s.SetBias(1, 250.0);
    TDemosaicOptions options;
    // Storing must overwrite this older value with the default 1, not merely skip it.
    options.UserMulB = 3.0;
    s.StoreOptions(options);
    EXPECT_EQ(options.UserMulR, 1.0);
    EXPECT_EQ(options.UserMulG, 1.0);
    EXPECT_EQ(options.UserMulB, 1.0);
    EXPECT_EQ(options.UserBiasG, 0.0);
    EXPECT_EQ(s.SetupFileLines()[3], "UserMulR=1");
}

TEST_F(DemosaicSettingsTest, UnknownKeysAndBadValuesGiveDefaults)
{
    // Covers a word for a number, an unknown key, a decimal comma, an odd truth value and an empty
    // value, mixed with two good keys that must still load.
    WriteText("odd.txt", "\r\n[DemosaicOptions]\r\nBayerCode=two\r\nColour=7\r\nSaturation=55\r\n"
                         "HotPixels=1,5\r\nDemosaicAlgorithm=2\r\nPostBalance=maybe\r\nTrEnable=\r\n");
    TDemosaicSettings s;
    // These start away from the defaults, so a bad key that was skipped rather than reset would
    // show.
    s.SetPatternIndex(0);
    s.SetHotPixels(30.0);
    s.SetPostBalance(true);
    s.SetLayoutIndex(kLayoutXTrans);
    ASSERT_TRUE(s.OpenSetupFile(PathOf("odd.txt")));
    EXPECT_EQ(s.PatternIndex(), 3);
    EXPECT_EQ(s.HotPixels(), 0.0);
    EXPECT_FALSE(s.PostBalance());
    EXPECT_EQ(s.LayoutIndex(), 0);
    EXPECT_EQ(s.Saturation(), 55.0);
    EXPECT_EQ(s.AlgorithmIndex(), kDemosaicTwoGradients);

    // A file that cannot be read changes nothing.
    const TDemosaicChoice before = s.Choice();
    EXPECT_FALSE(s.OpenSetupFile(PathOf("missing.txt")));
    EXPECT_EQ(s.Choice(), before);
}

// Files that are no setup file are refused and leave the user's settings as
// they were; a setup file cut after some of its keys is still one, and the
// keys it lacks take their defaults.
TEST_F(DemosaicSettingsTest, WhatIsNoSetupFileIsRefusedAndChangesNothing)
{
    TDemosaicSettings saved;
    saved.SetPatternIndex(1);
    saved.SetAlgorithmIndex(kDemosaicTwoGradients);
    saved.SetSaturation(35.0);
    saved.SetHotPixels(40.0);
    saved.SetPostCurves(true);
    const std::vector<std::string> lines = saved.SetupFileLines();
    std::string valid;
    for (const std::string& line : lines)
        valid += line + "\r\n";
    // The bytes come from a fixed start state, so each run tests the same text; the unsigned
    // arithmetic wraps by definition.
    std::string random(4096, '\0');
    uint32_t state = 12345;
    for (char& c : random) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    // The cuts count from these positions. The section line has 17 characters and its line end 2,
    // so section + 19 is the start of the first key, section + 7 leaves "[Demosa", and hotPixels +
    // 4 leaves "HotP".
    const size_t section = valid.find("[DemosaicOptions]");
    const size_t hotPixels = valid.find("HotPixels=");
    const struct
    {
        const char* Name;
        std::string Text;
        bool Loads;
    } rows[] = {
        {"random bytes", random, false},
        {"an empty file", "", false},
        {"cut inside the section line", valid.substr(0, section + 7), false},
        {"cut after the section line", valid.substr(0, section + 19), false},
        {"another options section", "\r\n[AlignOptions]\r\nSaturation=35\r\nBayerCode=1\r\n", false},
        {"the keys without their section", valid.substr(section + 19), false},
        {"random bytes and the section line", random + "\r\n[DemosaicOptions]\r\n", false},
        {"cut after some keys", valid.substr(0, hotPixels + 4), true},
        {"a setup file", valid, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteText("setup.txt", row.Text);
        TDemosaicSettings s;
        // The values differ from those of the file and from the defaults, so both a partial load
        // and a reset show up.
        s.SetPatternIndex(0);
        s.SetAlgorithmIndex(kDemosaicBilinear);
        s.SetWBModeIndex(kWhiteBalanceHistogram);
        s.SetSaturation(60.0);
        s.SetHotPixels(10.0);
        s.SetPostFringes(true);
        // Taken after the setters, since a refused file must leave exactly this state.
        const TDemosaicChoice before = s.Choice();
        EXPECT_EQ(s.OpenSetupFile(PathOf("setup.txt")), row.Loads);
        if (!row.Loads) {
            EXPECT_EQ(s.Choice(), before);
            // The checks below describe a load and do not apply to a refused row.
            continue;
        }
        // Pattern and saturation come before the cut, so both loading rows must have them; white
        // balance and fringes end at their defaults either way.
        EXPECT_EQ(s.PatternIndex(), 1);
        EXPECT_EQ(s.Saturation(), 35.0);
        EXPECT_EQ(s.WBModeIndex(), 0);
        EXPECT_FALSE(s.PostFringes());
        // Cut inside HotPixels: it and every key after it take their defaults,
        // the algorithm list its first item.
        const bool whole = row.Text == valid;
        EXPECT_EQ(s.HotPixels(), whole ? 40.0 : 0.0);
        EXPECT_EQ(s.AlgorithmIndex(), whole ? kDemosaicTwoGradients : kDemosaicBinning);
        EXPECT_EQ(s.PostCurves(), whole);
    }

    // A file beyond any setup file's size is not read.
    std::string large = valid;
    // The file starts with a complete valid setup and is padded with spaces to 2 MiB, so its size
    // is what gets it refused.
    large.resize(size_t(1) << 21, ' ');
    WriteText("large.txt", large);
    TDemosaicSettings s;
    s.SetSaturation(60.0);
    const TDemosaicChoice before = s.Choice();
    EXPECT_FALSE(s.OpenSetupFile(PathOf("large.txt")));
    EXPECT_EQ(s.Choice(), before);
}

TEST_F(DemosaicSettingsTest, OutsideValuesAreHeldAsTheControlsWould)
{
    // Each number meets a different limit: 5000 is cut to the largest multiplier, -2 rises to 0,
    // saturation 250 becomes 100 and hot pixels -10 becomes 0.
    WriteText("bad.txt", "[DemosaicOptions]\nBayerCode=9\nUserMulR=nan\nUserMulG=5000\nUserMulB=-2\n"
                         "Saturation=250\nHotPixels=-10\nDemosaicAlgorithm=12\nWBAlgorithm=5\n"
                         "BiasAlgorithm=3\nTrEnable=1\nPostCurves=True\n");
    TDemosaicSettings s;
    // Lists set away from their defaults show whether a list was kept or reset once the algorithm
    // is refused.
    s.SetAlgorithmIndex(kDemosaicBilinear);
    s.SetWBModeIndex(kWhiteBalanceHistogram);
    ASSERT_TRUE(s.OpenSetupFile(PathOf("bad.txt")));
    EXPECT_EQ(s.PatternIndex(), 3);
    // The multipliers of the record's "User defined" are shown, as the edits hold them; "nan"
    // is no value, so red keeps its 1.
    EXPECT_EQ(s.Scales(), (std::array<double, 3>{1.0, kDemosaicScaleMax, 0.0}));
    EXPECT_EQ(s.Saturation(), 100.0);
    EXPECT_EQ(s.HotPixels(), 0.0);
    EXPECT_TRUE(s.PostCurves());
    // The algorithm list refuses 12: it and every list after it keep theirs.
    EXPECT_EQ(s.AlgorithmIndex(), kDemosaicBilinear);
    EXPECT_EQ(s.WBModeIndex(), kWhiteBalanceHistogram);
    EXPECT_EQ(s.BiasModeIndex(), kBiasRGB);
    EXPECT_EQ(s.LayoutIndex(), 0);
    // This reset happens even though the algorithm list kept its item.
    EXPECT_EQ(s.Choice().PreviousAlgorithm, kDemosaicGrey);
    // An index outside a list is reported by false; the callers here get no exception.
    EXPECT_FALSE(s.SetLayoutIndex(2));
    EXPECT_FALSE(s.SetBiasModeIndex(-1));
}

TEST_F(DemosaicSettingsTest, ChoicesOfTheUser)
{
    TDemosaicSettings s;
    s.ApplySettings(TDemosaicOptions());
    // After applying, the previous algorithm counts as 7: the first choice refreshes.
    EXPECT_TRUE(s.ChooseAlgorithm(kDemosaicTwoGradients));
    // The return value says whether a refresh is due. Going from one colour algorithm to another
    // needs none, while going to the single-channel Red and back to colour does.
    EXPECT_FALSE(s.ChooseAlgorithm(kDemosaicBinning));
    EXPECT_TRUE(s.ChooseAlgorithm(kDemosaicRed));
    EXPECT_TRUE(s.ChooseAlgorithm(kDemosaicBilinear));
    // An unknown index is refused and the algorithm stays at the last good choice.
    EXPECT_FALSE(s.ChooseAlgorithm(8));
    EXPECT_EQ(s.AlgorithmIndex(), kDemosaicBilinear);

    s.SetWBModeIndex(kWhiteBalanceHistogram);
    s.SetScale(0, 1.5);
    // Typing a multiplier makes the mode "User defined" and remembers the values shown, here 1.5.
    s.TypedScales();
    EXPECT_EQ(s.WBModeIndex(), kWhiteBalanceUser);
    s.ChooseWBMode(kWhiteBalanceAverage, false);
    // Replaces the shown value but not the remembered one, because TypedScales is not called after
    // it.
    s.SetScale(0, 0.7);
    // Back to "User defined": the remembered values, unless an edit is being typed in.
    s.ChooseWBMode(kWhiteBalanceUser, true);
    // The true argument stands for an edit in progress: restoring 1.5 now would overwrite what is
    // being typed.
    EXPECT_EQ(s.Scales()[0], 0.7);
    s.ChooseWBMode(kWhiteBalanceUser, false);
    EXPECT_EQ(s.Scales()[0], 1.5);
    // The biases follow the same path with a memory of their own.
    s.SetBias(2, 33.0);
    s.TypedBiases();
    s.ChooseBiasMode(kBiasNone, false);
    s.SetBias(2, 0.0);
    s.ChooseBiasMode(kBiasUser, false);
    EXPECT_EQ(s.Biases()[2], 33.0);
}

TEST_F(DemosaicSettingsTest, TheStretchComesFromThePercentiles)
{
    TBWImage frame;
    MakeSkyFrame(frame, 96, 64);
    TDemosaicSettings s;
    // Without balance and saturation the levels depend on the demosaiced pixels alone.
    s.SetWBModeIndex(kWhiteBalanceNone);
    s.SetBiasModeIndex(kBiasNone);
    s.SetSaturation(0.0);
    s.BrightnessSteps = 2;
    s.ContrastSteps = -1;
    TAImage out;
    // The output must have its size before the run; binning makes it half the frame in both
    // directions.
    out.SetDemosaicSize(96, 64, kDemosaicBinning);
    out.FloatData = true;
    s.RunAll(out, frame, true, false, nullptr);

    const TValueRange q = SamplePercentileRange(*out.Main, 0.25, 0.5);
    const TValueRange ends = SamplePercentileRange(*out.Main, 0.001, 0.996);
    TAImage expected;
    expected.FloatData = true;
    // Black lies 1.5 times the distance from the lower quartile to the median below that quartile,
    // but not below the 0.1 % point. With quartile 900 and median 1000 that is 900 - 150 = 750.
    // White is the 99.6 % point.
    expected.SetLevels(std::max(q.Lo - 1.5f * (q.Hi - q.Lo), ends.Lo), ends.Hi, -8);
    // The user's steps come on top of the automatic levels, so they are applied after SetLevels.
    expected.StepBrightnessContrast(2, -1);
    EXPECT_EQ(out.BlackLevel(), expected.BlackLevel());
    EXPECT_EQ(out.WhiteLevel(), expected.WhiteLevel());
    EXPECT_EQ(out.CurveKind(), -8);

    // Without the stretch the levels stay as they were.
    out.SetLevels(10.0f, 20.0f, 0);
    // The steps are still 2 and -1 here, so they too must leave the levels alone when the stretch
    // is off.
    s.RunAll(out, frame, false, false, nullptr);
    EXPECT_EQ(out.BlackLevel(), 10.0f);
    EXPECT_EQ(out.WhiteLevel(), 20.0f);
}

TEST_F(DemosaicSettingsTest, WriteBackShowsTheBalanceUsed)
{
    TBWImage frame;
    MakeSkyFrame(frame, 96, 64);
    TAImage reference;
    reference.SetDemosaicSize(96, 64, kDemosaicBinning);
    // The reference repeats the default run by hand: pattern index 3, binning, then the average
    // balance.
    reference.Demosaic(frame, 3, kDemosaicBinning, false);
    TWhiteBalance used;
    used.Reset();
    reference.WhiteBalance(&reference, kWhiteBalanceAverage, kBiasRGB, used);
    // A balance of exactly 1 would equal the untouched default, and the checks below could not
    // tell whether it was written back.
    ASSERT_NE(used.ScaleR, 1.0f);

    TDemosaicSettings s;
    s.SetSaturation(0.0);
    TAImage out;
    out.SetDemosaicSize(96, 64, kDemosaicBinning);
    s.RunAll(out, frame, false, false, nullptr);
    // The pixels are balanced, yet the settings still show 1 because write-back is off.
    EXPECT_EQ(s.Scales(), (std::array<double, 3>{1.0, 1.0, 1.0}));
    EXPECT_TRUE(SamePixels(out, reference));
    s.RunAll(out, frame, false, true, nullptr);
    EXPECT_EQ(s.Scales()[0], static_cast<double>(used.ScaleR));
    EXPECT_EQ(s.Scales()[2], static_cast<double>(used.ScaleB));
    EXPECT_EQ(s.Biases()[0], static_cast<double>(used.BiasR));

    // "User defined" is applied as typed and not written over.
    s.SetWBModeIndex(kWhiteBalanceUser);
    s.SetBiasModeIndex(kBiasUser);
    s.SetScale(0, 2.0);
    // The run before wrote its measured biases here; they are cleared so that the output is the
    // multiplier times the plain pixel.
    s.SetBias(0, 0.0);
    s.SetBias(1, 0.0);
    s.SetBias(2, 0.0);
    s.RunAll(out, frame, false, true, nullptr);
    EXPECT_EQ(s.Scales()[0], 2.0);
    TAImage plain;
    plain.SetDemosaicSize(96, 64, kDemosaicBinning);
    plain.Demosaic(frame, 3, kDemosaicBinning, false);
    EXPECT_FLOAT_EQ(out.Red->GetPixelFast(10, 10), 2.0f * plain.Red->GetPixelFast(10, 10));

    // Single-channel algorithms take no balance and write nothing back.
    s.SetWBModeIndex(kWhiteBalanceAverage);
    s.SetAlgorithmIndex(kDemosaicRed);
    s.RunAll(out, frame, false, true, nullptr);
    // The 2 typed above survives, although the mode is now one whose result would be written back
    // for a colour algorithm.
    EXPECT_EQ(s.Scales()[0], 2.0);
    plain.Demosaic(frame, 3, kDemosaicRed, false);
    EXPECT_TRUE(SamePixels(out, plain));
}

TEST_F(DemosaicSettingsTest, InPlaceGivesThePixelsOfTheReplayedChain)
{
    // DemosaicInPlace takes the raw frame from the main plane of the image it overwrites, so each
    // case starts from a new copy of the frame.
    TBWImage frame;
    MakeSkyFrame(frame, 96, 64);
    struct TCase
    {
        int32_t Algorithm;
        int32_t Layout;
    } cases[] = {{kDemosaicBilinear, 0}, {kDemosaicBinning, 0}, {kDemosaicFourGradients, kLayoutXTrans}};
    for (const TCase& c : cases) {
        TDemosaicSettings s;
        s.SetPatternIndex(2);
        s.SetAlgorithmIndex(c.Algorithm);
        s.SetLayoutIndex(c.Layout);
        s.SetSaturation(30.0);
        s.SetHotPixels(50.0);
        s.SetWBModeIndex(kWhiteBalanceHistogram);
        s.SetBiasModeIndex(kBiasSkyBackground);
        // A scale left over from a user choice must have no effect in histogram mode; the replayed
        // chain is not given it.
        s.SetScale(0, 3.0);
        TAImage image;
        image.Resize(96, 64, false);
        frame.CopyDataTo(*image.Main);
        s.DemosaicInPlace(image);

        // The chain gets a clone because it takes the frame by non-const reference, and the next
        // case needs the original.
        auto replayed = frame.Clone();
        TAImage expected;
        expected.SetDemosaicSize(96, 64, c.Algorithm);
        DemosaicImage(expected, *replayed, 2, c.Algorithm, 30.0f, 50.0f, kWhiteBalanceHistogram,
                      kBiasSkyBackground, c.Layout == kLayoutXTrans);
        EXPECT_TRUE(SamePixels(image, expected)) << c.Algorithm;
        // Marked for saving as floats: the header's own code 32.
        EXPECT_EQ(image.Header.GetValueText("BITPIX"), "32");
        // The width in the header has to follow the new image: 48 after binning a frame 96 wide,
        // and still 96 for the other cases.
        EXPECT_EQ(image.Header.GetValueText("NAXIS1"), std::to_string(image.Width()));
        EXPECT_GT(image.WhiteLevel(), image.BlackLevel());
    }
}

TEST_F(DemosaicSettingsTest, InPlaceBinningKeepsTheSkyUnderThePixels)
{
    TAImage image;
    image.Resize(80, 60, false);
    FillRandom(*image.Main, 3, 100.0f, 200.0f);
    image.Header.SetMinimal();
    // Binning doubles the pixel size, so 3.76 must become 7.52 in both directions.
    image.Header.SetFloat("XPIXSZ", 3.76, true);
    image.Header.SetFloat("YPIXSZ", 3.76, true);
    image.Wcs.InitDefault(80, 60);
    image.HasWcs = true;
    double ra = 0.0, dec = 0.0;
    // Binned pixel (7, 11) covers columns 14 and 15 and rows 22 and 23, so its centre is at (14.5,
    // 22.5) in the old image. That point must keep its sky position.
    image.PixelToSky(2 * 7 + 0.5, 2 * 11 + 0.5, ra, dec);

    TDemosaicSettings s;
    // Fresh settings use binning, so the algorithm is not set here.
    s.DemosaicInPlace(image);
    EXPECT_TRUE(image.HasSize(40, 30));
    EXPECT_TRUE(image.IsColor());
    bool found = false;
    EXPECT_DOUBLE_EQ(image.Header.GetFloat("XPIXSZ", found), 7.52);
    EXPECT_DOUBLE_EQ(image.Header.GetFloat("YPIXSZ", found), 7.52);
    double binnedRa = 0.0, binnedDec = 0.0;
    image.PixelToSky(7, 11, binnedRa, binnedDec);
    EXPECT_NEAR(binnedRa, ra, 1e-12);
    EXPECT_NEAR(binnedDec, dec, 1e-12);
}

TEST_F(DemosaicSettingsTest, InPlaceWithoutMemoryRaisesMemoryError)
{
    TAImage image;
    image.Resize(100, 80, false);
    FillRandom(*image.Main, 5);
    // A deep copy is needed, since the call works on the image itself.
    const auto before = image.Main->Clone();
    TDemosaicSettings s;
    {
        // The gate makes allocations fail for the length of this block; it is gone before the
        // comparisons below.
        test::AllocationGate gate(5000, -1);
        try {
            s.DemosaicInPlace(image);
            FAIL() << "no exception";
        } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "Memory error");
        }
    }
    // The image must be as it was: still mono and with its old pixels, not half converted.
    EXPECT_FALSE(image.IsColor());
    EXPECT_TRUE(SamePixels(*image.Main, *before));
}

// Saved zooms 0 and -1 are replaced by a choice that depends on the width: 1999 gives 0 and 2000
// gives -2. Other saved values are kept for the single-channel Red, and lowered by one for the
// full-size colour algorithms, so 2 becomes 1 and -100 becomes -101.
TEST_F(DemosaicSettingsTest, ResultZoomTable)
{
    struct TCase
    {
        int32_t Saved, Algorithm, Width, Zoom;
    } cases[] = {
        {0, kDemosaicBinning, 1000, 0},
        {0, kDemosaicBilinear, 1999, 0},
        {0, kDemosaicBilinear, 2000, -2},
        {-1, kDemosaicGreen, 1000, 0},
        {-1, kDemosaicGrey, 6000, -2},
        {2, kDemosaicFourGradients, 500, 1},
        {-100, kDemosaicTwoGradients, 5000, -101},
        {3, kDemosaicRed, 5000, 3},
    };
    for (const TCase& c : cases) {
        TDemosaicSettings s;
        s.SavedZoom = c.Saved;
        s.SetAlgorithmIndex(c.Algorithm);
        EXPECT_EQ(s.ResultZoom(c.Width), c.Zoom) << c.Saved << " " << c.Algorithm << " " << c.Width;
    }
}

// A plane whose greens form the X-Trans 3 x 3 arrangement with its origin at
// (OX, OY): flat greens, noisy reds and blues.
void MakeXTransPlane(TBWImage& plane, int32_t ox, int32_t oy)
{
    plane.SetSize(120, 90);
    FillRandom(plane, 9, 0.0f, 5000.0f);
    for (int32_t y = 0; y < plane.Height; ++y) {
        for (int32_t x = 0; x < plane.Width; ++x) {
            // Adding 3 keeps the remainder from going negative: x = 0 with ox = 1 gives 2, where
            // -1 % 3 would be -1 in C++. This holds for offsets 0 .. 3.
            const int32_t cx = (x - ox + 3) % 3, cy = (y - oy + 3) % 3;
            // Five of nine places are green: a 2 x 2 group and the opposite corner. Their constant
            // 1000 against the noise elsewhere is what marks the phase.
            if ((cx < 2 && cy < 2) || (cx == 2 && cy == 2)) *plane.PixelPtr(x, y) = 1000.0f;
        }
    }
}

TEST_F(DemosaicSettingsTest, GridGreysOfThePhaseAndTheCells)
{
    TDemosaicSettings s;
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_EQ(s.XTransGrey(c, r), 160);
    }
    // Rows top-down: the grid's bottom row is the block's first stored row.
    struct TPhase
    {
        int32_t OX, OY;
        int32_t Greys[3][3];
    } phases[] = {{0, 0, {{152, 100, 128}, {128, 128, 152}, {128, 128, 100}}},
                  {1, 2, {{128, 152, 128}, {128, 100, 128}, {100, 128, 152}}}};
    // In the first phase the stored rows begin green, green, other, which gives the bottom grid
    // row 128, 128, 100; 128 marks green. The same settings object is used again, so the second
    // analysis must replace the first.
    for (const TPhase& phase : phases) {
        TBWImage plane;
        MakeXTransPlane(plane, phase.OX, phase.OY);
        s.AnalyseFrame(plane);
        ASSERT_TRUE(s.XTransPhaseFound());
        EXPECT_EQ(s.XTransOffX(), phase.OX);
        EXPECT_EQ(s.XTransOffY(), phase.OY);
        for (int32_t r = 0; r < 3; ++r) {
            for (int32_t c = 0; c < 3; ++c)
                EXPECT_EQ(s.XTransGrey(c, r), phase.Greys[r][c]) << c << " " << r;
        }
    }
    // The options' offsets are neither read nor written.
    EXPECT_EQ(GlobalOptions.Demosaic.TrOffX, 0);
    EXPECT_EQ(GlobalOptions.Demosaic.TrOffY, 0);

    // Bayer cells: the lower grid row shows the even frame rows.
    TBWImage bayer;
    bayer.SetSize(64, 64);
    // Even rows hold 0 and 200 in equal numbers and odd rows 100 and 300, plus 10 in odd columns.
    // The median takes the upper of the two, hence 200 and 300.
    test::PaintPlane(bayer, [](int32_t x, int32_t y) { return 100.0 * (y % 4) + 10.0 * (x % 2); });
    s.AnalyseFrame(bayer);
    ASSERT_TRUE(s.HasCellLevels());
    // Medians 200, 210 (row 2) and 300, 310 (row 3) on -50 .. 360.
    EXPECT_EQ(s.CellGrey(0, 0), 188);
    // Higher medians give lighter greys: 200, 210, 300 and 310 become 151, 155, 188 and 192.
    EXPECT_EQ(s.CellGrey(1, 0), 192);
    EXPECT_EQ(s.CellGrey(0, 1), 151);
    EXPECT_EQ(s.CellGrey(1, 1), 155);
    s.ResetFrameInfo();
    EXPECT_EQ(s.CellGrey(1, 0), 160);
    // Without an analysed frame the four patterns share the score equally, so each has 25 % and
    // none stands out.
    EXPECT_EQ(s.ScoreText(2), "25%");
    EXPECT_FALSE(s.ScoreStandsOut(3));
}

TEST_F(DemosaicSettingsTest, PreviewAtHalfSize)
{
    TBWImage frame;
    // The odd size checks the rounding: 97 x 65 halves to 48 x 32, and the last column and row are
    // left over.
    MakeSkyFrame(frame, 97, 65);
    TDemosaicSettings s;
    // The preview uses this settings object directly, so changes made to it below count at the
    // next Update.
    TDemosaicPreview preview(s);
    EXPECT_TRUE(preview.Image.HasSize(16, 16));
    // Without a frame there is nothing to demosaic and the refresh counter must not move.
    preview.Update(nullptr, true);
    EXPECT_EQ(preview.Refreshes, 0);
    preview.SizeFor(frame);
    EXPECT_TRUE(preview.Image.HasSize(48, 32));
    EXPECT_TRUE(preview.Image.IsColor());
    preview.Update(&frame, true);
    EXPECT_EQ(preview.Refreshes, 1);
    EXPECT_EQ(preview.Bitmap.Width(), 48);
    EXPECT_EQ(preview.Bitmap.Height(), 32);

    // The repaired frame is shown only with its box ticked.
    s.SetHotPixels(50.0);
    s.SetHotPreview(false);
    // Balance and saturation are switched off so that the hot pixel repair is the one difference
    // between the two updates.
    s.SetWBModeIndex(kWhiteBalanceNone);
    s.SetBiasModeIndex(kBiasNone);
    s.SetSaturation(0.0);
    preview.Update(&frame, true);
    // The bright spot at (5, 3) falls into half-size pixel (5 / 2, 3 / 2) = (2, 1).
    const float hot = preview.Image.Main->GetPixelFast(2, 1);
    s.SetHotPreview(true);
    preview.Update(&frame, true);
    EXPECT_LT(preview.Image.Main->GetPixelFast(2, 1), hot);

    const float white = preview.Image.WhiteLevel();
    // One contrast step lowers the white level of the shown image and is also counted in the
    // settings, where a later stretch can use it.
    preview.StepDisplay(0, 1);
    EXPECT_LT(preview.Image.WhiteLevel(), white);
    EXPECT_EQ(s.ContrastSteps, 1);
    // Drops the frame's size again: image and bitmap both return to the 16 x 16 they have without
    // a frame.
    preview.Reset();
    EXPECT_TRUE(preview.Image.HasSize(16, 16));
    EXPECT_EQ(preview.Bitmap.Width(), 16);
}

} // namespace demosaic_settings_test
} // namespace ov
