/*
 * Runs the autofocus engine from start to end against the camera and focuser simulators, with one
 * manual clock standing in for all waiting. The engine calls ProcessMessages while it waits; the
 * fixture uses that call to advance the camera's queue and then to run OnPump, through which a
 * test can step in during a run. OnLog serves the same purpose at a given log line. Results are
 * read from the engine's log, curve and focus lines, and from the device log, which shows the
 * moves the focuser really got. Other tests call the scoring, binning and log functions directly,
 * and a derived fixture adds a fake guiding server.
 */
#include "core/support/RecordingScriptWindow.h"
#include "devicewindows/TAutofocusEngine.h"

#include "core/devices/DeviceLogTestSupport.h"
#include "core/devices/FakeGuidingServer.h"

#include "base/image/TAImage.h"
#include "base/options/TDebugOptions.h"
#include "base/options/TOVOptions.h"
#include "devices/CameraPluginNames.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TACamera.h"
#include "devices/TFocuser.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TPHD2.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/ScriptEvents.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace ov::test::autofocus_engine {

// The engine on the camera simulator (direct mode) and focuser 1 on its
// simulator, all on one manual clock; the pump drives the camera's queue as
// the camera window's timer would.
class AutofocusEngine : public ::testing::Test
{
protected:
    // The order matters: the clock and the interface services come before the devices that use
    // them, the facades before focuser 1 is connected, and the window is shown last, once the
    // engine has its devices and settings.
    void SetUp() override
    {
        ResetGlobalOptions();
        platform::SetClock(&clock);
        vcl::SetUiServices(&ui);
        ResetSimuCCDs(4321);
        SimuCamera().Debug = &debug;
        ResetObservatoryFacades();
        CreateObservatoryFacades();
        ASSERT_TRUE(camera.Connect(CameraSimulatorFile64, 0, 906, false, false));
        camera.ShowDriverDialog(1);
        ASSERT_TRUE(camera.ReadCameraOK());
        // Without its thread the camera moves on only when RunQueueInline is called, which keeps
        // each run repeatable.
        camera.SetThreaded(false);
        ASSERT_TRUE(GlobalFocuser(1)->Connect(0, true, true));
        engine.MainCamera = &camera;
        // Looks the focuser up at each call, so a test that disconnects it mid-way is seen by the
        // engine.
        engine.Focuser = [] { return GlobalFocuser(1); };
        // The queue runs before the hook, so OnPump sees the camera state that this very step
        // produced.
        engine.ProcessMessages = [this] {
            camera.RunQueueInline();
            if (OnPump) OnPump();
        };
        engine.Binnings = {"1 x 1", "2 x 2", "3 x 3"};
        // Long enough that no move repeats within the device log's ten
        // seconds for repeated lines.
        engine.Settings.Exposure = 3.0;
        engine.Settings.Step = 300;
        engine.Settings.Positions = 7;
        // The index counts from 0, so 1 selects "2 x 2".
        engine.Settings.BinningIndex = 1;
        engine.OnCloseRequest = [this] { ++closeRequests; };
        engine.FormShow();
    }
    // The devices are disconnected and released while the clock and the services still stand. Both
    // are members of this fixture, so the global pointers to them must be cleared before it goes.
    void TearDown() override
    {
        SetFormScript(nullptr);
        camera.Disconnect();
        ResetObservatoryFacades();
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }

    // The absolute moves the focuser was sent, in order.
    std::vector<int32_t> Moves() const
    {
        // Read from the device log, so a move counts only if it was logged. The log holds back a
        // repeated line for ten seconds, and the tests space their moves in time for that reason.
        std::vector<int32_t> moves;
        for (const std::string& line : log.Lines()) {
            const size_t at = line.find("Goto Absolute: ");
            // 15 is the length of the searched text, so the conversion starts at the first digit
            // and stops at whatever follows the number.
            if (at != std::string::npos) moves.push_back(std::atoi(line.c_str() + at + 15));
        }
        return moves;
    }
    bool DeviceLogHas(const std::string& text) const { return log.Text().find(text) != std::string::npos; }
    // A device-log line of Text with the error banner.
    bool ErrorLogged(const std::string& text) const
    {
        const std::vector<std::string> lines = log.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos && line.find("*** ERROR ***") != std::string::npos;
        });
    }
    bool RunLogHas(const std::string& text) const
    {
        // The whole line must match, blanks and dots included, unlike the device-log check, which
        // accepts a part of a line.
        return std::find(engine.Log.begin(), engine.Log.end(), text) != engine.Log.end();
    }
    // The engine's log line that starts with Text stops the run.
    void StopAt(const std::string& text)
    {
        // The text is copied because the callback outlives this call. It is compared as a prefix,
        // so the trailing dots need not be given, and a stop already requested is not requested
        // again.
        engine.OnLog = [this, text] {
            if (!engine.Log.empty() && engine.Log.back().rfind(text, 0) == 0 && !engine.StopRequested)
                engine.RequestStop();
        };
    }

    platform::TManualClock clock{100000};
    vcl::TRecordingUiServices ui;
    TDeviceLogCapture log;
    TDebugOptions debug;
    TACamera camera;
    TAutofocusEngine engine{clock};
    std::function<void()> OnPump;
    int32_t closeRequests = 0;
};

