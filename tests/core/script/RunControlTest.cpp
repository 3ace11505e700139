#include "ScriptHarness.h"

#include "devicewindows/IFormScript.h"
#include "devicewindows/ScriptEvents.h"
#include "script/TScriptRunControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ov::test {
namespace run_control_test {

void FnEnterState(TFuncParams& p)
{
    p.Result->SetNoValue();
    p.NewState = static_cast<uint8_t>(p.Number(0));
}

// The device commands "runcontrol.command"(text) sent, in order.
std::vector<std::string> gSentCommands;

void FnSendCommand(TFuncParams& p)
{
    p.Result->SetNoValue();
    gSentCommands.push_back(p.TextUtf8(0));
}

const TBuiltinRow kRunControlRows[] = {{"runcontrol.state", FnEnterState, "n"},
                                       {"runcontrol.command", FnSendCommand, "s"}};
const TBuiltinFamily kRunControlFamily{"run control test", bsFamily, kRunControlRows};

class TFakeRunView : public IScriptRunView
{
public:
    std::string Source;
    std::vector<std::string> Boxes;
    std::vector<int32_t> ShownLines;
    std::vector<std::string> RunByName;
    bool LoopDue = false;
    int32_t Wakes = 0;

    // What the event loop does while the next box is open (the user has
    // not answered yet), and the machine's state when that box came up.
    std::function<void()> WhileBoxOpen;
    uint8_t StateAtBox = 0;
    const TScriptRunControl* Control = nullptr;

    std::string SourceText() override { return Source; }
    void RunStateChanged() override {}
    void ShowScriptError(const std::string& text) override
    {
        Boxes.push_back(text);
        if (Control != nullptr) StateAtBox = Control->State();
        const std::function<void()> spin = std::move(WhileBoxOpen);
        WhileBoxOpen = nullptr;
        if (spin) spin();
    }
    void ScheduleRunLoop() override { LoopDue = true; }
    void ShowRunningLine(int32_t line) override { ShownLines.push_back(line); }
    void RunScriptByName(const std::string& name) override { RunByName.push_back(name); }
    void WakeForEvents() override { ++Wakes; }
};

class RunControl : public ::testing::Test
{
protected:
    RunControl()
    {
        // The program's functions and "runcontrol.state"(n), which puts the
        // machine in state n as a device function does.
        static TBuiltinRegistry* registry = [] {
            auto* r = new TBuiltinRegistry(ProgramBuiltinFamilies());
            r->Add(kRunControlFamily);
            return r;
        }();
        SetScriptBuiltins(registry);
        control.OnStop = [this] { ++stops; };
        control.Probes = {};
        view.Control = &control;
        gSentCommands.clear();
    }
    ~RunControl() override { SetScriptBuiltins(nullptr); }

    void Start(const std::string& source)
    {
        view.Source = source;
        control.PressRun(true);
        Settle();
    }
    // Lets the event loop turn until nothing is due.
    void Settle()
    {
        while (view.LoopDue) {
            view.LoopDue = false;
            control.RunLoop();
        }
        control.DispatchEvents();
    }
    // One turn of the 200 ms timer.
    void TickAfter(uint32_t ms)
    {
        runner.Clock.AdvanceMs(ms);
        control.Tick();
        Settle();
    }
    std::string Output() const
    {
        std::string text;
        for (const std::string& line : runner.Output.Lines)
            text += (text.empty() ? "" : "|") + line;
        return text;
    }

