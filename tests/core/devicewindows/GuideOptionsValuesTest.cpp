/*
 * Checks the values behind the guide options dialog and their way to and from TGuideOptions.
 * GuideOptionsValues reads the options into dialog units and limits them, StoreGuideOptionsValues
 * limits them again and writes them back, and its last argument decides whether the second
 * calibration set is written too. The default buttons and the rules for which fields are active
 * work on the dialog values alone. The tests share no state: each makes its own options and
 * values.
 */
#include "devicewindows/GuideOptionsValues.h"

#include "base/options/TGuideOptions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov::test::guide_options_values {

// Every value of the dialog away from its default and from the options'
// defaults, the active-optics bridge too.
TGuideOptionsValues ChangedValues()
{
    // Each value lies inside its limits, so storing and reading back must return it unchanged. A
    // value outside them would be clamped and break the round trip.
    TGuideOptionsValues v;
    v.RA1 = 7.25;
    v.DE1 = 3.5;
    v.Angle1 = -123.5;
    v.InvX1 = true;
    v.InvY1 = true;
    v.RA2 = 12.5;
    v.DE2 = 0.75;
    v.Angle2 = 45.5;
    v.InvX2 = true;
    v.InvY2 = true;
    v.CalibrationPulse = 1200;
    v.CalibrateOnlyRA = true;
    v.CalibrationDeclination = 35;
    v.CalibrationSideOfPier = 2;
    v.StarLost = 9.5;
    v.MaxPulse = 4500;
    v.PauseAfterPulse = 250;
    v.BadSeeing = true;
    v.DualAxis = true;
    v.DeadBandRA = 0.42;
    v.CorrectionRAMode = 2;
    v.CorrectionRA = 75;
    v.InvertPierSideRA = true;
    v.DeadBandDE = 1.05;
    v.CorrectionDE = 110;
    v.Backlash = 1.3;
    v.AdaptiveBacklash = false;
    v.PulseNorth = false;
    v.PulseSouth = false;
    return v;
}

// The comparison walks the field tables through member pointers, so a new field is covered once it
// stands in one of the three tables. On a failure the control's name tells which field differs.
// Numbers are compared with a tolerance of a few last digits.
void ExpectSameValues(const TGuideOptionsValues& a, const TGuideOptionsValues& b)
{
    for (const TGuideNumberField& field : GuideNumberFields())
        EXPECT_DOUBLE_EQ(a.*field.Value, b.*field.Value) << field.Control;
    for (const TGuideFlagField& field : GuideFlagFields())
        EXPECT_EQ(a.*field.Value, b.*field.Value) << field.Control;
    for (const TGuideChoiceField& field : GuideChoiceFields())
        EXPECT_EQ(a.*field.Value, b.*field.Value) << field.Control;
}

TEST(GuideOptionsValues, ThePauseIsShownInMillisecondsAndStoredInSeconds)
{
    TGuideOptions options;
    TGuideOptionsValues values = GuideOptionsValues(options);
    // The default of 0.1 s, shown as 100 ms.
    EXPECT_EQ(values.PauseAfterPulse, 100.0);
    values.PauseAfterPulse = 250;
    StoreGuideOptionsValues(values, options, false);
    EXPECT_DOUBLE_EQ(options.PauseAfterPulse, 0.25);
    EXPECT_EQ(GuideOptionsValues(options).PauseAfterPulse, 250.0);
    // Shown rounded, halves to even.
    options.PauseAfterPulse = 0.0625;
    // 0.0625 s is 62.5 ms and goes down to the even 62, while 0.0635 s is 63.5 ms and goes up to
    // the even 64.
    EXPECT_EQ(GuideOptionsValues(options).PauseAfterPulse, 62.0);
    options.PauseAfterPulse = 0.0635;
    EXPECT_EQ(GuideOptionsValues(options).PauseAfterPulse, 64.0);
}

