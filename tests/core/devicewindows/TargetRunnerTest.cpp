/*
 * Drives a target runner through whole runs against a recording host and a manual clock, then
 * checks its log, states and host calls. A step advances the clock and then ticks the runner, so
 * hours of waiting pass at once and time limits can be compared exactly. The runner works on a
 * list it shares with the test, while fields of the host decide how goto, centring, guiding and
 * sequences turn out. Altitudes and sequence paths depend on global options, which the fixture
 * replaces and later restores. The last test needs none of this and checks plain functions.
 */
#include "devicewindows/TTargetRunner.h"

#include "base/SexagesimalTexts.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "core/support/RecordingTargetRunnerHost.h"
#include "devices/TATargetList.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ov::test::target_runner {

using TRecordingHost = TRecordingTargetRunnerHost;
constexpr double kJd0 = TRecordingHost::kJd0;

// Holds one runner with its list, host and clock. Tests change the host's fields or the runner's
// settings first, call Start, and then step until the state they want to look at.
class TargetRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The options are global and outlive the fixture, so they are kept here before the fixed
        // values go in; otherwise later tests would run with this latitude and this temporary
        // folder.
        savedObservatory_ = GlobalOptions.Observatory;
        savedUserFiles_ = GlobalOptions.Files.UserFilesDir;
        GlobalOptions.Observatory.Lat = 50.0;
        GlobalOptions.Observatory.Lon = 0.0;
        GlobalOptions.Files.UserFilesDir = folder_.Path();
        runner_.Settings.OrbitDir = "/orbits/";
        vcl::SetUiServices(&ui_);
    }
    void TearDown() override
    {
        // The global pointer refers to ui_, which is destroyed with the fixture, so it must be
        // cleared before that.
        vcl::SetUiServices(nullptr);
        GlobalOptions.Observatory = savedObservatory_;
        GlobalOptions.Files.UserFilesDir = savedUserFiles_;
    }

    // Ticks every 500 ms until the runner stops or Limit ticks passed.
    void RunToEnd(int32_t limit = 100000)
    {
        // The limit keeps a run that never stops from hanging the test: 100000 ticks of 500 ms are
        // 50000 s, almost 14 hours of clock time, more than the three hours a rising target may
        // need.
        for (int32_t n = 0; n < limit && runner_.Running(); ++n)
            Step();
    }
    void Step()
    {
        // The clock moves first so that the tick already sees the new time; the exact durations
        // checked below count on one tick length per call.
        clock_.AdvanceMs(TTargetRunner::kTickMs);
        runner_.Tick();
    }
    // The log lines without their times.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        // The time, such as "18:00:02", and two blanks take 10 characters. A shorter line would
        // make substr throw.
        for (const std::string& line : runner_.LogLines())
            messages.push_back(line.substr(10));
        return messages;
    }
    bool Logged(const std::string& message) const
    {
        const std::vector<std::string> messages = Messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    int32_t Count(const std::string& call) const
    {
        // Compares the whole recorded text, arguments included, so a goto to other coordinates
        // does not count. Tests that run twice clear Calls in between, or the counts would add up.
        return static_cast<int32_t>(std::count(host_.Calls.begin(), host_.Calls.end(), call));
    }
    double Altitude(double ra, double dec, double hoursAhead = 0.0) const
    {
        // A Julian date counts days, so hours are divided by 24: 3 hours ahead add 0.125.
        return ComputeTargetAltitude(ra, dec, 0.0, false, kJd0 + hoursAhead / 24.0).Altitude;
    }

    platform::test::TTempFolder folder_;
    vcl::TRecordingUiServices ui_;
    // Members are built in the order they are declared. The host is given the clock, and the
    // runner is given the list and the host, so these have to stay above their users.
    platform::TManualClock clock_{1000};
    TRecordingHost host_{clock_};
    TATargetList list_;
    TTargetRunner runner_{list_, host_};
    TObservatoryOptions savedObservatory_;
    std::string savedUserFiles_;
};

