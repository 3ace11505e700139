// The full-frame autoguider against a recording mount: the guider
// simulator gives the frames, the mount only writes down the pulses. The
// reference and its exposure, camera failures, the choice of pulses, the
// settle state, dithering, the reference refresh and the texts.
#include "core/support/RecordingScriptWindow.h"
#include "devicewindows/TAutoguideEngine.h"

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "core/support/AutoguideEngineFixture.h"
#include "core/support/RecordingTelescope.h"
#include "devices/CameraPluginNames.h"
#include "devices/DeviceLog.h"
#include "devices/DitherGenerator.h"
#include "devices/TACamera.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeProtocols.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/Clock.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ov::test::autoguide_engine {

// These are pure functions, so no engine or camera is needed. The same option record ff serves the
// exposure checks at the top and the dark-frame texts at the end.
TEST(AutoguideFrameTexts, ExposureAdjustmentAndTexts)
{
    TGuideFFOptions ff;
    ff.ExpoMin = 0.2;
    ff.ExpoMax = 5.0;
    // Below PSNROpt the exposure grows, above PSNRMax it shrinks, by a factor of ten for each 14
    // dB in both directions. The result is then held between ExpoMin and ExpoMax.
    ff.PSNROpt = 40.0;
    ff.PSNRMax = 48.0;
    double e = 1.0;
    // 14 dB short of the optimum: ten times longer, and 0.1 s more.
    EXPECT_TRUE(AdjustGuideExposure(ff, 26.0, e));
    // 1.0 s times ten plus 0.1 s would be 10.1 s, so the upper limit of 5.0 s is what comes back.
    // The next case, 0.3 s, gives 3.1 s and shows the formula without the limit.
    EXPECT_DOUBLE_EQ(e, 5.0);
    e = 0.3;
    EXPECT_TRUE(AdjustGuideExposure(ff, 26.0, e));
    EXPECT_DOUBLE_EQ(e, 3.1);
    // 14 dB above the maximum: ten times shorter, within the limits.
    e = 4.0;
    EXPECT_TRUE(AdjustGuideExposure(ff, 62.0, e));
    // Shortening has no 0.1 s added: (62 - 48) / 14 is one decade, and 4.0 s becomes exactly 0.4
    // s.
    EXPECT_DOUBLE_EQ(e, 0.4);
    e = 4.0;
    EXPECT_TRUE(AdjustGuideExposure(ff, 200.0, e));
    // 152 dB above the maximum is nearly eleven decades, so the lower limit decides and the result
    // is ExpoMin.
    EXPECT_DOUBLE_EQ(e, 0.2);
    // Between the optimum and the maximum nothing changes.
    e = 2.0;
    // The return value tells the caller whether a new exposure is wanted. Here it is false and e
    // must keep its value to the bit, hence the exact comparison.
    EXPECT_FALSE(AdjustGuideExposure(ff, 44.0, e));
    EXPECT_EQ(e, 2.0);

    // The counter is padded to five digits, and a longer number keeps all of its digits. A slash
    // is put after the folder only when the folder does not already end in one.
    EXPECT_EQ(GuideFrameFileName("/tmp/guide", "251216_031500_", 7), "/tmp/guide/251216_031500_00007.fit");
    EXPECT_EQ(GuideFrameFileName("/tmp/guide/", "p_", 123456), "/tmp/guide/p_123456.fit");
    // 2025-12-16 03:15:09 local.
    EXPECT_EQ(GuideFramePrefix(46007.0 + (3 * 3600 + 15 * 60 + 9) / 86400.0), "251216_031509_");
    // Both arguments are milliseconds, the present time first and the deadline second. 42.4 s left
    // shows as 42. The text is empty when 99.6 s are left, which would round to three digits, and
    // also when the deadline has passed.
    EXPECT_EQ(SettleCountdown(1000.0, 1000.0 + 42400.0), " 42");
    EXPECT_EQ(SettleCountdown(1000.0, 1000.0 + 99600.0), "");
    EXPECT_EQ(SettleCountdown(1000.0, 900.0), "");
    // Zero carries a plus sign too, so the text has the same width for small offsets of either
    // sign.
    EXPECT_EQ(SlitOffsetText(0.0), "+0.0");
    EXPECT_EQ(SlitOffsetText(-1.5), "-1.5");

    TGuideOptions guide;
    int32_t x = 0;
    int32_t y = 0;
    // Without an error the point lies in the middle of the 72 pixel target, at 72 / 2 = 36 on both
    // axes.
    GuideTargetPoint(guide, 0.0, 0.0, 72, x, y);
    EXPECT_EQ(x, 36);
    EXPECT_EQ(y, 36);
    // The dead band's edge lies a quarter of the target from its middle.
    GuideTargetPoint(guide, guide.DontGuideRAMin, -guide.DontGuideDEMin, 72, x, y);
    // A quarter of 72 is 18. The RA error sits on the positive edge of its dead band and gives 36
    // + 18 = 54, the Dec error on the negative edge and gives 36 - 18 = 18.
    EXPECT_EQ(x, 54);
    EXPECT_EQ(y, 18);

    std::string dark;
    std::string hot;
    ff.DarkMethodIndex = 2;
    // The first argument decides whether a dark is named at all: with false the line reads NONE
    // although DarkMethodIndex still says 2. The hot pixel line depends on its own switch and is
    // an empty string while that is off.
    GuideDarkLines(true, ff, dark, hot);
    EXPECT_EQ(dark, "Dark frame:  Defect map");
    EXPECT_EQ(hot, "");
    ff.DarkHotPixelsEnabled = true;
    ff.DarkHotPixelsValue = 42.5;
    GuideDarkLines(false, ff, dark, hot);
    EXPECT_EQ(dark, "Dark frame:  NONE");
    // The value is shown as a whole number, and 42.5 must come out as 42, not 43.
    EXPECT_EQ(hot, "Hot pixels correction = 42");
}

