// Device functions of scripts run without windows: the camera window's
// engine and device objects made by the first device call, the simulators,
// and the program clock a manual one.
#include "app/commands/TOVMaster.h"
#include "app/headless/HeadlessDesk.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "core/support/FakeTelescopeWindow.h"
#include "core/support/HeadlessScriptFixture.h"
#include "devices/DeviceLog.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TACamera.h"
#include "devices/TASequence.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/TAutofocusEngine.h"
#include "devicewindows/TAutoguideEngine.h"
#include "devicewindows/THeadlessCameraWindow.h"
#include "devicewindows/TSequencerModel.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "script/BuiltinRegistry.h"
#include "script/DeviceScriptSupport.h"
#include "script/HeadlessScript.h"
#include "script/ImageScriptSupport.h"
#include "script/TFPHD.h"
#include "script/TScriptRunControl.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace ov::test {
namespace device_script_headless_test {

// Adds the device side to the headless script fixture: a device log in a folder of its own,
// freshly reset simulators and unthreaded cameras. The script run, the desk, the manual clock and
// the out and err streams come from the base.
class DeviceScriptHeadless : public THeadlessScriptFixture
{
protected:
    void SetUp() override
    {
        THeadlessScriptFixture::SetUp();
        ResetDeviceLog();
        LogSetup(logs.Path(), false);
        // The simulators are reset here and again in TearDown, so no test starts with the state
        // another one left.
        ResetSimuCCDs(1234);
        // Direct operation: the simulators expose on the manual clock.
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
    }
    void TearDown() override
    {
        // Ending the run also takes the windowless camera window down, so it has to come before
        // the facades and simulators that window works with are reset.
        run.reset();
        desk.reset();
        ResetObservatoryFacades();
        ResetSimuCCDs(0);
        THeadlessScriptFixture::TearDown();
        ResetDeviceLog();
    }

    // Dereferences run, so it may be called only after Run and before run is reset.
    uint8_t State() { return run->Control().State(); }
    // Dereferences the window without a check; tests therefore assert that HeadlessCameraWindow()
    // is not null before they come here, or rely on a script that has just connected the camera.
    THeadlessCameraWindow& Window() { return *HeadlessCameraWindow(); }