TEST_F(TargetRunner, StartChecksCollectEveryProblem)
{
    struct TCase
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; they reach the
        // host, settings and list through their parameters.
        void (*arrange)(TRecordingHost&, TTargetRunnerSettings&, TATargetList&);
        const char* warning;
    };
    // The warnings of one start are joined in the order of the checks, with "\r" after each. An
    // empty list ends the checks early: its case also has an empty current sequence, which is not
    // reported.
    const TCase cases[] = {
        {"empty list skips the first target's checks",
         [](TRecordingHost& h, TTargetRunnerSettings&, TATargetList& l) {
             l.Clear();
             h.CurrentEmpty = true;
         },
         "Target list is empty.\r"},
        {"camera off and guider of the own autoguider",
         [](TRecordingHost& h, TTargetRunnerSettings& s, TATargetList&) {
             // Busy is set as well, yet only the missing connection is reported: the busy check
             // matters for a connected camera alone.
             h.Camera = false;
             h.Busy = true;
             h.GuideCamera = false;
             s.AutoguideIndex = 1;
         },
         "Camera not connected.\rGuider not connected.\r"},
        {"busy camera, guiding program needs no guide camera",
         [](TRecordingHost& h, TTargetRunnerSettings& s, TATargetList&) {
             h.Busy = true;
             // The same missing guide camera gave a warning with index 1 above. With index 2 it
             // does not, since the guiding program has a camera of its own to look after.
             h.GuideCamera = false;
             s.AutoguideIndex = 2;
         },
         "Camera is busy.\r"},
        {"mount and current sequence",
         [](TRecordingHost& h, TTargetRunnerSettings&, TATargetList&) {
             h.Telescope = false;
             h.CurrentEmpty = true;
         },
         "Telescope not connected.\r\"Current\" sequence is empty.\r"},
        {"current sequence needs wheel and focuser",
         [](TRecordingHost& h, TTargetRunnerSettings&, TATargetList&) {
             h.UsesWheel = h.UsesFocuser = true;
             h.Wheel = h.Focuser = false;
         },
         "Filter wheel not connected.\rFocuser not connected.\r"},
        {"orbits cannot be loaded",
         [](TRecordingHost& h, TTargetRunnerSettings&, TATargetList& l) {
             // The last argument marks a target whose coordinates are computed at run time. It is
             // what makes the start need the orbit file; M 31 alone does not.
             l.AddTarget("C/2023 A3", "", 0.0, 0.0, true);
             h.OrbitsLoad = false;
         },
         "Cannot open MPCORB.dat from /orbits/\r"},
    };
    for (const TCase& c : cases) {
        // A new host for each case starts with no warnings, so a size of 1 proves that all
        // problems came in a single message.
        TRecordingHost host(clock_);
        TATargetList list;
        list.AddTarget("M 31", "", 0.7, 41.3, false);
        TTargetRunner runner(list, host);
        runner.Settings.OrbitDir = "/orbits/";
        // Runs after M 31 is added, so that a case can clear the list or add to it, and before
        // Start, which reads the result.
        c.arrange(host, runner.Settings, list);
        EXPECT_FALSE(runner.Start()) << c.what;
        ASSERT_EQ(host.Warnings.size(), 1u) << c.what;
        EXPECT_EQ(host.Warnings[0], std::string("Target list: ") + c.warning) << c.what;
        EXPECT_FALSE(runner.Running()) << c.what;
    }

    // A target's missing sequence file: "Sequence not found: " and its path.
    list_.AddTarget("M 42", "Missing", 5.5, -5.4, false);
    EXPECT_FALSE(runner_.Start());
    ASSERT_EQ(host_.Warnings.size(), 1u);
    EXPECT_EQ(host_.Warnings[0],
              "Target list: Sequence not found: " + GlobalOptions.SequenceDir() + "Missing.txt\r");
}

TEST_F(TargetRunner, RunsEachTargetThroughGotoAndSequence)
{
    list_.AddTarget("M 31", "", 0.7, 41.3, false);
    // The slash cannot be part of a file name; the autosave name checked below has "_" in its
    // place.
    list_.AddTarget("NGC 7000/x", "", 20.9, 44.3, false);
    ASSERT_TRUE(runner_.Start());
    // Start only prepares the run. The first target is chosen by the first tick, so nothing has
    // been sent to the mount yet.
    EXPECT_EQ(runner_.State(), TTargetRunner::StateNext);
    RunToEnd();
    // The list holds right ascension in hours, and the log text is made from degrees: 0.7 x 15 =
    // 10.5. The texts of the host calls in other tests take the hours unchanged.
    const std::vector<std::string> expected = {
        "Telescope goto:  M 31   " + RADecToText(0.7 * 15.0, 41.3),
        "Telescope arrived",
        "Starting sequence",
        "M 31 completed",
        "Telescope goto:  NGC 7000/x   " + RADecToText(20.9 * 15.0, 44.3),
        "Telescope arrived",
        "Starting sequence",
        "NGC 7000/x completed",
        "Targets completed:  2",
    };
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(runner_.Completed(), 2);
    EXPECT_TRUE(runner_.RunMarksShown());
    EXPECT_EQ(list_.Current(), nullptr);
    EXPECT_EQ(host_.AutosaveName, "NGC 7000_x");
    EXPECT_TRUE(list_.IsFinished(0) && list_.IsFinished(1));
    // Finished and done are separate marks. A completed target is finished in this run but not
    // done, so a later start processes it again; a done target is passed over.
    EXPECT_FALSE(list_.GetItem(0)->IsDone());
    // The run marks stay until the user clicks the list.
    runner_.ClearRunMarks();
    EXPECT_FALSE(runner_.RunMarksShown());
    // Every log line starts with the local time, colons whatever the locale.
    EXPECT_EQ(runner_.LogLines()[0].substr(0, 10), "18:00:02  ");
}

TEST_F(TargetRunner, AllTargetsDoneEndAtOnce)
{
    list_.AddTarget("A", "", 1.0, 10.0, false).SetDone(true);
    ASSERT_TRUE(runner_.Start());
    // Ending takes two ticks. The first finds no target, writes the total and enters StateStop, in
    // which the runner still counts as running; the second ends the run.
    Step();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Targets completed:  0"});
    EXPECT_EQ(runner_.State(), TTargetRunner::StateStop);
    EXPECT_TRUE(runner_.Running());
    Step();
    EXPECT_FALSE(runner_.Running());
    EXPECT_EQ(Count("Goto " + RADecToText(1.0, 10.0)), 0);
}

