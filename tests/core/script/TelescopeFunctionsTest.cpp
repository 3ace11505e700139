// The mount and target-list functions of scripts against the telescope
// window's engine: the mount simulator for the tables, a recording mount
// driver for the moves and both mends (a wait without a slew, a move left
// running when the script stops).

#include "ObservatoryScriptHarness.h"
#include "atlas/TMinorPlanets.h"
#include "core/platform/TempFolder.h"
#include "core/support/RecordingScriptWindow.h"
#include "core/support/RecordingTelescope.h"
#include "devices/CameraPluginNames.h"
#include "devices/IFormGUITelescope.h"
#include "devices/TACamera.h"
#include "devices/TATargetList.h"
#include "devices/TTelescope.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/TTelescopeControl.h"
#include "documents/forms/IFormGUIMain.h"
#include "script/TFTelescope.h"
#include "script/TScriptRunControl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace ov::test {
namespace telescope_functions_test {

// "Interprocess communication": an item without a driver of its own here.
constexpr int32_t kRecordingMainItem = 13;

// The telescope window as scripts reach it, over its engine.
class TEngineTelescopeWindow final : public IFormGUITelescope
{
public:
    // Registers this object as the window that script functions look up. Most calls go straight to
    // the engine, so tests can set engine fields and see scripts react to them.
    TEngineTelescopeWindow() { SetFormGUITelescope(this); }
    ~TEngineTelescopeWindow() override
    {
        // Disconnects while the window is still registered and its engine member still exists.
        engine.DisconnectIfConnected();
        SetFormGUITelescope(nullptr);
    }
    // The registered pointer is this object's address, so a copy would not be the window that
    // scripts reach.
    TEngineTelescopeWindow(const TEngineTelescopeWindow&) = delete;
    TEngineTelescopeWindow& operator=(const TEngineTelescopeWindow&) = delete;

    void Disconnect() override { engine.Disconnect(); }
    void Connect() override { engine.Connect(false, false); }
    void ShowSimulatorWindow() override {}
    void UpdateRelayNames() override {}
    void ResetDither() override { engine.ResetDither(); }
    bool ReadRaDec(double& ra, double& dec) override { return engine.ReadRaDec(ra, dec); }
    std::string PlateSolveAndSync(TAstroDocument*) override { return "OK"; }
    bool MeridianFlipBusy() override { return engine.MeridianFlipBusy(); }
    void FocuserMotion(int32_t code) override { engine.FocuserMotion(code); }
    bool IsConnected() override { return engine.IsConnected(); }
    bool IsLX200Protocol() override { return engine.IsLX200Protocol(); }
    std::string ObjectName() override { return {}; }
    std::string TargetName() override { return {}; }
    double TargetRa() override { return 0.0; }
    double TargetDec() override { return 0.0; }
    bool GotoRaDec(double ra, double dec) override { return engine.GotoRaDec(ra, dec); }
    void ShowGoto(const std::string&, double, double) override {}
    bool ReadRaDecJ2000(double& ra, double& dec) override { return engine.ReadRaDecJ2000(ra, dec); }
    bool GuideRA(double error, double dec, int32_t& wait) override
    {
        return engine.GuideRA(error, dec, wait);
    }
    bool GuideDec(double error, int32_t& wait) override { return engine.GuideDec(error, wait); }
    void MoveDirection(const std::string& direction, int32_t ms, bool guidePort) override
    {
        engine.MoveDirection(direction, ms, guidePort);
    }
    TTelescopeControl* Control() override { return &engine; }
    bool IsSlewing() override { return engine.IsSlewing(); }
    bool SyncTo(double ra, double dec) override { return engine.SyncTo(ra, dec); }
    bool CheckMeridianSetup(bool automatic) override { return engine.CheckMeridianSetup(automatic); }
    void StopMeridianMonitor() override { engine.StopMeridianMonitor(); }
    bool MeridianMonitorOn() override { return engine.MeridianMonitorOn(); }
    bool SetSideOfPier(int32_t side) override { return engine.SetSideOfPier(side); }

