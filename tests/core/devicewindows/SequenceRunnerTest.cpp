/*
 * Drives whole exposure sequences against simulated devices and fake windows. A test fills the
 * panels and the sequencer model, calls CheckSequenceStart as the START button does, and then
 * ticks the exposure engine on a manual clock; the runner decides between frames whether to move a
 * device, wait, dither, run a script or stop. Results are read from what the fakes recorded:
 * documents, status texts, wheel moves, dither messages and the device log. The last fixture runs
 * a master and a slave side by side, which keep in step through messages. Windows, options, clock
 * and buses are global, so each setup has its matching teardown.
 */
#include "devicewindows/TSequenceRunner.h"

#include "base/TimeUTC.h"
#include "base/options/TDebugOptions.h"
#include "base/options/TOVOptions.h"
#include "core/devices/DeviceLogTestSupport.h"
#include "core/devices/FakeGuidingServer.h"
#include "core/platform/TempFolder.h"
#include "core/support/FakeTelescopeWindow.h"
#include "devices/CameraPluginNames.h"
#include "devices/DitherWait.h"
#include "devices/HidApi.h"
#include "devices/MasterSlave.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TACamera.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TPHD2.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/ICameraDocuments.h"
#include "devicewindows/IFormGUIAutofocus.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUISeq.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/TExposureEngine.h"
#include "devicewindows/TFilterWheelControl.h"
#include "devicewindows/TSequencerModel.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "platform/MessageBusEndpoint.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace ov::test::sequence_runner {

// Documents without windows; LoseNext makes the next frame a lost one.
class TSeqDocuments : public ICameraDocuments
{
public:
    TAstroDocument* ActiveDocument() override { return Shown.empty() ? nullptr : Shown.back().get(); }
    // Takes over the document. For a lost frame it returns null and the document is destroyed with
    // the parameter, so Shown, and with it the frame count, does not grow.
    TAstroDocument* ShowInNewWindow(std::unique_ptr<TAstroDocument> document, int32_t, bool) override
    {
        if (LoseNext) {
            LoseNext = false;
            return nullptr;
        }
        Shown.push_back(std::move(document));
        return Shown.back().get();
    }
    void BringToFront(TAstroDocument*) override {}
    // Writes a real file besides noting the name, so the sequence finds its earlier frames on disk
    // as it would in use.
    int32_t SaveFits(const std::string& fileName, bool, TAstroDocument*) override
    {
        Saved.push_back(fileName);
        std::ofstream(fileName) << "new";
        return 0;
    }
    void MarkSaturatedStars(TAstroDocument*) override {}
    // The engine asks for this before a frame; a test lowers AvailMB to have the next exposure
    // refused.
    int32_t AvailVirtualMB() override { return AvailMB; }

    std::vector<std::unique_ptr<TAstroDocument>> Shown;
    std::vector<std::string> Saved;
    bool LoseNext = false;
    int32_t AvailMB = 100000;
};

// The sequencer window: its real model, and what the runner tells it.
class TFakeSequencer : public IFormGUISeq
{
public:
    TFakeSequencer() { Model.SetFilterNames({"Red", "Green", "Blue"}, 3); }
    bool IsEmpty() const override { return Model.IsEmpty(); }
    bool UsesFilterWheel() const override { return Model.UsesFilterWheel(); }
    bool UsesFocuser() const override { return Model.UsesFocuser(); }
    // The folder is put before the script names of the model, so "hook.bas" reaches the script
    // window as "/scripts/hook.bas".
    void BuildSequence(TASequence& sequence) override { Model.BuildSequence(sequence, "/scripts"); }
    void ShowScriptPage() override { ++ScriptPages; }
    void SetRunning(bool running) override { Running = running; }
    void ShowProgress(const std::string& text, const TASequence&) override { Log.push_back(text); }

    TSequencerModel Model;
    bool Running = false;
    int32_t ScriptPages = 0;
    std::vector<std::string> Log;
};

// The script window: loads what it is given, and "runs" by counting; a run
// keeps it busy until the test sets State back to 0.
class TFakeScriptWindow : public IFormScript
{
public:
    // The runner finds the window through this global registration, so merely creating the fake
    // opens a script window for it. The destructor must take it back, or the next test would reach
    // a destroyed object.
    TFakeScriptWindow() { SetFormScript(this); }
    ~TFakeScriptWindow() override { SetFormScript(nullptr); }
    void RunScriptByName(const std::string&) override {}
    void SetClosing() override {}
    void PostEvent(uint8_t) override {}
    uint8_t ExecutorState() const override { return State; }
    bool LoadScriptFile(const std::string& path) override
    {
        Loaded = path;
        return Loads;
    }
    void ClearOutput() override { ++Clears; }
    bool CompileAndRun(bool) override
    {
        ++Runs;
        // With BusyAfterRun at 0 the script has ended as soon as it was started; with 1 it keeps
        // the gate closed until the test resets State.
        State = BusyAfterRun;
        return true;
    }

    uint8_t State = 0;
    uint8_t BusyAfterRun = 0;
    bool Loads = true;
    std::string Loaded;
    int32_t Clears = 0;
    int32_t Runs = 0;
};

// An open guide window that has already settled. With its GuideState of 2 it does not block a
// start, while a window reporting 0 does.
class TSettlingGuideWindow : public IFormGUISubGuide
{
public:
    TSettlingGuideWindow()
    {
        WindowOpen = true;
        // 2 lets the next frame go; a test sets 0 to hold the sequence at the autoguide gate.
        Settled = 2;
        SetFormGUISubGuide(this);
    }
    ~TSettlingGuideWindow() override { SetFormGUISubGuide(nullptr); }
    void SetCameraMode(int32_t, int32_t, double, double, double, double, int32_t, const TBWImage*) override {}
    int32_t GuideState() const override { return 2; }
    void Tick() override {}
    void CancelPending() override {}
};

// An open autoguide window whose settling is done. With SettleState on Settling the runner waits
// until SettleDue says true, and shows the countdown text meanwhile.
class TFakeAutoguideWindow : public IFormGUIAutoguide
{
public:
    TFakeAutoguideWindow()
    {
        WindowOpen = true;
        SettleState = GuideSettle::Done;
        SetFormGUIAutoguide(this);
    }
    ~TFakeAutoguideWindow() override { SetFormGUIAutoguide(nullptr); }
    void Prepare() override {}
    void CopyBinnings(const std::vector<std::string>&, int32_t) override {}
    void NotifyImage() override {}
    void StartSettleWait() override { ++SettleWaits; }
    bool PauseDue() const override { return false; }
    bool SettleDue() const override { return Due; }
    std::string SettleCountdownText() const override { return " 42"; }
    void RequestRestart() override {}
    void Stop() override {}

    bool Due = false;
    int32_t SettleWaits = 0;
};