TEST_F(TargetRunner, TargetExactlyAtTheLimitIsProcessed)
{
    // At the pole the altitude is the declination whatever the time: find
    // the declination next to 10 that the altitude test gives as 10 exactly.
    GlobalOptions.Observatory.Lat = 90.0;
    double dec = 10.0;
    // Moves the declination by one representable double at a time, up or down as needed. Rounding
    // in the altitude formula means that 10.0 itself need not give exactly 10.0. After 64 steps
    // the loop gives up and the assertion reports it.
    for (int32_t n = 0; n < 64 && Altitude(3.0, dec) != 10.0; ++n)
        dec = std::nextafter(dec, Altitude(3.0, dec) < 10.0 ? 11.0 : 9.0);
    ASSERT_EQ(Altitude(3.0, dec), 10.0);
    // The nearest smaller double gives an altitude just under the limit, so the two targets lie
    // directly on either side of it.
    const double below = std::nextafter(dec, 0.0);
    ASSERT_LT(Altitude(3.0, below), 10.0);

    list_.AddTarget("Low", "", 3.0, below, false);
    list_.AddTarget("AtLimit", "", 3.0, dec, false);
    runner_.Settings.SkipBelow = true;
    ASSERT_TRUE(runner_.Start());
    RunToEnd();
    // The log rounds the altitude, so the target just below the limit is discarded with "10°" in
    // its line.
    EXPECT_TRUE(Logged("Discarded: Low  ,  Altitude = 10°"));
    EXPECT_TRUE(list_.GetItem(0)->IsDone());
    EXPECT_TRUE(Logged("AtLimit completed"));
    EXPECT_TRUE(Logged("Targets completed:  1"));
}

// A target at about 5° that rises past 12° within three hours.
class RisingTarget : public TargetRunner
{
protected:
    void SetUp() override
    {
        // Has to come first: it sets the observatory that Altitude computes with, and the search
        // below depends on it.
        TargetRunner::SetUp();
        // Tries right ascensions in steps of 0.002 h until one fits the start time. The range 4.6
        // to 5.4 makes the log show "5°", the value one hour ahead proves that the target is
        // rising, and the one three hours ahead that it passes the limit with a margin.
        for (double ra = 0.0; ra < 24.0; ra += 0.002) {
            const double now = Altitude(ra, 20.0);
            if (now >= 4.6 && now < 5.4 && Altitude(ra, 20.0, 1.0) > now && Altitude(ra, 20.0, 3.0) >= 12.0) {
                ra_ = ra;
                break;
            }
        }
        // Still -1 when the search found nothing. A fatal failure in SetUp keeps the test body
        // from running with a useless target.
        ASSERT_GE(ra_, 0.0);
        list_.AddTarget("Rising", "", ra_, 20.0, false);
        // Lies half a day away in right ascension, kept within 0 to 24. At latitude 50 a
        // declination of 80 never sinks below 50 + 80 - 90 = 40°, so this target can run at any
        // time.
        list_.AddTarget("High", "", ra_ + 12.0 > 24 ? ra_ - 12.0 : ra_ + 12.0, 80.0, false);
        runner_.Settings.SkipBelow = true;
    }
    double ra_ = -1.0;
};

TEST_F(RisingTarget, QueuedWhileOthersRunThenProcessed)
{
    runner_.Settings.QueueAscending = true;
    ASSERT_TRUE(runner_.Start());
    RunToEnd();
    const std::vector<std::string> messages = Messages();
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Queued for later: Rising  ,  Altitude = 5°");
    // The second target overtakes the queued first one, which is taken up again only when no other
    // target is left.
    EXPECT_EQ(messages[1], "Telescope goto:  High   " + RADecToText(list_.GetItem(1)->RA * 15.0, 80.0));
    EXPECT_TRUE(Logged("Waiting for queued objects ..."));
    EXPECT_TRUE(Logged("Rising completed"));
    EXPECT_EQ(messages.back(), "Targets completed:  2");
    // It was processed once the altitude reached the limit, within three
    // hours, and not before.
    const double hours = (clock_.MsClock() - 1000.0) / 3.6e6;
    // The clock started at 1000 ms, and 3.6e6 ms make an hour.
    EXPECT_LT(hours, 3.0);
    EXPECT_GT(hours, 0.5);
    EXPECT_FALSE(list_.GetItem(0)->IsDone());
    // Waiting lines: the status alternates, the memo has one per 120 calls.
    const auto waiting = std::count_if(messages.begin(), messages.end(), [](const std::string& m) {
        // rfind with position 0 can only match at the start, so this tests for a prefix.
        return m.rfind("Waiting on: Rising  ,  ", 0) == 0;
    });
    EXPECT_GT(waiting, 0);
    // Half an hour is 3600 ticks. One waiting call per tick, with one in 120 kept, makes about 30
    // lines, so 100 leaves room while a log without the limit would fail.
    EXPECT_LT(waiting, 100);
}

TEST_F(RisingTarget, DiscardedWithoutQueueing)
{
    ASSERT_TRUE(runner_.Start());
    Step();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Discarded: Rising  ,  Altitude = 5°"});
    EXPECT_TRUE(list_.GetItem(0)->IsDone());
    RunToEnd();
    EXPECT_EQ(Messages().back(), "Targets completed:  1");
    // Discarding sets the done mark but leaves the run state as it was, unlike a failed goto,
    // after which the target is also finished.
    EXPECT_EQ(list_.GetItem(0)->RunState, TATargetItem::RunPending);
}