// "%.Nd": at least N digits.
std::string Padded(int32_t value, size_t digits)
{
    // Padded(9100, 5) gives "09100"; a number with more digits than asked for is kept whole.
    std::string text = std::to_string(value);
    return std::string(digits > text.size() ? digits - text.size() : 0, '0') + text;
}

TEST_F(AutofocusEngine, ARunScansAboutTheCentreAndFindsTheSimulatorsFocus)
{
    struct TCase
    {
        int32_t Centre; // 0: the focuser's position (10000)
        bool Invert;
        std::vector<int32_t> Scan;
        // The position approached first, one step before the scan, so that the first scan position
        // is reached in the scan's own direction: 9100 - 300 = 8800, or inverted 10900 + 300 =
        // 11200.
        int32_t Approach;
    };
    // Seven positions 300 apart lie three steps to either side of the centre: 10000 gives 9100 to
    // 10900, and 10300 gives 9400 to 11200.
    const std::vector<TCase> cases = {
        {0, false, {9100, 9400, 9700, 10000, 10300, 10600, 10900}, 8800},
        // Handed a centre, the scan lies off the focus; the fit still finds it.
        {10300, false, {9400, 9700, 10000, 10300, 10600, 10900, 11200}, 9100},
        // Inverted, the scan runs downwards and every approach comes from above.
        {0, true, {10900, 10600, 10300, 10000, 9700, 9400, 9100}, 11200},
    };
    for (const TCase& c : cases) {
        // The three cases trace as 0, 10300 and 1, which is enough to tell them apart.
        SCOPED_TRACE(c.Centre + (c.Invert ? 1 : 0));
        // The previous run left the focuser at its best position, so each case is first put back
        // on the simulator's focus.
        GlobalFocuser(1)->GotoAbsolute(10000);
        // Past the move and the log's ten seconds for repeated lines.
        clock.AdvanceMs(60000);
        // The device log keeps growing over the cases. Counting after the move above leaves just
        // the run's own moves behind this mark.
        const size_t before = Moves().size();
        GlobalOptions.Focuser.AutoFocusInvertStep = c.Invert;
        engine.SetStartPosition(c.Centre);
        engine.Run(false);

        // The signed step. The end of the run goes to best - s and then to best, so the focus is
        // reached from the same side as in the scan: for 10000 that is 9700 first, or 10300 when
        // inverted.
        const int32_t s = c.Invert ? -300 : 300;
        const int32_t best = engine.BestPosition;
        // 75 is a quarter of a step, so the position must come from the fit; merely taking the
        // best scanned position would miss it when the scan is off centre.
        EXPECT_NEAR(best, 10000, 75);
        std::vector<int32_t> expected = {c.Approach};
        expected.insert(expected.end(), c.Scan.begin(), c.Scan.end());
        expected.push_back(best - s);
        expected.push_back(best);
        const std::vector<int32_t> all = Moves();
        EXPECT_EQ(std::vector<int32_t>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
                  expected);
        EXPECT_EQ(GlobalFocuser(1)->GetPosition(), best);
        EXPECT_FALSE(engine.Running);
        // A centre handed in serves one run only; left standing, it would shift the next one.
        EXPECT_EQ(engine.PendingCentre, 0);
        ASSERT_EQ(engine.Curve.Count, 7);
        // The frame nearest the focus scores best.
        const auto top = std::max_element(engine.Curve.Values.begin(), engine.Curve.Values.begin() + 7);
        EXPECT_NEAR(engine.Curve.Positions[static_cast<size_t>(top - engine.Curve.Values.begin())], 10000,
                    300);
        // One line per position, the best, the test exposure.
        ASSERT_EQ(engine.FocusLines.size(), 9u);
        // Curve values are stored in the order of the scan, so when inverted the first line
        // belongs to the highest position.
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(engine.FocusLines[i], "Pos. " + Padded(c.Scan[i], 5) + " -> Focus " +
                                                Padded(static_cast<int32_t>(engine.Curve.Values[i]), 3));
        EXPECT_EQ(engine.FocusLines[7], "Pos. " + Padded(best, 5) + " <- Best focus");
        // The score of the test exposure is not known beforehand, so only the text before it is
        // compared.
        EXPECT_EQ(engine.FocusLines[8].rfind("Pos. " + Padded(best, 5) + " -> Focus ", 0), 0u);
        EXPECT_TRUE(DeviceLogHas("Autofocus best position:  " + std::to_string(best)));
        EXPECT_EQ(closeRequests, 0);
    }
}