class TFakeAutofocusWindow : public IFormGUIAutofocus
{
public:
    TFakeAutofocusWindow() { SetFormGUIAutofocus(this); }
    ~TFakeAutofocusWindow() override { SetFormGUIAutofocus(nullptr); }
    void ResetStop() override {}
    void CopyBinnings(const std::vector<std::string>&, int32_t) override {}
    void SetParameters(double exposure, int32_t darks, int32_t positions, int32_t step, int32_t binning,
                       bool own) override
    {
        // Everything is stored as double, so one comparison of vectors covers the whole call. Each
        // call replaces the one before.
        Parameters = {exposure,     double(darks),   double(positions),
                      double(step), double(binning), own ? 1.0 : 0.0};
    }
    void SetStartPosition(int32_t offset) override { Offsets.push_back(offset); }
    // A run that was not started by the sequence adds 100, so a count of 2 also proves that both
    // runs came from the sequence.
    void Run(bool fromSequence) override { Runs += fromSequence ? 1 : 100; }

    std::vector<double> Parameters;
    std::vector<int32_t> Offsets;
    int32_t Runs = 0;
};

struct TFlipTelescope : TFakeTelescopeWindow
{
    bool MeridianFlipBusy() override { return Flipping; }
    bool Flipping = false;
};

// The runner with the camera simulator in direct mode, the simulated wheel
// (Red, Green, Blue), focuser 1 on its simulator, all on a virtual clock.
class SequenceRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        platform::SetClock(&clock_);
        vcl::SetUiServices(&ui_);
        ResetSimuCCDs(77);
        ResetObservatoryFacades();
        CreateObservatoryFacades();
        ASSERT_TRUE(camera_.Connect(CameraSimulatorFile64, 0, 906, false, false));
        camera_.ShowDriverDialog(1);
        ASSERT_TRUE(camera_.ReadCameraOK());
        // Without a thread the exposure advances inside the engine's ticks, which keeps it in step
        // with the manual clock and makes the runs repeatable.
        camera_.SetThreaded(false);
        wheel_.LoadSettings(GlobalOptions.FilterWheel);
        // The settings are loaded first and then overridden, so the names and the count below do
        // not depend on the defaults.
        wheel_.Model = FilterWheelModelSimulator;
        wheel_.Names = {"Red", "Green", "Blue"};
        wheel_.FiltersUsed = 3;
        ASSERT_TRUE(wheel_.Connect(false));
        // A turn takes a second of virtual time, so the sequence really has to wait for the wheel.
        // OptionsEdited follows the change to make the wheel take it up.
        wheel_.MoveTime = 1.0;
        wheel_.OptionsEdited();
        // Positive codes are filter positions counted from 1, so {1, 2, 3} means Red, Green, Blue.
        // The other codes are not recorded.
        wheel_.OnChange = [this](int32_t code) {
            if (code > 0) wheelMoves_.push_back(code);
        };
        engine_.Wheel = &wheel_;
        engine_.Panel.ExposureSeconds = 1.0;
        engine_.Panel.SubW = 10.0;
        engine_.Panel.SubH = 10.0;
        // Every frame in a window of its own: the frames are counted by them.
        engine_.Panel.SeqNewWindow = true;
        // StatusText holds just the latest text; collecting each one lets a test find messages
        // that were replaced within the same tick.
        engine_.OnStatus = [this] { statuses_.push_back(engine_.StatusText); };
        runner_.Sequencer = &sequencer_;
        runner_.Panel.ActivePage = TSequenceRunner::kPageSequence;
        runner_.Panel.SeqMax = 6;
        runner_.OnPauseButton = [this](bool visible) { pauseButton_.push_back(visible); };
        // Listens on the message bus for dither requests, those with 1 as first parameter, and
        // notes the frame the sequence stood at together with the packed dither sizes.
        dithers_ = platform::AddMessageReceiver("OV_GENERIC", [this](int32_t w, int32_t l) {
            if (w == 1) ditherFrames_.push_back({engine_.Sequence.CurrentFrame, l});
        });
    }
    void TearDown() override
    {
        // The receiver captures this fixture, so it has to be gone before the fixture is
        // destroyed.
        platform::RemoveMessageReceiver(dithers_);
        wheel_.DisconnectIfConnected();
        camera_.Disconnect();
        ResetObservatoryFacades();
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }

    // Separate from SetUp because some tests need the focuser to be absent.
    void ConnectFocuser() { ASSERT_TRUE(GlobalFocuser(1)->Connect(0, true, true)); }
    // Rows R x2, G x2, B x2 of 1 s, focuser positions when asked.
    void ThreeFilterRows(bool withFocuser)
    {
        const char* filters[] = {"Red", "Green", "Blue"};
        const char* positions[] = {"1000", "2000", "3000"};
        for (int32_t r = 0; r < 3; ++r)
            ASSERT_TRUE(sequencer_.Model.AddRow(filters[r], 2, 1.0, 1, withFocuser ? positions[r] : ""));
        runner_.Panel.Sequencer = true;
    }
    // Presses the START button, whose effect depends on the state: it starts a sequence, skips the
    // pause between frames, or stops a running one. "OK" therefore does not say that a sequence is
    // running afterwards.
    std::string Start(bool fromScript = false)
    {
        std::string message;
        runner_.CheckSequenceStart(fromScript, message);
        return message;
    }
    void Tick()
    {
        // Time moves before the engine looks, so anything due within these 150 ms is handled in
        // the same tick.
        clock_.AdvanceMs(150);
        engine_.Tick();
    }
    // Ticks until Done or MaxTicks; whether Done came.
    bool TickUntil(const std::function<bool()>& done, int32_t maxTicks = 3000)
    {
        // The condition is tested before each tick, so the state is left exactly as it was when
        // the condition came true. The default of 3000 ticks covers 450 s of virtual time and ends
        // a run that hangs.
        for (int32_t i = 0; i < maxTicks; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }
    // An exposure was started (queued or running).
    bool Exposing() const { return camera_.IsExposureBusy(); }
    bool InExposure() const { return camera_.ExposureState() == TACamera::ExpExposing; }
    // Valid because SeqNewWindow gives each frame a window of its own; a reused window would hide
    // frames from this count.
    int32_t Frames() const { return static_cast<int32_t>(documents_.Shown.size()); }
    std::vector<std::string> SequencerLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : log_.Lines())
            if (line.rfind("SEQUENCER", 0) == 0) lines.push_back(line);
        return lines;
    }

    platform::TManualClock clock_{100000};
    vcl::TRecordingUiServices ui_;
    TDeviceLogCapture log_;
    TDebugOptions debug_;
    TACamera camera_;
    TACamera guide_;
    TSeqDocuments documents_;
    TFilterWheelControl wheel_;
    // Members are built in the order of declaration and destroyed in reverse. The engine keeps to
    // the camera and documents above it and the runner below to the engine, so this order must
    // stay.
    TExposureEngine engine_{camera_, guide_, documents_};
    TDitherWait ditherWait_;
    TMasterSlave session_;
    TSequenceRunner runner_{engine_, camera_, ditherWait_, session_};
    TFakeSequencer sequencer_;
    std::vector<std::string> statuses_;
    std::vector<int32_t> wheelMoves_;
    std::vector<bool> pauseButton_;
    std::vector<std::pair<int32_t, int32_t>> ditherFrames_;
    int32_t dithers_ = 0;
};