TEST_F(TargetRunner, CentringRunsOrIsSkippedWhenItsWindowIsOpen)
{
    list_.AddTarget("M 13", "", 16.7, 36.5, false);
    runner_.Settings.AutoCenter = true;
    runner_.Settings.AutoguideIndex = 2;
    host_.GuideState = "guiding";
    // Makes the centring end with an error. The run has to go on to guiding and the sequence all
    // the same.
    host_.Centered = false;
    ASSERT_TRUE(runner_.Start());
    RunToEnd();
    EXPECT_EQ(Count("StartCentering " + RADecToText(16.7, 36.5)), 1);
    EXPECT_TRUE(Logged("Centering:  M 13 ..."));
    // A centring error does not fail the target.
    EXPECT_TRUE(Logged("Centering:  error"));
    EXPECT_TRUE(Logged("Starting sequence with autoguide"));
    EXPECT_TRUE(Logged("M 13 completed"));

    // Already open: neither centring nor autoguide, straight to the sequence.
    host_.Calls.clear();
    host_.CenterOpen = host_.KeepCenterOpen = true;
    // M 13 was completed but not marked done, so the same list can be run a second time.
    ASSERT_TRUE(runner_.Start());
    RunToEnd();
    EXPECT_EQ(Count("StartCentering " + RADecToText(16.7, 36.5)), 0);
    EXPECT_EQ(Count("PHD2Guide 8 5 60"), 0);
    EXPECT_EQ(Count("StartSequence"), 1);
    EXPECT_TRUE(Logged("M 13 completed"));
}

TEST_F(TargetRunner, AutosaveOffWarnsOnceAndWaitsThreeTicks)
{
    list_.AddTarget("A", "", 1.0, 10.0, false);
    list_.AddTarget("B", "", 2.0, 10.0, false);
    host_.Autosave = false;
    ASSERT_TRUE(runner_.Start());
    Step(); // selection, first autosave tick
    // The first tick selects the target and counts as the first of three autosave ticks. The state
    // therefore reads autosave after ticks 1 and 2 and goto after tick 3, when the goto itself has
    // not been sent yet.
    EXPECT_EQ(runner_.State(), TTargetRunner::StateAutosave);
    Step();
    EXPECT_EQ(runner_.State(), TTargetRunner::StateAutosave);
    Step();
    EXPECT_EQ(runner_.State(), TTargetRunner::StateGoto);
    EXPECT_EQ(Count("Goto " + RADecToText(1.0, 10.0)), 0);
    RunToEnd();
    const std::vector<std::string> messages = Messages();
    // Two targets give two lines: the warning comes once for each target, not once for each of its
    // three ticks.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "WARNING: Autosave not enabled"), 2);
    EXPECT_EQ(messages.back(), "Targets completed:  2");
}

TEST_F(TargetRunner, StopAllStopsTheSequenceAsAsked)
{
    for (const bool abort : {false, true}) {
        list_.Clear();
        host_.Calls.clear();
        list_.AddTarget("A", "", 1.0, 10.0, false);
        // Long enough that the sequence is still running after the ten steps, so there is
        // something to stop.
        host_.SequenceTicks = 1000;
        ASSERT_TRUE(runner_.Start());
        for (int32_t n = 0; n < 10; ++n)
            Step();
        ASSERT_EQ(runner_.State(), TTargetRunner::StateSequenceRun);
        // The first argument asks for the sequence to be ended, and the second chooses between
        // abort and a normal stop. Just one of the two calls may reach the host, and the goto is
        // stopped in both cases.
        runner_.StopAll(true, abort);
        EXPECT_EQ(Count(abort ? "AbortSequence" : "StopSequence"), 1);
        EXPECT_EQ(Count(abort ? "StopSequence" : "AbortSequence"), 0);
        EXPECT_EQ(Count("StopGoto"), 1);
        EXPECT_FALSE(runner_.Running());
        EXPECT_EQ(runner_.StatusText(), "Stopped");
        EXPECT_EQ(list_.Current(), nullptr);
    }
    // The script's stop leaves the sequence alone.
    host_.Calls.clear();
    ASSERT_TRUE(runner_.Start());
    runner_.StopIfRunning();
    EXPECT_EQ(Count("StopGoto"), 1);
    EXPECT_EQ(Count("StopSequence") + Count("AbortSequence"), 0);
}

TEST_F(TargetRunner, FailedTargetsAreMarkedAndTheRunGoesOn)
{
    list_.AddTarget("Refused", "", 1.0, 10.0, false);
    list_.AddTarget("Lost comet", "", 2.0, 10.0, true);
    list_.AddTarget("Comet", "", 3.0, 10.0, true);
    host_.GotoAccepted = false;
    ASSERT_TRUE(runner_.Start());
    Step(); // selection and autosave check
    // The goto is sent on the tick after the selection, so this is the one that is refused. The
    // target is then marked both done and finished, and the run passes to the next.
    Step();
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "ERROR: Telescope goto:  Refused   " + RADecToText(1.0 * 15.0, 10.0));
    EXPECT_TRUE(list_.GetItem(0)->IsDone());
    EXPECT_TRUE(list_.IsFinished(0));
    host_.GotoAccepted = true;
    // The next target's coordinates must be looked up at run time. When that fails, it is marked
    // done like a refused goto.
    host_.Resolves = false;
    Step();
    Step();
    EXPECT_EQ(Messages().back(), "ERROR: Cannot find dynamic coordinates: Lost comet");
    EXPECT_TRUE(list_.GetItem(1)->IsDone());
    host_.Resolves = true;
    RunToEnd();
    // The list had 3.0 and 10.0 for this target; 5.5 h and -10.25 come from the host's lookup. The
    // new value is also written back to the item, as the next check shows.
    EXPECT_TRUE(Logged("Telescope goto:  Comet   " + RADecToText(5.5 * 15.0, -10.25) + "  (updated)"));
    EXPECT_DOUBLE_EQ(list_.GetItem(2)->RA, 5.5);
    EXPECT_EQ(Messages().back(), "Targets completed:  1");
}

