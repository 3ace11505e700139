/*
 * Checks the logic behind a focuser window without any window: the functions that format
 * temperatures, log lines and preset menus, then TFocuserControl working on the simulated
 * focusers. The control reaches its focuser through the observatory facades and keeps its settings
 * in GlobalOptions, so tests act on the control and read the result from GlobalFocuser or the
 * options, or the other way round. Moves take place on a manual clock, which a test must advance
 * before it reads a position. The options, clock, UI services and facades are shared state that
 * the fixture sets up before each of its tests and takes down after it.
 */
#include "devicewindows/TFocuserControl.h"

#include "base/LineCodings.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TSimuCCD.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <memory>

namespace ov {
namespace focuser_control_test {

// 21:05 on 16 December 2026, local time.
constexpr double kEvening = 46372.0 + (21.0 * 60.0 + 5.0) / 1440.0;

// --- Texts ---

TEST(FocuserTexts, TemperatureSignedWithOneDecimalOrADashWhenThereIsNone)
{
    // Text and Known have different limits: 90.0 is still printed as a number but no longer counts
    // as a known temperature, while 90.5 is printed as a dash. Zero gets a plus sign, and -3.26 is
    // rounded to -3.3 rather than cut to -3.2.
    const struct
    {
        double Degrees;
        const char* Text;
        bool Known;
    } cases[] = {
        {12.34, "+12.3\u00b0", true}, {0.0, "+0.0\u00b0", true},   {-3.26, "-3.3\u00b0", true},
        {5.0, "+5.0\u00b0", true},    {89.9, "+89.9\u00b0", true}, {90.0, "+90.0\u00b0", false},
        {90.5, "-", false},           {99.0, "-", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Degrees);
        EXPECT_EQ(FocuserTemperatureText(c.Degrees), c.Text);
        EXPECT_EQ(FocuserTemperatureKnown(c.Degrees), c.Known);
    }
}

TEST(FocuserTexts, CompensationLogLines)
{
    // The time comes from the fraction of the day in kEvening: 21 x 60 + 5 = 1265 of 1440 minutes
    // gives 21:05. The whole days do not show in the line.
    const struct
    {
        double Temperature;
        // Without a value the line reports the start of the compensation. A value of 0 is still a
        // move and gives "Move +0", so 0 must not be used to mean "no steps".
        std::optional<int32_t> Steps;
        const char* Line;
    } cases[] = {
        {12.3, std::nullopt, "21:05  +12.3\u00b0  Start"},
        {12.9, 24, "21:05  +12.9\u00b0  Move +24"},
        {-1.5, -8, "21:05  -1.5\u00b0  Move -8"},
        {0.0, 0, "21:05  +0.0\u00b0  Move +0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompensationLogLine(kEvening, c.Temperature, c.Steps), c.Line);
}

// --- Presets ---

TEST(FocuserPresets, TheMenuShowsAtMostSixLinesOfTheCodedText)
{
    // Five presets, one below the limit of six, so the defaults appear in full.
    const std::vector<std::string> defaults = PresetMenuLines(DefaultFocuserPresets());
    EXPECT_EQ(defaults, (std::vector<std::string>{"3692  Red filter", "3697  Green filter",
                                                  "3704  Blue filter", "3610  Clear", "5000  Mid range"}));
    EXPECT_EQ(DefaultFocuserPresets(),
              "3692  Red filter`|3697  Green filter`|3704  Blue filter`|3610  Clear`|5000  Mid range");

    // A "`" directly followed by "|" is one line break, and either character alone is one too. Two
    // breaks in a row keep the empty line between them, a break at the very end adds no line, and
    // whatever follows the sixth line is dropped.
    const struct
    {
        const char* Text;
        std::vector<std::string> Lines;
    } cases[] = {
        {"", {}},
        {"100 a", {"100 a"}},
        {"1 a`|2 b`|3 c`|", {"1 a", "2 b", "3 c"}},
        {"1|2`3", {"1", "2", "3"}},
        {"1`|`|3", {"1", "", "3"}},
        {"1|2|3|4|5|6|7|8", {"1", "2", "3", "4", "5", "6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(PresetMenuLines(c.Text), c.Lines);
    }
}

TEST(FocuserPresets, ThePositionIsTheFirstNumberRounded)
{
    // The scan stops at the first number, so "Ha 6563 at 12" gives 6563. Halves go to the even
    // neighbour (40.5 to 40, 41.5 to 42), a comma works as the decimal sign (12,7 is 12.7 and
    // becomes 13), and a hyphen right before a digit is a minus even inside a word. A caption
    // without digits gives no value instead of 0, which would be a real position.
    const struct
    {
        const char* Caption;
        std::optional<int32_t> Position;
    } cases[] = {
        {"3697  Green filter", 3697},
        {"Ha 6563 at 12", 6563},
        {"-12.6 below", -13},
        {"+40.5 half", 40},
        {"41.5 half", 42},
        {"12,7 comma", 13},
        {"filter-5", -5},
        {"Clear", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        EXPECT_EQ(PresetPosition(c.Caption), c.Position);
    }
}

// --- The control over the focuser facades ---

class FocuserControl : public ::testing::Test
{
protected:
    // The control is a member with an initializer, so it already exists when this runs and before
    // the facades are created. That works only because it looks its focuser up when it is used,
    // not when it is built.
    void SetUp() override
    {
        ResetGlobalOptions();
        platform::SetClock(&clock);
        vcl::SetUiServices(&ui);
        ResetSimuCCDs(1);
        ResetObservatoryFacades();
        CreateObservatoryFacades();
        // The temperature the simulator starts from; the tests expect readings from 7.0 up to just
        // below 7.1.
        GlobalOptions.Debug.FocuserTemperature = 7.0;
    }
    void TearDown() override
    {
        // The control goes first because its destructor takes its callback off the focuser, which
        // it reaches through the facades removed in the next step.
        control.reset();
        ResetObservatoryFacades();
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }
    // Lets any move end and reads where the focuser stands.
    int32_t SettledPosition()
    {
        // The move runs on the manual clock. One minute is longer than the longest move in these
        // tests, so the position read next is the final one.
        clock.AdvanceMs(60000);
        return GlobalFocuser(1)->GetPosition();
    }

    platform::TManualClock clock{100000};
    vcl::TRecordingUiServices ui;
    std::unique_ptr<TFocuserControl> control = std::make_unique<TFocuserControl>(1);
};

TEST_F(FocuserControl, WithoutAFocuserNothingIsReadOrMoved)
{
    EXPECT_FALSE(control->Connected());
    EXPECT_EQ(control->Tick(TFocuserPage::Control), TFocuserTick{});
    EXPECT_EQ(control->Tick(TFocuserPage::Compensation), TFocuserTick{});
    EXPECT_EQ(control->TickCount, 0);
    // True although nothing moved: false is kept for a step of 0, on which the window is to beep.
    EXPECT_TRUE(control->Step(4, {10, 100, 1000}));
    control->MoveTo(500);
    EXPECT_EQ(control->CompensationButtons(), TCompensationButtons{});
    // False tells the caller that there was no connection to end.
    EXPECT_FALSE(control->Disconnect());
    // Without the camera window's facades the window reaches no focuser.
    ResetObservatoryFacades();
    EXPECT_EQ(control->Focuser(), nullptr);
    EXPECT_EQ(control->Connect(0, true), TFocuserConnect::Failed);
    EXPECT_TRUE(ui.Boxes.empty());
}

TEST_F(FocuserControl, TheLX200FocuserPointsToTheFocusWindowAndStaysDisconnected)
{
    GlobalOptions.Focuser.Protocol = 2;
    EXPECT_EQ(control->Connect(TFocuserControl::kLX200Model, false), TFocuserConnect::UseFocusWindow);
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Focuser");
    EXPECT_EQ(ui.Boxes[0].Text, "Control for the LX200 analogic focuser is available in the Focus Window.");
    EXPECT_FALSE(control->Connected());
    // Both options keep the values from before the call, although it asked for another model and
    // passed false for the chooser: a connect that only points elsewhere stores nothing.
    EXPECT_EQ(GlobalOptions.Focuser.Protocol, 2);
    EXPECT_TRUE(GlobalOptions.Focuser.AscomChooser);
}

TEST_F(FocuserControl, AConnectStoresTheModelAndCountsTicksAfresh)
{
    GlobalOptions.Focuser.Protocol = 2;
    // A leftover count would shift the odd and even ticks on which the temperature is read, so a
    // connect has to set it back to 0.
    control->TickCount = 7;
    EXPECT_EQ(control->Connect(0, false), TFocuserConnect::Connected);
    EXPECT_TRUE(GlobalFocuser(1)->IsSimulator());
    EXPECT_FALSE(GlobalFocuser(2)->IsConnected());
    EXPECT_EQ(GlobalOptions.Focuser.Protocol, 0);
    EXPECT_FALSE(GlobalOptions.Focuser.AscomChooser);
    EXPECT_EQ(control->TickCount, 0);
    EXPECT_TRUE(control->Disconnect());
    EXPECT_FALSE(control->Connected());
    EXPECT_FALSE(control->Disconnect());
}

TEST_F(FocuserControl, EachPageReadsOnlyItsOwnValue)
{
    ASSERT_EQ(control->Connect(0, true), TFocuserConnect::Connected);
    // The move goes straight to the focuser, past the control, so LastPosition can become 9000
    // only through a tick that reads it.
    GlobalFocuser(1)->GotoAbsolute(9000);
    clock.AdvanceMs(60000);

    EXPECT_EQ(control->Tick(TFocuserPage::Setup), TFocuserTick{});
    EXPECT_EQ(control->LastPosition, 0);
    EXPECT_EQ(control->TickCount, 0);

    // The Control page reads the position and leaves both the temperature and TickCount alone; the
    // count moves on the Compensation page only.
    EXPECT_EQ(control->Tick(TFocuserPage::Control), (TFocuserTick{true, false, false}));
    EXPECT_EQ(control->LastPosition, 9000);
    EXPECT_EQ(control->LastTemperature, 0.0);
    EXPECT_EQ(control->TickCount, 0);

    // The temperature on odd counts, once a second.
    const bool reads[] = {true, false, true, false, true};
    for (const bool read : reads) {
        // A mark outside the simulated range of 7.0 to 7.1: if it is still there after the tick,
        // no temperature was read.
        control->LastTemperature = -50.0;
        EXPECT_EQ(control->Tick(TFocuserPage::Compensation).Temperature, read);
        if (read) {
            EXPECT_GE(control->LastTemperature, 7.0);
            EXPECT_LT(control->LastTemperature, 7.1);
        } else {
            EXPECT_EQ(control->LastTemperature, -50.0);
        }
    }
    EXPECT_EQ(control->TickCount, 5);

    // A script switched a compensation: the next tick of that page says so
    // once.
    GlobalFocuser(1)->Refresh = true;
    EXPECT_FALSE(control->Tick(TFocuserPage::Control).RefreshCompensation);
    // The Control page must leave the flag standing, or the Compensation page would not learn of
    // the switch.
    EXPECT_TRUE(GlobalFocuser(1)->Refresh);
    // This is the sixth counted tick, an even one, so the temperature is not read along with the
    // refresh and only the last flag is set.
    EXPECT_EQ(control->Tick(TFocuserPage::Compensation), (TFocuserTick{false, false, true}));
    EXPECT_FALSE(GlobalFocuser(1)->Refresh);
    EXPECT_FALSE(control->Tick(TFocuserPage::Compensation).RefreshCompensation);
}

TEST_F(FocuserControl, StepButtonsMoveByTheirStepUpOrDown)
{
    ASSERT_EQ(control->Connect(0, true), TFocuserConnect::Connected);
    const std::array<int32_t, 3> steps{10, 100, 1000};
    // Tags 4 to 6 move up by the first to third step and tags 0 to 2 move down by them. From the
    // start at 10000 the positions are +10, +100, +1000, then -10, -100, -1000, which ends at
    // 10000 again.
    const struct
    {
        int32_t Tag;
        int32_t Position;
    } cases[] = {{4, 10010}, {5, 10110}, {6, 11110}, {0, 11100}, {1, 11000}, {2, 10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tag);
        EXPECT_TRUE(control->Step(c.Tag, steps));
        EXPECT_EQ(SettledPosition(), c.Position);
    }
    // A step of 0 asks for a beep and moves nothing.
    EXPECT_FALSE(control->Step(5, {10, 0, 1000}));
    EXPECT_EQ(SettledPosition(), 10000);
    control->MoveTo(7500);
    EXPECT_EQ(SettledPosition(), 7500);
    // The autofocus codes are no positions.
    control->MoveTo(99999);
    EXPECT_EQ(SettledPosition(), 7500);
}

TEST_F(FocuserControl, CompensationButtonsFollowTheSoftwareCompensation)
{
    // In the button sets below, the third flag is on while the software compensation is off, the
    // fourth and fifth while it runs. The first two stay off throughout, as the simulator has no
    // hardware compensation.
    ASSERT_EQ(control->Connect(0, true), TFocuserConnect::Connected);
    // The simulator offers no hardware compensation.
    EXPECT_EQ(control->CompensationButtons(), (TCompensationButtons{false, false, true, false, false}));
    control->SetHardwareCompensation(true);
    EXPECT_EQ(control->CompensationButtons(), (TCompensationButtons{false, false, true, false, false}));

    // Without a temperature the software compensation cannot start.
    control->LastTemperature = 99.0;
    EXPECT_FALSE(control->StartSoftwareCompensation());
    // 90.0 is the first value that counts as no temperature, so the start is refused here and
    // allowed at 89.9.
    control->LastTemperature = 90.0;
    EXPECT_FALSE(control->StartSoftwareCompensation());
    EXPECT_FALSE(GlobalFocuser(1)->SoftwareTempComp());

    control->LastTemperature = 89.9;
    EXPECT_TRUE(control->StartSoftwareCompensation());
    EXPECT_TRUE(GlobalFocuser(1)->SoftwareTempComp());
    EXPECT_EQ(control->CompensationButtons(), (TCompensationButtons{false, false, false, true, true}));
    control->StopSoftwareCompensation();
    EXPECT_FALSE(GlobalFocuser(1)->SoftwareTempComp());
    EXPECT_EQ(control->CompensationButtons(), (TCompensationButtons{false, false, true, false, false}));

    control->Disconnect();
    EXPECT_EQ(control->CompensationButtons(), TCompensationButtons{});
    // Nothing to switch without a driver.
    control->LastTemperature = 10.0;
    // As with Step, true only means that there is no complaint to show. False stands for an
    // unknown temperature, and 10.0 rules that out here.
    EXPECT_TRUE(control->StartSoftwareCompensation());
    EXPECT_FALSE(GlobalFocuser(1)->SoftwareTempComp());
}

TEST_F(FocuserControl, TheLogHearsTheCompensationOfItsOwnFocuserUntilItGoes)
{
    std::vector<std::pair<std::string, bool>> lines;
    auto second = std::make_unique<TFocuserControl>(2);
    // The second control logs with a "2 " in front. The exact line counts below show that it stays
    // silent while focuser 1 is compensated.
    second->AttachLog(
        [&lines](const std::string& line, bool replace) { lines.emplace_back("2 " + line, replace); });
    control->AttachLog(
        [&lines](const std::string& line, bool replace) { lines.emplace_back(line, replace); });
    ASSERT_EQ(control->Connect(0, true), TFocuserConnect::Connected);
    // No temperature has been read since the connect, so LastTemperature is still 0.0. That counts
    // as known and lets the compensation start.
    ASSERT_TRUE(control->StartSoftwareCompensation());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].second);
    const std::string start = lines[0].first;
    // The first five characters are the time of day. Cutting them off keeps the check independent
    // of the clock.
    EXPECT_EQ(start.substr(5),
              "  " + FocuserTemperatureText(GlobalFocuser(1)->ReferenceTemperature) + "  Start");

    // A move is reported with the new reference and the steps.
    GlobalFocuser(1)->ReferenceTemperature = 6.4;
    // The simulated 7.0 to 7.1 degrees lie at least 0.6 above the reference of 6.4, which is more
    // than this threshold, so the next compensation tick has to move.
    GlobalOptions.Focuser.TempCompThreshold = 0.5;
    clock.AdvanceMs(30000);
    GlobalFocuser(1)->SoftwareTempCompTick();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[1].second);
    const int32_t steps = GlobalFocuser(1)->LastCompensationSteps;
    // With the default slope of 40.5 steps per degree, a difference of 0.6 gives 24.3, hence at
    // least 24 whole steps. The upper end is left open because the simulated temperature varies a
    // little.
    EXPECT_GE(steps, 24);
    EXPECT_EQ(lines[1].first.substr(5), "  " +
                                            FocuserTemperatureText(GlobalFocuser(1)->ReferenceTemperature) +
                                            "  Move +" + std::to_string(steps));

    // Gone, it no longer hears anything.
    second.reset();
    control.reset();
    // The focusers outlive the controls. A callback left behind would call into a destroyed
    // control as soon as the compensation is switched on below.
    EXPECT_FALSE(GlobalFocuser(1)->OnCompensate);
    EXPECT_FALSE(GlobalFocuser(2)->OnCompensate);
    GlobalFocuser(1)->SetSoftwareTempComp(true);
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(FocuserControl, SettingsGoToTheirOwnFocusersOptions)
{
    TFocuserControl second(2);
    // In order: AutoFocusBacklash, AutoFocusInvertStep, Step1 to Step3, StepMove, TempCompSlope,
    // TempCompThreshold and TempCompSoftware. The initializer goes by position, so a field
    // inserted in the struct shifts these values.
    TFocuserSettings settings{false, true, 7, 70, 700, 1234, -12.5, 0.3, true};
    second.StoreSettings(settings);
    EXPECT_EQ(GlobalOptions.Focuser2.Step2, 70);
    EXPECT_EQ(GlobalOptions.Focuser2.StepMove, 1234);
    EXPECT_EQ(GlobalOptions.Focuser2.TempCompSlope, -12.5);
    EXPECT_TRUE(GlobalOptions.Focuser2.TempCompSoftware);
    EXPECT_FALSE(GlobalOptions.Focuser2.AutoFocusBacklash);
    const TFocuserSettings back = second.LoadSettings();
    EXPECT_EQ(back.Step1, 7);
    EXPECT_EQ(back.Step3, 700);
    EXPECT_EQ(back.TempCompThreshold, 0.3);
    EXPECT_TRUE(back.AutoFocusInvertStep);
    // Focuser 1 keeps its defaults.
    const TFocuserSettings first = control->LoadSettings();
    EXPECT_EQ(first.Step2, 100);
    EXPECT_EQ(first.StepMove, 2500);
    EXPECT_EQ(first.TempCompSlope, 40.5);
    EXPECT_TRUE(first.AutoFocusBacklash);
    EXPECT_FALSE(first.TempCompSoftware);
}

} // namespace focuser_control_test
} // namespace ov