TEST(GuideOptionsValues, EveryControlReachesItsOption)
{
    TGuideOptions options;
    // With true as the last argument the second set (RA2, DE2, Angle2, InvX2, InvY2) is written as
    // well; with false those checks would see the defaults.
    StoreGuideOptionsValues(ChangedValues(), options, true);
    EXPECT_EQ(options.RA1, 7.25);
    EXPECT_EQ(options.DE1, 3.5);
    EXPECT_EQ(options.Angle1, -123.5);
    EXPECT_TRUE(options.InvX1 && options.InvY1);
    EXPECT_EQ(options.RA2, 12.5);
    EXPECT_EQ(options.DE2, 0.75);
    EXPECT_EQ(options.Angle2, 45.5);
    EXPECT_TRUE(options.InvX2 && options.InvY2);
    EXPECT_EQ(options.CalibrationPulseMilliSec, 1200);
    EXPECT_TRUE(options.CalibrateOnlyRA);
    EXPECT_EQ(options.CalibrationDeclination, 35.0);
    EXPECT_EQ(options.CalibrationSideOfPierIndex, 2);
    EXPECT_EQ(options.DontGuideMAX, 9.5);
    EXPECT_EQ(options.MaxPulseMilliSec, 4500);
    EXPECT_TRUE(options.BadSeeing && options.DualAxis);
    EXPECT_EQ(options.DontGuideRAMin, 0.42);
    EXPECT_EQ(options.CorrectionRAIndex, 2);
    EXPECT_EQ(options.CorrectionPercRA, 75.0);
    EXPECT_TRUE(options.InvertPierSideRA);
    EXPECT_EQ(options.DontGuideDEMin, 1.05);
    EXPECT_EQ(options.CorrectionPercDE, 110.0);
    EXPECT_EQ(options.BacklashTime, 1.3);
    // ChangedValues turned all three off, so a single one still on fails the check.
    EXPECT_FALSE(options.BackLastAdaptive || options.EnableDecNorth || options.EnableDecSouth);
    // And back: the dialog shows what it stored.
    ExpectSameValues(GuideOptionsValues(options), ChangedValues());
}

TEST(GuideOptionsValues, TheActiveOpticsBridgeIsStoredOnlyAfterAFileWasOpened)
{
    TGuideOptions options;
    TGuideOptionsValues values = GuideOptionsValues(options);
    values.RA2 = 20.0;
    values.DE2 = 21.0;
    values.Angle2 = 30.0;
    values.InvX2 = true;
    values.InvY2 = true;
    values.RA1 = 6.0;
    // RA1 belongs to the first set and is stored in any case. The second set, read below through
    // the Cal functions with true, keeps its defaults of 4.5, 4.5 and 0.
    StoreGuideOptionsValues(values, options, false);
    EXPECT_EQ(options.RA1, 6.0);
    EXPECT_EQ(options.CalRA(true), 4.5);
    EXPECT_EQ(options.CalDE(true), 4.5);
    EXPECT_EQ(options.CalAngle(true), 0.0);
    EXPECT_FALSE(options.CalInvX(true) || options.CalInvY(true));
    StoreGuideOptionsValues(values, options, true);
    EXPECT_EQ(options.CalRA(true), 20.0);
    EXPECT_EQ(options.CalDE(true), 21.0);
    EXPECT_EQ(options.CalAngle(true), 30.0);
    EXPECT_TRUE(options.CalInvX(true) && options.CalInvY(true));
}