TEST_F(TargetRunner, SequenceProblemsStopTheRun)
{
    std::filesystem::create_directories(GlobalOptions.SequenceDir());
    // Start refuses a target whose sequence file is missing, so a real file has to exist before
    // the later failure in loading can be reached.
    folder_.Write("Sequence/LRGB.txt", "1 10 3 0 1 0 0\r\n");
    list_.AddTarget("A", "LRGB", 1.0, 10.0, false);
    list_.AddTarget("B", "", 2.0, 10.0, false);
    host_.SequenceLoads = false;
    ASSERT_TRUE(runner_.Start()) << host_.Warnings.back();
    Step();
    // The file is loaded as soon as the target is selected, on the first tick and before any goto.
    EXPECT_EQ(Count("LoadSequence " + GlobalOptions.SequenceDir() + "LRGB.txt"), 1);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Sequence not found: " + GlobalOptions.SequenceDir() + "LRGB.txt"});
    // A sequence that cannot be loaded ends the whole run; B is not tried, although it names no
    // sequence of its own.
    EXPECT_EQ(runner_.State(), TTargetRunner::StateStop);

    host_.SequenceLoads = true;
    host_.SequenceStarts = false;
    // Start is accepted while the state is still StateStop, without the extra tick that would have
    // ended the run.
    ASSERT_TRUE(runner_.Start());
    RunToEnd();
    EXPECT_EQ(Messages().back(), "ERROR: cannot start sequence. Camera is busy");
    // One attempt only: the run ends instead of trying B. A stays not done, because the camera was
    // at fault and not the target.
    EXPECT_EQ(Count("StartSequence"), 1);
    EXPECT_FALSE(list_.GetItem(0)->IsDone());
}

TEST_F(TargetRunner, TargetTakenAwayDuringItsRunStops)
{
    list_.AddTarget("A", "", 1.0, 10.0, false);
    host_.SequenceTicks = 1000;
    ASSERT_TRUE(runner_.Start());
    while (runner_.State() != TTargetRunner::StateSequenceRun)
        Step();
    // Marks the current target done from outside, as a user may do in the list. The runner notices
    // on its next tick, logs "Stopped", and needs one more tick to end.
    list_.GetItem(0)->SetDone(true);
    Step();
    EXPECT_EQ(Messages().back(), "Stopped");
    EXPECT_EQ(runner_.State(), TTargetRunner::StateStop);
    Step();
    EXPECT_FALSE(runner_.Running());
    EXPECT_EQ(list_.Current(), nullptr);
}

TEST_F(TargetRunner, TargetMovedAboveTheCurrentOneLeavesTheRunOnItsTarget)
{
    list_.AddTarget("A", "", 1.0, 10.0, false);
    list_.AddTarget("B", "", 2.0, 20.0, false);
    // Centring uses the target's coordinates again after the slew, so it would show at once if the
    // run had followed the row number instead of the target.
    runner_.Settings.AutoCenter = true;
    ASSERT_TRUE(runner_.Start());
    while (runner_.State() != TTargetRunner::StateSlewing)
        Step();
    ASSERT_EQ(list_.Current()->Name, "A");
    // B dragged above A while the mount slews to A.
    ASSERT_TRUE(runner_.MoveTarget(1, 0));
    while (runner_.State() != TTargetRunner::StateSequenceRun)
        Step();
    EXPECT_EQ(list_.Current()->Name, "A");
    EXPECT_EQ(Count("StartCentering " + RADecToText(1.0, 10.0)), 1);
    EXPECT_EQ(Count("StartCentering " + RADecToText(2.0, 20.0)), 0);
    // And once more while its sequence runs.
    ASSERT_TRUE(runner_.MoveTarget(1, 0));
    ASSERT_TRUE(runner_.MoveTarget(1, 0));
    RunToEnd();
    const std::vector<std::string> messages = Messages();
    const auto completedA = std::find(messages.begin(), messages.end(), "A completed");
    const auto gotoB =
        std::find(messages.begin(), messages.end(), "Telescope goto:  B   " + RADecToText(2.0 * 15.0, 20.0));
    ASSERT_NE(completedA, messages.end());
    // A search without a result gives the end of the vector, which would also pass here. The
    // checks that follow prove that B really ran, and that neither target was sent to the mount
    // twice.
    EXPECT_LT(completedA, gotoB);
    EXPECT_TRUE(Logged("B completed"));
    EXPECT_EQ(Count("Goto " + RADecToText(1.0, 10.0)), 1);
    EXPECT_EQ(Count("Goto " + RADecToText(2.0, 20.0)), 1);
    EXPECT_EQ(runner_.Completed(), 2);
}

TEST_F(TargetRunner, PauseHoldsTheNextTarget)
{
    list_.AddTarget("A", "", 1.0, 10.0, false);
    ASSERT_TRUE(runner_.Start());
    runner_.SetPaused(true);
    // The pause is passed to the host at once, even though no sequence is running yet.
    EXPECT_EQ(Count("PauseSequence"), 1);
    for (int32_t n = 0; n < 5; ++n)
        Step();
    // A paused runner keeps ticking but does not choose a target. Resuming lets the next tick go
    // on from the same state.
    EXPECT_EQ(runner_.State(), TTargetRunner::StateNext);
    runner_.SetPaused(false);
    EXPECT_EQ(Count("ResumeSequence"), 1);
    RunToEnd();
    EXPECT_EQ(Messages().front(), "Paused");
    EXPECT_EQ(Messages().back(), "Targets completed:  1");
}