TEST_F(AutofocusEngine, TheRunLogShowsOnlyItsNewestLineEndingInDots)
{
    engine.Settings.Positions = 5;
    engine.Settings.DarkFrames = 1;
    engine.Run(false);
    const int32_t best = engine.BestPosition;
    // The dark is taken after the backlash move and before the move to the first position. Each
    // line ended in three dots while it was the newest and had them blanked when the next was
    // added, so four blanks remain with the one before the dots.
    const std::vector<std::string> expected = {
        "Focuser goto  9100 (backlash)    ",
        "Dark frame  1 / 1    ",
        "Focuser goto  9400    ",
        "Exposure  1 / 5    ",
        "Focuser goto  9700    ",
        "Exposure  2 / 5    ",
        "Focuser goto  10000    ",
        "Exposure  3 / 5    ",
        "Focuser goto  10300    ",
        "Exposure  4 / 5    ",
        "Focuser goto  10600    ",
        "Exposure  5 / 5    ",
        "Focuser goto  " + std::to_string(best - 300) + " (backlash)    ",
        "Focuser goto  " + std::to_string(best) + "    ",
        "Exposure  test    ",
        "Autofocus complete",
    };
    EXPECT_EQ(engine.Log, expected);
    EXPECT_TRUE(DeviceLogHas("Starting autofocus"));
    EXPECT_TRUE(DeviceLogHas("Autofocus complete"));
    // The dark master is the mean of the darks, the size of the frames.
    EXPECT_TRUE(engine.Dark->HasSize(engine.Frame->Width(), engine.Frame->Height()));
}

TEST_F(AutofocusEngine, LogLineTurnsEveryEarlierEllipsisIntoBlanks)
{
    // Three dots become three blanks, so the line keeps its length. The two dots of the second
    // line are no full ellipsis and stay.
    std::vector<std::string> lines = {"a ... b ...", "Waiting for autoguide .."};
    AppendLogLine(lines, "next ...");
    EXPECT_EQ(lines, (std::vector<std::string>{"a     b    ", "Waiting for autoguide ..", "next ..."}));
    // The line just added keeps its own dots until another follows; the six dots count as two
    // ellipses and then turn into six blanks.
    AppendLogLine(lines, "......");
    EXPECT_EQ(lines[2], "next    ");
    AppendLogLine(lines, "end");
    EXPECT_EQ(lines[3], "      ");
}