// A 40 x 30 frame of sky 1000 with one bright pixel at (5, 7) and, with
// Hot, the hot pixel (20, 20) a dark of the same sensor also shows.
std::unique_ptr<TAImage> TestFrame(bool hot)
{
    auto frame = std::make_unique<TAImage>();
    frame->Resize(40, 30, false);
    frame->Fill(1000.0f);
    frame->Main->SetPixel(5, 7, 9000.0f);
    if (hot) frame->Main->SetPixel(20, 20, 5000.0f);
    return frame;
}

// One settings object goes through all the steps, so each step switches its own option off again
// before the next one. Otherwise a mirrored or binned frame would no longer match the pixel
// positions checked further down.
TEST(AutoguideFramePreparation, MirrorsBinsAndSubtractsTheDarkKeepingTheSky)
{
    TGuideFrameSettings settings;
    settings.DarkMethod = 1;
    // Mirrored both ways.
    std::unique_ptr<TAImage> frame = TestFrame(false);
    settings.MirrorX = true;
    settings.MirrorY = true;
    PrepareGuideFrame(*frame, nullptr, settings);
    // In a 40 x 30 frame the last column is 39 and the last row 29, so the pixel at (5, 7) lands
    // at (39 - 5, 29 - 7) = (34, 22).
    EXPECT_EQ(frame->Main->GetPixel(34, 22), 9000.0f);
    settings.MirrorX = settings.MirrorY = false;
    // Binned 2 x 2: half the sides.
    frame = TestFrame(false);
    settings.SoftBinning = true;
    PrepareGuideFrame(*frame, nullptr, settings);
    EXPECT_TRUE(frame->HasSize(20, 15));
    settings.SoftBinning = false;
    // A constant dark takes the hot pixel away and the sky stays where it was.
    auto dark = std::make_unique<TAImage>();
    dark->Resize(40, 30, false);
    dark->Fill(300.0f);
    // The hot pixel stands 4000 above the dark's own level of 300, just as it stands 4000 above
    // the sky of 1000 in the frame. Subtracting the dark and giving its level back leaves 5000 -
    // 4300 + 300 = 1000 there, and 1000 - 300 + 300 = 1000 in the sky.
    dark->Main->SetPixel(20, 20, 4300.0f);
    frame = TestFrame(true);
    const TGuideLevels levels = PrepareGuideFrame(*frame, dark.get(), settings);
    EXPECT_NEAR(frame->Main->GetPixel(20, 20), 1000.0f, 1.0f);
    EXPECT_NEAR(frame->Main->GetPixel(0, 0), 1000.0f, 1.0f);
    // The star is not in the dark, so it has to keep its full height of 9000. This tells a true
    // subtraction from a filter that flattens every bright pixel.
    EXPECT_NEAR(frame->Main->GetPixel(5, 7), 9000.0f, 1.0f);
    EXPECT_NEAR(levels.Black, 1000.0, 1.0);
    // Not while darks are taken, nor of another size, nor "Disabled".
    for (const int32_t method : {1, 3}) {
        for (const bool useDark : {false, true}) {
            // Method 1 with UseDark on is the one combination of the four that does subtract, and
            // it was checked above. The other three must leave the hot pixel at 5000.
            if (method == 1 && useDark) continue;
            frame = TestFrame(true);
            settings.DarkMethod = method;
            settings.UseDark = useDark;
            PrepareGuideFrame(*frame, dark.get(), settings);
            EXPECT_EQ(frame->Main->GetPixel(20, 20), 5000.0f);
        }
    }
    settings.DarkMethod = 1;
    settings.UseDark = true;
    // Only the width differs now, the height still fits. Method and UseDark are set back to the
    // working pair first, so that the size alone can be the reason for leaving the frame as it is.
    dark->Resize(20, 30, false);
    frame = TestFrame(true);
    PrepareGuideFrame(*frame, dark.get(), settings);
    EXPECT_EQ(frame->Main->GetPixel(20, 20), 5000.0f);
    // A frame without light shows with the levels 0 and 3.
    frame->Fill(0.0f);
    const TGuideLevels dim = PrepareGuideFrame(*frame, nullptr, settings);
    EXPECT_EQ(dim.Black, 0.0);
    EXPECT_EQ(dim.White, 3.0);
}