TEST_F(SequenceRunner, ThreeFiltersTwiceEachWithADitherEveryThirdFrame)
{
    ConnectFocuser();
    ThreeFilterRows(true);
    runner_.Panel.DitherGuide = true;
    // Six frames with a period of 3 give two dithers. No dither comes after the last frame, since
    // it is the coming frame's number that is tested.
    GlobalOptions.Guide.DitherPeriod = 3;
    // Turns on the signal at the end of the sequence, checked below as exactly one beep.
    GlobalOptions.Sound.ModeEOS = 1;
    ASSERT_EQ(Start(), "OK");
    // The preparation moved the wheel and the focuser for the first frame.
    EXPECT_EQ(wheelMoves_, std::vector<int32_t>{1});
    EXPECT_EQ(statuses_.back(), "Moving focuser to position : 1000");
    EXPECT_EQ(sequencer_.Log.front(), "<reset>");
    ASSERT_TRUE(TickUntil([this] { return !engine_.Sequence.IsActive(); }));
    EXPECT_EQ(Frames(), 6);
    // Before frames 3 and 6: the frame that comes next is a multiple of 3.
    ASSERT_EQ(ditherFrames_.size(), 2u);
    EXPECT_EQ(ditherFrames_[0].first, 3);
    EXPECT_EQ(ditherFrames_[1].first, 6);
    // x 2, y 2, the spiral: 2 + 256 x 2 + 65536.
    EXPECT_EQ(ditherFrames_[0].second, 2 + 512 + 65536);
    // The wheel turns only when the letter changes, the focuser on each
    // row's first frame.
    EXPECT_EQ(wheelMoves_, (std::vector<int32_t>{1, 2, 3}));
    // The position of the last row. The first row's 1000 was already ordered during the start.
    EXPECT_EQ(GlobalFocuser(1)->GetPosition(), 3000);
    // Each text must come exactly once: the second frame of a row repeats neither the wheel move
    // nor the focuser move.
    for (const char* text : {"Moving wheel to G filter", "Moving wheel to B filter",
                             "Moving focuser to position : 2000", "Moving focuser to position : 3000"})
        EXPECT_EQ(std::count(statuses_.begin(), statuses_.end(), text), 1) << text;
    EXPECT_NE(std::find(statuses_.begin(), statuses_.end(), "Waiting for dithering ..."), statuses_.end());
    // The end: the sequencer released, the pause button hidden, one beep.
    EXPECT_FALSE(sequencer_.Running);
    ASSERT_FALSE(pauseButton_.empty());
    EXPECT_FALSE(pauseButton_.back());
    EXPECT_EQ(ui_.Beeps, 1);
    EXPECT_EQ(engine_.StartCaption, "START SEQ");
}

// Filters whose names share their first byte (Ä, Ö, Ü) are still told apart:
// each row turns the wheel to its own filter.
TEST_F(SequenceRunner, FilterNamesBeyondAsciiTurnTheWheelToTheirOwnFilter)
{
    // In UTF-8 the three initials are C3 84, C3 96 and C3 9C. Compared by the first byte alone,
    // each row would match the first filter; the expected moves are 2 and 3.
    const std::vector<std::string> names = {"\xC3\x84rger", "\xC3\x96l", "\xC3\x9C-UV"};
    wheel_.Names = {names[0], names[1], names[2]};
    sequencer_.Model.SetFilterNames(names, 3);
    ASSERT_TRUE(sequencer_.Model.AddRow(names[1], 1, 1.0, 1, ""));
    ASSERT_TRUE(sequencer_.Model.AddRow(names[2], 1, 1.0, 1, ""));
    runner_.Panel.Sequencer = true;
    runner_.Panel.SeqMax = 2;
    ASSERT_EQ(Start(), "OK");
    ASSERT_TRUE(TickUntil([this] { return !engine_.Sequence.IsActive(); }));
    EXPECT_EQ(Frames(), 2);
    EXPECT_EQ(wheelMoves_, (std::vector<int32_t>{2, 3}));
    // The text carries both bytes of the letter; with one byte it would not be valid UTF-8.
    EXPECT_EQ(std::count(statuses_.begin(), statuses_.end(), "Moving wheel to \xC3\x9C filter"), 1);
}

TEST_F(SequenceRunner, TheDitherWaitHoldsTheNextFrameForItsTimeAndASecond)
{
    runner_.Panel.DitherGuide = true;
    // With a period of 1 there is a dither before each frame after the first.
    GlobalOptions.Guide.DitherPeriod = 1;
    ASSERT_EQ(Start(), "OK");
    ASSERT_TRUE(TickUntil([this] { return Frames() == 1; }));
    // Sent after the first frame: 100 + 400 ms inside the dither, then the
    // wait of DitherWMessageTimeOut (5 s) + 1 s.
    ASSERT_EQ(ditherFrames_.size(), 1u);
    EXPECT_TRUE(ditherWait_.Active);
    // The wait is measured from the moment the message was sent, not from the end of the frame.
    const double sent = LastDitherTime();
    ASSERT_TRUE(TickUntil([this] { return Exposing(); }));
    // 100 + 400 ms inside the dither plus 5000 + 1000 ms of waiting make 6500. The upper bound
    // adds two ticks of 150 ms, as the end of the wait is noticed on a tick.
    EXPECT_GE(platform::MsClock() - sent, 6500.0);
    EXPECT_LE(platform::MsClock() - sent, 6500.0 + 300.0);
}

TEST_F(SequenceRunner, GateTextsComeInOrderAndTheWaitsAreLoggedOnce)
{
    TFlipTelescope telescope;
    TFakeScriptWindow script;
    TSettlingGuideWindow guide;
    TFakeAutoguideWindow autoguide;
    sequencer_.Model.AddRow("Light", 3, 1.0, 1, "");
    // 0 selects running the script after a frame, 1 before it.
    sequencer_.Model.ExecuteIndex = 0;
    sequencer_.Model.ScriptIndex = 0;
    sequencer_.Model.ScriptFiles[0] = "after.bas";
    runner_.Panel.Sequencer = true;
    runner_.Panel.DitherGuide = true;
    ASSERT_EQ(Start(), "OK");
    // Every hold is in place when the first frame has been handed over.
    engine_.OnFrameHandedOver = [this, &telescope, &guide, &autoguide, &script](TAstroDocument* document) {
        // The runner's own step comes before the holds. A script run sets State to BusyAfterRun,
        // which is 0 here, and would wipe out a hold that had been set earlier.
        runner_.FrameHandedOver(document);
        telescope.Flipping = true;
        script.State = 1;
        runner_.PauseSequence();
        guide.Settled = 0;
        autoguide.SettleState = GuideSettle::Settling;
    };
    ASSERT_TRUE(TickUntil([this] { return Frames() == 1; }));
    // The guide windows settle by themselves: no dither wait.
    EXPECT_FALSE(ditherWait_.Active);
    EXPECT_EQ(script.Runs, 1);
    // Started by hand, since the open guide windows kept the runner from doing it. The holds up to
    // the dithering one use 4 x 2 ticks of 150 ms, 1200 ms in all, so 3000 ms are still running
    // when its turn comes.
    ditherWait_.Start(3000);
    struct THold
    {
        std::string Text;
        std::function<void()> Release;
    };
    // The order of this list is the order in which the gate tests its conditions. All of them hold
    // at first, and releasing one uncovers the text of the next.
    const std::vector<THold> holds = {
        {"Sequence paused ... 1/6", [this] { runner_.ResumeSequence(); }},
        {"Waiting for meridian flip ...", [&telescope] { telescope.Flipping = false; }},
        {"Waiting for script ...", [&script] { script.State = 0; }},
        {"Waiting for dithering ...", [this] { clock_.AdvanceMs(3000); }},
        {"Waiting for autoguide ...", [&guide] { guide.Settled = 2; }},
        {"Waiting for autoguide ... 42", [&autoguide] { autoguide.Due = true; }},
    };
    for (const THold& hold : holds) {
        Tick();
        // The second tick meets the same hold again; the log checked below must still have one
        // line for each wait.
        Tick();
        EXPECT_EQ(engine_.StatusText, hold.Text);
        EXPECT_FALSE(Exposing()) << hold.Text;
        hold.Release();
    }
    Tick();
    EXPECT_TRUE(Exposing());
    const std::vector<std::string> lines = SequencerLines();
    const std::vector<std::string> expected = {
        "SEQUENCER  Waiting for meridian flip ...", "SEQUENCER  Waiting for script ...",
        "SEQUENCER  Waiting for dithering ...", "SEQUENCER  Waiting for autoguide ...",
        "SEQUENCER  Waiting for autoguide ... 42"};
    std::vector<std::string> waits;
    // Keeps the waiting lines only, as the log also holds other lines of the sequencer.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(waits),
                 [](const std::string& line) { return line.find("Waiting") != std::string::npos; });
    EXPECT_EQ(waits, expected);
    // The handler set above refers to local windows that end with this test, while the engine
    // lives on until the fixture is destroyed.
    engine_.OnFrameHandedOver = [this](TAstroDocument* document) { runner_.FrameHandedOver(document); };
}