TEST_F(TargetRunner, AutoguideStartsAndFailsBothWays)
{
    struct TCase
    {
        // 1 selects the camera program's own autoguider and 2 the PHD2 program. They report
        // success in different spelling, "Guiding" and "guiding".
        int32_t index;
        bool starts;
        const char* state;
        // Decides what a guiding failure means: true gives the target up and marks it done, false
        // runs its sequence without guiding.
        bool skipOnFail;
        bool targetRuns;
        const char* message;
    };
    const TCase cases[] = {
        {1, true, "Guiding", true, true, "Starting sequence with autoguide"},
        {1, false, "Guiding", true, false, "Autoguide did not start for: A"},
        {1, false, "Guiding", false, true, "Autoguide did not start for: A"},
        {1, true, "Stopped", true, false, "Autoguide failed for: A"},
        {2, true, "guiding", true, true, "Starting sequence with autoguide"},
        {2, true, "error", false, true, "Autoguide failed for: A"},
        {2, false, "guiding", true, false, "Autoguide did not start for: A"},
    };
    for (const TCase& c : cases) {
        list_.Clear();
        list_.AddTarget("A", "", 1.0, 10.0, false);
        host_.Calls.clear();
        host_.GuideStarts = c.starts;
        host_.GuideState = c.state;
        runner_.Settings.AutoguideIndex = c.index;
        runner_.Settings.GuideSkipOnFail = c.skipOnFail;
        // The call text below holds 12, ten times this value. It concerns only the PHD2 cases; the
        // own autoguider's call is recorded without numbers.
        runner_.Settings.GuidePHDPixel = 1.2;
        ASSERT_TRUE(runner_.Start());
        RunToEnd();
        EXPECT_TRUE(Logged(c.message)) << c.message;
        EXPECT_EQ(Count("StartSequence"), c.targetRuns ? 1 : 0) << c.message;
        EXPECT_EQ(list_.GetItem(0)->IsDone(), !c.targetRuns) << c.message;
        // The autoguider stops before the target and again at the end.
        EXPECT_EQ(Count(c.index == 1 ? "StopOwnAutoguide" : "PHD2StopCapture"), 2) << c.message;
        // One call even in the failing cases: guiding is not tried again for the same target.
        EXPECT_EQ(Count(c.index == 1 ? "StartOwnAutoguide" : "PHD2Guide 12 5 60"), 1) << c.message;
    }
}

TEST_F(TargetRunner, OwnAutoguideWaitsForAGuideStarAndTimesOut)
{
    list_.AddTarget("A", "", 1.0, 10.0, false);
    runner_.Settings.AutoguideIndex = 1;
    // This state is neither success nor failure, so the runner keeps waiting until its time is up.
    host_.GuideState = "Calibrating";
    ASSERT_TRUE(runner_.Start());
    Step(); // "Stopping autoguide"
    EXPECT_EQ(runner_.StatusText(), "Stopping autoguide");
    for (int32_t n = 0; n < 10 && runner_.State() != TTargetRunner::StateGuideWait; ++n)
        Step();
    ASSERT_EQ(runner_.State(), TTargetRunner::StateGuideWait);
    const double started = clock_.MsClock();
    // The host gets its own time limit for finding a guide star, 60 s after the start, while the
    // runner waits 600 s in all.
    EXPECT_DOUBLE_EQ(host_.GuideStarDeadline, started + 60000.0);
    while (runner_.State() == TTargetRunner::StateGuideWait)
        Step();
    // Exact because 600000 ms are a whole number of ticks, 1200 of 500 ms.
    EXPECT_DOUBLE_EQ(clock_.MsClock() - started, 600000.0);
    EXPECT_TRUE(Logged("Autoguide failed for: A"));
    EXPECT_TRUE(list_.GetItem(0)->IsDone());
    // 1200 waiting calls: the status alternates, the memo gets every 120th.
    const std::vector<std::string> messages = Messages();
    const auto waiting = std::count(messages.begin(), messages.end(), "Waiting on autoguide ...");
    // 1200 / 120 = 10 lines, give or take one, since the wait need not begin at a multiple of 120.
    EXPECT_GE(waiting, 9);
    EXPECT_LE(waiting, 11);
}

TEST_F(TargetRunner, LogAndProgressOnlyWhileTheSequenceRuns)
{
    list_.AddTarget("M 27", "", 20.0, 22.7, false);
    host_.SequenceTicks = 1000;
    host_.Fraction = 0.5;
    // Without a running sequence both calls are ignored: they leave no log line and no visible
    // gauge.
    runner_.Log("before", true);
    runner_.ShowProgress("00:10", 50.0, 4);
    EXPECT_TRUE(runner_.LogLines().empty());
    EXPECT_FALSE(runner_.GaugeVisible());
    ASSERT_TRUE(runner_.Start());
    while (runner_.State() != TTargetRunner::StateSequenceRun)
        Step();
    runner_.ShowProgress("00:10", 50.0, 4);
    EXPECT_TRUE(runner_.GaugeVisible());
    // The gauge goes up to 1000, so 50 % alone would be 500. The host's fraction of 0.5 and the
    // count of 4 lower it to 375.
    EXPECT_EQ(runner_.GaugePosition(), 375);
    EXPECT_EQ(runner_.GaugeText(), "00:10");
    // The flag asks for the target's name in front of the message. The error that follows is
    // logged without it, and by then the gauge is hidden.
    runner_.Log("Exposure 1/4", true);
    runner_.Log("Camera error", false);
    EXPECT_FALSE(runner_.GaugeVisible());
    EXPECT_EQ(Messages()[Messages().size() - 2], "M 27    Exposure 1/4");
    EXPECT_EQ(Messages().back(), "Camera error");
}