TEST_F(AutoguideEngine, StartsOnlyWhenStoppedWithAConnectedMount)
{
    ASSERT_TRUE(engine_.StartGuide());
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStarting);
    // Step 1000 stands for waiting for the reference frame. It moves to 1001 once a reference is
    // accepted and goes back to 0 on a stop, and other tests here rely on these numbers.
    EXPECT_EQ(engine_.GuideRun.Step, 1000);
    EXPECT_EQ(engine_.Log.front(), "Guide:  2.0 s  (0.2 - 5.0)");
    EXPECT_TRUE(engine_.SettleCountdownText().empty());
    EXPECT_FALSE(engine_.StartGuide() && engine_.State == IFormGUIAutoguide::RunGuiding);
    engine_.Stop();
    EXPECT_EQ(engine_.Log.back(), "Stopped");
    EXPECT_EQ(engine_.GuideRun.Step, 0);
    scope_.Disconnect();
    EXPECT_FALSE(engine_.StartGuide());
    // A restart that cannot run leaves the window stopped.
    engine_.RequestRestart();
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStarting);
    EXPECT_TRUE(engine_.RunPostedMessages());
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStopped);
}

TEST_F(AutoguideEngine, FirstReferenceBelowTheOptimumLengthensTheExposureOnce)
{
    // The optimum is raised above what the simulated stars reach in 0.5 s, so the first reference
    // must ask for a longer exposure.
    GlobalOptions.GuideFF.PSNROpt = 50.0;
    GlobalOptions.GuideFF.PSNRMax = 60.0;
    GlobalOptions.GuideFF.ExpoInit = 0.5;
    ASSERT_TRUE(engine_.StartGuide());
    ASSERT_TRUE(RunFrames(1));
    ASSERT_GT(engine_.Reference.Count(), 0);
    const double p = engine_.Reference.Items()[0].SN;
    ASSERT_LT(p, 50.0);
    // This is the rule of AdjustGuideExposure written out. For example, a ratio of 43 gives 0.5 *
    // 10^0.5 + 0.1 = 1.68 s, and one of 36 gives 5.1 s, which the limit cuts to 5.0 s.
    const double expected = std::clamp(0.5 * std::pow(10.0, (50.0 - p) / 14.0) + 0.1, 0.2, 5.0);
    EXPECT_NEAR(engine_.GuideRun.Exposure, expected, 1e-12);
    EXPECT_EQ(engine_.Log.back(), vcl::Format("Change exposure: %4.1f s", {expected}));
    // The next frame is taken again as the reference, at the new length.
    EXPECT_EQ(engine_.GuideRun.Step, 1000);
    // The camera receives the time in whole milliseconds, so the comparison allows a difference of
    // just over one.
    EXPECT_NEAR(SimuGuider().ExposureTime, RoundClamped(expected * 1000.0) / 1000.0, 0.0011);
    ASSERT_TRUE(RunFrames(1));
    // The second frame is accepted as the reference whatever its ratio to the optimum, and the
    // exposure stays. Without this the start could go on adjusting and not reach guiding.
    EXPECT_EQ(engine_.GuideRun.Step, 1001);
    EXPECT_NEAR(engine_.GuideRun.Exposure, expected, 1e-12);
    for (const TStarItem& s : engine_.Reference.Items())
        EXPECT_GE(s.SN, GlobalOptions.GuideFF.PSNRMin);
}