TEST_F(AutofocusEngine, TheProgressMaximumCountsEveryWait)
{
    struct TCase
    {
        int32_t Positions, Darks;
        bool Automatic, Backlash;
        int32_t Max;
    };
    // The table fits two steps per position, one per dark, one for the test exposure of a run that
    // is not automatic, two for backlash and one more. The first row is 14 + 0 + 1 + 2 + 1 = 18,
    // and the last is 38 + 2 + 0 + 0 + 1 = 41.
    const std::vector<TCase> cases = {
        {7, 0, false, true, 18}, {7, 0, true, true, 17},   {7, 0, false, false, 16},
        {5, 3, false, true, 17}, {19, 2, true, false, 41},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(AutofocusProgressMax(c.Positions, c.Darks, c.Automatic, c.Backlash), c.Max);

    // A run reaches the maximum exactly with its last wait.
    GlobalOptions.Focuser.AutoFocusBacklash = false;
    engine.Settings.Positions = 5;
    engine.Settings.DarkFrames = 2;
    int32_t steps = 0;
    engine.OnProgress = [&] { ++steps; };
    engine.Run(true);
    // 10 for the positions, 2 for the darks, nothing for the test exposure or the backlash, and
    // the closing 1: 13 in all.
    EXPECT_EQ(engine.ProgressMax, 2 * 5 + 2 + 0 + 0 + 1);
    EXPECT_EQ(engine.Progress, engine.ProgressMax);
    // The reset, one step per wait, the end.
    EXPECT_EQ(steps, 1 + engine.ProgressMax + 1);
}

TEST_F(AutofocusEngine, AnAutomaticRunTakesNoTestExposureAndAsksToClose)
{
    test::TRecordingScriptWindow script;
    script.State = kScriptStateWaitsAutofocus;
    // An automatic request replaces the exposure but keeps the user's 3.0 aside for the close.
    engine.SetParameters(2.0, 0, 5, 300, 2, true);
    EXPECT_EQ(engine.SavedExposure, 3.0);
    EXPECT_EQ(engine.Settings.BinningIndex, 2);
    engine.Run(true);
    EXPECT_EQ(closeRequests, 1);
    // Checks both forms, because a line loses its dots only once another follows it.
    EXPECT_FALSE(RunLogHas("Exposure  test    ") || RunLogHas("Exposure  test ..."));
    // Five positions and the best one; the line of a test exposure would make seven.
    EXPECT_EQ(engine.FocusLines.size(), 6u);
    // The run has ended, yet the waiting script must hear nothing until the window closes.
    EXPECT_TRUE(script.Events.empty());
    // The close restores the exposure it kept and releases the script.
    engine.FormClose();
    EXPECT_EQ(engine.Settings.Exposure, 3.0);
    // -1 means that no exposure is being kept.
    EXPECT_EQ(engine.SavedExposure, -1.0);
    EXPECT_EQ(script.Events, (std::vector<int32_t>{seAutofocusDone}));
    EXPECT_FALSE(engine.WindowOpen);
}

TEST_F(AutofocusEngine, SetParametersKeepsTheControlsRanges)
{
    // Each number lies outside its control's range and is moved to the nearest limit: 30 to 20
    // seconds, -2 to 0 darks, 4 to 5 positions, and step 0 to 1.
    engine.SetParameters(30.0, -2, 4, 0, 7, false);
    EXPECT_EQ(engine.Settings.Exposure, 20.0);
    EXPECT_EQ(engine.Settings.DarkFrames, 0);
    EXPECT_EQ(engine.Settings.Positions, 5);
    EXPECT_EQ(engine.Settings.Step, 1);
    // A binning outside the list is ignored.
    EXPECT_EQ(engine.Settings.BinningIndex, 1);
    // The request was not automatic, so nothing is kept and the close leaves the new exposure in
    // place.
    EXPECT_EQ(engine.SavedExposure, -1.0);
    engine.FormClose();
    EXPECT_EQ(engine.Settings.Exposure, 20.0);
}

TEST_F(AutofocusEngine, APendingCentreIgnoresTheAutofocusCodes)
{
    // Zero, negative numbers, 99999 and values above 99000000 mean no centre. 98999999 is still
    // taken as a position, as is 1.
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {0, 0}, {-5, 0}, {99999, 0}, {99000001, 0}, {98999999, 98999999}, {12000, 12000}, {1, 1}};
    for (const auto& [position, pending] : cases) {
        // Starts from an older centre to show that a rejected value clears it instead of leaving
        // it in force.
        engine.PendingCentre = 777;
        engine.SetStartPosition(position);
        EXPECT_EQ(engine.PendingCentre, pending) << position;
    }
}

TEST_F(AutofocusEngine, StopDuringTheDarksMovesOnlyToTheFirstPosition)
{
    engine.Settings.DarkFrames = 3;
    StopAt("Dark frame  2 / 3");
    engine.Run(false);
    // The stop comes during the second dark, but the move to the first position is still made
    // before the run ends.
    EXPECT_EQ(Moves(), (std::vector<int32_t>{8800, 9100}));
    EXPECT_FALSE(RunLogHas("Dark frame  3 / 3 ..."));
    EXPECT_EQ(engine.Curve.Count, 0);
    EXPECT_TRUE(engine.FocusLines.empty());
    EXPECT_EQ(engine.Log.back(), "Autofocus stopped");
    // A stopped run also ends with its progress at the maximum, so the display does not stay
    // part-way.
    EXPECT_EQ(engine.Progress, engine.ProgressMax);
    EXPECT_FALSE(engine.Running);
    EXPECT_TRUE(DeviceLogHas("Autofocus stopped"));
    // The next run waits for the stopped exposure and drops its frame.
    engine.OnLog = nullptr;
    // The stopped dark may still be on the camera, so this run succeeds only if the engine clears
    // its own leftover first.
    engine.Settings.DarkFrames = 0;
    engine.Run(true);
    EXPECT_EQ(engine.Log.back(), "Autofocus complete");
}