TEST(GuideOptionsValues, ValuesAreLimitedAsTheEditsLimitThem)
{
    TGuideOptions options;
    options.RA1 = 80.0;
    options.DE1 = 0.01;
    options.CalibrationPulseMilliSec = 100;
    options.MaxPulseMilliSec = 9000;
    // The conversion comes before the limit: 5.0 s is 5000 ms, which is cut to 2000. Limiting the
    // seconds against a bound in milliseconds would let the value pass.
    options.PauseAfterPulse = 5.0;
    options.DontGuideRAMin = 0.01;
    options.DontGuideDEMin = 4.0;
    options.BacklashTime = 2.5;
    // Indexes are limited as well: 7 becomes the last choice, 2, and the -2 below becomes 0.
    options.CorrectionRAIndex = 7;
    options.CalibrationSideOfPierIndex = -2;
    const TGuideOptionsValues values = GuideOptionsValues(options);
    EXPECT_EQ(values.RA1, 50.0);
    EXPECT_EQ(values.DE1, 0.1);
    EXPECT_EQ(values.CalibrationPulse, 300.0);
    EXPECT_EQ(values.MaxPulse, 5000.0);
    EXPECT_EQ(values.PauseAfterPulse, 2000.0);
    EXPECT_EQ(values.DeadBandRA, 0.05);
    EXPECT_EQ(values.DeadBandDE, 3.0);
    EXPECT_EQ(values.Backlash, 1.9);
    EXPECT_EQ(values.CorrectionRAMode, 2);
    EXPECT_EQ(values.CalibrationSideOfPier, 0);
    // What "OK" stores is limited too, a value that is no number included.
    TGuideOptionsValues odd;
    // Comparisons with NaN are false, so a clamp built from comparisons alone would hand it on to
    // the options. It has to arrive as 0.5.
    odd.StarLost = std::nan("");
    odd.CorrectionDE = 500.0;
    StoreGuideOptionsValues(odd, options, false);
    EXPECT_EQ(options.DontGuideMAX, 0.5);
    EXPECT_EQ(options.CorrectionPercDE, 120.0);
}

TEST(GuideOptionsValues, DefaultButtonsSetTheirGroupOnly)
{
    // Starting with everything changed shows the reach of each button: after each of the first
    // two, a value of the next group is checked to be still the changed one.
    TGuideOptionsValues v = ChangedValues();
    v.OptionsDefaults();
    EXPECT_EQ(v.StarLost, 6.5);
    EXPECT_FALSE(v.DualAxis || v.BadSeeing);
    EXPECT_EQ(v.PauseAfterPulse, 100.0);
    EXPECT_EQ(v.MaxPulse, 3000.0);
    // Still the changed value: the dead band in RA waits for RADefaults.
    EXPECT_EQ(v.DeadBandRA, 0.42);
    v.RADefaults();
    EXPECT_EQ(v.DeadBandRA, 0.3);
    EXPECT_EQ(v.CorrectionRAMode, 0);
    EXPECT_EQ(v.CorrectionRA, 90.0);
    EXPECT_FALSE(v.InvertPierSideRA);
    EXPECT_EQ(v.DeadBandDE, 1.05);
    v.DECDefaults();
    EXPECT_EQ(v.DeadBandDE, 0.35);
    EXPECT_EQ(v.CorrectionDE, 90.0);
    EXPECT_EQ(v.Backlash, 0.4);
    EXPECT_TRUE(v.AdaptiveBacklash && v.PulseNorth && v.PulseSouth);
    // The calibration is no group with defaults.
    EXPECT_EQ(v.RA1, 7.25);
    EXPECT_EQ(v.CalibrationPulse, 1200.0);
}

TEST(GuideOptionsValues, ActiveFieldsFollowTheModes)
{
    struct TCase
    {
        int32_t Mode;
        bool Adaptive, Invert;
        bool CorrRA, CalibDec, Backlash, SidePier;
    };
    // Modes 1 and 2 open the RA correction and mode 2 alone also opens the declination. The
    // backlash field is open while the adaptive backlash is off, and the side of pier while the RA
    // inversion is on.
    const TCase cases[] = {
        {0, true, false, false, false, false, false},
        {1, true, false, true, false, false, false},
        {2, true, false, true, true, false, false},
        {0, false, true, false, false, true, true},
    };
    for (const TCase& c : cases) {
        TGuideOptionsValues v;
        v.CorrectionRAMode = c.Mode;
        v.AdaptiveBacklash = c.Adaptive;
        v.InvertPierSideRA = c.Invert;
        const TGuideActiveFields active = GuideActiveFields(v);
        EXPECT_EQ(active.CorrectionRA, c.CorrRA) << c.Mode;
        EXPECT_EQ(active.CalibrationDeclination, c.CalibDec) << c.Mode;
        EXPECT_EQ(active.Backlash, c.Backlash) << c.Mode;
        EXPECT_EQ(active.CalibrationSideOfPier, c.SidePier) << c.Mode;
    }
}

} // namespace ov::test::guide_options_values