    TScriptRunner runner; // clock, boxes and floating-point mode
    TFakeRunView view;
    TScriptRunControl control{view, runner.Output};
    int32_t stops = 0;
};

TEST_F(RunControl, AScriptWithoutWaitsRunsToItsEndAndStopsOnce)
{
    Start("s = 0\nfor i = 1 to 3000\ns = s + i\nnext\nprint s\nprint \"done\"");
    EXPECT_EQ(Output(), "4501500|done");
    EXPECT_EQ(control.State(), ssStopped);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(view.Boxes.empty());
}

TEST_F(RunControl, ErrorsGoToThePaneAndABoxAndStop)
{
    Start("print 1\nx = y");
    EXPECT_EQ(Output(), "1");
    EXPECT_EQ(view.Boxes, std::vector<std::string>{"Undefined variable: y - Line 2"});
    EXPECT_EQ(stops, 1);

    view.Source = "print (";
    EXPECT_FALSE(control.CompileAndRun(view.Source, true));
    EXPECT_EQ(view.Boxes.size(), 2u);
    EXPECT_EQ(stops, 1);
}

TEST_F(RunControl, TimedWaitResumesAtTheFirstPollAfterItsDeadline)
{
    Start("wait(10)\nprint \"after\"");
    ASSERT_EQ(control.State(), ssTimedWait);
    const uint64_t start = runner.Clock.TickCount64();
    // Polls at 200 ms steps, offset by 50 ms from the start of the wait.
    runner.Clock.AdvanceMs(50);
    int32_t polls = 0;
    while (control.State() == ssTimedWait && polls < 100) {
        TickAfter(200);
        ++polls;
    }
    EXPECT_EQ(Output(), "after");
    EXPECT_EQ(runner.Clock.TickCount64() - start, 10050u);
    EXPECT_EQ(polls, 50);
}

TEST_F(RunControl, RunOrEvent106EndsATimedWaitAtOnce)
{
    Start("wait(100)\nprint 1\nwait(100)\nprint 2");
    control.PressRun(true);
    Settle();
    EXPECT_EQ(Output(), "1");
    control.PostEvent(seEndWait);
    Settle();
    EXPECT_EQ(Output(), "1|2");
    EXPECT_EQ(view.Wakes, 1);
}

TEST_F(RunControl, EventsActOnlyInTheirState)
{
    Start("runcontrol.state(7)\nprint \"slewed\"");
    ASSERT_EQ(control.State(), 7);
    control.HandleEvent(seImageReady);
    control.HandleEvent(seDownloadError);
    EXPECT_EQ(control.State(), 7);
    control.HandleEvent(seTelescopeStopped);
    EXPECT_EQ(Output(), "slewed");

    const struct
    {
        uint8_t State;
        uint8_t Event;
    } resumes[] = {{3, 100},  {9, 103},  {6, 104},  {5, 105}, {8, 107},
                   {10, 110}, {11, 111}, {13, 112}, {14, 113}};
    for (const auto& r : resumes) {
        Start("runcontrol.state(" + std::to_string(r.State) + ")\nprint \"on\"");
        ASSERT_EQ(control.State(), r.State);
        control.HandleEvent(r.Event);
        Settle();
        EXPECT_EQ(control.State(), ssStopped) << int(r.State);
        EXPECT_EQ(Output(), "on") << int(r.State);
    }
}

TEST_F(RunControl, DownloadErrorStopsWithItsText)
{
    Start("runcontrol.state(3)\nprint \"never\"");
    control.HandleEvent(seDownloadError);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(view.Boxes, std::vector<std::string>{"Camera download error"});
    EXPECT_EQ(control.State(), ssStopped);
    EXPECT_EQ(stops, 1);
}

// A device that cannot tell whether it still moves neither ends the wait as
// if it had stopped nor keeps the script for ever: the wait fails.
TEST_F(RunControl, DeviceWaitsFailWhenTheDeviceWentSilent)
{
    bool lost = false;
    control.Probes.FocuserIdle = [] { return false; };
    control.Probes.FocuserLost = [&lost] { return lost; };
    Start("runcontrol.state(5)\nprint \"never\"");
    TickAfter(200);
    EXPECT_EQ(control.State(), 5);
    lost = true;
    TickAfter(200);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(view.Boxes, std::vector<std::string>{"Focuser not responding"});
    EXPECT_EQ(control.State(), ssStopped);

    view.Boxes.clear();
    Start("runcontrol.state(7)\nprint \"never\"");
    control.HandleEvent(seTelescopeLost);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(view.Boxes, std::vector<std::string>{"Telescope not responding"});
    EXPECT_EQ(control.State(), ssStopped);
}

// A device wait that fails stops the script before its box is shown: the
// box's own event loop then delivers the late end of the device's move (its
// event, or the timer's poll that finds the device idle), and nothing after
// the wait runs, no device command goes out.
TEST_F(RunControl, AFailedDeviceWaitStaysStoppedWhileItsBoxIsOpen)
{
    const struct
    {
        uint8_t State;
        uint8_t FailEvent; // 0: the timer finds the failure
        uint8_t LateEvent;
        const char* Text;
    } cases[] = {
        {kScriptStateWaitsTelescope, seTelescopeLost, seTelescopeStopped, "Telescope not responding"},
        {kScriptStateWaitsCamera, seDownloadError, seImageReady, "Camera download error"},
        {kScriptStateWaitsWheel, 0, seWheelIdle, "Filter wheel not responding"},
        {kScriptStateWaitsFocuser, 0, seFocuserIdle, "Focuser not responding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        bool idle = false;
        control.Probes.TelescopeIdle = [&idle] { return idle; };
        control.Probes.WheelIdle = [&idle] { return idle; };
        control.Probes.FocuserIdle = [&idle] { return idle; };
        control.Probes.FocuserLost = [&idle] { return !idle; };
        runner.Output.Lines.clear();
        view.Boxes.clear();
        stops = 0;
        Start("runcontrol.state(" + std::to_string(c.State) +
              ")\nprint \"next line\"\nruncontrol.command(\"Move Position=26000\")");
        ASSERT_EQ(control.State(), c.State);
        view.WhileBoxOpen = [&] {
            idle = true;
            control.PostEvent(c.LateEvent);
            TickAfter(200);
            TickAfter(200);
        };
        if (c.FailEvent != 0) control.HandleEvent(c.FailEvent);
        // The wheel's wait fails a minute after the first poll that saw it.
        for (int32_t i = 0; i < 2 && view.Boxes.empty(); ++i)
            TickAfter(61000);
        EXPECT_EQ(view.Boxes, std::vector<std::string>{c.Text});
        EXPECT_EQ(view.StateAtBox, ssStopped);
        EXPECT_EQ(Output(), "");
        EXPECT_TRUE(gSentCommands.empty());
        EXPECT_EQ(control.State(), ssStopped);
        EXPECT_EQ(stops, 1);
    }
}

// A run-time error stops the run before its box too: a run the remote
// link starts while the box is open is not stopped when the box closes.
TEST_F(RunControl, ARunStartedWhileAnErrorBoxIsOpenGoesOn)
{
    view.WhileBoxOpen = [this] {
        view.Source = "wait(100)\nprint 1";
        control.HandleEvent(seRun);
    };
    Start("x = y");
    EXPECT_EQ(view.Boxes, std::vector<std::string>{"Undefined variable: y - Line 1"});
    EXPECT_EQ(view.StateAtBox, ssStopped);
    EXPECT_EQ(control.State(), ssTimedWait);
    EXPECT_EQ(stops, 1);
}

// A wheel that says it moves for ever (its position -1) holds the script's
// wait a minute at most, counted from each wait's start: then the wait fails.
TEST_F(RunControl, AWheelWaitEndsAfterAMinuteOfMoving)
{
    bool idle = false;
    control.Probes.WheelIdle = [&idle] { return idle; };
    Start("runcontrol.state(6)\nprint \"moved\"\nruncontrol.state(6)\nprint \"never\"");
    for (int32_t i = 0; i < 250; ++i)
        TickAfter(200);
    EXPECT_EQ(control.State(), kScriptStateWaitsWheel);
    idle = true;
    TickAfter(200);
    EXPECT_EQ(Output(), "moved");
    EXPECT_EQ(control.State(), kScriptStateWaitsWheel);
    idle = false;
    for (int32_t i = 0; i < 299; ++i)
        TickAfter(200);
    EXPECT_EQ(control.State(), kScriptStateWaitsWheel);
    EXPECT_TRUE(view.Boxes.empty());
    TickAfter(600);
    EXPECT_EQ(Output(), "moved");
    EXPECT_EQ(view.Boxes, std::vector<std::string>{"Filter wheel not responding"});
    EXPECT_EQ(control.State(), ssStopped);
}

// A focuser that says it moves while its position stays the same fails the
// wait a minute after the position last changed in this wait; a position it
// cannot tell neither ends the count nor starts it anew.
TEST_F(RunControl, AFocuserWaitFailsAfterAMinuteOfTheSamePosition)
{
    bool idle = false;
    std::optional<int32_t> position = 500;
    control.Probes.FocuserIdle = [&idle] { return idle; };
    control.Probes.FocuserPosition = [&position] { return position; };
    Start("runcontrol.state(5)\nprint \"moved\"\nruncontrol.state(5)\nprint \"never\"");
    for (int32_t i = 0; i < 250; ++i)
        TickAfter(200);
    idle = true;
    TickAfter(200);
    EXPECT_EQ(Output(), "moved");
    EXPECT_EQ(control.State(), kScriptStateWaitsFocuser);
    // The second wait counts from its own start, then from the change.
    idle = false;
    for (int32_t i = 0; i < 250; ++i)
        TickAfter(200);
    position = 501;
    for (int32_t i = 0; i < 299; ++i)
        TickAfter(200);
    position = std::nullopt;
    TickAfter(400);
    EXPECT_EQ(control.State(), kScriptStateWaitsFocuser);
    EXPECT_TRUE(view.Boxes.empty());
    position = 501;
    TickAfter(200);
    EXPECT_EQ(Output(), "moved");
    EXPECT_EQ(view.Boxes, std::vector<std::string>{"Focuser not responding"});
    EXPECT_EQ(control.State(), ssStopped);
}

TEST_F(RunControl, PauseDuringACameraWaitPausesRightAfterTheImage)
{
    Start("runcontrol.state(3)\nprint \"image\"\nprint \"next\"");
    control.SetPauseDown(true);
    control.HandleEvent(seImageReady);
    Settle();
    EXPECT_EQ(control.State(), ssPaused);
    EXPECT_EQ(Output(), "");
    TickAfter(200);
    EXPECT_EQ(control.State(), ssPaused);
    control.SetPauseDown(false);
    TickAfter(200);
    EXPECT_EQ(Output(), "image|next");
    EXPECT_EQ(stops, 1);
}

TEST_F(RunControl, PauseWhileRunningAppliesBetweenSlices)
{
    view.Source = "for i = 1 to 100000000\nnext";
    control.PressRun(true);
    // The first turn has ended with the loop still running.
    ASSERT_TRUE(view.LoopDue);
    ASSERT_EQ(control.State(), ssRunning);
    control.SetPauseDown(true);
    Settle();
    EXPECT_EQ(control.State(), ssPaused);
    control.StopScript();
    EXPECT_EQ(control.State(), ssStopped);
    EXPECT_FALSE(control.PauseDown);
}

TEST_F(RunControl, RunRequestInADeviceWaitStopsTheScript)
{
    Start("runcontrol.state(7)\nprint 1");
    control.HandleEvent(seRun);
    EXPECT_EQ(control.State(), ssStopped);
    EXPECT_EQ(stops, 1);
    control.HandleEvent(seRun);
    Settle();
    EXPECT_EQ(control.State(), 7);
    control.HandleEvent(seStop);
    EXPECT_EQ(control.State(), ssStopped);
}

TEST_F(RunControl, PendingScriptRunsOnlyOnceStopped)
{
    Start("wait(1)");
    control.PendingScriptName = "next.bas";
    TickAfter(200);
    EXPECT_TRUE(view.RunByName.empty());
    TickAfter(1000);
    EXPECT_EQ(control.State(), ssStopped);
    TickAfter(200);
    EXPECT_EQ(view.RunByName, std::vector<std::string>{"next.bas"});
    EXPECT_TRUE(control.PendingScriptName.empty());
}

TEST_F(RunControl, TimerPostsTheEventsOfPolledWaits)
{
    bool moving = true;
    control.Probes.FocuserIdle = [&moving] { return !moving; };
    Start("runcontrol.state(5)\nprint \"focused\"");
    TickAfter(200);
    EXPECT_EQ(control.State(), 5);
    moving = false;
    TickAfter(200);
    EXPECT_EQ(Output(), "focused");
}

// Both sequence waits end once the sequence no longer runs, whether it
// ended or never produced the frame a single step waits for.
TEST_F(RunControl, SequenceWaitsEndWhenTheSequenceIsIdle)
{
    for (const int32_t state : {13, 14}) {
        bool running = true;
        control.Probes.SequenceIdle = [&running] { return !running; };
        runner.Output.Lines.clear();
        Start("runcontrol.state(" + std::to_string(state) + ")\nprint \"done\"");
        TickAfter(200);
        EXPECT_EQ(control.State(), state);
        running = false;
        TickAfter(200);
        EXPECT_EQ(Output(), "done") << state;
        EXPECT_FALSE(control.IsBusy()) << state;
    }
}

TEST_F(RunControl, TimerShowsTheRunningLine)
{
    Start("print 1\nwait(5)\nprint 2");
    TickAfter(200);
    EXPECT_EQ(view.ShownLines, std::vector<int32_t>{2});
}

} // namespace run_control_test
} // namespace ov::test