TEST_F(AutofocusEngine, StopBetweenPositionsEndsBeforeTheNextMove)
{
    StopAt("Exposure  3 / 7");
    engine.Run(false);
    // The exposure under way is cut; the focuser stays at the third position.
    EXPECT_EQ(Moves(), (std::vector<int32_t>{8800, 9100, 9400, 9700}));
    // Only the first two positions have a score; the cut third exposure must add no point.
    EXPECT_EQ(engine.Curve.Count, 2);
    EXPECT_EQ(engine.Log.back(), "Autofocus stopped");
    EXPECT_EQ(GlobalFocuser(1)->GetPosition(), 9700);
}

TEST_F(AutofocusEngine, TheCloseDropsTheStoppedFrameAndLeavesLaterOnesAlone)
{
    // Stops from inside the pump, while the camera is really exposing. The first test keeps the
    // request to a single one.
    OnPump = [&] {
        if (!engine.StopRequested && camera.ExposureState() == TACamera::ExpExposing) engine.RequestStop();
    };
    engine.Run(false);
    OnPump = nullptr;
    // The run returns without waiting for the cut exposure, so the camera goes on with it by
    // itself.
    ASSERT_TRUE(camera.IsExposureBusy());
    // At most 400 steps of 50 ms, 20 s of simulated time, so a camera that never finishes cannot
    // hang the test.
    for (int32_t i = 0; i < 400 && camera.IsExposureBusy(); ++i) {
        clock.AdvanceMs(50);
        camera.RunQueueInline();
    }
    // The stopped frame is now complete and no one has fetched it. It would keep the camera
    // occupied if the close did not drop it.
    ASSERT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
    engine.FormClose();
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpIdle);
    // A sequence's frame after the close is not the stopped run's.
    engine.FormShow();
    // This exposure belongs to someone else. The engine must have forgotten its stopped frame at
    // the close, or it would throw this one away as its own.
    ASSERT_TRUE(camera.StartExposure(1.0, 1));
    camera.RunQueueInline();
    engine.Run(false);
    // The focuser's moves outlast the sequence's exposure: its frame waits.
    EXPECT_TRUE(RunLogHas("Camera is busy"));
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
}

TEST_F(AutofocusEngine, AnExposureEditedDuringARunWaitsForTheNextRun)
{
    GlobalFocuser(1)->GotoAbsolute(10000);
    // Leaves time for the move to finish and for the device log to accept the same move again.
    clock.AdvanceMs(100000);
    engine.Settings.DarkFrames = 1;
    // Changes the setting from within the run, at the third exposure, as an edit in the window
    // would.
    engine.OnLog = [this] {
        if (!engine.Log.empty() && engine.Log.back().rfind("Exposure  3 / 7", 0) == 0)
            engine.Settings.Exposure = 5.0;
    };
    std::vector<double> exposures;
    OnPump = [&] {
        // Notes a value only when it differs from the last, so a run that keeps its exposure
        // leaves a single entry however many frames it takes.
        if (camera.IsExposureBusy() && (exposures.empty() || exposures.back() != camera.ExposureTime()))
            exposures.push_back(camera.ExposureTime());
    };
    engine.Run(false);
    EXPECT_TRUE(RunLogHas("Autofocus complete"));
    // The dark, seven positions and the test exposure, all as started.
    ASSERT_FALSE(exposures.empty());
    EXPECT_EQ(exposures, std::vector<double>{3.0});
    EXPECT_EQ(engine.Settings.Exposure, 5.0);
}

TEST_F(AutofocusEngine, AFailedExposureEndsTheRunIdle)
{
    // The simulated camera reads this through the pointer set in SetUp and then fails to start an
    // exposure.
    debug.CameraErrorStartExpo = true;
    engine.Run(false);
    EXPECT_FALSE(engine.Running);
    // The failure comes at the first exposure, after the approach and the move to the first
    // position, and no further move may follow.
    EXPECT_EQ(Moves(), (std::vector<int32_t>{8800, 9100}));
    ASSERT_GE(engine.Log.size(), 2u);
    // The cause is logged before the closing line, so it is the last but one.
    EXPECT_EQ(engine.Log[engine.Log.size() - 2], "Camera error during exposure");
    EXPECT_EQ(engine.Log.back(), "Autofocus stopped");
    EXPECT_TRUE(ErrorLogged("Camera error during exposure"));
}