TEST_F(AutoguideEngine, AClampThatGivesBackTheOldExposureStillCountsAsAChange)
{
    GlobalOptions.GuideFF.PSNROpt = 50.0;
    GlobalOptions.GuideFF.PSNRMax = 60.0;
    // The upper limit is set equal to the starting exposure of 2.0 s. The lengthened time is cut
    // back to the same 2.0 s, yet the change is logged and the reference is taken again, because
    // the decision rests on the signal and not on comparing the two times.
    GlobalOptions.GuideFF.ExpoMax = 2.0;
    ASSERT_TRUE(engine_.StartGuide());
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(engine_.GuideRun.Exposure, 2.0);
    EXPECT_EQ(engine_.Log.back(), "Change exposure:  2.0 s");
    EXPECT_EQ(engine_.GuideRun.Step, 1000);
}

TEST_F(AutoguideEngine, AReferenceWithoutStarsStopsAndLetsSequencesGoOn)
{
    GlobalOptions.Debug.CameraDimming = 0.0;
    ASSERT_TRUE(engine_.StartGuide());
    ASSERT_TRUE(RunFrames(2));
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStopped);
    EXPECT_TRUE(engine_.NoStarsStop);
    EXPECT_EQ(engine_.Log.back(), "No stars found");
    // The stop leaves a settle deadline 5 s ahead of the test clock, which a waiting sequence can
    // run out instead of hanging on a guider that has no stars.
    EXPECT_EQ(engine_.SettleDeadline, clock_.MsClock() + 5000.0);
    // No further exposure.
    EXPECT_FALSE(RunFrames(1));
}

TEST_F(AutoguideEngine, FourCameraFailuresAreBridgedTheFifthStops)
{
    ASSERT_TRUE(engine_.StartGuide());
    // The engine has to be guiding before the errors begin, since a failure without a reference is
    // not bridged.
    ASSERT_TRUE(RunFrames(3));
    ASSERT_EQ(engine_.State, IFormGUIAutoguide::RunGuiding);
    // The switch acts where an exposure is started, so it cannot touch the frame that is already
    // under way. That is why one more good frame follows before the failures are counted.
    GlobalOptions.Debug.CameraErrorStartExpo = true;
    // The exposure already running arrives whole.
    ASSERT_TRUE(RunFrames(1));
    ASSERT_EQ(engine_.GuideRun.ErrorCount, 0);
    for (int32_t failure = 1; failure <= 4; ++failure) {
        ASSERT_TRUE(RunFrames(1)) << failure;
        EXPECT_EQ(engine_.GuideRun.ErrorCount, failure);
        EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunGuiding);
        // A failed frame empties the current star list, so that no correction can be worked out
        // from the stars of the frame before it.
        EXPECT_EQ(engine_.Current.Count(), 0);
    }
    EXPECT_TRUE(Logged("Camera error!"));
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStopped);
    EXPECT_EQ(engine_.GuideRun.Step, 0);
    EXPECT_FALSE(engine_.TimerEnabled());
}

TEST_F(AutoguideEngine, AFailureBeforeTheReferenceStopsAtOnce)
{
    // Set before the start, so that the very first exposure fails. There is no reference to go on
    // guiding with, and the tolerance for four failures does not apply.
    GlobalOptions.Debug.CameraErrorStartExpo = true;
    ASSERT_TRUE(engine_.StartGuide());
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStopped);
    EXPECT_EQ(engine_.Log.back(), "Stopped");
}

