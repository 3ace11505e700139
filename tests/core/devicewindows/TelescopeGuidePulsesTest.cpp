/*
 * Drives the right ascension and declination guide pulse functions with pixel errors and compares
 * the mount calls and waits that come back. A table supplies most cases: each one adjusts default
 * options, then feeds its errors in order through one set of buffers, star-lost flags and last
 * declination pulse, so a later step depends on the earlier ones. Two further tests look at that
 * carried state directly, since the calls alone do not show it.
 */
#include "devicewindows/TelescopeGuidePulses.h"

#include "base/options/TGuideOptions.h"
#include "core/support/RecordingTelescope.h"
#include "devices/TQBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ov::test::telescope_guide_pulses {

// One guide correction and what it must send: the driver's line ("" for no
// pulse) and the wait.
struct TPulseStep
{
    // Anything other than 'R' is run as a declination step, and Dec is then ignored.
    char Axis; // 'R' or 'D'
    double Error;
    double Dec;
    std::string Call;
    // Milliseconds: the pulse plus the 100 ms pause, so a 198 ms pulse gives 298. It is 0 when
    // nothing is sent.
    int32_t Wait;
};

// Steps share state within a case and not between cases, so their order matters and a case can be
// added anywhere in the table.
struct TPulseCase
{
    const char* Name;
    // May be nullptr, which leaves the options at their defaults.
    std::function<void(TGuideOptions&)> Setup;
    // Applies to each step of the case. With BadSeeing set it turns the smoothing off: an error of
    // 0.6 after 0.25 then gives Round(600 x 0.89 / 4.5) = 119 instead of the blended 96.
    bool CameraWaiting;
    std::vector<TPulseStep> Steps;
};