TEST_F(TargetRunner, WaitingLinesAreThrottled)
{
    // Lines of any kind advance the call counter, so this one is call 1 and the first waiting line
    // is call 2.
    runner_.LogStatus("Paused");
    EXPECT_EQ(runner_.StatusText(), "Paused");
    // Call 2 is even: shown; call 3 odd: the status line keeps it.
    runner_.LogStatus("Waiting on: A  ,  Altitude =  1.000°");
    EXPECT_EQ(runner_.StatusText(), "Waiting on: A  ,  Altitude =  1.000°");
    runner_.LogStatus("Waiting on: A  ,  Altitude =  2.000°");
    EXPECT_EQ(runner_.StatusText(), "Waiting on: A  ,  Altitude =  1.000°");
    EXPECT_EQ(runner_.LogLines().size(), 1u);
    // n is the number of the call. Only 120 and 240 are multiples of 120 in this range, hence the
    // two waiting lines in the log.
    for (int32_t n = 4; n <= 240; ++n)
        runner_.LogStatus("Waiting on autoguide ...");
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Paused", "Waiting on autoguide ...", "Waiting on autoguide ..."}));
    // Other lines always reach the log.
    runner_.LogStatus("Resumed");
    EXPECT_EQ(Messages().back(), "Resumed");
}

TEST_F(TargetRunner, MenuItemsFollowTheSelectionTheRunAndTheClipboard)
{
    // The list of the telescope window, whose list items the menus share.
    TTelescopeControl scope;
    TATargetList& list = scope.TargetList;
    TTargetRunner runner(list, host_);
    // Combines both sources as the window does: the telescope window's menu for the row goes into
    // the runner, which adds the limits of a running target. The flags keep a fixed order so that
    // a whole menu can be compared at once.
    auto offered = [&](int32_t row) {
        const TTargetMenuState m = runner.MenuState(row, scope.TargetListMenu(row));
        return std::vector<bool>{
            m.RowSelected, m.MainChangeSequence, m.ResetAllSequences, m.Delete, m.DeleteAll, m.Paste, m.Sort,
            m.Save};
    };
    // In order: the row's sequence, change (main menu), reset all, delete,
    // delete all, paste, sort, save.
    EXPECT_EQ(offered(-1), std::vector<bool>(8, false));
    // Pasting follows the telescope window's rule, down to its shortest text.
    ui_.Clipboard = "\"a\"-";
    // Row 0 of an empty list is no selected row, so pasting is all that is offered.
    EXPECT_EQ(offered(0), (std::vector<bool>{false, false, false, false, false, true, false, false}));
    EXPECT_EQ(runner.MenuState(0, scope.TargetListMenu(0)).Paste, scope.TargetListMenu(0).Paste);
    for (const char* name : {"A", "B", "C"})
        list.AddTarget(name, "", 1.0, 10.0, false);
    ui_.Clipboard = "no quote +";
    EXPECT_EQ(offered(-1), (std::vector<bool>{false, false, true, false, true, false, true, true}));
    // Row 3 is one past the last of three targets and must act like no selection.
    EXPECT_EQ(offered(3), offered(-1));
    ui_.Clipboard = "\"M 1\" 05 34 31.9 +22 00 52";
    EXPECT_EQ(offered(1), std::vector<bool>(8, true));

    // While a target runs: no main-menu sequence change, no clearing, and
    // the current target stays.
    host_.SequenceTicks = 1000;
    // An empty clipboard switches paste off, so paste is false below for a reason that has nothing
    // to do with the run.
    ui_.Clipboard.clear();
    ASSERT_TRUE(runner.Start());
    // Between the start and the first target no target is current, yet
    // the list cannot be cleared.
    ASSERT_EQ(list.Current(), nullptr);
    EXPECT_FALSE(runner.MenuState(0, scope.TargetListMenu(0)).DeleteAll);
    for (int32_t n = 0; n < 10; ++n) {
        clock_.AdvanceMs(TTargetRunner::kTickMs);
        runner.Tick();
    }
    ASSERT_EQ(runner.State(), TTargetRunner::StateSequenceRun);
    ASSERT_EQ(list.CurrentIndex(), 0);
    // For the current row the main-menu change, delete and delete all go away. Its own sequence,
    // reset, sort and save stay.
    EXPECT_EQ(offered(0), (std::vector<bool>{true, false, true, false, false, false, true, true}));
    EXPECT_TRUE(runner.MenuState(1, scope.TargetListMenu(1)).Delete);
    // The command refuses by itself and does not rely on the menu item being disabled. After the
    // run is stopped the same call works.
    EXPECT_FALSE(runner.DeleteAll());
    EXPECT_EQ(list.Count(), 3);
    runner.StopAll(true, true);
    EXPECT_TRUE(runner.MenuState(0, scope.TargetListMenu(0)).MainChangeSequence);
    EXPECT_TRUE(runner.DeleteAll());
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TargetRunner, MenuCommandsEditSequencesAndOrder)
{
    for (const char* name : {"A", "B", "C"})
        list_.AddTarget(name, "", 1.0, 10.0, false);
    auto sequences = [this] {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list_.Count(); ++i)
            names.push_back(list_.GetItem(i)->Name + ":" + list_.GetItem(i)->SequenceName);
        return names;
    };
    // Counting starts after the targets are added, so the totals below cover the menu commands
    // alone.
    host_.Repaints = 0;
    ASSERT_TRUE(runner_.SetSequence(1, "Deep"));
    EXPECT_EQ(sequences(), (std::vector<std::string>{"A:", "B:Deep", "C:"}));
    // The list remembers the sequence set last, including an empty one, whichever row it was set
    // for.
    EXPECT_EQ(list_.CurrentSequence, "Deep");
    EXPECT_EQ(host_.Repaints, 1);
    ASSERT_TRUE(runner_.CopySequenceToAll(1));
    EXPECT_EQ(sequences(), (std::vector<std::string>{"A:Deep", "B:Deep", "C:Deep"}));
    ASSERT_TRUE(runner_.SetSequence(2, ""));
    EXPECT_EQ(sequences(), (std::vector<std::string>{"A:Deep", "B:Deep", "C:"}));
    EXPECT_EQ(list_.CurrentSequence, "");
    runner_.SetSequence(0, "LRGB");
    runner_.ResetAllSequences();
    EXPECT_EQ(sequences(), (std::vector<std::string>{"A:", "B:", "C:"}));
    EXPECT_EQ(list_.CurrentSequence, "");
    // Three changes of one row, one copy to all and one reset make 5.
    EXPECT_EQ(host_.Repaints, 5);

    EXPECT_FALSE(runner_.SetSequence(3, "X"));
    EXPECT_FALSE(runner_.CopySequenceToAll(-1));
    EXPECT_EQ(list_.CurrentSequence, "");

    // The second number is the row the target has afterwards: A moved from 0 to 2 ends behind C,
    // not in front of it.
    ASSERT_TRUE(runner_.MoveTarget(0, 2));
    EXPECT_EQ(sequences(), (std::vector<std::string>{"B:", "C:", "A:"}));
    ASSERT_TRUE(runner_.MoveTarget(2, 1));
    EXPECT_EQ(sequences(), (std::vector<std::string>{"B:", "A:", "C:"}));
    EXPECT_FALSE(runner_.MoveTarget(1, 3));
    EXPECT_FALSE(runner_.MoveTarget(-1, 0));
    // The two successful moves add 2 to the earlier 5. The refused calls with rows outside the
    // list did not repaint.
    EXPECT_EQ(host_.Repaints, 7);
}