TEST_F(SequenceRunner, PauseSkipStopAndALostFrame)
{
    engine_.Panel.ExpoPause = 5;
    ASSERT_EQ(Start(), "OK");
    // The first frame waits for the pause between frames; START is SKIP.
    Tick();
    EXPECT_EQ(engine_.StartCaption, "SKIP");
    EXPECT_FALSE(Exposing());
    // During the pause between frames the same button means SKIP: the sequence goes on and the
    // next tick exposes without waiting out the 5 s.
    EXPECT_EQ(Start(), "OK");
    Tick();
    EXPECT_TRUE(Exposing());
    // Pause: the frame in progress completes, the next waits.
    runner_.TogglePause();
    EXPECT_EQ(engine_.StatusText, "Sequence paused.");
    ASSERT_TRUE(TickUntil([this] { return Frames() == 1; }));
    // 60 ticks are 9 s, longer than the pause of 5 s between frames, so it is the user's pause
    // that holds the next frame.
    for (int32_t i = 0; i < 60; ++i)
        Tick();
    EXPECT_EQ(engine_.StatusText, "Sequence paused ... 1/6");
    // The pause between frames must not run down while the sequence is paused.
    EXPECT_FALSE(WaitTimerRunning(engine_.PauseTimer));
    runner_.TogglePause();
    EXPECT_EQ(engine_.StatusText, "Sequence resumed.");
    ASSERT_TRUE(TickUntil([this] { return InExposure(); }));
    // STOP mid-exposure: the sequence ends; the frame being read out still
    // counts as a sequence frame.
    EXPECT_EQ(Start(), "OK");
    EXPECT_FALSE(engine_.Sequence.IsActive());
    EXPECT_TRUE(engine_.StoppedByUser);
    EXPECT_EQ(engine_.StatusText, "Sequence stopped");
    // Stopping ends the sequence at once but not the readout, so the second frame still arrives.
    ASSERT_TRUE(TickUntil([this] { return Frames() == 2; }));
    EXPECT_EQ(camera_.ExposureState(), TACamera::ExpIdle);
    const std::vector<std::string> lines = log_.Lines();
    // One line for each of the two frames, which shows that the frame finished after the stop was
    // treated as part of the sequence.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SEQUENCER         [Autosave not enabled!]"), 2);
    // A lost frame ends a new sequence.
    engine_.Panel.ExpoPause = 0;
    ASSERT_EQ(Start(), "OK");
    // The next document gets no window, which the runner has to take as a lost frame and end the
    // sequence.
    documents_.LoseNext = true;
    ASSERT_TRUE(TickUntil([this] { return !engine_.Sequence.IsActive(); }));
    EXPECT_EQ(Frames(), 2);
    // 40 ticks are 6 s. With exposures of 1 s and no pause, a sequence still alive would have
    // started another frame by then.
    for (int32_t i = 0; i < 40; ++i)
        Tick();
    EXPECT_FALSE(Exposing());
    EXPECT_FALSE(pauseButton_.back());
}

// A next frame the camera does not start (here for want of memory) ends the
// sequence instead of leaving it waiting for a frame that never comes; so
// does one refused after the pause between frames.
TEST_F(SequenceRunner, ARefusedNextFrameEndsTheSequence)
{
    // 0 makes the next frame start directly, 2 makes it start when the pause timer has run out; a
    // refusal has to be noticed on both ways.
    for (const int32_t pause : {0, 2}) {
        engine_.Panel.ExpoPause = pause;
        engine_.Panel.SeqNewWindow = true;
        documents_.AvailMB = 100000;
        ASSERT_EQ(Start(), "OK");
        ASSERT_TRUE(TickUntil([this] { return Frames() >= 1; })) << pause;
        // Lowered only after the first frame, so it is a following frame that the engine refuses,
        // not the start.
        documents_.AvailMB = 10;
        ASSERT_TRUE(TickUntil([this] { return !engine_.Sequence.IsActive(); })) << pause;
        EXPECT_EQ(engine_.StatusText, "Sequence stopped") << pause;
        // Frames() counts these documents, so without clearing them the second pass would not wait
        // for a frame of its own.
        documents_.Shown.clear();
    }
    const std::vector<std::string> lines = log_.Lines();
    // One log line for each pass of the loop.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("Sequence stopped: the next frame could not start") !=
                                       std::string::npos;
                            }),
              2);
}

TEST_F(SequenceRunner, AFailedStartStallsUntilStartStopsTheSequence)
{
    SimuCamera().Debug = &debug_;
    // The simulated camera now refuses to begin an exposure, although the start of the sequence
    // itself still returns "OK".
    debug_.CameraErrorStartExpo = true;
    ASSERT_EQ(Start(), "OK");
    for (int32_t i = 0; i < 10; ++i)
        Tick();
    EXPECT_EQ(camera_.ExposureState(), TACamera::ExpRefused);
    // The sequence does not end by itself here; it waits until the button is pressed.
    EXPECT_TRUE(engine_.Sequence.IsActive());
    // Cleared before the next press, so that the new sequence at the end of the test can expose
    // again.
    debug_.CameraErrorStartExpo = false;
    // This press acts as STOP: it clears the refused state of the camera and reports the error as
    // the status.
    EXPECT_EQ(Start(), "OK");
    EXPECT_FALSE(engine_.Sequence.IsActive());
    EXPECT_EQ(camera_.ExposureState(), TACamera::ExpIdle);
    EXPECT_EQ(engine_.StatusText, "Camera error during exposure or download");
    EXPECT_NE(log_.Text().find("Camera error during exposure or download"), std::string::npos);
    // The next START begins afresh.
    EXPECT_EQ(Start(), "OK");
    EXPECT_TRUE(engine_.Sequence.IsActive());
    EXPECT_EQ(engine_.Sequence.CurrentFrame, 1);
}