    // As a member it outlives TearDown, so the folder is still there when the device log is reset
    // as the last step.
    platform::test::TTempFolder logs;
};

TEST_F(DeviceScriptHeadless, AConnectedCameraExposesAndTheWaitEndsWithTheImage)
{
    // The first print runs before any connection and has to answer False without stopping the
    // script. The image count is read right after the wait, so a 1 shows that the wait did not end
    // before the image had arrived.
    const std::string output = Run("print camera.connected()\n"
                                   "camera.connect(\"simulator\")\n"
                                   "print camera.connected()\n"
                                   "camera.subframe(10, 10, 0, 0)\n"
                                   "camera.start(1)\n"
                                   "camera.wait()\n"
                                   "print imagelist.count()\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(output, "False\nTrue\n1\n");
    ASSERT_NE(HeadlessCameraWindow(), nullptr);
    // A start without a second argument takes a light frame.
    EXPECT_FALSE(Window().Camera(false)->DarkFrame());
}

// The windowless camera window owns the guiding program's client the phd.
// functions talk through.
TEST_F(DeviceScriptHeadless, GuidingProgramCallsGoThroughTheWindowsClient)
{
    // The script makes no device call of its own, yet the camera window must exist once the client
    // has been asked for.
    Run("print 1\n");
    TPHD2* client = TFPHD::Client();
    ASSERT_NE(client, nullptr);
    ASSERT_NE(HeadlessCameraWindow(), nullptr);
    EXPECT_EQ(client, Window().GuidingProgram());
}

TEST_F(DeviceScriptHeadless, AStackedFrameJoinsTheActiveImage)
{
    // The plain exposure makes the active image and the second one is added to it, so the list
    // still holds one image at the end instead of two.
    const std::string output = Run("camera.connect()\n"
                                   "camera.subframe(10, 10, 0, 0)\n"
                                   "camera.start(1)\n"
                                   "camera.wait()\n"
                                   "print camera.startandstack(1)\n"
                                   "camera.wait()\n"
                                   "print imagelist.count()\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(output, "True\n1\n");
    ASSERT_NE(ActiveDocument(), nullptr);
    // One plain frame and one stacked frame read as 1 here, not as 2.
    EXPECT_EQ(ActiveDocument()->FramesAveraged, 1);
}

TEST_F(DeviceScriptHeadless, OnlyASecondArgumentOfZeroTakesADark)
{
    // The 0.5 case guards against cutting the argument to an integer first: it would become 0 and
    // take a dark, while only a true zero may do so.
    const struct
    {
        const char* Start;
        bool Dark;
    } cases[] = {
        {"camera.start(1, 0)", true},
        {"camera.start(1, 1)", false},
        {"camera.start(1)", false},
        {"camera.startnoexcept(1, 0.0)", true},
        {"camera.startnoexcept(1, 0.5)", false},
    };
    for (const auto& c : cases) {
        // Every case is a script of its own, so it has to connect and set the subframe again. The
        // wait lets the exposure finish before the camera is asked for its frame kind.
        Run(std::string("camera.connect()\ncamera.subframe(10, 10, 0, 0)\n") + c.Start + "\ncamera.wait()\n");
        EXPECT_EQ(err.str(), "") << c.Start;
        ASSERT_NE(HeadlessCameraWindow(), nullptr);
        EXPECT_EQ(Window().Camera(false)->DarkFrame(), c.Dark) << c.Start;
    }
}

TEST_F(DeviceScriptHeadless, GuardsAndRefusalsStopTheScriptWithTheirTexts)
{
    // Some cases come in pairs that fix the order of the guards. focuser.goto("no digits")
    // complains about the missing focuser first and about the text only once the simulator is
    // connected, and the "AF" code then goes on to ask for the camera. A guider.stop() with a
    // connected guider but no guide window is refused as wrong parameters.
    const struct
    {
        const char* Source;
        const char* Error;
    } cases[] = {
        {"camera.start(1)\n", "Camera is not connected"},
        {"camera.connect(\"nosuchcamera\")\n", "Cannot connect camera: NOSUCHCAMERA"},
        {"focuser.position()\n", "Focuser is not connected"},
        {"camera.connect()\nguider.shortexposure()\n", "Guider is not connected"},
        {"camera.connect()\ncamera.waitstar()\n", "Guide window is not active"},
        {"camera.connect()\nguider.stop()\n", "Guider is not connected"},
        {"camera.connect()\nguider.connect()\nguider.stop()\n", "Wrong function parameters"},
        {"focuser.goto(\"no digits\")\n", "Focuser is not connected"},
        {"focuser.connectsimulator()\nfocuser.goto(\"no digits\")\n", "Invalid focus position"},
        {"focuser.connectsimulator()\nfocuser.goto(\"AF\")\n", "Camera is not connected"},
        {"camera.connect()\nfocuser.connectsimulator()\ncamera.fullframeautofocus(3, 0, 22, 100, 2)\n",
         "Fullframe autofocus bad parameters"},
        {"camera.connect()\nfocuser.connectsimulator()\ncamera.fullframeautofocus(3, 0, 7, 100, 17)\n",
         "Fullframe autofocus bad parameters"},
        {"sequencer.start()\n", "Sequencer: Camera not connected"},
        {"camera.connect()\nsequencer.autosave(\"m31\", \"/no/such/folder\")\n",
         "Folder does not exist: /no/such/folder"},
        {"sequencer.autosave(\"a:b\")\n", "Invalid file name: a:b"},
    };
    for (const auto& c : cases) {
        Run(c.Source);
        EXPECT_NE(err.str().find(c.Error), std::string::npos) << c.Source << " gave " << err.str();
    }
}

TEST_F(DeviceScriptHeadless, TwoRowsRunToTheEndOfTheSequence)
{
    // The unknown kind answers False and adds nothing, so three add calls give a count of 2.
    // active() is True straight after the start and False once waitall() has returned.
    const std::string output = Run("camera.connect()\n"
                                   "camera.subframe(10, 10, 0, 0)\n"
                                   "print sequencer.add(\"light\", 1, 1, 1)\n"
                                   "print sequencer.add(\"dark\", 1, 1, 1)\n"
                                   "print sequencer.add(\"nosuchkind\", 1, 1, 1)\n"
                                   "sequencer.start()\n"
                                   "print sequencer.active()\n"
                                   "print sequencer.count()\n"
                                   "sequencer.waitall()\n"
                                   "print sequencer.active()\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(output, "True\nTrue\nFalse\nTrue\n2\nFalse\n");
    ASSERT_NE(HeadlessCameraWindow(), nullptr);
    // Past its two frames.
    EXPECT_EQ(Window().Sequence()->CurrentFrame, 3);
}

TEST_F(DeviceScriptHeadless, ALastStepAndAStoppedSequence)
{
    // One row of two frames: after the start the first of them is current, so islast() is False,
    // and after waitone() only the second is left, so it is True. The same add call is then made
    // twice, refused while the sequence runs and accepted after stop().
    const std::string output = Run("camera.connect()\n"
                                   "camera.subframe(10, 10, 0, 0)\n"
                                   "sequencer.add(\"light\", 2, 1, 1)\n"
                                   "sequencer.start()\n"
                                   "print sequencer.islast()\n"
                                   "sequencer.waitone()\n"
                                   "print sequencer.islast()\n"
                                   "print sequencer.add(\"dark\", 1, 1, 1)\n"
                                   "print sequencer.stop()\n"
                                   "print sequencer.active()\n"
                                   "print sequencer.add(\"dark\", 1, 1, 1)\n");
    EXPECT_EQ(err.str(), "");
    // Changes are refused while the sequence runs.
    EXPECT_EQ(output, "False\nTrue\nFalse\nTrue\nFalse\nTrue\n");
}

TEST_F(DeviceScriptHeadless, WaitOneReturnsAfterOneFrameAndLeavesTheSequencePaused)
{
    // One of three frames is done, so the index reads 1. The sequence still counts as active,
    // because a pause is not an end.
    const std::string output = Run("camera.connect()\n"
                                   "camera.subframe(10, 10, 0, 0)\n"
                                   "sequencer.add(\"light\", 3, 1, 1)\n"
                                   "sequencer.start()\n"
                                   "sequencer.waitone()\n"
                                   "print sequencer.index()\n"
                                   "print sequencer.active()\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(output, "1\nTrue\n");
    ASSERT_NE(HeadlessCameraWindow(), nullptr);
    EXPECT_TRUE(Window().Sequence()->Paused);
    // Paused: no further frame however long the window ticks.
    for (int32_t i = 0; i < 40; ++i) {
        // Clock and window are moved by hand, one tick period at a time, since the script has
        // ended and nothing else in this loop drives them.
        clock.AdvanceMs(THeadlessCameraWindow::kTickMs);
        Window().Tick();
    }
    // An unpaused sequence would have gone on to its next frame, so the unchanged index is the
    // proof of the pause.
    EXPECT_EQ(Window().Sequence()->CurrentIndex(), 1);
}

TEST_F(DeviceScriptHeadless, WaitOneEndsWhenNoSequenceRuns)
{
    // Calls waitone() once before any start and once after the sequence has ended. In both places
    // no frame will ever come, so a wait for one would hold the script and its print would be
    // missing.
    const std::string output = Run("camera.connect()\n"
                                   "sequencer.waitone()\n"
                                   "print \"never started\"\n"
                                   "camera.subframe(10, 10, 0, 0)\n"
                                   "sequencer.add(\"light\", 1, 1, 1)\n"
                                   "sequencer.start()\n"
                                   "sequencer.waitall()\n"
                                   "sequencer.waitone()\n"
                                   "print \"ended\"\n",
                                   nullptr, 60000);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(output, "never started\nended\n");
}

// Facades made by a program with windows outlive the windowless camera
// window; those it made itself go with it.
TEST_F(DeviceScriptHeadless, TheCameraWindowFreesOnlyTheFacadesItMade)
{
    CreateObservatoryFacades();
    // The address is kept so that the check below can tell the same focuser from a new one made in
    // its place.
    const TGlobalFocuser* focuser = GlobalFocuser(1);
    ASSERT_NE(focuser, nullptr);
    std::optional<THeadlessCameraWindow> window;
    // The window is made directly, without a script, so that its lifetime alone decides what
    // happens to the facades.
    window.emplace();
    window.reset();
    EXPECT_TRUE(ObservatoryFacadesExist());
    EXPECT_EQ(GlobalFocuser(1), focuser);

    // With the facades gone the next window has to make its own, and those must disappear together
    // with it.
    FreeObservatoryFacades();
    window.emplace();
    EXPECT_TRUE(ObservatoryFacadesExist());
    window.reset();
    EXPECT_FALSE(ObservatoryFacadesExist());
}

// Both reach the mount through the camera window and open it first.
TEST_F(DeviceScriptHeadless, LostStarAndMoveReferenceOpenTheCameraWindow)
{
    struct Case
    {
        const char* source;
        const char* output;
    };
    // Neither script connects anything first, and still neither may report an error; movereference
    // prints nothing, so its expected output is empty.
    for (const Case c :
         {Case{"print guider.loststar()\n", "False\n"}, Case{"guider.movereference()\n", ""}}) {
        EXPECT_EQ(Run(c.source), c.output) << c.source;
        EXPECT_EQ(err.str(), "") << c.source;
        EXPECT_NE(HeadlessCameraWindow(), nullptr) << c.source;
        // Ending the run takes the camera window with it. Each case thus starts without a window,
        // which gives the check that the call opened one its meaning.
        run.reset();
        EXPECT_EQ(HeadlessCameraWindow(), nullptr) << c.source;
    }
}

TEST_F(DeviceScriptHeadless, AnAutofocusCodeCentresTheFullFrameRunOnItsPosition)
{
    // The callback ends Run as soon as it returns true, here when the script begins to wait for
    // the autofocus. The engine can then be examined before its run has started; RunToEnd later
    // carries the same script on.
    Run("camera.connect()\n"
        "focuser.connectsimulator()\n"
        "focuser.goto(\"AF 2500\")\n",
        [this] { return State() == kScriptStateWaitsAutofocus; });
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(State(), kScriptStateWaitsAutofocus);
    ASSERT_NE(HeadlessCameraWindow(), nullptr);
    // This reference is read again after the script has ended, so run must not be reset in
    // between, or the engine would go with the camera window.
    const TAutofocusEngine& autofocus = Window().HeadlessAutofocus();
    EXPECT_TRUE(autofocus.WindowOpen);
    // The number behind "AF" becomes the centre of the run: "AF 2500" gives 2500. The other
    // settings come from the saved autofocus options.
    EXPECT_EQ(autofocus.PendingCentre, 2500);
    EXPECT_TRUE(autofocus.AutoStartEnabled());
    EXPECT_EQ(autofocus.Settings.Exposure, GlobalOptions.Autofocus.Exposure);
    // The run starts from the auto-start timer and its close releases the
    // script.
    RunToEnd();
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(autofocus.WindowOpen);
    // The middle exposure of the run's seven is taken at 2500.
    const auto centre = std::find_if(autofocus.Log.begin(), autofocus.Log.end(), [](const std::string& line) {
        // The two spaces are part of the log text, so a change in how the position is padded
        // breaks this search.
        return line.starts_with("Focuser goto  2500");
    });
    ASSERT_NE(centre, autofocus.Log.end());
    // The exposure is logged on the line after the move, and that line must exist before it is
    // read.
    ASSERT_NE(centre + 1, autofocus.Log.end());
    // With seven positions the fourth is the middle one, three on either side, so the move just
    // before it has to go to the centre.
    EXPECT_TRUE((centre + 1)->starts_with("Exposure  4 / 7")) << *(centre + 1);
    EXPECT_EQ(autofocus.Log.back(), "Autofocus complete");
}

TEST_F(DeviceScriptHeadless, AutofocusOpensTheFocusEngineOnTheBrightestStar)
{
    // The script exposes first because autofocus needs an image to search. It passes a box size of
    // 30 but no star position, which leaves the choice of the star to the engine.
    Run("camera.connect()\n"
        "focuser.connectsimulator()\n"
        "camera.start(1)\n"
        "camera.wait()\n"
        "print camera.autofocus(30)\n",
        [this] { return State() == kScriptStateWaitsAutofocus; });
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(State(), kScriptStateWaitsAutofocus);
    EXPECT_TRUE(FocusWindowOpen());
    // The focus engine runs its autofocus on the camera's ticks; its end
    // releases the script.
    RunToEnd();
    // out holds what the script printed over both Run and RunToEnd.
    EXPECT_EQ(out.str(), "True\n");
    EXPECT_FALSE(FocusWindowOpen());
}

TEST_F(DeviceScriptHeadless, StartAutoguideOpensTheGuideEngineAndWaitStarEndsAtItsDeadline)
{
    const std::string output = Run("camera.connect()\n"
                                   "guider.connect()\n"
                                   "camera.start(1)\n"
                                   "camera.wait()\n"
                                   "print camera.startautoguide(30)\n"
                                   "guider.waitstar(1)\n"
                                   "print guider.connected()\n"
                                   "guider.close()\n"
                                   "print guider.stop()\n");
    EXPECT_NE(err.str().find("Wrong function parameters - Line 9"), std::string::npos) << err.str();
    EXPECT_EQ(output, "True\nTrue\n");
    EXPECT_FALSE(GuideWindowOpen());
}

TEST_F(DeviceScriptHeadless, FocusStringsAndPlainMoves)
{
    const std::string output = Run("print focusstring(12000)\n"
                                   "print focusstring(99999)\n"
                                   "print focusstring(99002500)\n"
                                   "print focusstring(12000.6)\n"
                                   "print focuser.name()\n"
                                   "focuser.connectsimulator()\n"
                                   "focuser.goto(\"15000\")\n"
                                   "focuser.wait()\n"
                                   "print focuser.position()\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(output, "12000\n[Autofocus]\n[Autofocus]\n12001\n???\n15000\n");
}

TEST_F(DeviceScriptHeadless, SequenceFilesOpenFromTheSequenceFolderOrAsNamed)
{
    TSequencerModel model;
    ASSERT_TRUE(model.AddRow("light", 2, 1.0, 1, ""));
    // The file gets the ending .txt but the script asks for plain "scriptseq", so the open call
    // has to add the folder and the ending itself.
    const std::string inFolder = GlobalOptions.SequenceDir() + "scriptseq.txt";
    model.SaveToFile(inFolder);
    platform::test::TTempFolder elsewhere;
    const std::string named = elsewhere.Path() + "/other.seq";
    model.SaveToFile(named);
    // The clear between the two opens makes sure that the rows checked below were loaded from the
    // second file, which is given by its full path.
    const std::string output = Run("print sequencer.open(\"scriptseq\")\n"
                                   "print sequencer.clear()\n"
                                   "print sequencer.open(\"" +
                                   named +
                                   "\")\n"
                                   "print sequencer.open(\"nosuchsequence\")\n");
    // This file lies outside the test's temporary folder and has to be removed by hand. It goes
    // before the checks, because a failed ASSERT leaves the test at once.
    std::filesystem::remove(inFolder);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(output, "True\nTrue\nTrue\nFalse\n");
    ASSERT_NE(HeadlessCameraWindow(), nullptr);
    // The last open failed, so these rows also show that a failed open keeps the sequence loaded
    // before it.
    EXPECT_TRUE(Window().SequencerModel().Rows[0].Ticked);
    EXPECT_EQ(Window().SequencerModel().Rows[0].Count, 2);
}

TEST_F(DeviceScriptHeadless, FocuserConnectionsKeepTheirDriverAndAnswerDefaults)
{
    const std::string output = Run("print focuser.connected()\n"
                                   "print focuser.connectsimulator()\n"
                                   "print focuser.connectascom()\n"
                                   "print focuser.connected()\n"
                                   "print focuser.ascomcompensation(1)\n"
                                   "print focuser.softwarecompensation(1)\n"
                                   "focuser.gotorelative(250.9)\n"
                                   "focuser.wait()\n"
                                   "print focuser.position()\n"
                                   "focuser.disconnect()\n"
                                   "print focuser.connected()\n"
                                   "print focuser.name()\n"
                                   "print guidelog.text()\n"
                                   "print guider.calibrationok()\n");
    EXPECT_EQ(err.str(), "");
    // The simulator starts at 10000.
    EXPECT_EQ(output, "False\nTrue\nTrue\nTrue\nFalse\nTrue\n10250\nFalse\n???\n\nFalse\n");
    EXPECT_EQ(GlobalOptions.Focuser.Protocol, 2);
}

TEST_F(DeviceScriptHeadless, DisconnectingTheCameraAlsoTakesTheGuiderUnlessTold)
{
    // An argument of 0 disconnects the camera alone, so the guider still answers True. After the
    // second connect the call without an argument takes both, and the guider answers False.
    Run("camera.connect()\nguider.connect()\ncamera.disconnect(0)\n"
        "print camera.connected()\nprint guider.connected()\n"
        "camera.connect()\ncamera.disconnect()\nprint guider.connected()\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(), "False\nTrue\nFalse\n");
}

// The full-frame autoguide window while it is shown, stopped.
struct TShownAutoguide
{
    // Registers the engine as the current autoguide window but starts no run on it, which is the
    // state the waitstar tests need.
    explicit TShownAutoguide(platform::IClock& clock) : Engine(clock)
    {
        Engine.WindowOpen = true;
        SetFormGUIAutoguide(&Engine);
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while Engine still exists and cannot be left dangling.
    ~TShownAutoguide() { SetFormGUIAutoguide(nullptr); }

    TAutoguideEngine Engine;
};

TEST_F(DeviceScriptHeadless, WaitStarEndsAtItsDeadlineWhileTheAutoguiderDoesNotGuide)
{
    // Stays registered until the test body ends, which covers the whole script run.
    TShownAutoguide autoguide(clock);
    uint64_t waitStarted = 0;
    const std::string output = Run("camera.connect()\n"
                                   "guider.waitstar(2.5)\n"
                                   "print \"settled\"\n",
                                   [&] {
                                       // Notes the clock at the first moment the script is seen
                                       // waiting; the test for 0 keeps later calls from
                                       // overwriting it. Returning false each time lets the script
                                       // run on to its end.
                                       if (waitStarted == 0 && State() == kScriptStateWaitsGuider)
                                           waitStarted = platform::TickCount64();
                                       return false;
                                   });
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(output, "settled\n");
    // Still 0 would mean that the script never entered the wait, and the sums below would prove
    // nothing.
    ASSERT_NE(waitStarted, 0u);
    // The argument is in seconds and the deadline in milliseconds of the same clock, so 2.5 adds
    // 2500.
    EXPECT_EQ(autoguide.Engine.PauseDeadline, static_cast<double>(waitStarted) + 2500.0);
    // Ended by the first camera tick after the deadline.
    EXPECT_GE(platform::TickCount64(), waitStarted + 2500);
    // The deadline is noticed only on a camera tick, so the end may come a little late, but by
    // less than two tick periods.
    EXPECT_LT(platform::TickCount64(), waitStarted + 2500 + 2 * THeadlessCameraWindow::kTickMs);
}

TEST_F(DeviceScriptHeadless, WaitStarWithoutArgumentWaitsFiveMinutesAtMost)
{
    TShownAutoguide autoguide(clock);
    // Stops as soon as the wait begins, so the clock still shows the moment at which the deadline
    // was set.
    Run("camera.connect()\nguider.waitstar()\n", [this] { return State() == kScriptStateWaitsGuider; });
    // Five minutes are 5 * 60 * 1000 = 300000 milliseconds.
    EXPECT_EQ(autoguide.Engine.PauseDeadline, static_cast<double>(platform::TickCount64()) + 300000.0);
    // Starting to wait clears an earlier settle result, which could otherwise end the new wait at
    // once.
    EXPECT_EQ(autoguide.Engine.Settled, GuideSettle::Reset);
}

// The full-frame autoguide engine of the windowless camera window: a run
// that was asked for refuses the calibration.
TEST_F(DeviceScriptHeadless, ARefusedCalibrationLetsTheScriptGoOn)
{
    TFakeTelescopeWindow telescope;
    telescope.Connected = true;
    // fullframeautoguide() has already asked for a run, so calibrate() answers False. That is an
    // answer and not an error, and the script does not enter a wait, so "on" is printed.
    const std::string output = Run("camera.connect()\n"
                                   "guider.connect()\n"
                                   "print guider.autoguidestatus()\n"
                                   "print guider.fullframeautoguide()\n"
                                   "print guider.calibrate()\n"
                                   "print \"on\"\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(output, "Stopped\nTrue\nFalse\non\n");
}

TEST_F(DeviceScriptHeadless, AStartedCalibrationWaitsForTheAutoguider)
{
    TFakeTelescopeWindow telescope;
    telescope.Connected = true;
    // Without an earlier request for a run the calibration is accepted, and the callback stops Run
    // at the wait that follows.
    Run("camera.connect()\nguider.connect()\nguider.calibrate()\nprint \"after\"\n",
        [this] { return State() == kScriptStateWaitsGuider; });
    EXPECT_EQ(err.str(), "");
    // "after" has not been printed yet, so the script is really held at the calibrate call.
    EXPECT_EQ(out.str(), "");
    ASSERT_NE(FormGUIAutoguide(), nullptr);
    EXPECT_TRUE(FormGUIAutoguide()->WindowOpen);
    EXPECT_EQ(FormGUIAutoguide()->RunState, IFormGUIAutoguide::RunCalibrating);
    // The windowless mount is not connected: the calibration stops at once,
    // its end closes the autoguider and that releases the script.
    RunToEnd(60000);
    EXPECT_EQ(out.str(), "after\n");
    // The engine stays registered after its window has closed; only WindowOpen tells the two
    // states apart.
    EXPECT_FALSE(FormGUIAutoguide()->WindowOpen);
    EXPECT_EQ(FormGUIAutoguide()->RunState, IFormGUIAutoguide::RunStopped);
}

} // namespace device_script_headless_test
} // namespace ov::test