    // Public on purpose: tests choose its protocols and write SlewState directly to put a script
    // in front of a given slew.
    TTelescopeControl engine;
};

// The camera window as the centring request and the camera guard see it.
class TCentringCameraWindow final : public IFormGUIMain
{
public:
    TCentringCameraWindow() { SetFormGUIMain(this); }
    ~TCentringCameraWindow() override
    {
        // Withdraws the centre window only if it is the one owned here; its pointer would dangle
        // once this object is gone.
        if (FormGUICenter() == &Center) SetFormGUICenter(nullptr);
        SetFormGUIMain(nullptr);
        Main.Disconnect();
    }
    TCentringCameraWindow(const TCentringCameraWindow&) = delete;
    TCentringCameraWindow& operator=(const TCentringCameraWindow&) = delete;

    void EnableFocusOnSelected() override {}
    void ForgetCalibrationImage(TAstroDocument*) override {}
    bool CameraConnected() const override { return Main.CameraOK(); }
    TACamera* Camera(bool guide) override { return guide ? nullptr : &Main; }
    void SaveOptions() override {}
    void SaveBinnings() override {}
    void SaveWindowPositions() override {}
    void Release() override {}
    void SetStatus(const std::string&, bool) override {}
    void ClickScripts() override {}
    // Keeps each request as one line of text, with the numbers cut to four characters: 20.25 is
    // written "20.250000" and kept as "20.2", -1 becomes "-1.0". A request is recorded even if no
    // centre window is made for it.
    void StartCentering(bool automatic, double exposure, int32_t binning, double ra, double dec) override
    {
        if (MakesCenterWindow) SetFormGUICenter(&Center);
        Centrings.push_back(std::to_string(automatic) + " " + std::to_string(exposure).substr(0, 4) + " " +
                            std::to_string(binning) + " " + std::to_string(ra).substr(0, 4) + " " +
                            std::to_string(dec).substr(0, 4));
    }

    // The main camera on the camera simulator.
    void ConnectCamera()
    {
        ASSERT_TRUE(Main.Connect(CameraSimulatorFile64, 0, 906, false, false));
        Main.ShowDriverDialog(1);
        ASSERT_TRUE(Main.ReadCameraOK());
        Main.SetThreaded(false);
    }

    // The centre window a centring request makes.
    struct TCenter final : IFormGUICenter
    {
        void ResetStop() override {}
        void CopyBinnings(const std::vector<std::string>&) override {}
        void StartAuto() override {}
        void StartManual() override {}
    } Center;
    bool MakesCenterWindow = true;
    TACamera Main;
    std::vector<std::string> Centrings;
};

// A recording mount that also keeps a side of pier.
class TSideRecordingTelescope final : public TRecordingTelescope
{
public:
    // Returns the field as it stands, so a test can also report a side that does not exist.
    int32_t ReadSideOfPier() override { return Side; }
    // Records the request but leaves Side alone; what pierside reads changes only when a test
    // writes Side.
    bool SetSideOfPier(int32_t side) override
    {
        Record("SetSideOfPier " + std::to_string(side));
        return true;
    }
    int32_t Side = 1;
};

class TelescopeFunctions : public ObservatoryScriptTest
{
protected:
    void SetUp() override
    {
        ObservatoryScriptTest::SetUp();
        GlobalOptions.Telescope.ShowSimulator = false;
        // A constant in place of random numbers makes the simulator repeatable.
        TelSimuRandom() = [] { return 0.5; };
        // Fills a protocol entry that has no driver here, so the engine creates the recording
        // mount by its ordinary connect path. The lambda captures this, and TearDown removes it
        // again.
        MainProtocols()[kRecordingMainItem].Create = [this](const TTelescopeDriverContext&) {
            auto driver = std::make_unique<TSideRecordingTelescope>();
            driver->Capabilities = (1u << CanGoto) | (1u << CanReadCoordinates) | (1u << CanPark);
            // A plain pointer beside the engine's ownership: it is set when the engine creates the
            // driver and must not be used once that driver is destroyed.
            mount = driver.get();
            return driver;
        };
    }
    void TearDown() override
    {
        // A script still held in a wait is stopped first, before the mount it waits for is
        // disconnected.
        if (runner.Script.GetState() != 0) runner.Script.Stop();
        telescope.engine.DisconnectIfConnected();
        MainProtocols()[kRecordingMainItem].Create = {};
        ReleaseTelescopeSimulatorWindow();
        TelSimuRandom() = {};
        GlobalMinorPlanets.Clear();
        ObservatoryScriptTest::TearDown();
    }