// The defaults: RA and DE rates 4.5 px/s, gain 0.89 (RA) and 90/102 (Dec),
// dead bands 0.3 and 0.35, pause 0.1 s, adaptive backlash, limit 3000 ms.
const std::vector<TPulseCase>& PulseCases()
{
    // With the defaults one pixel in RA gives Round(1000 x 0.89 / 4.5) = 198 ms, and in Dec
    // Round(1000 x 90 / 102 / 4.5) = 196 ms. The sign of the error picks the direction, not the
    // length.
    static const std::vector<TPulseCase> cases = {
        {"one pixel west", nullptr, false, {{'R', 1.0, 0.0, "MoveWest 198 pulse", 298}}},
        {"negative error east", nullptr, false, {{'R', -1.0, 0.0, "MoveEast 198 pulse", 298}}},
        {"inside the dead band", nullptr, false, {{'R', -0.25, 0.0, "", 0}}},
        {"bad seeing smooths with the last error",
         [](TGuideOptions& o) { o.BadSeeing = true; },
         false,
         // w = (0.25 + 2 x 0.6) / 3 = 0.483: Round(483.3 x 0.89 / 4.5) = 96.
         {{'R', 0.25, 0.0, "", 0},
          {'R', 0.6, 0.0, "MoveWest 96 pulse", 196},
          // After a pulse the buffer holds 0: w = 2e / 3.
          {'R', 0.6, 0.0, "MoveWest 79 pulse", 179}}},
        {"bad seeing while the camera waits does not smooth",
         [](TGuideOptions& o) { o.BadSeeing = true; },
         true,
         {{'R', 0.25, 0.0, "", 0}, {'R', 0.6, 0.0, "MoveWest 119 pulse", 219}}},
        {"user percentage with the declination factor",
         [](TGuideOptions& o) {
             // Index 2 applies the user percentage together with the declination factor. The
             // cosine is even, so +60 and -60 degrees must give the same pulse.
             o.CorrectionRAIndex = 2;
             o.CorrectionPercRA = 90.0;
         },
         false,
         // cos 0 / cos 60 = 2: Round(1000 x 2 x 0.9 / 4.5) = 400.
         {{'R', 1.0, 60.0, "MoveWest 400 pulse", 500}, {'R', 1.0, -60.0, "MoveWest 400 pulse", 500}}},
        {"user percentage without the factor",
         [](TGuideOptions& o) {
             // Index 1 applies the percentage alone: Round(1000 x 0.9 / 4.5) = 200, although the
             // step is at 60 degrees.
             o.CorrectionRAIndex = 1;
             o.CorrectionPercRA = 90.0;
         },
         false,
         {{'R', 1.0, 60.0, "MoveWest 200 pulse", 300}}},
        {"corrections below 5 ms are not sent",
         [](TGuideOptions& o) { o.SetCalRA(200.0, false); },
         false,
         // Round(500 x 0.89 / 200) = 2.
         {{'R', 0.5, 0.0, "", 0}}},
        {"the pulse limit",
         [](TGuideOptions& o) {
             o.CorrectionRAIndex = 1;
             o.CorrectionPercRA = 100.0;
             // At 1 px/s the 5 px error asks for 5000 ms, which is cut to 3000. The wait follows
             // the cut pulse, hence 3100.
             o.SetCalRA(1.0, false);
         },
         false,
         {{'R', 5.0, 0.0, "MoveWest 3000 pulse", 3100}}},
        {"star lost, then found again",
         nullptr,
         false,
         {{'R', 7.0, 0.0, "", 0}, {'R', 1.0, 0.0, "MoveWest 198 pulse", 298}}},
        {"dec north and south", nullptr, false, {{'D', 1.0, 0.0, "MoveNorth 196 pulse", 296}}},
        {"dec backlash on the reversal only",
         [](TGuideOptions& o) { o.CorrectionPercDE = 102.0; },
         false,
         // Backlash Round(0.35 / 2 x 1000 / 4.5) = 39.
         {{'D', 1.35, 0.0, "MoveNorth 300 pulse", 400},
          {'D', 0.9, 0.0, "MoveNorth 200 pulse", 300},
          {'D', -0.675, 0.0, "MoveSouth 189 pulse", 289},
          {'D', -0.675, 0.0, "MoveSouth 150 pulse", 250},
          {'D', 0.9, 0.0, "MoveNorth 239 pulse", 339}}},
        {"dec fixed backlash time",
         [](TGuideOptions& o) {
             // 102 percent makes the Dec gain exactly 1, so 0.9 px is a plain 200 ms and whatever
             // exceeds that is backlash.
             o.CorrectionPercDE = 102.0;
             // The reversal now adds a fixed 400 ms, 200 + 400 = 600, in place of the 39 ms
             // derived from the dead band.
             o.BackLastAdaptive = false;
         },
         false,
         {{'D', 0.9, 0.0, "MoveNorth 200 pulse", 300}, {'D', -0.9, 0.0, "MoveSouth 600 pulse", 700}}},
        {"dec backlash counts inside the limit",
         [](TGuideOptions& o) {
             o.CorrectionPercDE = 102.0;
             // At 1 px/s one pixel is 1000 ms, so 2.99 px gives 2990 and leaves just 10 ms of room
             // for backlash below the limit.
             o.SetCalDE(1.0, false);
             o.DontGuideMAX = 10.0;
         },
         false,
         // Backlash Round(0.35 / 2 x 1000 / 1) = 175; 2990 + 175 clamped.
         {{'D', 1.0, 0.0, "MoveNorth 1000 pulse", 1100}, {'D', -2.99, 0.0, "MoveSouth 3000 pulse", 3100}}},
        {"dec pulses whose product overflows 32 bits keep their direction",
         [](TGuideOptions& o) {
             o.CorrectionPercDE = 102.0;
             // Each pulse is 50000 ms, and 50000 x 50000 = 2.5e9 exceeds the int32_t maximum of
             // 2147483647. A wrapped product would be negative and look like a reversal, adding
             // 175 ms of backlash to the second pulse.
             o.SetCalDE(1.0, false);
             o.DontGuideMAX = 100.0;
             // Lifted above 50000 so that the limit does not hide the length being checked.
             o.MaxPulseMilliSec = 100000;
         },
         false,
         {{'D', 50.0, 0.0, "MoveNorth 50000 pulse", 50100},
          {'D', 50.0, 0.0, "MoveNorth 50000 pulse", 50100}}},
    };
    return cases;
}

