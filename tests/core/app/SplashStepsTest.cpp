/*
 * Pins down the decisions taken around the splash: which picture fits a screen scale, whether a
 * picture file is accepted, which help file names are used and when the splash may be closed. The
 * tests call these functions directly and compare plain results. The timing test swaps in a manual
 * clock, and the help file test sets a language, so both put that shared state back at the end.
 */
#include "app/startup/SplashSteps.h"

#include "core/platform/TempFolder.h"
#include "platform/Clock.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ov {
namespace {

using platform::test::TTempFolder;

TEST(SplashStepsTest, PictureByScreenScale)
{
    struct TCase
    {
        int32_t scale;
        const char* file;
        int32_t num;
    };
    for (const TCase& c :
         {TCase{100, "dastro1.dat", 4}, TCase{119, "dastro1.dat", 4}, TCase{120, "dastro2.dat", 5},
          TCase{174, "dastro2.dat", 5}, TCase{175, "dastro3.dat", 8}}) {
        const TSplashPicture picture = SplashPictureFor(c.scale);
        EXPECT_EQ(picture.FileName, c.file) << c.scale;
        EXPECT_EQ(picture.ScaleNum, c.num);
        EXPECT_EQ(picture.ScaleDen, 4);
    }
    EXPECT_EQ(SplashTrialScale(8192), 125);
    EXPECT_EQ(SplashTrialScale(8193), 200);
    // 65636 is far above the 8192 limit but still gives 125, because only the low 16 bits count:
    // 0x10000 + 100 leaves 100.
    EXPECT_EQ(SplashTrialScale(0x10000 + 100), 125);
}

TEST(SplashStepsTest, OnlyTheProgramsOwnPicturesAreAccepted)
{
    const std::string own = std::string(ORVETICA_TEST_DATA) + "/../../resources/splash/";
    for (const char* name : {"dastro1.dat", "dastro2.dat", "dastro3.dat"})
        EXPECT_TRUE(SplashPictureAccepted(own + name, name)) << name;
    // Both the name and the content must match: here the content is a genuine picture under
    // another picture's name, and below the name is right but the bytes are not.
    EXPECT_FALSE(SplashPictureAccepted(own + "dastro1.dat", "dastro2.dat"));
    TTempFolder temp;
    EXPECT_FALSE(SplashPictureAccepted(temp.Write("dastro1.dat", "BM not ours"), "dastro1.dat"));
    EXPECT_FALSE(SplashPictureAccepted(temp / "missing.dat", "dastro1.dat"));
}

TEST(SplashStepsTest, HelpFilesTakeTheLanguagesNameOnlyWhenItIsThere)
{
    TTempFolder temp;
    temp.Write("OV9_DE.pdf");
    temp.Write("OV9_DEU.chm");
    const std::string folder = temp.Path() + "/";
    ResetHelpFileNames();
    ChooseHelpFileNames(folder);
    EXPECT_EQ(HelpFileChm, "OV9_EN.chm");

    SetLanguage(std::make_shared<TLanguageFile>(std::vector<std::string>{"_LANGUAGE=DE"}));
    ChooseHelpFileNames(folder);
    // The two names are chosen independently. The folder has OV9_DE.pdf but no OV9_DE.chm, so only
    // the PDF name changes.
    EXPECT_EQ(HelpFileChm, "OV9_EN.chm");
    EXPECT_EQ(HelpFilePdf, "OV9_DE.pdf");

    SetLanguage(std::make_shared<TLanguageFile>(std::vector<std::string>{"_LANGUAGE=DEU"}));
    ResetHelpFileNames();
    ChooseHelpFileNames(folder);
    // OV9_DEU.chm does exist in the folder, yet a three-letter language must not select it.
    EXPECT_EQ(HelpFileChm, "OV9_EN.chm");
    SetLanguage(nullptr);
}

TEST(SplashStepsTest, OkAfterTheSecondTickCloseAfterTheThirdAndOneSecond)
{
    platform::TManualClock clock(5000);
    platform::SetClock(&clock);
    for (const int32_t start : {0, -1}) {
        TSplashTicks ticks;
        ticks.SplashTicks = start;
        ticks.Shown();
        int32_t okAt = 0, closeAt = 0;
        for (int32_t tick = 1; tick <= 10 && closeAt == 0; ++tick) {
            clock.AdvanceMs(TSplashTicks::TickMs);
            const TSplashTicks::TStep step = ticks.Tick();
            if (step.EnableOk && okAt == 0) okAt = tick;
            if (step.Close) closeAt = tick;
        }
        // 4 ticks are only 800 ms: the splash waits for the sixth (1200 ms).
        EXPECT_EQ(okAt, 3 - start);
        // Five ticks make exactly 1000 ms, which is not enough; more than a second must have
        // passed. Starting at -1 delays OK by one tick but not the closing, since here the time is
        // the later condition.
        EXPECT_EQ(closeAt, 6);
    }
    // Shown long before the main window: it closes at the fourth tick.
    TSplashTicks late;
    late.Shown();
    clock.AdvanceMs(3000);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(late.Tick().Close);
    EXPECT_TRUE(late.Tick().Close);
    TSplashTicks debug;
    debug.SplashTicks = -1;
    debug.Shown();
    clock.AdvanceMs(3000);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(debug.Tick().Close);
    EXPECT_TRUE(debug.Tick().Close);
    // The clock is a local of this test, so it must be unhooked before it goes out of scope.
    platform::SetClock(nullptr);
}

} // namespace
} // namespace ov