    void ConnectSimulator()
    {
        // The protocols have to be set before the script connects, because connecting is what
        // picks the driver.
        telescope.engine.ProtocolA = MainProtocolSimulator;
        telescope.engine.ProtocolB = GuideProtocolSameAsMain;
        ASSERT_EQ(Run("telescope.connect()\nprint telescope.connected()"), "True");
    }
    void ConnectRecording()
    {
        telescope.engine.ProtocolA = kRecordingMainItem;
        telescope.engine.ProtocolB = GuideProtocolSameAsMain;
        ASSERT_EQ(Run("telescope.connect()\nprint telescope.connected()"), "True");
        // Drops what connecting itself recorded, so each test compares only the calls it caused.
        mount->Calls.clear();
    }

    platform::test::TTempFolder folder;
    TEngineTelescopeWindow telescope;
    TCentringCameraWindow camera;
    TSideRecordingTelescope* mount = nullptr;
};

TEST_F(TelescopeFunctions, GuardsAndCoordinateChecks)
{
    // Without a mount the yes-or-no questions still answer False, while reading a position or
    // moving is an error.
    ExpectCases({
        {"print telescope.connected(); telescope.autocenterok()", "False False", ""},
        {"print telescope.ra()", "", "Telescope not connected - Line 1"},
        {"telescope.goto(24, 10)", "", "Telescope not connected - Line 1"},
    });
    ConnectSimulator();
    // Right ascension runs from 0 up to but not including 24, and azimuth likewise to 360, while
    // declination and altitude include both ends. Hence 24 and 360 fail, while 23.99 with 90 is
    // accepted. A valid position that cannot be used now gives False; only an invalid one gives an
    // error.
    ExpectCases({
        {"print telescope.goto(24, 10)", "", "Invalid equatorial coordinates:  24.00  10.00 - Line 1"},
        {"print telescope.goto(-0.5, 10)", "", "Invalid equatorial coordinates:  -0.50  10.00 - Line 1"},
        {"print telescope.syncto(1, 90.5)", "", "Invalid equatorial coordinates:  1.00  90.50 - Line 1"},
        {"telescope.wait(24, 0)", "", "Invalid equatorial coordinates:  24.00  0.00 - Line 1"},
        {"print telescope.gotoaz(360, 45)", "", "Invalid altazimuth coordinates:  360.00  45.00 - Line 1"},
        {"print telescope.goto(23.99, 90)", "True", ""},
        // The window still follows that slew: nothing new starts.
        {"print telescope.goto(23.99, 90); telescope.gotoaz(359.9, -90)", "False False", ""},
        {"print telescope.goto(1)", "", "Wrong function parameters - Line 1"},
    });
    // Ends the tracked slew by hand, as otherwise the next GOTO would be refused too. It then
    // tries the lowest corner of the range, 0 and -90.
    telescope.engine.SlewState = TTelescopeControl::SlewIdle;
    EXPECT_EQ(Run("print telescope.goto(0, -90)"), "True");
    EXPECT_EQ(Error(), "");
}

// The tolerance of the arrival test: 0.005 without one, clamped to
// 0.0001..5; the wait follows the slew the window tracks.
TEST_F(TelescopeFunctions, WaitTolerance)
{
    ConnectSimulator();
    // 10 is above the range and becomes 5; 0 is below it and becomes 0.0001. Without coordinates
    // the tolerance is still set to 0.005, but there is no position to compare, so the arrival
    // test stays off.
    const struct
    {
        const char* Source;
        double Tolerance;
        bool ArrivalOn;
    } cases[] = {
        {"telescope.wait(5, 5, 10)", 5.0, true},
        {"telescope.wait(5, 5, 0)", 0.0001, true},
        {"telescope.wait(5, 5)", 0.005, true},
        {"telescope.wait()", 0.005, false},
    };
    for (const auto& c : cases) {
        // Pretends a slew is under way, since a wait without one would go on at once and the state
        // could not be checked.
        telescope.engine.SlewState = TTelescopeControl::SlewMoving;
        Run(std::string(c.Source) + "\nprint \"after\"");
        EXPECT_EQ(runner.Script.GetState(), kScriptStateWaitsTelescope) << c.Source;
        EXPECT_EQ(telescope.engine.ArrivalTolerance, c.Tolerance) << c.Source;
        EXPECT_EQ(telescope.engine.ArrivalOn, c.ArrivalOn) << c.Source;
        // Leaves the wait, so the next case starts with an idle script.
        runner.Script.Stop();
    }
}

// Mend: a wait with no slew tracked (a refused GOTO before it) goes on at
// once instead of waiting for a slew that never comes.
TEST_F(TelescopeFunctions, WaitWithoutASlewGoesOn)
{
    ConnectRecording();
    // The driver now refuses the GOTO, so the engine has no slew to track.
    mount->GotoResult = false;
    EXPECT_EQ(Run("print telescope.goto(5, 5)\ntelescope.wait()\nprint \"after\""), "False\nafter");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(runner.Script.GetState(), 0);
    // With a target the refused wait sets no arrival test the next slew
    // would inherit.
    EXPECT_EQ(Run("print telescope.goto(5, 5)\ntelescope.wait(5, 5, 0.1)\nprint \"after\""), "False\nafter");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(runner.Script.GetState(), 0);
    EXPECT_FALSE(telescope.engine.ArrivalOn);
}

// An accepted GOTO: the wait lasts until the window posts the end of the
// slew.
TEST_F(TelescopeFunctions, WaitEndsWithTheSlew)
{
    // Catches the event the engine posts at the end of the slew. There is no run control here to
    // act on it, so the test resumes the script itself.
    TRecordingScriptWindow scriptWindow;
    ConnectRecording();
    EXPECT_EQ(Run("print telescope.goto(5, 5)\ntelescope.wait(5, 5, 0.1)\nprint \"after\""), "True");
    ASSERT_EQ(runner.Script.GetState(), kScriptStateWaitsTelescope);
    // Puts the mount exactly on the target, well within the tolerance of 0.1, so the status timer
    // can find that it has arrived.
    mount->Ra = 5.0;
    mount->Dec = 5.0;
    // Gives the engine up to five timer turns, 1300 ms apart on the runner's clock, and stops at
    // the first event.
    for (int32_t pass = 0; pass < 5 && scriptWindow.Events.empty(); ++pass) {
        runner.Clock.AdvanceMs(1300);
        telescope.engine.StatusTimer();
    }
    EXPECT_EQ(scriptWindow.Events, std::vector<int32_t>{seTelescopeStopped});
    runner.Script.Resume(kScriptStateWaitsTelescope, false);
    // The output builds up over the script's whole run, so the "True" from before the wait appears
    // again.
    EXPECT_EQ(runner.Continue(), "True\nafter");
}

TEST_F(TelescopeFunctions, Pulses)
{
    ConnectRecording();
    // Seconds become whole milliseconds with the rest cut off: 0.0015 s is 1.5 ms and goes out as
    // 1. A negative length turns the direction round, so "N" with -2 moves south for 2000 ms.
    // Without a length the driver gets -1, a move with no set end. Ten seconds is still allowed in
    // either direction, and an unknown direction does nothing and gives no error.
    const struct
    {
        const char* Source;
        std::vector<std::string> Calls;
        const char* Error;
    } cases[] = {
        {"telescope.pulse(\"n\", 2)", {"MoveNorth 2000 pulse"}, ""},
        {"telescope.pulse(\"N\", -2)", {"MoveSouth 2000 pulse"}, ""},
        {"telescope.pulse(\"east\", 0.0015)", {"MoveEast 1 pulse"}, ""},
        {"telescope.pulse(\"West\")", {"MoveWest -1 pulse"}, ""},
        {"telescope.pulse(\"s\", 10)", {"MoveSouth 10000 pulse"}, ""},
        {"telescope.pulse(\"s\", 10.5)", {}, "Pulse longer than 10 seconds - Line 1"},
        {"telescope.pulse(\"s\", -10.5)", {}, "Pulse longer than 10 seconds - Line 1"},
        {"telescope.pulse(\"X\", 1)", {}, ""},
        {"telescope.pulse()", {}, "Wrong function parameters - Line 1"},
        {"telescope.pulse(1, 1)", {}, "Wrong function parameters - Line 1"},
        {"telescope.stop()", {"StopAll"}, ""},
    };
    for (const auto& c : cases) {
        mount->Calls.clear();
        Run(c.Source);
        EXPECT_EQ(mount->Calls, c.Calls) << c.Source;
        EXPECT_EQ(Error(), c.Error) << c.Source;
    }
    // No move is pending at the end, although the "West" case started one without a set end.
    EXPECT_FALSE(TFTelescope::MoveLeftRunning());
}

// Only a move that went out is one left running, and the window's Stop or a
// disconnect ends it as "telescope.stop" does.
TEST_F(TelescopeFunctions, MoveLeftRunningOnlyWhileItRuns)
{
    ConnectRecording();
    // An unknown direction sends nothing to the mount, so it must not count as a running move
    // either.
    Run("telescope.pulse(\"X\")");
    EXPECT_TRUE(mount->Calls.empty());
    EXPECT_FALSE(TFTelescope::MoveLeftRunning());

    Run("telescope.pulse(\"W\")");
    EXPECT_TRUE(TFTelescope::MoveLeftRunning());
    telescope.PressStop();
    EXPECT_FALSE(TFTelescope::MoveLeftRunning());
    // A later script's error stops nothing more.
    mount->Calls.clear();
    // The window's Stop has already cleared the mark, so this must not send a second StopAll that
    // could disturb a move someone else started since.
    TFTelescope::EndScriptMoves();
    EXPECT_TRUE(mount->Calls.empty());

    Run("telescope.pulse(\"N\")");
    EXPECT_TRUE(TFTelescope::MoveLeftRunning());
    telescope.engine.Disconnect();
    EXPECT_FALSE(TFTelescope::MoveLeftRunning());
}

TEST_F(TelescopeFunctions, SideOfPier)
{
    ConnectRecording();
    // The side is rounded before it is checked: -0.6 becomes -1 and is refused, while 0.4 further
    // down becomes 0 and is accepted. Asking for the side the mount is already on answers True
    // without a command, which the empty call list confirms.
    ExpectCases({
        {"print telescope.setpierside(2)", "", "PierSide must be 0 or 1 - Line 1"},
        {"print telescope.setpierside(-0.6)", "", "PierSide must be 0 or 1 - Line 1"},
        {"print telescope.pierside(); telescope.setpierside(1)", "1 True", ""},
    });
    EXPECT_TRUE(mount->Calls.empty());
    EXPECT_EQ(Run("print telescope.setpierside(0.4)"), "True");
    EXPECT_EQ(mount->Calls, std::vector<std::string>{"SetSideOfPier 0"});
    // The flip is a slew "telescope.wait" follows.
    EXPECT_EQ(telescope.engine.SlewState, TTelescopeControl::SlewCommanded);
    // A value that is neither 0 nor 1 reaches the script as -1.
    mount->Side = 5;
    EXPECT_EQ(Run("print telescope.pierside()"), "-1");
}

// The quiet start: refused with the default site, true without starting
// on the east side, started on the west side.
TEST_F(TelescopeFunctions, MeridianMonitor)
{
    ExpectCases({{"print meridianmonitor.active()", "", "Telescope not connected - Line 1"}});
    ConnectRecording();
    // The mount is on side 0 for the first two starts, so the refusal and the later "True False"
    // differ only in the site.
    mount->Side = 0;
    ExpectCases({{"print meridianmonitor.start(); meridianmonitor.active()", "False False", ""}});
    // A start from a script must not open a message box, not even when it is refused.
    EXPECT_TRUE(runner.Ui.Boxes.empty());
    GlobalOptions.Observatory.Lon = 7.5;
    GlobalOptions.Observatory.Lat = 47.0;
    ExpectCases({
        {"print meridianmonitor.start(); meridianmonitor.active()", "True False", ""},
    });
    // On side 1 there is a flip to wait for, so the monitor does become active; it is not flipping
    // yet.
    mount->Side = 1;
    ExpectCases({
        {"print meridianmonitor.start(); meridianmonitor.active(); meridianmonitor.flipping()",
         "True True False", ""},
        {"print meridianmonitor.stop(); meridianmonitor.active()", "True False", ""},
    });
    EXPECT_TRUE(runner.Ui.Boxes.empty());
}

// -1 for a position that cannot be read; the pair through a two-name
// assignment.
TEST_F(TelescopeFunctions, Position)
{
    ConnectRecording();
    mount->Ra = 3.5;
    mount->Dec = -1.0;
    // A declination of -1 is a valid reading that looks just like the failure value. The failing
    // run below therefore checks the right ascension, which is 3.5 here and cannot properly be
    // negative.
    EXPECT_EQ(Run("a, b = telescope.radec()\nprint telescope.ra(); telescope.dec(); a; b"), "3.5 -1 3.5 -1");
    mount->ReadResult = false;
    // Moves the clock on 5 seconds, so the failing read does not fall at the same moment as the
    // good one.
    runner.Clock.AdvanceMs(5000);
    EXPECT_EQ(Run("a, b = telescope.radec()\nprint telescope.ra(); a; b"), "-1 -1 -1");
}

TEST_F(TelescopeFunctions, AutoCenter)
{
    ExpectCases({{"print telescope.autocenter(5, 0)", "", "Telescope not connected - Line 1"}});
    ConnectRecording();
    // The checks come in a fixed order: first the mount, then the camera, then the parameters.
    // Each step here removes one obstacle and meets the next.
    ExpectCases({{"print telescope.autocenter(5, 0)", "", "Camera is not connected - Line 1"}});
    camera.ConnectCamera();
    // Binning 0 and 17 are both out of range, and an exposure without a binning is a wrong
    // parameter count rather than a request with defaults.
    ExpectCases({
        {"print telescope.autocenter(5, 0)", "", "Autocenter bad binning parameter - Line 1"},
        {"print telescope.autocenter(5, 17)", "", "Autocenter bad binning parameter - Line 1"},
        {"print telescope.autocenter(5)", "", "Wrong function parameters - Line 1"},
    });
    EXPECT_TRUE(camera.Centrings.empty());
    // Without arguments every value is passed on as -1, which shows in the first recorded line.
    // The script then waits for the centring to end, so "print x" does not run yet.
    Run("x = telescope.autocenter()\nprint x");
    EXPECT_EQ(runner.Script.GetState(), kScriptStateWaitsAutocenter);
    runner.Script.Stop();
    Run("x = telescope.autocenter(2.5, 2, 10.5, 20.25)");
    EXPECT_EQ(camera.Centrings, (std::vector<std::string>{"1 -1.0 -1 -1.0 -1.0", "1 2.50 2 10.5 20.2"}));
    runner.Script.Stop();
    // An open centre window refuses; so does a camera window that cannot
    // make one: the script goes on.
    camera.Center.WindowOpen = true;
    EXPECT_EQ(Run("print telescope.autocenter()"), "False");
    camera.Center.WindowOpen = false;
    // The centre window from the earlier requests is still registered and has to go, or the script
    // would find it although none was made this time.
    SetFormGUICenter(nullptr);
    camera.MakesCenterWindow = false;
    EXPECT_EQ(Run("print telescope.autocenter()"), "False");
    // Two accepted requests plus the last one, which reached the camera window but produced no
    // centre window. The call refused because of the open window was turned away before it got
    // that far.
    EXPECT_EQ(camera.Centrings.size(), 3u);
}

// The run control stops a move the script left running when the script
// fails, is stopped, or the program closes with it; a script that ends
// leaves its move alone.
class TFakeRunView final : public IScriptRunView
{
public:
    std::string Source;
    bool LoopDue = false;
    std::string SourceText() override { return Source; }
    void RunStateChanged() override {}
    void ShowScriptError(const std::string&) override {}
    // Only notes that the loop is wanted; the test then calls RunLoop itself for as long as the
    // flag keeps coming back.
    void ScheduleRunLoop() override { LoopDue = true; }
    void ShowRunningLine(int32_t) override {}
    void RunScriptByName(const std::string&) override {}
    void WakeForEvents() override {}
};

TEST_F(TelescopeFunctions, MoveLeftRunningStopsWithTheScript)
{
    ConnectRecording();
    // What the mount sees of a move without a set end that is stopped for the script: the move
    // with length -1, then one StopAll.
    const std::vector<std::string> west = {"MoveWest -1 pulse", "StopAll"};
    const std::vector<std::string> east = {"MoveEast -1 pulse", "StopAll"};
    const std::vector<std::string> north = {"MoveNorth -1 pulse", "StopAll"};
    const std::vector<std::string> south = {"MoveSouth -1 pulse", "StopAll"};
    // The first case fails on the invalid right ascension 99 with the move still running, so
    // StopAll follows at once. The last one fails the same way, but its pulse has a length of 2
    // seconds and ends by itself, so no StopAll is sent, neither at the error nor at the close.
    const struct
    {
        const char* Source;
        int32_t How;                         // 0 runs to the end or its error, 1 Stop, 2 the program closes
        std::vector<std::string> AtTheEnd;   // when the run is over
        std::vector<std::string> AtTheClose; // once the run control is gone
    } cases[] = {
        {"telescope.pulse(\"W\")\nx = telescope.goto(99, 0)", 0, west, west},
        {"telescope.pulse(\"E\")\nwait(10)", 1, east, east},
        {"telescope.pulse(\"N\")\nwait(10)", 2, {"MoveNorth -1 pulse"}, north},
        // A script that ends normally leaves its move running, until the
        // program closes.
        {"telescope.pulse(\"S\")\nprint 1", 0, {"MoveSouth -1 pulse"}, south},
        {"telescope.pulse(\"S\", 2)\nx = telescope.goto(99, 0)",
         0,
         {"MoveSouth 2000 pulse"},
         {"MoveSouth 2000 pulse"}},
    };
    for (const auto& c : cases) {
        mount->Calls.clear();
        {
            TFakeRunView view;
            TRecordedOutput output;
            auto control = std::make_unique<TScriptRunControl>(view, output);
            control->Probes = {};
            view.Source = c.Source;
            control->PressRun(false);
            while (view.LoopDue) {
                // Cleared before the call, because RunLoop may ask for another turn; clearing it
                // afterwards would lose that request and leave the script hanging.
                view.LoopDue = false;
                control->RunLoop();
            }
            if (c.How == 1) control->StopScript();
            // Compared before the control is destroyed, to tell a stop sent when the run ended
            // from one sent at the close.
            EXPECT_EQ(mount->Calls, c.AtTheEnd) << c.Source;
            // Destroying the control stands for the program closing; the view and output it refers
            // to are still alive here.
            control.reset();
        }
        EXPECT_EQ(mount->Calls, c.AtTheClose) << c.Source;
    }
}

// A mount disconnected during "telescope.wait" posts no end of slew: the
// run control's timer sees the slew gone and resumes the script.
TEST_F(TelescopeFunctions, WaitEndsWhenTheMountDisconnects)
{
    ConnectRecording();
    TFakeRunView view;
    TRecordedOutput output;
    TScriptRunControl control(view, output);
    // Delivers the posted events first, since they can resume the script, and then runs the loop
    // until no further turn is wanted.
    const auto settle = [&] {
        control.DispatchEvents();
        while (view.LoopDue) {
            view.LoopDue = false;
            control.RunLoop();
        }
    };
    view.Source = "x = telescope.goto(5, 5)\ntelescope.wait(5, 5)\nprint \"after\"";
    control.PressRun(false);
    settle();
    ASSERT_EQ(control.State(), kScriptStateWaitsTelescope);
    // A timer turn while the slew is still tracked must leave the wait alone; without this check,
    // a control that ended each wait at the first turn would pass as well.
    control.Tick();
    settle();
    EXPECT_EQ(control.State(), kScriptStateWaitsTelescope);
    telescope.engine.Disconnect();
    control.Tick();
    settle();
    // The script ran to its end after the disconnect, without failing on the lost mount.
    EXPECT_FALSE(control.IsBusy());
    EXPECT_EQ(output.Lines, std::vector<std::string>{"after"});
}

// Timer turns before the posted end is handled post it once: the script's
// next wait is not resumed by a second one.
TEST_F(TelescopeFunctions, AnIdleMountEndsOneWaitOnly)
{
    ConnectRecording();
    TFakeRunView view;
    TRecordedOutput output;
    TScriptRunControl control(view, output);
    view.Source = "x = telescope.goto(5, 5)\ntelescope.wait(5, 5)\nprint 1\n"
                  "x = telescope.goto(6, 6)\ntelescope.wait(6, 6)\nprint 2";
    control.PressRun(false);
    while (view.LoopDue) {
        view.LoopDue = false;
        control.RunLoop();
    }
    ASSERT_EQ(control.State(), kScriptStateWaitsTelescope);
    // The slew vanishes without an event from the engine, which leaves it to the control's timer
    // to notice.
    telescope.engine.SlewState = TTelescopeControl::SlewIdle;
    // Both turns see an idle mount before any event is handled, yet only one end may be queued.
    control.Tick();
    control.Tick();
    control.DispatchEvents();
    // The one event let the script print 1, start the second slew and wait again. A second queued
    // end would have released that wait too, and 2 would be in the output.
    EXPECT_EQ(control.State(), kScriptStateWaitsTelescope);
    EXPECT_EQ(output.Lines, std::vector<std::string>{"1"});
    control.StopScript();
}

// The target list of the telescope window: numbers from 1, -1 and "-1"
// without a target, files completed in the target-list folder.
TEST_F(TelescopeFunctions, TargetList)
{
    // The cases share one list and build on each other, so their order matters. The file is saved
    // with two targets before the delete, which is why opening it brings back 2 and appending it
    // makes 4. Numbers are cut, not rounded: 2.9 names the second target. Deleting number 5 from a
    // list of two is ignored. Sorting puts M 31 at 0.7 hours before Ceres at 2.5, which is not the
    // order of the names.
    ExpectCases({
        {"telescope.list.add(\"M 31\", 0.7, 41.3, 0)\ntelescope.list.add(\"Ceres\", 2.5, 10.5, 1, \"seqA\")\n"
         "print targetlist.count(); telescope.list.name(1); telescope.list.name$(2.9)",
         "2 M 31 Ceres", ""},
        {"print telescope.list.ra(0); telescope.list.name(0); telescope.list.dec(3)", "-1 -1 -1", ""},
        {"a, b = telescope.list.radec(2)\nprint a; b; telescope.list.dynamic(2); telescope.list.dynamic(1)",
         "2.5 10.5 True False", ""},
        {"print \"[\" + telescope.list.comment(1) + telescope.list.comment$(\"x\") + \"]\"", "[]", ""},
        {"print telescope.list.updatedynamic(1); telescope.list.updatedynamic(7)", "0 0", ""},
        {"telescope.list.save(\"" + folder.Path() + "/night.txt\")", "", ""},
        {"telescope.list.delete(1)\ntelescope.list.delete(5)\nprint telescope.list.count(); "
         "telescope.list.name(1)",
         "1 Ceres", ""},
        {"telescope.list.clear()\nprint telescope.list.count()", "0", ""},
        {"print telescope.list.open(\"" + folder.Path() + "/night.txt\"); telescope.list.count()", "True 2",
         ""},
        {"print telescope.list.append(\"" + folder.Path() + "/night.txt\"); telescope.list.count()", "True 4",
         ""},
        {"telescope.list.sort()\nprint telescope.list.name(1); telescope.list.name(4)", "M 31 Ceres", ""},
        {"x = telescope.list.open(\"nosuchlist\")", "", "File not found - Line 1"},
        {"x = telescope.list.save(\"" + folder.Path() + "/no/such/folder/list.txt\")", "",
         "Cannot write list to disk - Line 1"},
    });
    // The sequence name and the moving flag went through the file.
    const TATargetItem* ceres = telescope.engine.TargetList.GetItem(3);
    // GetItem counts from 0 while scripts count from 1, so index 3 is the script's fourth target.
    ASSERT_NE(ceres, nullptr);
    EXPECT_EQ(ceres->Name, "Ceres");
    EXPECT_EQ(ceres->SequenceName, "seqA");
    EXPECT_TRUE(ceres->IsDynamic());
}

// With a moving target and no minor-planet table to be found the call
// fails; the telescope window tells why in its box.
TEST_F(TelescopeFunctions, UpdateDynamicWithoutTheMinorPlanetTable)
{
    // Points the search at the test's own folder, which holds no table, so the result does not
    // depend on what is installed on the machine.
    GlobalOptions.Atlas.MPCOrbDir = folder.Path() + "/";
    ExpectCases({
        {"telescope.list.add(\"Vesta\", 3, 4, 1)\nprint telescope.list.updatedynamic(1)", "",
         "UpdateDynamic: Cannot open the MPCOrb database - Line 2"},
        {"print telescope.list.updatedynamic()", "",
         "UpdateDynamic: Cannot open the MPCOrb database - Line 1"},
    });
    // One box for each failed call. The second call finds the moving target the first case added,
    // as the list outlives a run.
    ASSERT_EQ(runner.Ui.Boxes.size(), 2u);
    EXPECT_EQ(runner.Ui.Boxes[0].Caption, "Catalog");
}

TEST_F(TelescopeFunctions, TargetListFileNames)
{
    const std::string dir = GlobalOptions.TelescopeListDir();
    // A plain or relative name goes into the list folder and gets ".txt" unless it has an
    // extension. Names that start at a root, a drive, a server, "./" or "../" keep their place and
    // get no extension. Backslashes become slashes in both groups.
    const struct
    {
        const char* Given;
        std::string Path;
    } cases[] = {
        {"night", dir + "night.txt"},
        {"night.lst", dir + "night.lst"},
        {"sub\\night", dir + "sub/night.txt"},
        {"/data/night", "/data/night"},
        {"./night", "./night"},
        {"..\\night", "../night"},
        {"C:\\lists\\night", "C:/lists/night"},
        {"\\\\server\\night", "//server/night"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TargetListFilePath(c.Given), c.Path) << c.Given;
}

} // namespace telescope_functions_test
} // namespace ov::test