TEST(TelescopeGuidePulses, PulseTable)
{
    for (const TPulseCase& c : PulseCases()) {
        SCOPED_TRACE(c.Name);
        TGuideOptions options;
        if (c.Setup) c.Setup(options);
        TRecordingTelescope driver;
        TQBuffer raBuffer;
        TQBuffer decBuffer;
        raBuffer.SetSize(2, 0.0);
        decBuffer.SetSize(2, 0.0);
        bool starLostRA = false;
        bool starLostDec = false;
        // Zero means no earlier pulse, so the first declination step of a case gets no backlash.
        int32_t lastDecPulse = 0;
        for (size_t i = 0; i < c.Steps.size(); ++i) {
            const TPulseStep& step = c.Steps[i];
            SCOPED_TRACE(i);
            driver.Calls.clear();
            // A value no step expects, so a call that leaves the wait unset fails even where 0 is
            // due.
            int32_t wait = -1;
            const bool sent = step.Axis == 'R' ? GuidePulseRA(driver, options, c.CameraWaiting, raBuffer,
                                                              starLostRA, step.Error, step.Dec, wait)
                                               : GuidePulseDec(driver, options, c.CameraWaiting, decBuffer,
                                                               starLostDec, lastDecPulse, step.Error, wait);
            EXPECT_EQ(sent, !step.Call.empty());
            EXPECT_EQ(wait, step.Wait);
            const std::vector<std::string> expected =
                step.Call.empty() ? std::vector<std::string>{} : std::vector<std::string>{step.Call};
            EXPECT_EQ(driver.Calls, expected);
            // The guide flag must be down again after each step, sent or not, or later ordinary
            // moves would still be marked as guide pulses.
            EXPECT_FALSE(driver.GuidePulse);
        }
    }
}

TEST(TelescopeGuidePulses, StarLostKeepsTheBufferAndClearsOnlyPastTheDeadBand)
{
    TGuideOptions options;
    TRecordingTelescope driver;
    TQBuffer buffer;
    buffer.SetSize(2, 0.0);
    // A recognisable value in the first cell shows whether a lost-star error gets stored: -6.6
    // must reach neither cell.
    buffer.Add(0.2);
    bool starLost = false;
    int32_t wait = 0;
    EXPECT_FALSE(GuidePulseRA(driver, options, false, buffer, starLost, -6.6, 0.0, wait));
    EXPECT_TRUE(starLost);
    EXPECT_DOUBLE_EQ(buffer.Cell(0), 0.2);
    EXPECT_DOUBLE_EQ(buffer.Cell(1), 0.0);
    // Inside the dead band: buffered, the flag stays.
    EXPECT_FALSE(GuidePulseRA(driver, options, false, buffer, starLost, -0.25, 0.0, wait));
    EXPECT_TRUE(starLost);
    EXPECT_DOUBLE_EQ(buffer.Cell(1), -0.25);
    // Past the dead band but too small to send: the flag clears, the error stays.
    options.SetCalRA(500.0, false);
    // Round(500 x 0.89 / 500) = 1 ms, below the 5 ms minimum, so no call goes out even though 0.5
    // is past the 0.3 dead band.
    EXPECT_FALSE(GuidePulseRA(driver, options, false, buffer, starLost, 0.5, 0.0, wait));
    EXPECT_FALSE(starLost);
    EXPECT_TRUE(driver.Calls.empty());
    EXPECT_DOUBLE_EQ(buffer.WeightedLastTwo(), 0.5);
}

// The stored pulse is what the next one is compared with to detect a reversal. A second pulse in
// the same direction, 200 ms here, must leave the stored 300 alone.
TEST(TelescopeGuidePulses, LastDecPulseKeepsTheFirstOfARun)
{
    TGuideOptions options;
    options.CorrectionPercDE = 102.0;
    TRecordingTelescope driver;
    TQBuffer buffer;
    buffer.SetSize(2, 0.0);
    bool starLost = false;
    int32_t last = 0;
    int32_t wait = 0;
    ASSERT_TRUE(GuidePulseDec(driver, options, false, buffer, starLost, last, 1.35, wait));
    EXPECT_EQ(last, 300);
    ASSERT_TRUE(GuidePulseDec(driver, options, false, buffer, starLost, last, 0.9, wait));
    EXPECT_EQ(last, 300);
    ASSERT_TRUE(GuidePulseDec(driver, options, false, buffer, starLost, last, -0.675, wait));
    // The sign carries the direction, south being negative. The size is the bare 150 ms, without
    // the 39 ms of backlash that the reversal adds to the pulse sent.
    EXPECT_EQ(last, -150);
}

} // namespace ov::test::telescope_guide_pulses
