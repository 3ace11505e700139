/*
 * Checks the rules that camera, image, telescope and sound options apply on top of their plain
 * fields. The tests mostly set public fields and ask a method for the value derived from them. The
 * binning factor is special in that asking for it also converts the stored settings, so the order
 * of calls matters there. The sound tests swap in a recording service and look at the beeps, files
 * and message boxes it has noted.
 */
#include "base/options/TCameraImageOptions.h"
#include "base/options/TCameraOptions.h"
#include "base/options/TSoundOptions.h"
#include "base/options/TTelescopeOptions.h"
#include "core/platform/TempFolder.h"
#include "platform/Processor.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(TCameraOptions, DriversAreThoseOfThisBuild)
{
    // The driver accessors work on the fields ending in 64 in a 64 bit build, so the expectations
    // below depend on this.
    ASSERT_TRUE(platform::Is64BitBuild());
    TCameraOptions camera;
    camera.DriverCCD = 4;
    camera.DriverGUD = 5;
    camera.SetMainDriver(7);
    camera.SetGuideDriver(8);
    EXPECT_EQ(camera.DriverCCD64, 7);
    EXPECT_EQ(camera.DriverGUD64, 8);
    // The 32-bit build's choices stay as they were.
    EXPECT_EQ(camera.DriverCCD, 4);
    EXPECT_EQ(camera.DriverGUD, 5);
    EXPECT_EQ(camera.MainDriver(), 7);
    EXPECT_EQ(camera.GuideDriver(), 8);
    EXPECT_DOUBLE_EQ(camera.ExposureDelay(), 0.1);
}

TEST(TCameraImageOptions, MirrorsOfFlipsAndHalfTurn)
{
    struct TCase
    {
        bool Flip;
        bool Rotate180;
        bool Mirror;
    };
    // A half turn mirrors both axes, so together with both flips it cancels out: the result is
    // true when exactly one of the two is set.
    for (const TCase& c : {TCase{false, false, false}, TCase{true, false, true}, TCase{false, true, true},
                           TCase{true, true, false}}) {
        TCameraImageOptions image;
        image.FlipHor = c.Flip;
        image.FlipVer = c.Flip;
        image.Rotate180 = c.Rotate180;
        EXPECT_EQ(image.MirrorX(), c.Mirror) << c.Flip << c.Rotate180;
        EXPECT_EQ(image.MirrorY(), c.Mirror) << c.Flip << c.Rotate180;
    }
    // The loop gives both flips the same value and could not notice swapped axes; a single flip
    // can.
    TCameraImageOptions image;
    image.FlipVer = true;
    EXPECT_FALSE(image.MirrorX());
    EXPECT_TRUE(image.MirrorY());
}

TEST(TCameraImageOptions, BorderCutNeedsTheSwitchAndACut)
{
    TCameraImageOptions image;
    image.CutUp = 3;
    EXPECT_FALSE(image.HasBorderCut());
    image.CutBorders = true;
    EXPECT_TRUE(image.HasBorderCut());
    image.CutUp = 0;
    EXPECT_FALSE(image.HasBorderCut());
    // Cuts that cancel out cut nothing.
    image.CutLeft = 2;
    // 2 + -2 = 0, so the answer goes by the total and not by a single cut being different from
    // zero.
    image.CutRight = -2;
    EXPECT_FALSE(image.HasBorderCut());
}

TEST(TCameraImageOptions, BinningFactorConvertsOlderSettingsOnce)
{
    TCameraImageOptions image;
    image.Binning2x2 = true;
    image.Binning3x3 = true;
    // The 3x3 flag wins over the 2x2 flag. The call stores the result as an index one below the
    // factor, here 2, and sets BinningSet, which is why clearing the old flag afterwards changes
    // nothing.
    EXPECT_EQ(image.BinningFactor(), 3);
    EXPECT_TRUE(image.BinningSet);
    EXPECT_EQ(image.BinningIndex, 2);
    image.Binning3x3 = false;
    EXPECT_EQ(image.BinningFactor(), 3);

    TCameraImageOptions twoByTwo;
    twoByTwo.Binning2x2 = true;
    EXPECT_EQ(twoByTwo.BinningFactor(), 2);

    // Once converted, the index alone counts.
    TCameraImageOptions current;
    current.BinningSet = true;
    current.Binning3x3 = true;
    // Index 3 means factor 4, while the old flag would give 3, so the two sources can be told
    // apart.
    current.BinningIndex = 3;
    EXPECT_EQ(current.BinningFactor(), 4);
}