TEST_F(SequenceRunner, StartRefusals)
{
    // Arrange brings about one obstacle on top of a fresh panel. Message is what the caller gets
    // back, and Box tells whether the same text is also shown to the user.
    struct TCase
    {
        const char* Name;
        std::function<void()> Arrange;
        bool FromScript;
        std::string Message;
        bool Box;
    };
    platform::test::TTempFolder folder;
    // The first two cases differ only in the caller: a script gets the message back and no box,
    // which would otherwise stop it until someone answers.
    const std::vector<TCase> cases = {
        {"empty sequencer", [this] { runner_.Panel.Sequencer = true; }, false, "Sequence is empty.", true},
        {"empty, scripted", [this] { runner_.Panel.Sequencer = true; }, true, "Sequence is empty.", false},
        {"wheel gone",
         [this] {
             ThreeFilterRows(false);
             wheel_.DisconnectIfConnected();
         },
         false, "Filter wheel not connected.", true},
        {"focuser gone",
         [this] {
             sequencer_.Model.AddRow("Light", 2, 1.0, 1, "1500");
             runner_.Panel.Sequencer = true;
         },
         false, "Focuser not connected.", true},
        {"bad template",
         [this] {
             engine_.Panel.Autosave = true;
             runner_.Panel.SeqFile = "M31:a";
         },
         false, "Invalid file name\r\rM31:a", true},
        {"no folder",
         [this, &folder] {
             engine_.Panel.Autosave = true;
             runner_.Panel.SeqFile = "M31";
             runner_.Panel.SeqDir = folder.Path() + "/missing";
         },
         false, "Folder not found:\r\r" + folder.Path() + "/missing", true},
        {"no script file",
         [this] {
             sequencer_.Model.AddRow("Light", 2, 1.0, 1, "");
             sequencer_.Model.ExecuteIndex = 1;
             sequencer_.Model.ScriptIndex = 0;
             // A name made of blanks counts as no name.
             sequencer_.Model.ScriptFiles[0] = "  ";
             runner_.Panel.Sequencer = true;
         },
         false, "Script filename not defined.", true},
        {"no script window",
         [this] {
             // No script window is created in this test, so the runner has none to load the file
             // into.
             sequencer_.Model.AddRow("Light", 2, 1.0, 1, "");
             sequencer_.Model.ExecuteIndex = 1;
             sequencer_.Model.ScriptFiles[0] = "before.bas";
             runner_.Panel.Sequencer = true;
         },
         false, "The script window is not available", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Rows, panels and boxes are cleared before each case, since the cases share one fixture
        // and would otherwise inherit the obstacle of the one before.
        sequencer_.Model.ClearRows();
        runner_.Panel = TSequencePanel{};
        runner_.Panel.ActivePage = TSequenceRunner::kPageSequence;
        // Autosave lives in the engine's panel, which the new TSequencePanel does not replace.
        engine_.Panel.Autosave = false;
        // The case "wheel gone" disconnects the wheel, so it has to be connected again for those
        // that follow.
        if (!wheel_.IsConnected()) {
            ASSERT_TRUE(wheel_.Connect(false));
        }
        ui_.Boxes.clear();
        c.Arrange();
        std::string message;
        runner_.CheckSequenceStart(c.FromScript, message);
        EXPECT_EQ(message, c.Message);
        EXPECT_FALSE(engine_.Sequence.IsActive());
        EXPECT_EQ(camera_.ExposureState(), TACamera::ExpIdle);
        // An assertion that ends the test, because the lines below index the first box.
        ASSERT_EQ(ui_.Boxes.size(), c.Box ? 1u : 0u);
        if (c.Box) {
            EXPECT_EQ(ui_.Boxes[0].Caption, "Sequence");
            EXPECT_EQ(ui_.Boxes[0].Text, c.Message);
        }
    }
    // The refusals of the preparation are logged as errors.
    const std::string text = log_.Text();
    EXPECT_NE(text.find("Sequence is empty."), std::string::npos);
    EXPECT_NE(text.find("Focuser not connected."), std::string::npos);

    // Scripts: camera, busy, running, empty.
    runner_.Panel = TSequencePanel{};
    std::string message;
    runner_.Panel.Sequencer = true;
    sequencer_.Model.ClearRows();
    // StartSequence is the entry for scripts. Its message for an empty sequence has no full stop,
    // unlike the one from the button.
    EXPECT_FALSE(runner_.StartSequence(message));
    EXPECT_EQ(message, "Sequence is empty");
    runner_.Panel.Sequencer = false;
    runner_.Panel.ActivePage = 0;
    EXPECT_TRUE(runner_.StartSequence(message));
    // The scripted start brings up the sequence page itself, here from page 0.
    EXPECT_EQ(runner_.Panel.ActivePage, TSequenceRunner::kPageSequence);
    EXPECT_FALSE(runner_.StartSequence(message));
    EXPECT_EQ(message, "Sequence already in progress");
    runner_.StopSequence(true);
    camera_.Disconnect();
    EXPECT_FALSE(runner_.StartSequence(message));
    EXPECT_EQ(message, "Camera not connected");
    runner_.CheckSequenceStart(false, message);
    // Both entries meet the same disconnected camera, but the button reports it as busy.
    EXPECT_EQ(message, "Camera busy");
}

TEST_F(SequenceRunner, AnOpenFocusOrGuideWindowRefusesTheStart)
{
    struct TMainGuide : TSettlingGuideWindow
    {
        // 0 instead of the 2 of the base class is what makes this window refuse the start.
        int32_t GuideState() const override { return 0; }
    };
    {
        // The inner block closes the guide window again; left open, it would be the reason for the
        // second refusal too.
        TMainGuide mainGuide;
        EXPECT_EQ(Start(), "Please close the Guide window");
        EXPECT_EQ(engine_.StatusText, "Please close the Guide window");
    }
    TFakeAutofocusWindow autofocus;
    // Unlike the guide fakes, this one does not open itself, so other tests can have the autofocus
    // without blocking the start.
    autofocus.WindowOpen = true;
    EXPECT_EQ(Start(), "Please close the Focus or the Center window");
    EXPECT_FALSE(engine_.Sequence.IsActive());
}

TEST_F(SequenceRunner, OverwriteCancelledStartsNothingAndALaterStartBeginsAfresh)
{
    platform::test::TTempFolder folder;
    engine_.Panel.Autosave = true;
    runner_.Panel.SeqFile = "M31";
    runner_.Panel.SeqDir = folder.Path();
    runner_.Panel.SeqSep = "a/b";
    // The first frame's file, as the sequence would name it now.
    TASequence probe;
    // The probe goes through the same steps as the runner: frames 1 to 6, the exposure, and the
    // folder with the name and suffix. Its "_" is what the invalid suffix above is turned into.
    probe.Start();
    probe.SetRange(1, 6, true);
    probe.CameraExposure = 1.0;
    probe.SetNames(folder.Path(), "M31", "_");
    const std::string firstFile = probe.FrameFileName(NowLocal());
    // The old file only has to exist under that name for the question to come up.
    std::ofstream(firstFile) << "old";
    ui_.Answers = {vcl::IDCANCEL};
    EXPECT_EQ(Start(), "Overwrite old files ?");
    // An invalid suffix code became "_".
    EXPECT_EQ(runner_.Panel.SeqSep, "_");
    ASSERT_EQ(ui_.Boxes.size(), 1u);
    EXPECT_EQ(ui_.Boxes[0].Text, "Overwrite old files ?");
    EXPECT_FALSE(engine_.Sequence.IsActive());
    // A cancelled start must leave nothing behind that a later tick could turn into an exposure.
    for (int32_t i = 0; i < 10; ++i)
        Tick();
    EXPECT_FALSE(Exposing());
    ui_.Answers = {vcl::IDOK};
    EXPECT_EQ(Start(), "OK");
    EXPECT_TRUE(engine_.Sequence.IsActive());
    EXPECT_EQ(engine_.Sequence.CurrentFrame, 1);
    ASSERT_TRUE(TickUntil([this] { return Exposing(); }));
    // OK was the leave to replace: the first frame takes the old file's name.
    ASSERT_TRUE(TickUntil([this] { return !documents_.Saved.empty(); }));
    EXPECT_EQ(documents_.Saved[0], firstFile);
}

TEST_F(SequenceRunner, ScriptsBeforeAfterAndOnlyEveryInterval)
{
    TFakeScriptWindow script;
    sequencer_.Model.AddRow("Light", 4, 1.0, 1, "");
    sequencer_.Model.ScriptFiles[0] = "hook.bas";
    runner_.Panel.Sequencer = true;
    runner_.Panel.SeqMax = 4;

    // Before each frame: the gate runs it, then waits for it to end.
    sequencer_.Model.ExecuteIndex = 1;
    // Each run now leaves the script busy, so the gate has to wait for the test to end it.
    script.BusyAfterRun = 1;
    ASSERT_EQ(Start(), "OK");
    EXPECT_EQ(script.Loaded, "/scripts/hook.bas");
    EXPECT_EQ(script.Clears, 1);
    Tick();
    // The file was loaded by the start, but it runs only at the gate on the first tick.
    EXPECT_EQ(script.Runs, 1);
    Tick();
    EXPECT_EQ(engine_.StatusText, "Waiting for script ...");
    EXPECT_FALSE(Exposing());
    script.State = 0;
    Tick();
    EXPECT_TRUE(Exposing());
    // The condition also ends a busy script, so the remaining frames pass without a step of their
    // own.
    ASSERT_TRUE(TickUntil([&] {
        if (script.State) script.State = 0;
        return !engine_.Sequence.IsActive();
    }));
    EXPECT_EQ(script.Runs, 4);

    // After each frame, but at most once per interval.
    script.BusyAfterRun = 0;
    script.Runs = 0;
    sequencer_.Model.ExecuteIndex = 0;
    sequencer_.Model.OnlyEvery = true;
    // Four frames of 1 s take far less than this minute.
    sequencer_.Model.OnlyEveryMinutes = 1;
    ASSERT_EQ(Start(), "OK");
    ASSERT_TRUE(TickUntil([this] { return !engine_.Sequence.IsActive(); }));
    // The first frame runs it; the next three fall within the minute.
    EXPECT_EQ(script.Runs, 1);
    // Just over the minute, so the first frame of the new sequence runs the script again.
    clock_.AdvanceMs(61000);
    ASSERT_EQ(Start(), "OK");
    ASSERT_TRUE(TickUntil([this] { return !engine_.Sequence.IsActive(); }));
    EXPECT_EQ(script.Runs, 2);

    // A script that does not load shows the sequencer's script page.
    script.Loads = false;
    EXPECT_EQ(Start(), "Cannot load script: /scripts/hook.bas");
    EXPECT_EQ(sequencer_.ScriptPages, 1);
    EXPECT_FALSE(engine_.Sequence.IsActive());
    // Loading works again, so the refusal below comes from the busy state alone.
    script.Loads = true;
    script.State = 1;
    EXPECT_EQ(Start(), "A script is already running");
}

TEST_F(SequenceRunner, AnAutofocusStepRunsOnItsRowsFirstFrameOnly)
{
    ConnectFocuser();
    TFakeAutofocusWindow autofocus;
    // The exposure for a step that names none; the second row overrides it with its own 7 s.
    GlobalOptions.Autofocus.Exposure = 2.5;
    // "AF" marks an autofocus instead of a position. The number after it is the offset for the
    // start position, and a second number is the exposure in seconds.
    sequencer_.Model.AddRow("Light", 2, 1.0, 1, "AF 120");
    sequencer_.Model.AddRow("Light", 1, 1.0, 1, "AF 300 7");
    runner_.Panel.Sequencer = true;
    runner_.Panel.SeqMax = 3;
    ASSERT_EQ(Start(), "OK");
    ASSERT_TRUE(TickUntil([this] { return !engine_.Sequence.IsActive(); }));
    // Two runs for three frames: the second frame of the first row does not focus again.
    EXPECT_EQ(autofocus.Runs, 2);
    EXPECT_EQ(autofocus.Offsets, (std::vector<int32_t>{120, 300}));
    // The second row's own exposure of 7 s.
    const TAutofocusOptions& options = GlobalOptions.Autofocus;
    // Only the parameters of the last run are kept. The final 1.0 stands for true, the flag for a
    // row with its own exposure.
    EXPECT_EQ(autofocus.Parameters,
              (std::vector<double>{7.0, double(options.DarkFrames), double(options.Positions),
                                   double(options.Step), double(options.BinningIndex), 1.0}));
}

TEST_F(SequenceRunner, ALetterNoFilterBearsStopsTheSequence)
{
    // The sequencer still offers Blue, but the wheel bears no name with B. The start does not find
    // this out; it shows when the third row is reached.
    wheel_.Names = {"Red", "Green", "Halpha"};
    ThreeFilterRows(false);
    ASSERT_EQ(Start(), "OK");
    ASSERT_TRUE(TickUntil([this] { return !engine_.Sequence.IsActive(); }));
    // Two frames each for R and G. The sequence stops before a frame is taken through the wrong
    // filter.
    EXPECT_EQ(Frames(), 4);
    EXPECT_EQ(engine_.StatusText, "Filter not found: B");
    EXPECT_EQ(wheelMoves_, (std::vector<int32_t>{1, 2}));
    EXPECT_NE(log_.Text().find("Filter not found: B"), std::string::npos);
    for (int32_t i = 0; i < 40; ++i)
        Tick();
    EXPECT_EQ(Frames(), 4);
}

// A USB wheel whose moves the test lets fail.
class TRefusingHid final : public IHidApi
{
public:
    bool Refuse = false;
    int Handle = 1;

    bool Load() override { return true; }
    bool Init() override { return true; }
    // Reports one device for the wheel's connect to find.
    std::vector<THidDeviceRecord> Enumerate() override { return {{"/dev/hidraw0", 0x1278, 0x0920}}; }
    THandle Open(const std::string&) override { return &Handle; }
    int32_t Write(THandle, const uint8_t*, size_t size) override { return static_cast<int32_t>(size); }
    // A read claims two bytes without filling the buffer. Returning 0 leaves the wheel without an
    // answer, which makes the move fail.
    int32_t Read(THandle, uint8_t*, size_t, int32_t) override { return Refuse ? 0 : 2; }
    void Close(THandle) override {}
};

// A move the wheel does not make ends the sequence: the frames that follow
// would be named and saved for a filter that is not in place.
TEST_F(SequenceRunner, AFilterMoveTheWheelRefusesStopsTheSequence)
{
    TRefusingHid hid;
    SetHidApi(&hid);
    // The simulated wheel from SetUp has to be let go before the model is changed.
    wheel_.DisconnectIfConnected();
    wheel_.Model = FilterWheelModelStarlight;
    ASSERT_TRUE(wheel_.Connect(false));
    ThreeFilterRows(false);
    ASSERT_EQ(Start(), "OK");
    // Set after the start, so the turn to R has been accepted and the next one, to G after two
    // frames, fails.
    hid.Refuse = true;
    ASSERT_TRUE(TickUntil([this] { return !engine_.Sequence.IsActive(); }));
    EXPECT_EQ(Frames(), 2);
    EXPECT_EQ(engine_.StatusText, "Goto filter failed: G");
    EXPECT_NE(log_.Text().find("Goto filter failed: G"), std::string::npos);
    for (int32_t i = 0; i < 40; ++i)
        Tick();
    EXPECT_EQ(Frames(), 2);
    // The wheel has to close its handle while hid still exists; TearDown would come too late,
    // because hid ends with this test.
    wheel_.DisconnectIfConnected();
    SetHidApi(nullptr);
}

TEST(SequenceRunnerDither, MessageParamsAndSummaries)
{
    struct TCase
    {
        int32_t X, Y, RA, Dec;
        bool Spiral, PHD, Blind;
        int32_t Period;
        int32_t Param;
        std::string Summary;
    };
    // The sizes are packed as x + 256 x y, and the spiral adds 65536. Blind dithers use RA and Dec
    // divided by 10 and cut to 255: 3000 gives 300 and so 255, 50 gives 5. In the summary, blind
    // goes before the spiral, as "B/5" shows.
    const std::vector<TCase> cases = {
        {2, 2, 500, 500, false, false, false, 1, 2 + 512, "22/1"},
        {2, 2, 500, 500, true, false, false, 3, 2 + 512 + 65536, "Sp/3"},
        {4, 7, 500, 500, false, true, false, 1, 4 + 7 * 256, "P/1"},
        {2, 2, 3000, 50, false, false, true, 2, 255 + 5 * 256, "B/2"},
        {2, 2, 3000, 2550, true, false, true, 5, 255 + 255 * 256 + 65536, "B/5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Summary);
        TGuideOptions options;
        options.DitherSizeX = c.X;
        options.DitherSizeY = c.Y;
        options.DitherSizeRA = c.RA;
        options.DitherSizeDec = c.Dec;
        options.DitherSpiral = c.Spiral;
        options.DitherModePHD = c.PHD;
        options.DitherModeBlind = c.Blind;
        options.DitherPeriod = c.Period;
        EXPECT_EQ(TSequenceRunner::DitherMessageParam(options), c.Param);
        EXPECT_EQ(TSequenceRunner::DitherSummary(options, true), c.Summary);
        // With dithering switched off the summary is the same for all modes.
        EXPECT_EQ(TSequenceRunner::DitherSummary(options, false), "...");
    }
}

TEST_F(SequenceRunner, DitherWaitsByModeAndAnswer)
{
    // An open guide window: back after 100 ms, no dither wait.
    {
        TSettlingGuideWindow guide;
        const double before = platform::MsClock();
        runner_.Dither(false);
        // The clock moves only through the sleeps inside Dither, so the difference is exactly the
        // time it blocks.
        EXPECT_EQ(platform::MsClock() - before, 100.0);
        EXPECT_FALSE(ditherWait_.Active);
        EXPECT_EQ(engine_.StatusText, "Dithered shift ");
    }
    // Without one: 500 ms, then a wait of 5 s + 1 s; scripts sleep 5 s.
    double before = platform::MsClock();
    runner_.Dither(false);
    EXPECT_EQ(platform::MsClock() - before, 500.0);
    EXPECT_TRUE(ditherWait_.Active);
    EXPECT_EQ(ditherWait_.End - platform::MsClock(), 6000.0);
    before = platform::MsClock();
    runner_.Dither(true);
    // 500 ms as before plus 5000 ms slept on the spot: a scripted dither returns after the wait
    // instead of leaving it to the gate.
    EXPECT_EQ(platform::MsClock() - before, 5500.0);

    // The guiding program: its time-out when it accepts, else the message
    // time-out; 100 ms only.
    GlobalOptions.Guide.DitherModePHD = true;
    TFakeGuidingServer server;
    bool refuse = false;
    server.SetHandler([&refuse](const std::string& request) -> std::vector<std::string> {
        // The answer has to carry the id of its request. Two characters are taken after the key,
        // which fits ids of two digits.
        const size_t at = request.find("\"id\": ");
        const std::string id = request.substr(at + 6, 2);
        if (refuse)
            return {R"({"jsonrpc":"2.0","error":{"code":1,"message":"not guiding"},"id":)" + id + "}"};
        return {R"({"jsonrpc":"2.0","result":0,"id":)" + id + "}"};
    });
    TPHD2 phd(server.Port());
    runner_.PHD = &phd;
    before = platform::MsClock();
    runner_.Dither(false);
    EXPECT_TRUE(runner_.DitherAccepted);
    EXPECT_EQ(engine_.StatusText, "Dithered shift (PHD)");
    // 100 ms of blocking, then 20 s because the program accepted the dither, and the extra second.
    EXPECT_EQ(ditherWait_.End - before, 100.0 + 20000.0 + 1000.0);
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_NE(server.Requests().back().find("\"dither\""), std::string::npos);
    // The handler captured this flag by reference, so the next request is already turned down.
    refuse = true;
    before = platform::MsClock();
    runner_.Dither(false);
    EXPECT_FALSE(runner_.DitherAccepted);
    // After a refusal the wait falls back to the 5 s of the plain message, plus the extra second.
    EXPECT_EQ(ditherWait_.End - before, 100.0 + 5000.0 + 1000.0);
    // phd is local to this test, and the runner must not keep pointing to it.
    runner_.PHD = nullptr;
}

// Two program instances, each with its own bus endpoint, camera and runner,
// on one virtual clock: the master on the camera simulator, the slave on the
// guider simulator.
class TwoSessions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        platform::SetClock(&clock_);
        vcl::SetUiServices(&ui_);
        ResetSimuCCDs(3);
        // Both endpoints open the same folder, which is how they find each other; the name tells
        // them apart.
        ASSERT_TRUE(master_.Open(folder_.Path(), "master"));
        ASSERT_TRUE(slave_.Open(folder_.Path(), "slave"));
        ASSERT_TRUE(masterCamera_.Connect(CameraSimulatorFile64, 0, 906, false, false));
        // A different simulator from the master's, so each session exposes on a camera of its own.
        ASSERT_TRUE(slaveCamera_.Connect(GuiderSimulatorFile64, 0, 906, false, false));
        for (TACamera* camera : {&masterCamera_, &slaveCamera_}) {
            camera->ShowDriverDialog(1);
            ASSERT_TRUE(camera->ReadCameraOK());
            camera->SetThreaded(false);
        }
        for (TExposureEngine* engine : {&masterEngine_, &slaveEngine_}) {
            engine->Panel.ExposureSeconds = 3.0;
            engine->Panel.SubW = 10.0;
            engine->Panel.SubH = 10.0;
        }
        // The roles have to be set before a sequence starts, since they decide who waits for whom
        // and who dithers.
        BecomeMasterSession(masterSession_);
        BecomeSlaveSession(slaveSession_);
        for (TSequenceRunner* runner : {&masterRunner_, &slaveRunner_}) {
            runner->Panel.ActivePage = TSequenceRunner::kPageSequence;
            runner->Panel.SeqMax = 4;
        }
        // The master asks for the dithers of both.
        masterRunner_.Panel.DitherGuide = true;
        // Comes after the runners were built with the fixture, because it wraps the handler
        // already in the engine.
        RecordStarts(masterEngine_, masterStarts_);
        RecordStarts(slaveEngine_, slaveStarts_);
        GlobalOptions.Guide.DitherPeriod = 2;
    }
    void TearDown() override
    {
        // The endpoints are members of this fixture, so the global pointer must not outlive them.
        platform::SetProcessMessageBus(nullptr);
        masterCamera_.Disconnect();
        slaveCamera_.Disconnect();
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }
    static void RecordStarts(TExposureEngine& engine, std::vector<double>& starts)
    {
        // The earlier handler is kept and called first; replacing it would cut the runner off from
        // the start of its exposures.
        engine.OnExposureStarted = [runnerStep = engine.OnExposureStarted, &starts] {
            runnerStep();
            starts.push_back(platform::MsClock());
        };
    }
    // One tick of each instance, each broadcasting through its own endpoint
    // and then reading what the other sent.
    void Tick()
    {
        // The clock moves once for both instances, so their recorded start times can be compared
        // directly.
        clock_.AdvanceMs(150);
        TickOne(master_, masterEngine_, masterRunner_);
        TickOne(slave_, slaveEngine_, slaveRunner_);
    }
    void TickOne(platform::TMessageBusEndpoint& bus, TExposureEngine& engine, TSequenceRunner& runner)
    {
        // Waiting messages are served before the engine ticks, so its decisions rest on the latest
        // word of the partner. A dither is noted by the instance that receives it.
        bus.ServePending([&](std::string_view name, int32_t w, int32_t l) {
            if (name == "OV_GENERIC" && w == 1) ditherTimes_.push_back(platform::MsClock());
            return name == "OV_GENERIC" ? runner.WndProc(w, l) : 0;
        });
        // The process bus is global, while two programs are played here. It points to this
        // instance's endpoint only during its own tick, so that its broadcasts go out under the
        // right sender.
        platform::SetProcessMessageBus(&bus);
        engine.Tick();
        platform::SetProcessMessageBus(nullptr);
    }

    platform::TManualClock clock_{500000};
    vcl::TRecordingUiServices ui_;
    platform::test::TTempFolder folder_;
    platform::TMessageBusEndpoint master_;
    platform::TMessageBusEndpoint slave_;
    TACamera masterCamera_;
    TACamera slaveCamera_;
    TACamera unusedGuide_;
    TSeqDocuments masterDocuments_;
    TSeqDocuments slaveDocuments_;
    TExposureEngine masterEngine_{masterCamera_, unusedGuide_, masterDocuments_};
    TExposureEngine slaveEngine_{slaveCamera_, unusedGuide_, slaveDocuments_};
    TDitherWait masterWait_;
    TDitherWait slaveWait_;
    TMasterSlave masterSession_;
    TMasterSlave slaveSession_;
    TSequenceRunner masterRunner_{masterEngine_, masterCamera_, masterWait_, masterSession_};
    TSequenceRunner slaveRunner_{slaveEngine_, slaveCamera_, slaveWait_, slaveSession_};
    std::vector<double> masterStarts_;
    std::vector<double> slaveStarts_;
    std::vector<double> ditherTimes_;

    void RunAndCheck(double seconds);
};