TEST_F(AutofocusEngine, AFrameWaitingForSomeoneElseIsLeftAlone)
{
    ASSERT_TRUE(camera.StartExposure(1.0, 1));
    // Up to 200 steps of 50 ms, 10 s of simulated time, for an exposure of 1 s.
    for (int32_t i = 0; i < 200 && camera.ExposureState() != TACamera::ExpImageReady; ++i) {
        clock.AdvanceMs(50);
        camera.RunQueueInline();
    }
    ASSERT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
    engine.Run(false);
    EXPECT_FALSE(engine.Running);
    EXPECT_TRUE(RunLogHas("Camera is busy"));
    EXPECT_EQ(engine.Log.back(), "Autofocus stopped");
    // The frame must still be ready for its owner: the engine reports the camera as busy and
    // neither fetches nor drops it.
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
}

TEST_F(AutofocusEngine, ACameraLostDuringTheExposureEndsTheRun)
{
    bool dropped = false;
    OnPump = [&] {
        // Disconnects once, in the middle of the engine's own wait, so the engine must notice the
        // loss when the pump returns.
        if (!dropped && camera.ExposureState() == TACamera::ExpExposing) {
            dropped = true;
            camera.Disconnect();
        }
    };
    engine.Run(false);
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(engine.Running);
    EXPECT_TRUE(RunLogHas("Camera not connected"));
    EXPECT_EQ(engine.Log.back(), "Autofocus stopped");
}

TEST_F(AutofocusEngine, WithoutACameraNothingMoves)
{
    camera.Disconnect();
    engine.Run(true);
    // The camera is checked before anything starts, so this is the whole log: no move and no
    // closing "Autofocus stopped", unlike a loss during the run.
    EXPECT_EQ(engine.Log, (std::vector<std::string>{"Camera not connected"}));
    EXPECT_TRUE(ErrorLogged("Camera not connected during Autofocus"));
    EXPECT_TRUE(Moves().empty());
    EXPECT_FALSE(engine.Running);
    // Automatic: the window closes all the same.
    EXPECT_EQ(closeRequests, 1);
}

// The guiding program: paused for the run and resumed after it, the resume
// sent again 30 s later when the first got no confirmation.
class AutofocusEnginePHD : public AutofocusEngine
{
protected:
    // The base comes first, since it resets the options and sets up the engine that this part then
    // changes.
    void SetUp() override
    {
        AutofocusEngine::SetUp();
        // Answers every request with the id it carried, so the client can match the reply. A
        // request holding "[false" is a resume, and the first refuseResumes of those get an error
        // instead.
        server.SetHandler([this](const std::string& request) -> std::vector<std::string> {
            const size_t at = request.find("\"id\": ");
            const std::string id = request.substr(at + 6, 2);
            const bool resume = request.find("[false") != std::string::npos;
            if (resume && refuseResumes > 0) {
                --refuseResumes;
                return {R"({"jsonrpc":"2.0","error":{"code":1,"message":"busy"},"id":)" + id + "}"};
            }
            return {R"({"jsonrpc":"2.0","result":0,"id":)" + id + "}"};
        });
        engine.PHD2 = [this] { return &phd; };
        engine.Settings.PausePHD = true;
        engine.Settings.Positions = 5;
    }
    std::vector<std::string> PauseRequests()
    {
        std::vector<std::string> requests;
        for (const std::string& request : server.Requests())
            if (request.find("set_paused") != std::string::npos)
                requests.push_back(request.substr(0, request.find(", \"id\"")));
        // The id changes from request to request, so each is cut before it to allow a comparison
        // with fixed texts.
        return requests;
    }

    // Must stay declared before phd, which asks it for its port; members are built in the order of
    // their declaration.
    TFakeGuidingServer server;
    TPHD2 phd{server.Port()};
    int32_t refuseResumes = 0;
};

// Both texts lack the closing brace because the requests are cut before their id.
const std::string kPause = R"({"method": "set_paused", "params": [true,"full"])";
const std::string kResume = R"({"method": "set_paused", "params": [false,"full"])";