TEST(TTelescopeOptions, CenterRegionFactorFromItsTable)
{
    // Regions beyond either end of the table take the nearest entry: -1 gives 1.0 and 9 gives
    // 10.0.
    const std::pair<int32_t, double> cases[] = {{-1, 1.0}, {0, 1.0}, {1, 2.0},  {2, 3.0},
                                                {3, 4.0},  {4, 6.0}, {5, 10.0}, {9, 10.0}};
    TTelescopeOptions telescope;
    for (const auto& [region, factor] : cases) {
        telescope.CenterRegion = region;
        EXPECT_EQ(telescope.CenterRegionFactor(), factor) << region;
    }
}

// The global service pointer must not outlive ui_. The constructor body runs once the members
// exist, and the destructor body resets the pointer before they are destroyed.
class SoundOptions : public ::testing::Test
{
protected:
    SoundOptions() { vcl::SetUiServices(&ui_); }
    ~SoundOptions() override { vcl::SetUiServices(nullptr); }

    vcl::TRecordingUiServices ui_;
    platform::test::TTempFolder folder_;
};

TEST_F(SoundOptions, KindsPlayTheSystemSoundOrAnExistingFile)
{
    // The file need not be a playable sound, because the recording service notes its name.
    const std::string wav = folder_.Write("done.wav", "RIFF");
    for (int32_t kind : {1, 2, 3, 4})
        TSoundOptions::PlayKind(kind, wav);
    EXPECT_EQ(ui_.Beeps, 4);
    EXPECT_TRUE(ui_.PlayedSounds.empty());

    TSoundOptions::PlayKind(5, wav);
    EXPECT_EQ(ui_.PlayedSounds, std::vector<std::string>{wav});

    // Nothing, and nothing reported, for a missing file, a folder, no name or
    // another kind.
    ui_.PlayedSounds.clear();
    TSoundOptions::PlayKind(5, folder_ / "missing.wav");
    TSoundOptions::PlayKind(5, folder_ / "");
    TSoundOptions::PlayKind(5, "");
    TSoundOptions::PlayKind(0, wav);
    TSoundOptions::PlayKind(6, wav);
    EXPECT_TRUE(ui_.PlayedSounds.empty());
    // The beep count was not cleared above, so it still shows the four from the first loop.
    EXPECT_EQ(ui_.Beeps, 4);
    EXPECT_TRUE(ui_.Boxes.empty());
}

TEST_F(SoundOptions, EventsPlayTheirOwnSetting)
{
    TSoundOptions sound;
    sound.ModeEOE = 5;
    sound.WavEOE = folder_.Write("exposure.wav", "RIFF");
    sound.ModeEOS = 5;
    sound.WavEOS = folder_.Write("sequence.wav", "RIFF");
    // One of these modes beeps and the other is silent, so events 2, 3 and 4 together must add
    // exactly one beep.
    sound.ModeTA = 2;
    sound.ModeLGS = 0;
    // Event 1 comes before event 0 on purpose: the recorded order, sequence file first, shows
    // which event belongs to which setting.
    sound.PlayEvent(1);
    sound.PlayEvent(0);
    sound.PlayEvent(2);
    sound.PlayEvent(3);
    sound.PlayEvent(4);
    EXPECT_EQ(ui_.PlayedSounds, (std::vector<std::string>{sound.WavEOS, sound.WavEOE}));
    EXPECT_EQ(ui_.Beeps, 1);
}

} // namespace
} // namespace ov