// Frames of Seconds: both sessions start each frame together; the master
// alone dithers, before frames 2 and 4, once the slave waits, and no slave
// frame runs from the dither to the end of the master's wait.
void TwoSessions::RunAndCheck(double seconds)
{
    for (TExposureEngine* engine : {&masterEngine_, &slaveEngine_})
        engine->Panel.ExposureSeconds = seconds;
    std::string message;
    masterRunner_.CheckSequenceStart(false, message);
    ASSERT_EQ(message, "OK");
    // The slave starts a little later.
    for (int32_t i = 0; i < 5; ++i)
        Tick();
    // The master alone must not expose; its first frame waits until the slave has reported.
    EXPECT_TRUE(masterStarts_.empty());
    EXPECT_EQ(masterEngine_.StatusText, "Waiting for slave session ...");
    slaveRunner_.CheckSequenceStart(false, message);
    ASSERT_EQ(message, "OK");
    // Ends when both sequences are done or after 2000 ticks, 300 s of virtual time, so that a
    // deadlock shows as a failure below.
    for (int32_t i = 0; i < 2000 && (masterEngine_.Sequence.IsActive() || slaveEngine_.Sequence.IsActive());
         ++i)
        Tick();
    ASSERT_EQ(masterStarts_.size(), 4u);
    ASSERT_EQ(slaveStarts_.size(), 4u);
    // The difference allowed is two ticks, since each session learns of the other only when it
    // reads its messages.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(masterStarts_[i] - slaveStarts_[i]), 300.0) << i;
    // Four frames with a period of 2 give two dithers; more would mean that the slave dithers as
    // well.
    ASSERT_EQ(ditherTimes_.size(), 2u);
    for (const double dither : ditherTimes_) {
        for (const double start : slaveStarts_) {
            // The exposure covers start to end. No dither may fall into it, and no start into the
            // 6 s (5 + 1) that follow a dither.
            const double end = start + seconds * 1000.0;
            EXPECT_FALSE(dither >= start && dither <= end) << dither;
            EXPECT_FALSE(start > dither && start < dither + 6000.0) << start;
        }
    }
}