TEST_F(AutoguideEngine, PulsesFollowTheAxesAndTheirSwitches)
{
    GlobalOptions.Guide.CorrectionRAIndex = 1;
    // Dec larger: only Dec, unless both axes are guided.
    engine_.Correct(1.0, 2.0);
    EXPECT_EQ(Pulses(), std::vector<std::string>{"MoveNorth"});
    GlobalOptions.Guide.DualAxis = true;
    engine_.Correct(-1.0, -2.0);
    EXPECT_EQ(Pulses(), (std::vector<std::string>{"MoveEast", "MoveSouth"}));
    GlobalOptions.Guide.DualAxis = false;
    // Equal errors send nothing.
    engine_.Correct(1.0, 1.0);
    EXPECT_TRUE(Pulses().empty());
    // North pulses switched off: a positive Dec error goes nowhere, and RA
    // becomes the larger.
    GlobalOptions.Guide.EnableDecNorth = false;
    engine_.Correct(1.0, 2.0);
    EXPECT_EQ(Pulses(), std::vector<std::string>{"MoveWest"});
    // The blocked Dec error counts as zero and RA has no error either, so there is nothing left to
    // correct.
    engine_.Correct(0.0, 2.0);
    EXPECT_TRUE(Pulses().empty());
    // The calibration's inversions turn the pulses round.
    GlobalOptions.Guide.EnableDecNorth = true;
    // InvX1 turns RA round and InvY1 Dec. Two corrections, each with another axis in the lead, are
    // read back together: 2.0 in RA now goes east and 2.0 in Dec south.
    GlobalOptions.Guide.InvX1 = true;
    GlobalOptions.Guide.InvY1 = true;
    engine_.Correct(2.0, 0.5);
    engine_.Correct(0.5, 2.0);
    EXPECT_EQ(Pulses(), (std::vector<std::string>{"MoveEast", "MoveSouth"}));
}

TEST_F(AutoguideEngine, OtherSideOfThePierInvertsRA)
{
    GlobalOptions.Guide.InvertPierSideRA = true;
    // The calibration was made on side 1. With the mount on side 2 the same RA error of 2.0 goes
    // east, and back on side 1 it goes west again.
    GlobalOptions.Guide.CalibrationSideOfPierIndex = 1;
    engine_.PierSide = 2;
    engine_.Correct(2.0, 0.0);
    engine_.PierSide = 1;
    engine_.Correct(2.0, 0.0);
    EXPECT_EQ(Pulses(), (std::vector<std::string>{"MoveEast", "MoveWest"}));
}

TEST_F(AutoguideEngine, SettledCountsQuietFramesAfterTheLastPulse)
{
    EXPECT_EQ(engine_.Settled, GuideSettle::Reset);
    engine_.Correct(0.1, 0.1);
    // From Reset the first quiet frame leads only to Settling, and it takes a second one to reach
    // Done.
    EXPECT_EQ(engine_.Settled, GuideSettle::Settling);
    engine_.Correct(0.1, 0.1);
    EXPECT_EQ(engine_.Settled, GuideSettle::Done);
    const double before = clock_.MsClock();
    engine_.Correct(2.0, 0.1);
    // A pulse takes the state back to Settling and not to Reset, so a single quiet frame
    // afterwards is enough for Done.
    EXPECT_EQ(engine_.Settled, GuideSettle::Settling);
    // The correction waited for its pulse to run out.
    EXPECT_GE(clock_.MsClock() - before, 100.0);
    engine_.Correct(0.1, 0.1);
    EXPECT_EQ(engine_.Settled, GuideSettle::Done);
    engine_.Correct(0.1, 0.1);
    EXPECT_EQ(engine_.Settled, GuideSettle::Done);
}

// The full-frame window checks the active optics after every quiet frame,
// whatever its errors and Dec enables.
TEST_F(AutoguideEngine, EveryQuietFrameMayBumpTheActiveOptics)
{
    mount_->Capabilities |= 1u << CanActiveOptics;
    // 0.95 lies beyond the 90 percent limit and 0.1 well within it, so only one axis of the optics
    // calls for a bump and one pulse is expected.
    mount_->AOX = 0.95;
    mount_->AOY = 0.1;
    GlobalOptions.Guide.EnableBump = true;
    GlobalOptions.Guide.BumpPercent2 = 90.0;
    // With both Dec directions off, the errors of +2.0 and -2.0 in the table send no guiding
    // pulse. Those frames count as quiet and must still reach the check of the optics.
    GlobalOptions.Guide.EnableDecNorth = false;
    GlobalOptions.Guide.EnableDecSouth = false;
    GlobalOptions.Guide.SetCalInvX(false, false);
    GlobalOptions.Guide.SetCalInvY(false, false);
    std::vector<std::string> shown;
    engine_.OnPulse = [&](const std::string& status, char) { shown.push_back(status); };
    const double errors[][2] = {{0.0, 0.0}, {0.0, 2.0}, {0.0, -2.0}, {0.1, 0.0}};
    for (const auto& e : errors) {
        // Set anew for each case, so that every row starts from the settled state whatever the
        // bump before it left behind.
        engine_.Settled = GuideSettle::Done;
        shown.clear();
        engine_.Correct(e[0], e[1]);
        // Exactly one pulse, the bump itself. A guiding pulse slipping through would make it two,
        // and a skipped check none.
        EXPECT_EQ(Pulses().size(), size_t{1}) << e[0] << " " << e[1];
        EXPECT_EQ(shown, std::vector<std::string>{"AO Bump"});
    }
}