TEST_F(AutofocusEnginePHD, TheGuidingProgramIsPausedForTheRun)
{
    struct TCase
    {
        int32_t Refused;
        std::vector<std::string> Requests;
    };
    // Without a refusal one resume is enough; when the first is refused, a second must follow.
    const std::vector<TCase> cases = {
        {0, {kPause, kResume}},
        {1, {kPause, kResume, kResume}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Refused);
        const size_t before = PauseRequests().size();
        refuseResumes = c.Refused;
        const double start = clock.MsClock();
        engine.Run(true);
        const std::vector<std::string> all = PauseRequests();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
                  c.Requests);
        // Three blanks here and four in the resume line, because only the latter had a space
        // before its dots. The lines are compared whole, so this matters.
        EXPECT_TRUE(RunLogHas("Pausing PHD guide   "));
        EXPECT_TRUE(RunLogHas("Resuming PHD guide    "));
        EXPECT_TRUE(DeviceLogHas("Resuming PHD guide"));
        // The 30 s the program gets to resume.
        EXPECT_GE(clock.MsClock() - start, 30000.0);
        EXPECT_EQ(engine.Log.back(), "Autofocus complete");
        // Puts more than the device log's ten seconds between the cases, so lines repeated by the
        // next run are logged again.
        clock.AdvanceMs(20000);
    }
}

TEST_F(AutofocusEnginePHD, AMissingFocuserEndsTheRunIdleAndResumesGuiding)
{
    GlobalFocuser(1)->Disconnect();
    const double start = clock.MsClock();
    engine.Run(true);
    EXPECT_FALSE(engine.Running);
    // Guiding was already paused when the focuser was found missing, so the resume must be sent on
    // this way out too, or guiding would stay paused.
    EXPECT_EQ(PauseRequests(), (std::vector<std::string>{kPause, kResume}));
    EXPECT_TRUE(RunLogHas("Focuser not connected"));
    EXPECT_EQ(engine.Log.back(), "Autofocus stopped");
    EXPECT_TRUE(ErrorLogged("Focuser not connected"));
    EXPECT_EQ(closeRequests, 1);
    // After a stop the resume is not waited for.
    EXPECT_LT(clock.MsClock() - start, 30000.0);
}

TEST_F(AutofocusEngine, StarlessFramesGiveTheMiddlePosition)
{
    TAImage blank;
    blank.Resize(200, 150, false);
    blank.Fill(500.0f);
    TStarList stars;
    TFocusCurve curve;
    ClearFocusCurve(curve);
    for (int32_t i = 0; i < 7; ++i) {
        const int32_t value = FocusValue(blank, stars, 3, i, 7);
        // Without stars every frame scores 0, and only the middle one, index 3 of 7, gets 1. That
        // single point pulls the best position to 9100 + 3 x 300 = 10000.
        EXPECT_EQ(value, i == 3 ? 1 : 0);
        AddFocusPoint(curve, 9100 + 300 * i, value);
    }
    EXPECT_EQ(stars.Count(), 0);
    // The fit's sub-sample term leans a hair off an exact tie: within a few
    // steps of the centre.
    EXPECT_NEAR(RoundClamped(FocusCurvePositionAt(curve, FocusCurveBest(curve))), 10000, 10);
}

TEST_F(AutofocusEngine, FocusValuesPenaliseTheEndsAndFavourTheMiddle)
{
    struct TCase
    {
        double Quality;
        int32_t I, N, Value;
    };
    // With quality 0.5 and seven positions the ends score 499, an inner position 500 and the
    // middle 501, so equal frames favour the centre. Even at full quality the middle reaches 1000
    // and an end only 997.
    const std::vector<TCase> cases = {
        {0.5, 0, 7, 499}, {0.5, 6, 7, 499},  {0.5, 1, 7, 500},  {0.5, 3, 7, 501},
        {0.0, 3, 7, 1},   {1.0, 2, 5, 1000}, {0.25, 4, 5, 249}, {1.0, 0, 5, 997},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FocusValueOf(c.Quality, c.I, c.N), c.Value) << c.Quality << " " << c.I << "/" << c.N;
}