TEST_F(TwoSessions, FramesStartTogetherAndTheSlaveNeverExposesDuringADither)
{
    RunAndCheck(3.0);
}

// A partner's word from before the last frame must not count at the next
// gate: with frames shorter than its two seconds of grace the sessions
// would otherwise drift apart.
TEST_F(TwoSessions, ShortFramesKeepStepToo)
{
    RunAndCheck(1.0);
}

TEST_F(TwoSessions, TheGenericMessageIsStampedAndAnsweredInBothRoles)
{
    // Moves the clock away from the time of the setup, so the stamps checked below can only come
    // from these messages.
    clock_.AdvanceMs(1000);
    EXPECT_EQ(masterRunner_.WndProc(12, 12), 170);
    EXPECT_EQ(masterRunner_.WndProc(11, 11), 170);
    // A dither request is no word from a partner session and is answered with 0.
    EXPECT_EQ(masterRunner_.WndProc(1, 5), 0);
    EXPECT_EQ(masterSession_.LastSlaveMessage, platform::MsClock());
    EXPECT_EQ(masterSession_.LastMasterMessage, platform::MsClock());
    EXPECT_FALSE(MasterWaitExpired(masterSession_));
    // One millisecond more than the two seconds of grace, after which the wait for the master is
    // over.
    clock_.AdvanceMs(2001);
    EXPECT_TRUE(MasterWaitExpired(masterSession_));
}

} // namespace ov::test::sequence_runner