TEST_F(AutoguideEngine, TheDebugSwitchShowsTheAdaptiveGainAfterEachCorrection)
{
    std::vector<std::string> shown;
    engine_.OnAdaptiveFactors = [&](const std::string& text) { shown.push_back(text); };
    engine_.Correct(2.0, 0.1);
    EXPECT_TRUE(shown.empty());
    GlobalOptions.Debug.ShowAdapt = true;
    // A pulse, then a quiet frame: both show the factor and its mean.
    engine_.Correct(2.0, 0.1);
    engine_.Correct(0.1, 0.1);
    ASSERT_EQ(shown.size(), size_t{2});
    // The engine's gain is read after the second correction, so it is the last text, not the
    // first, that has to agree with it.
    EXPECT_EQ(shown[1], vcl::Format("%4.3f %4.3f", {AdaptiveRAFactor(engine_.AdaptiveGain),
                                                    AdaptiveRAMeanFactor(engine_.AdaptiveGain)}));
    // Two numbers of the form 1.000 take five characters each, and with the space between them
    // that makes eleven. The space is therefore at index 5.
    EXPECT_EQ(shown[1].size(), size_t{11});
    EXPECT_EQ(shown[1][5], ' ');
}

TEST_F(AutoguideEngine, DitherRequestsOnlyWhileShownAndNotBlindAlwaysAnswered)
{
    SetStars(3, 45.0);
    const float x0 = engine_.Reference.Items()[0].Xc;
    engine_.Settled = GuideSettle::Done;
    engine_.WindowOpen = false;
    // A fixed seed makes the random offset repeatable, so the later check that the star has moved
    // does not depend on chance.
    SeedDitherRandom(5);
    // The answer is 170 in every case, whether the request is carried out, ignored or of another
    // kind. The sender can thus not tell from it whether a dither took place; only the reference
    // and the settle state show that.
    EXPECT_EQ(engine_.GenericMessage(1, PackDitherParam(4, 4, true)), 170);
    EXPECT_EQ(engine_.Reference.Items()[0].Xc, x0);
    EXPECT_TRUE(engine_.Log.empty());
    engine_.WindowOpen = true;
    GlobalOptions.Guide.DitherModeBlind = true;
    engine_.Settled = GuideSettle::Done;
    EXPECT_EQ(engine_.GenericMessage(1, PackDitherParam(4, 4, true)), 170);
    EXPECT_EQ(engine_.Reference.Items()[0].Xc, x0);
    EXPECT_EQ(engine_.Settled, GuideSettle::Done);
    GlobalOptions.Guide.DitherModeBlind = false;
    EXPECT_EQ(engine_.GenericMessage(2, 0), 170);
    EXPECT_EQ(engine_.GenericMessage(1, PackDitherParam(4, 4, true)), 170);
    EXPECT_NE(engine_.Reference.Items()[0].Xc, x0);
    // A dither moves the reference stars and not the mount. The settle state goes back to Reset
    // because the next frames must first bring the stars to the new place.
    EXPECT_EQ(engine_.Settled, GuideSettle::Reset);
    EXPECT_EQ(engine_.Log.back(), "Dithering");
    EXPECT_TRUE(engine_.DitherMark);
}

TEST_F(AutoguideEngine, DithersAreCutToTenPixels)
{
    SetStars(3, 45.0);
    engine_.Frame->Resize(640, 416, false);
    engine_.Dither(12.0, -30.0);
    // The stars start at (100, 100) and each axis is cut by itself: 12 becomes 10 and -30 becomes
    // -10. Scaling both together would have given 4 and -10.
    EXPECT_FLOAT_EQ(engine_.Reference.Items()[0].Xc, 110.0f);
    EXPECT_FLOAT_EQ(engine_.Reference.Items()[0].Yc, 90.0f);
}

TEST_F(AutoguideEngine, ATrailingDitheringLineGoesAtTheFirstQuietFrame)
{
    ASSERT_TRUE(engine_.StartGuide());
    ASSERT_TRUE(RunFrames(3));
    // A dither by zero writes its line and resets the settle state but leaves the reference where
    // it is, so the frames that follow can be quiet without any correction.
    engine_.Dither(0.0, 0.0);
    ASSERT_EQ(engine_.Log.back(), "Dithering");
    // Quiet frames: settling, then settled, and the line goes.
    for (int32_t k = 0; k < 4 && engine_.Log.back() == "Dithering"; ++k)
        ASSERT_TRUE(RunFrames(1));
    EXPECT_NE(engine_.Log.back(), "Dithering");
    EXPECT_EQ(engine_.Settled, GuideSettle::Done);
}