TEST_F(AutofocusEngine, WideFramesAreAlwaysBinned)
{
    struct TCase
    {
        int32_t Width, Height, Factor, OutWidth, OutHeight;
    };
    // From a width of 5000 a frame is halved even at factor 1, while 4999 is left alone. Sizes are
    // cut down to whole pixels, 200 / 3 giving 66, and a single pixel stays as it is.
    const std::vector<TCase> cases = {
        {4999, 10, 1, 4999, 10}, {5000, 10, 1, 2500, 5}, {300, 200, 3, 100, 66},
        {300, 200, 2, 150, 100}, {1, 1, 4, 1, 1},
    };
    for (const TCase& c : cases) {
        auto frame = std::make_unique<TAImage>();
        frame->Resize(c.Width, c.Height, false);
        frame->Fill(2.0f);
        std::unique_ptr<TAImage> binned = BinnedFrame(std::move(frame), c.Factor);
        ASSERT_TRUE(binned);
        EXPECT_EQ(binned->Width(), c.OutWidth) << c.Width;
        EXPECT_EQ(binned->Height(), c.OutHeight) << c.Width;
        // A sum of the binned pixels.
        const int32_t f = c.OutWidth == c.Width ? 1 : c.Width / c.OutWidth;
        // Pixels are added, not averaged: at factor 3 nine pixels of 2 give 18.
        EXPECT_FLOAT_EQ(binned->Main->GetPixel(0, 0), 2.0f * static_cast<float>(f * f));
    }
    // Mirrored as the camera images are.
    GlobalOptions.CameraImage.FlipHor = true;
    auto frame = std::make_unique<TAImage>();
    frame->Resize(4, 2, false);
    frame->Fill(0.0f);
    // One bright pixel in the left column shows the mirroring: in a frame 4 wide, column 0 must
    // end up as column 3.
    frame->Main->SetPixel(0, 0, 9.0f);
    std::unique_ptr<TAImage> mirrored = BinnedFrame(std::move(frame), 1);
    EXPECT_EQ(mirrored->Main->GetPixel(3, 0), 9.0f);
}

TEST_F(AutofocusEngine, TheAutoStartTimerRunsOnItsSecondTick)
{
    std::vector<bool> timer;
    // Records each switching of the timer: on with the request and off again at the second tick.
    engine.OnAutoStartTimer = [&](bool on) { timer.push_back(on); };
    engine.Settings.Positions = 5;
    engine.RequestAutoStart();
    engine.TimerAutoStartTimer();
    EXPECT_TRUE(engine.Log.empty());
    engine.TimerAutoStartTimer();
    EXPECT_EQ(timer, (std::vector<bool>{true, false}));
    EXPECT_EQ(engine.Log.back(), "Autofocus complete");
    EXPECT_EQ(closeRequests, 1);
    // A late tick after the run must do nothing; another run would ask to close a second time.
    engine.TimerAutoStartTimer();
    EXPECT_EQ(closeRequests, 1);
}

TEST_F(AutofocusEngine, TheStretchMovesTheWhiteLevel)
{
    engine.Settings.Positions = 5;
    engine.Run(true);
    // Kept from the run's last frame, so the stretch is judged against levels the engine itself
    // has set.
    const float white = engine.Frame->Visu.White;
    engine.ChangeStretch(4);
    EXPECT_EQ(engine.Stretch, 0.5);
    EXPECT_GT(engine.Frame->Visu.White, white);
    // The stretch is held between -1 and 5, so large changes in either direction end at those
    // limits.
    engine.ChangeStretch(-100);
    EXPECT_EQ(engine.Stretch, -1.0);
    engine.ChangeStretch(200);
    EXPECT_EQ(engine.Stretch, 5.0);
    // In a flat frame all pixels are equal, so the levels cannot come from any spread. White must
    // still lie above black, here by 3.
    engine.Frame->Fill(0.0f);
    engine.SetFrameLevels();
    EXPECT_EQ(engine.Frame->Visu.Black, 0.0f);
    EXPECT_EQ(engine.Frame->Visu.White, 3.0f);
}

TEST_F(AutofocusEngine, TheWindowClosesOnlyWhenIdle)
{
    EXPECT_TRUE(engine.CanStart());
    bool checked = false;
    engine.OnButtons = [&] {
        // The callback also comes while the engine is idle, so those calls are passed over. The
        // flag then proves that it came at least once during the run.
        if (!engine.Running) return;
        EXPECT_FALSE(engine.CanStart());
        EXPECT_FALSE(engine.CanClose());
        checked = true;
    };
    engine.Settings.Positions = 5;
    engine.Run(true);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(engine.CanClose());
    // A start needs a connected focuser, so losing it blocks the start even though the engine is
    // idle.
    GlobalFocuser(1)->Disconnect();
    EXPECT_FALSE(engine.CanStart());
}

} // namespace ov::test::autofocus_engine