TEST(TargetRunnerRules, ProgressDoneToggleAndTime)
{
    EXPECT_EQ(TargetProgressPosition(0.0, 0.0, 10), 0);
    EXPECT_EQ(TargetProgressPosition(10.0, 1.0, 10), 100);
    // A count of 0 must not lead to a division by zero. The case after it shows that 150 % is held
    // at 1000, and 55.55 % gives 555.5, rounded to 556.
    EXPECT_EQ(TargetProgressPosition(100.0, 1.0, 0), 1000);
    EXPECT_EQ(TargetProgressPosition(150.0, 1.0, 1), 1000);
    EXPECT_EQ(TargetProgressPosition(55.55, 1.0, 3), 556);

    // A click toggles when press and release differ by at most 3 px in each direction, x lies from
    // 3 to 25 and a row was hit. During a run only rows below the current target count: with 2
    // current, row 3 toggles, while 2 and 1 do not.
    struct TToggle
    {
        int32_t pressX, pressY, releaseX, releaseY, row, current;
        bool toggles;
    };
    // A list 500 px wide: the first column ends before 26 px.
    const TToggle toggles[] = {
        {10, 10, 10, 10, 0, TATargetList::kNoCurrent, true},
        {3, 10, 3, 10, 0, TATargetList::kNoCurrent, true},
        {2, 10, 2, 10, 0, TATargetList::kNoCurrent, false},
        {25, 10, 25, 10, 0, TATargetList::kNoCurrent, true},
        {26, 10, 26, 10, 0, TATargetList::kNoCurrent, false},
        {10, 10, 13, 13, 0, TATargetList::kNoCurrent, true},
        {10, 10, 14, 10, 0, TATargetList::kNoCurrent, false},
        {10, 10, 10, 6, 0, TATargetList::kNoCurrent, false},
        {10, 10, 10, 10, -1, TATargetList::kNoCurrent, false},
        {10, 10, 10, 10, 3, 2, true},
        {10, 10, 10, 10, 2, 2, false},
        {10, 10, 10, 10, 1, 2, false},
    };
    for (const TToggle& t : toggles)
        EXPECT_EQ(TargetDoneToggle(t.pressX, t.pressY, t.releaseX, t.releaseY, 500, t.row, t.current),
                  t.toggles)
            << t.releaseX << "," << t.releaseY << " row " << t.row;

    // Only the folder and the final ".txt" go, in either case of letters, so the dot in "Deep
    // sky.v2" stays. A dot in a folder name is not taken for an extension.
    EXPECT_EQ(TargetSequenceName("/data/sequences/Deep sky.v2.txt"), "Deep sky.v2");
    EXPECT_EQ(TargetSequenceName("/a.b/LRGB"), "LRGB");
    EXPECT_EQ(TargetSequenceName("Ha.TXT"), "Ha");

    // Only the fraction of the day matters: half a day and 61 s give 12:01:01.
    EXPECT_EQ(TargetLogTime(46000.0), "00:00:00");
    EXPECT_EQ(TargetLogTime(46000.5 + 61.0 / 86400.0), "12:01:01");
    // This fraction has no exact double, so cutting off instead of rounding could show 23:59:58.
    EXPECT_EQ(TargetLogTime(46000.0 + 86399.0 / 86400.0), "23:59:59");
}

} // namespace ov::test::target_runner