TEST_F(AutoguideEngine, TheReferenceIsRefreshedOnlyWhenDue)
{
    struct TCase
    {
        double Seconds;
        int32_t CurrentStars;
        double CurrentSN;
        bool Candidate;
    };
    // Up to about three minutes nothing is offered. After that the current stars must match the
    // reference in number and brightness, and after about six minutes they are taken without these
    // conditions.
    const TCase cases[] = {
        {179.0, 3, 45.0, false}, // too early
        {181.0, 3, 45.0, true},  // as good as the reference
        {181.0, 1, 45.0, false}, // too few stars
        {181.0, 3, 44.0, false}, // fainter by more than 0.5
        {181.0, 3, 44.6, true},  // within 0.5
        {361.0, 1, 40.0, true},  // late: taken as it is
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Seconds);
        SetStars(c.CurrentStars, c.CurrentSN);
        engine_.RefreshState.Candidate.reset();
        // The stamp marks the last refresh. Setting it to the present and then advancing the clock
        // gives the exact age of each case, and dropping the old candidate first keeps the cases
        // apart.
        engine_.RefreshState.Stamp = clock_.MsClock();
        clock_.AdvanceMs(static_cast<uint32_t>(c.Seconds * 1000.0));
        engine_.OfferRefresh(1.5, -0.5);
        ASSERT_EQ(engine_.RefreshState.Candidate != nullptr, c.Candidate);
        if (!c.Candidate) continue;
        // Laid back onto the guiding point.
        EXPECT_FLOAT_EQ(engine_.RefreshState.Candidate->Items()[0].Xc, 100.0f - 1.5f);
        EXPECT_FLOAT_EQ(engine_.RefreshState.Candidate->Items()[0].Yc, 100.0f + 0.5f);
    }
    // A pending candidate is not replaced, and takes over on a new image.
    const int32_t count = engine_.RefreshState.Candidate->Count();
    SetStars(3, 45.0);
    engine_.OfferRefresh(0.0, 0.0);
    EXPECT_EQ(engine_.RefreshState.Candidate->Count(), count);
    engine_.NotifyImage();
    EXPECT_EQ(engine_.RefreshState.Candidate, nullptr);
    EXPECT_EQ(engine_.Reference.Count(), count);
    // Taking over starts the waiting time afresh, so the next refresh is due only after the full
    // interval.
    EXPECT_EQ(engine_.RefreshState.Stamp, clock_.MsClock());
}

TEST_F(AutoguideEngine, ACandidateTakesOverAfterHalfAnHourOfGuiding)
{
    ASSERT_TRUE(engine_.StartGuide());
    ASSERT_TRUE(RunFrames(3));
    engine_.RefreshState.Candidate = std::make_unique<TStarList>();
    engine_.Reference.CopyTo(*engine_.RefreshState.Candidate);
    // A quarter of a pixel is enough to tell the candidate from the old reference, and small
    // enough for guiding to go on undisturbed.
    engine_.RefreshState.Candidate->Shift(0.25, 0.0);
    const float x = engine_.Reference.Items()[0].Xc;
    // 1799 s is one second short of half an hour. The frames taken in the loop carry the age over
    // the limit, and five of them are the most it waits for.
    engine_.RefreshState.Stamp = clock_.MsClock() - 1799000.0;
    for (int32_t k = 0; k < 5 && engine_.RefreshState.Candidate; ++k)
        ASSERT_TRUE(RunFrames(1));
    ASSERT_EQ(engine_.RefreshState.Candidate, nullptr);
    EXPECT_FLOAT_EQ(engine_.Reference.Items()[0].Xc, x + 0.25f);
}

TEST_F(AutoguideEngine, EveryGuidingFrameGoesIntoTheGuideLog)
{
    ASSERT_TRUE(engine_.StartGuide());
    ASSERT_TRUE(RunFrames(5));
    // The reference frame is not recorded; the guiding frames are, with
    // their errors along the calibrated axes.
    const int32_t recorded = engine_.GuideRun.Step - 1001;
    ASSERT_GT(recorded, 0);
    std::vector<std::string> log = engine_.GuideLogText();
    ASSERT_EQ(log.size(), static_cast<size_t>(3 + recorded));
    EXPECT_EQ(log[0], "RA, DEC, TIME.  [pixels, pixels, seconds]");
    // Two fields of width five and the space between them make the eleven characters compared; the
    // time that follows is left out.
    EXPECT_EQ(log.back().substr(0, 11),
              vcl::Format("%5.2f %5.2f", {engine_.LastShift.RA, engine_.LastShift.Dec}));
    // Cleared, the window hears zero errors and averages before it redraws.
    std::vector<std::string> told;
    engine_.OnErrors = [&](double ra, double dec, bool lost) {
        told.push_back(vcl::Format("errors %4.2f %4.2f %d", {ra, dec, lost ? 1 : 0}));
    };
    engine_.OnAverages = [&](const std::string& text) { told.push_back(text); };
    engine_.OnGraphCleared = [&] { told.push_back("cleared"); };
    engine_.ClearGraph();
    EXPECT_EQ(engine_.GuideLogText().size(), size_t{3});
    // The order matters as well as the content: the window redraws on the last call and must
    // already have the zeroed values by then.
    EXPECT_EQ(told, (std::vector<std::string>{"errors 0.00 0.00 0", "AVG= 0.00  0.00", "cleared"}));
}

TEST_F(AutoguideEngine, ClosingWhileAScriptWaitsForTheGuiderEndsTheWait)
{
    // The script window is not handed to the engine, which finds it by itself, so the object must
    // exist before the form closes.
    test::TRecordingScriptWindow script;
    script.State = kScriptStateWaitsGuider;
    ASSERT_TRUE(engine_.StartGuide());
    engine_.FormClose();
    // Exactly one event is expected. Without it the script would go on waiting for a guider that
    // is no longer there.
    EXPECT_EQ(script.Events, std::vector<int32_t>{seGuiderReady});
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunStopped);
    EXPECT_FALSE(AutoguideWindowOpen());
}

TEST_F(AutoguideEngine, AFailedPositionReadLeavesTheDeclinationUnknown)
{
    GlobalOptions.Guide.CorrectionRAIndex = 2;
    mount_->Dec = 45.0;
    ASSERT_TRUE(engine_.StartGuide());
    EXPECT_EQ(engine_.Declination, 45.0);
    // 1 / cos 45° is 1.414, shown as 1.41. The two escaped bytes are the degree sign in UTF-8.
    EXPECT_TRUE(Logged("Using Cos(d): 45\xC2\xB0 -> 1.41 X"));
    engine_.Stop();
    mount_->ReadResult = false;
    // Past the telescope's cache of its last position.
    clock_.AdvanceMs(60000);
    ASSERT_TRUE(engine_.StartGuide());
    // The 45 degrees of the first run must not survive the failed read. Zero gives a factor of 1 /
    // cos 0° = 1.00, so RA pulses are not stretched by an outdated position.
    EXPECT_EQ(engine_.Declination, 0.0);
    EXPECT_TRUE(Logged("Using Cos(d): 0\xC2\xB0 -> 1.00 X"));
}

TEST_F(AutoguideEngine, SavedFramesAreNamedInTurnAndFailuresTold)
{
    platform::test::TTempFolder folder;
    GlobalOptions.Guide.SaveFolder = folder.Path();
    engine_.SaveImages = true;
    ASSERT_TRUE(engine_.StartGuide());
    ASSERT_TRUE(RunFrames(2));
    // Numbering starts at 0 and takes in the reference frame, so two frames give the numbers 0 and
    // 1 under the same prefix.
    const std::string first = GuideFrameFileName(folder.Path(), engine_.FrameNamePrefix, 0);
    ASSERT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(GuideFrameFileName(folder.Path(), engine_.FrameNamePrefix, 1)));
    // The format check runs only where the fitsverify tool is installed, and elsewhere the test
    // goes on without it. The path is put in quotes for the shell.
    if (std::system("command -v fitsverify > /dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("fitsverify -q -e '" + first + "' > /dev/null 2>&1").c_str()), 0);
    }
    GlobalOptions.Guide.SaveFolder = folder.Path() + "/missing/deeper";
    ASSERT_TRUE(RunFrames(1));
    EXPECT_TRUE(Logged("ERROR - Save image"));
    // The frame that could not be written has used up its number too. A failed save costs only
    // that file, and guiding goes on.
    EXPECT_EQ(engine_.FrameCounter, 3);
    EXPECT_EQ(engine_.State, IFormGUIAutoguide::RunGuiding);
}

} // namespace ov::test::autoguide_engine
