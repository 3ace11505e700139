/*
 * Runs the centring engine from start to finish against a simulated camera, a recording mount and
 * a scripted solver, all on one manual clock. A normal run exposes, reads the mount, solves the
 * frame, sends a corrected GOTO and, where the settings ask for it, syncs and verifies. A test
 * sets one condition, calls Run, Start or a timer method, and then compares the log, the recorded
 * mount calls, the progress and the close requests. Since the camera moves on from inside the
 * engine's message pump, a hook in that pump lets a test stop the run or lose the camera in
 * mid-exposure. The tests at the end need no engine and check how a frame is binned, replaced and
 * mirrored.
 */
#include "core/support/RecordingScriptWindow.h"
#include "devicewindows/TCenterEngine.h"

#include "base/SexagesimalTexts.h"
#include "base/TimeUTC.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/image/TAImage.h"
#include "base/options/TDebugOptions.h"
#include "base/options/TOVOptions.h"
#include "devices/CameraPluginNames.h"
#include "devices/IFormGUITelescope.h"
#include "devices/TACamera.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/ScriptEvents.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ov::test::center_engine {

// The telescope window: a mount at (Ra hours, Dec degrees) that slews for
// SlewPolls questions of its slew flag after each GOTO, refuses GOTOs when
// told, and records GOTOs, syncs and reads.
class TCenterMount : public IFormGUITelescope
{
public:
    // Registering here is all the wiring there is: no test hands the mount to the engine. The
    // destructor takes the pointer back before the object is gone.
    TCenterMount() { SetFormGUITelescope(this); }
    ~TCenterMount() override { SetFormGUITelescope(nullptr); }
    // The registered pointer names one object, and the destructor of a copy would unregister the
    // original, so copying is off.
    TCenterMount(const TCenterMount&) = delete;
    TCenterMount& operator=(const TCenterMount&) = delete;

    void Disconnect() override {}
    void ShowSimulatorWindow() override {}
    void UpdateRelayNames() override {}
    void ResetDither() override {}
    // The read is counted and the coordinates are filled in even when the answer is false. Reads
    // == 0 therefore proves that the engine did not ask at all, not merely that asking failed.
    bool ReadRaDec(double& ra, double& dec) override
    {
        ++Reads;
        ra = Ra;
        dec = Dec;
        return Connected && Readable;
    }
    std::string PlateSolveAndSync(TAstroDocument*) override { return "OK"; }
    bool MeridianFlipBusy() override { return false; }
    void FocuserMotion(int32_t) override {}
    bool IsConnected() override { return Connected; }
    bool IsLX200Protocol() override { return false; }
    std::string ObjectName() override { return {}; }
    std::string TargetName() override { return {}; }
    double TargetRa() override { return 0.0; }
    double TargetDec() override { return 0.0; }
    // A refused GOTO is not recorded, so Gotos holds accepted ones alone. An accepted one starts
    // the slew but leaves Ra and Dec as they are: a second run reads the old position again and
    // sees the same pointing error.
    bool GotoRaDec(double ra, double dec) override
    {
        if (!Connected || RefuseGoto) return false;
        Gotos.emplace_back(ra, dec);
        slewLeft_ = SlewPolls;
        return true;
    }
    // Asking has a side effect, as each question uses up one poll. With SlewPolls at 3, the
    // answers after a GOTO are true, true, true, then false.
    bool IsSlewing() override
    {
        if (slewLeft_ <= 0) return false;
        --slewLeft_;
        return true;
    }
    bool SyncTo(double ra, double dec) override
    {
        Syncs.emplace_back(ra, dec);
        return true;
    }
    void ShowGoto(const std::string&, double, double) override {}
    // Gives the same numbers as ReadRaDec and counts in Reads too, so the mount's position stands
    // for J2000 coordinates without any conversion.
    bool ReadRaDecJ2000(double& ra, double& dec) override { return ReadRaDec(ra, dec); }
    bool GuideRA(double, double, int32_t&) override { return false; }
    bool GuideDec(double, int32_t&) override { return false; }
    void MoveDirection(const std::string&, int32_t, bool) override {}

    // A slew under way for Polls questions.
    void StartSlew(int32_t polls) { slewLeft_ = polls; }

    double Ra = 10.0;
    double Dec = 20.0;
    bool Connected = true;
    bool Readable = true;
    bool RefuseGoto = false;
    int32_t SlewPolls = 3;
    int32_t Reads = 0;
    std::vector<std::pair<double, double>> Gotos;
    std::vector<std::pair<double, double>> Syncs;

private:
    // StartSlew and GotoRaDec both overwrite this count, so a GOTO during a slew restarts the wait
    // instead of adding to it.
    int32_t slewLeft_ = 0;
};

// One call of the solver.
struct TSolveCall
{
    // In degrees, whereas the mount speaks in hours: a mount at 10 h shows up here as 150.
    double Ra = 0.0;
    double Dec = 0.0;
    double Zone = 0.0;
    int32_t Stars = 0;
};

// The engine on the camera simulator (direct mode) and the recording mount,
// on one manual clock; the pump drives the camera's queue as the camera
// window's timer would. The solver finds the frame's centre at C = M - e:
// the mount's pointing error is (ErrorRa hours, ErrorDec degrees).
class CenterEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        // The clock and the UI services are process-wide pointers to members of this fixture,
        // which is why TearDown has to clear them again.
        platform::SetClock(&clock);
        vcl::SetUiServices(&ui);
        ResetSimuCCDs(4321);
        SimuCamera().Debug = &debug;
        ASSERT_TRUE(camera.Connect(CameraSimulatorFile64, 0, 906, false, false));
        camera.ShowDriverDialog(1);
        ASSERT_TRUE(camera.ReadCameraOK());
        // Without a thread of its own the camera gets on with its work when RunQueueInline is
        // called, so a test knows at which points its state can change.
        camera.SetThreaded(false);
        engine.MainCamera = &camera;
        // The camera's queue runs first and the hook second, so OnPump sees the state the camera
        // has just reached and can act on it before the engine looks.
        engine.ProcessMessages = [this] {
            camera.RunQueueInline();
            if (OnPump) OnPump();
        };
        engine.Solve = [this](TAImage&, double ra, double dec, double zone, int32_t stars, double& cRa,
                              double& cDec) {
            // The call is recorded whatever the outcome, so an empty list means the solver was not
            // reached. For a mount at 10 h and an error of 0.02 h the centre is 150 - 0.3 = 149.7
            // degrees. For a mount at 0.01 h it is 0.15 - 0.3 + 360 = 359.85; without the added
            // 360, fmod would return a negative RA.
            solves.push_back({ra, dec, zone, stars});
            // A solution's RA lies in [0, 360).
            cRa = std::fmod(ra - ErrorRa * 15.0 + 360.0, 360.0);
            cDec = dec - ErrorDec;
            return Solvable;
        };
        engine.Exposure = 1.0;
        engine.BinningIndex = 2;
        // Keeps the basic run at one exposure, one solve and one GOTO; tests about verification
        // switch it on themselves.
        engine.Settings.Verify = false;
        // Closes the window as its owner would, so that tests can check the state after a close as
        // well as the number of requests.
        engine.OnCloseRequest = [this] {
            ++closeRequests;
            engine.FormClose();
        };
        // The delay is noted and nothing closes, so a test can go on using the window after an
        // automatic run.
        engine.OnScriptClose = [this](int32_t ms) { scriptCloses.push_back(ms); };
        // Comes last, so the window opens with the camera, the solver and the hooks already in
        // place.
        engine.FormShow();
    }
    void TearDown() override
    {
        // The camera goes first, while the clock and the UI services are still installed.
        camera.Disconnect();
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        // The function returns a reference to a shared flag. Resetting it here keeps one test's
        // image source from reaching the next, even if that test ended early at a failed
        // assertion.
        ImageWindowSource() = false;
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }

    // Compares whole lines. A line that is no longer the newest has blanks where its dots were, so
    // the text asked for must have them too.
    bool RunLogHas(const std::string& text) const
    {
        return std::find(engine.Log.begin(), engine.Log.end(), text) != engine.Log.end();
    }
    // Matches the start of the line, so "Exposure (verify)" counts as well as the ordinary
    // exposure. The log begins anew with a run, which makes this a count for the latest run.
    int32_t Exposures() const
    {
        return static_cast<int32_t>(
            std::count_if(engine.Log.begin(), engine.Log.end(),
                          [](const std::string& l) { return l.rfind("Exposure", 0) == 0; }));
    }

    // Has to stay above the engine: members are built in this order and destroyed in reverse, and
    // the engine is constructed with the clock.
    platform::TManualClock clock{100000};
    vcl::TRecordingUiServices ui;
    TDebugOptions debug;
    TACamera camera;
    TCenterMount mount;
    TCenterEngine engine{clock};
    std::function<void()> OnPump;
    double ErrorRa = 0.02;
    double ErrorDec = 0.5;
    bool Solvable = true;
    std::vector<TSolveCall> solves;
    int32_t closeRequests = 0;
    std::vector<int32_t> scriptCloses;
};

TEST_F(CenterEngine, ARunSendsTheMountToTheTargetPlusItsPointingError)
{
    engine.TargetRa = 5.0;
    engine.TargetDec = 30.0;
    engine.Run(false);
    EXPECT_FALSE(engine.Running);
    EXPECT_TRUE(engine.RunSucceeded);
    ASSERT_EQ(mount.Gotos.size(), 1u);
    EXPECT_NEAR(mount.Gotos[0].first, 5.02, 1e-9);
    EXPECT_NEAR(mount.Gotos[0].second, 30.5, 1e-9);
    // Solved about the mount's position, in the zone and with the stars of
    // the centring settings.
    ASSERT_EQ(solves.size(), 1u);
    EXPECT_DOUBLE_EQ(solves[0].Ra, 150.0);
    EXPECT_DOUBLE_EQ(solves[0].Dec, 20.0);
    EXPECT_DOUBLE_EQ(solves[0].Zone, GlobalOptions.Telescope.CenterRegionFactor());
    EXPECT_EQ(solves[0].Stars, GlobalOptions.Telescope.CenterStars);
    const std::vector<std::string> expected{
        "Exposure    ",
        "Center: " + RADecToText(75.0, 30.0),
        "Image: " + RADecToText(150.0 - 0.3, 19.5),
        "Telescope: " + RADecToText(150.0, 20.0),
        "Distance (arcmin): -18.0 , -30.0",
        "Moving telescope    ",
        "OK",
    };
    // The exact list also fixes the order of the steps. The distance is centre minus mount in
    // arcminutes, the opposite sign of the correction: -0.3 x 60 = -18.0 and -0.5 x 60 = -30.0.
    EXPECT_EQ(engine.Log, expected);
    EXPECT_EQ(engine.Progress, engine.ProgressMax);
    // One step for the exposure and one for the move; a verification makes it three.
    EXPECT_EQ(engine.ProgressMax, 2);
    EXPECT_TRUE(mount.Syncs.empty());
    EXPECT_TRUE(scriptCloses.empty());
    EXPECT_EQ(closeRequests, 0);
}

// A negative RA means that no target is set. The mount's reading then takes its place, and the
// GOTO is that reading plus the error: 10 + 0.02 h and 20 + 0.5 degrees.
TEST_F(CenterEngine, WithoutATargetTheMountsOwnPositionIsCentred)
{
    engine.TargetRa = -1.0;
    engine.Run(false);
    ASSERT_EQ(mount.Gotos.size(), 1u);
    EXPECT_NEAR(mount.Gotos[0].first, 10.02, 1e-9);
    EXPECT_NEAR(mount.Gotos[0].second, 20.5, 1e-9);
    EXPECT_TRUE(RunLogHas("Center: " + RADecToText(150.0, 20.0)));
}

// Errors at and beyond the limit of 5 degrees, and errors across 0 h, which
// are small however the hours read.
TEST_F(CenterEngine, PointingErrorsUpToFiveDegreesAreCorrected)
{
    struct TCase
    {
        double MountRa, ErrorRa, ErrorDec;
        bool Corrected;
        // Looked at only in the corrected cases; the zeros of the others are fillers.
        double GotoRa;
    };
    // The limit counts in degrees while ErrorRa is in hours, hence the division by 15: 4.99 / 15 h
    // is 4.99 degrees and passes, 5.01 / 15 h is refused. In declination exactly 5.00 still
    // passes.
    const TCase cases[] = {
        {10.0, 0.0, 5.00, true, 10.0},
        {10.0, 0.0, 5.01, false, 0.0},
        {10.0, 0.0, -5.01, false, 0.0},
        {10.0, 4.99 / 15.0, 0.0, true, 10.0 + 4.99 / 15.0},
        {10.0, 5.01 / 15.0, 0.0, false, 0.0},
        // Image centre at 23.99 h, the mount reads 0.01 h: 0.02 h off.
        {0.01, 0.02, 0.0, true, 0.03},
        // And the other way round: the centre at 0.01 h.
        {23.99, -0.02, 0.0, true, 23.97},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.MountRa << " " << c.ErrorRa << " " << c.ErrorDec);
        // The mount keeps its list from run to run, so it is emptied for each case; the engine's
        // log needs no such step.
        mount.Gotos.clear();
        mount.Ra = c.MountRa;
        // With the mount at declination 0 and no target, the expected GOTO declination is simply
        // ErrorDec.
        mount.Dec = 0.0;
        ErrorRa = c.ErrorRa;
        ErrorDec = c.ErrorDec;
        engine.Run(false);
        EXPECT_EQ(engine.RunSucceeded, c.Corrected);
        EXPECT_EQ(RunLogHas("Telescope is too far away"), !c.Corrected);
        EXPECT_EQ(engine.Log.back(), c.Corrected ? "OK" : "Centering stopped");
        if (!c.Corrected) {
            EXPECT_TRUE(mount.Gotos.empty());
            continue;
        }
        ASSERT_EQ(mount.Gotos.size(), 1u);
        EXPECT_NEAR(mount.Gotos[0].first, c.GotoRa, 1e-9);
        EXPECT_NEAR(mount.Gotos[0].second, c.ErrorDec, 1e-9);
    }
}

TEST_F(CenterEngine, ErrorsAreWrappedIntoHalfADay)
{
    // The plain difference is 0.01 - 23.99 = -23.98 h; adding a day gives the short way round,
    // 0.02 h. Without this wrap a mount just past 0 h would be refused as too far away.
    EXPECT_NEAR(CenterErrorHours(0.01, 23.99), 0.02, 1e-12);
    EXPECT_NEAR(CenterErrorHours(23.99, 0.01), -0.02, 1e-12);
    EXPECT_NEAR(CenterErrorHours(5.0, 4.5), 0.5, 1e-12);
    // At exactly half a day both directions are equally long. Either order of the arguments gives
    // -12, so the lower end belongs to the range and +12 does not.
    EXPECT_DOUBLE_EQ(CenterErrorHours(12.0, 0.0), -12.0);
    EXPECT_DOUBLE_EQ(CenterErrorHours(0.0, 12.0), -12.0);
}

// The RA figure is plain RA: 0.01 h x 15 x 60 = 9.0 arcminutes. At declination 40 a cosine factor
// would make it about 6.9, so this position shows that none is applied.
TEST_F(CenterEngine, TheDistanceLineShowsArcminutesTowardsTheImageCentre)
{
    mount.Dec = 40.0;
    ErrorRa = -0.01;
    ErrorDec = 0.25;
    engine.Run(false);
    EXPECT_TRUE(RunLogHas("Distance (arcmin): +9.0 , -15.0"));
}

TEST_F(CenterEngine, WithGotoJNowTheImageCentreIsPrecessed)
{
    GlobalOptions.Telescope.GotoJNow = true;
    engine.Run(false);
    double ra = 150.0 - 0.3, dec = 19.5;
    // Changes ra and dec in place, from the solved centre of 149.7 and 19.5 degrees in J2000 to
    // the position of date that the log line shows.
    PrecessFromJ2000(NowUTCJulian(), ra, dec);
    EXPECT_TRUE(RunLogHas("Image(JNow): " + RADecToText(ra, dec)));
}

// After the failure the log names the field width and its tolerance, the two options a user would
// check first. The run ends early, yet the progress still goes to its maximum.
TEST_F(CenterEngine, AFrameThatDoesNotSolveStopsTheRun)
{
    Solvable = false;
    GlobalOptions.PlateSolve.FieldX = 30.0;
    GlobalOptions.PlateSolve.ErrorPercX = 5;
    engine.Run(false);
    EXPECT_TRUE(RunLogHas("Image: Cannot plate solve"));
    EXPECT_TRUE(RunLogHas("          ( 30.0 +- 5% )"));
    EXPECT_EQ(engine.Log.back(), "Centering stopped");
    EXPECT_TRUE(mount.Gotos.empty());
    EXPECT_FALSE(engine.RunSucceeded);
    EXPECT_EQ(engine.Progress, engine.ProgressMax);
}

TEST_F(CenterEngine, MountFailuresStopAfterTheExposure)
{
    mount.Readable = false;
    engine.Run(false);
    EXPECT_TRUE(RunLogHas("Telescope: Cannot read RA/DEC"));
    EXPECT_EQ(engine.Log.back(), "Centering stopped");
    // The mount is read after the exposure but before the solve, since its position is what the
    // solver searches around.
    EXPECT_TRUE(solves.empty());

    // Readable is still false here, yet the log now speaks of the connection: that is checked
    // before the coordinates are read.
    mount.Connected = false;
    engine.Run(false);
    EXPECT_TRUE(RunLogHas("Exposure    "));
    EXPECT_TRUE(RunLogHas("Telescope: not connected"));
    EXPECT_EQ(engine.Log.back(), "Centering stopped");
    EXPECT_TRUE(mount.Gotos.empty());
}

// A sync after a refused GOTO would tell the mount that it points at the target while it still
// points at the old place, so the refusal has to end the run before that step.
TEST_F(CenterEngine, ARefusedGotoNeverSyncsAndIsNoSuccess)
{
    engine.Settings.SyncTelescope = true;
    engine.Settings.Verify = true;
    mount.RefuseGoto = true;
    engine.Run(false);
    EXPECT_FALSE(engine.RunSucceeded);
    EXPECT_TRUE(mount.Syncs.empty());
    EXPECT_TRUE(RunLogHas("Telescope: GOTO refused"));
    EXPECT_FALSE(RunLogHas("Exposure (verify) ..."));
    EXPECT_EQ(engine.Log.back(), "Centering stopped");
}

TEST_F(CenterEngine, SyncAndVerifyFollowAnAcceptedGoto)
{
    engine.TargetRa = 5.0;
    engine.TargetDec = 30.0;
    engine.Settings.SyncTelescope = true;
    engine.Settings.Verify = true;
    engine.Run(false);
    ASSERT_EQ(mount.Syncs.size(), 1u);
    // The sync carries the target itself, not the corrected 5.02 h and 30.5 degrees of the GOTO:
    // after the corrected move the target is where the telescope really points.
    EXPECT_DOUBLE_EQ(mount.Syncs[0].first, 5.0);
    EXPECT_DOUBLE_EQ(mount.Syncs[0].second, 30.0);
    EXPECT_TRUE(RunLogHas("Syncing telescope"));
    EXPECT_TRUE(RunLogHas("Exposure (verify)    "));
    EXPECT_EQ(engine.ProgressMax, 3);
    EXPECT_EQ(engine.Progress, 3);
    EXPECT_EQ(engine.LastVerifyTime, clock.MsClock());
}

TEST_F(CenterEngine, AVerificationFrameIsReusedWithinTenSeconds)
{
    engine.Settings.Verify = true;
    engine.Run(false);
    ASSERT_GT(engine.LastVerifyTime, 0.0);
    clock.AdvanceMs(9000);
    engine.Start(false);
    EXPECT_TRUE(RunLogHas("Reusing last exposure"));
    // The log holds the second run alone. Its first frame was reused, so what remains is the
    // verification after its GOTO.
    EXPECT_EQ(Exposures(), 1); // the verification only
    // Reuse saves the exposure, not the correction: a GOTO is sent all the same.
    ASSERT_EQ(mount.Gotos.size(), 2u);

    // The second run verified as well and so renewed the time stamp; the 11 seconds count from
    // there and exceed the limit of ten.
    clock.AdvanceMs(11000);
    engine.Start(false);
    EXPECT_FALSE(RunLogHas("Reusing last exposure"));
    EXPECT_EQ(Exposures(), 2);
}

TEST_F(CenterEngine, AfterReopeningTheWindowTheRunExposesAgain)
{
    engine.Settings.Verify = true;
    engine.Run(false);
    engine.FormClose();
    engine.FormShow();
    // One second is well within the reuse time, so it is the closing and reopening that makes the
    // old frame unusable.
    clock.AdvanceMs(1000);
    engine.Start(false);
    EXPECT_FALSE(RunLogHas("Reusing last exposure"));
}

TEST_F(CenterEngine, EachFrameIsDrawnOnce)
{
    int32_t drawn = 0;
    engine.OnFrame = [&] { ++drawn; };
    engine.Run(false);
    ASSERT_EQ(engine.Log.back(), "OK");
    // The cleared frame at the start, then the exposure: the solve changes
    // nothing on screen.
    EXPECT_EQ(drawn, 2);
}

// Verification and sync are switched on to show that a test exposure ignores both. Zero reads and
// an empty solver list prove that it ends right after the frame, and the flag is down again for
// the next run.
TEST_F(CenterEngine, ATestExposureMovesNothing)
{
    engine.Settings.Verify = true;
    engine.Settings.SyncTelescope = true;
    engine.Start(true);
    EXPECT_EQ(engine.Log, (std::vector<std::string>{"Exposure    ", "OK"}));
    EXPECT_EQ(mount.Reads, 0);
    EXPECT_TRUE(mount.Gotos.empty());
    EXPECT_TRUE(mount.Syncs.empty());
    EXPECT_TRUE(solves.empty());
    EXPECT_FALSE(engine.TestExposure);
    EXPECT_EQ(closeRequests, 0);
    EXPECT_TRUE(scriptCloses.empty());
    EXPECT_FALSE(engine.Countdown);
}

TEST_F(CenterEngine, AFailedTestExposureEndsAsAStop)
{
    struct TCase
    {
        const char* Name;
        bool RefuseStart;
        bool LoseCamera;
        const char* Failure;
    };
    // The case that loses the camera has to stay last, because nothing in the loop connects it
    // again.
    const TCase cases[] = {
        {"refused start", true, false, "Camera error during exposure"},
        {"camera lost", false, true, "Camera not connected"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        debug.CameraErrorStartExpo = c.RefuseStart;
        OnPump = [&] {
            if (c.LoseCamera && camera.ExposureState() == TACamera::ExpExposing) camera.Disconnect();
        };
        engine.Start(true);
        EXPECT_EQ(engine.Log, (std::vector<std::string>{"Exposure    ", c.Failure, "Centering stopped"}));
        EXPECT_EQ(engine.Progress, engine.ProgressMax);
        EXPECT_FALSE(engine.TestExposure);
        EXPECT_TRUE(mount.Gotos.empty());
        // The hook refers to this pass's case, so it must not outlive the pass. The refused state
        // would also stay on the camera, hence the reset below.
        OnPump = nullptr;
        debug.CameraErrorStartExpo = false;
        camera.ResetExposureState();
    }
}

TEST_F(CenterEngine, AStartFailedOnTheCameraEndsTheRun)
{
    debug.CameraErrorStartExpo = true;
    engine.Run(false);
    EXPECT_FALSE(engine.Running);
    EXPECT_TRUE(RunLogHas("Camera error during exposure"));
    EXPECT_EQ(engine.Log.back(), "Centering stopped");
    EXPECT_EQ(mount.Reads, 0);
    EXPECT_TRUE(mount.Gotos.empty());
}

TEST_F(CenterEngine, AfterARefusedStartTheNextRunWaitsForItsOwnExposure)
{
    debug.CameraErrorStartExpo = true;
    engine.Run(false);
    // The refusal outlasts the run that met it. The next run starts with this old state on the
    // camera and would fail at once if it took the state for its own.
    ASSERT_EQ(camera.ExposureState(), TACamera::ExpRefused);
    debug.CameraErrorStartExpo = false;
    // A threaded camera begins the next start a little later: the first
    // look at its state comes before that.
    bool late = true;
    engine.ProcessMessages = [&] {
        if (!late) camera.RunQueueInline();
        late = false;
    };
    engine.Run(false);
    EXPECT_FALSE(RunLogHas("Camera error during exposure"));
    EXPECT_EQ(engine.Log.back(), "OK");
    EXPECT_EQ(mount.Gotos.size(), 1u);
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpIdle);
}

TEST_F(CenterEngine, ACameraLostDuringTheExposureEndsTheRun)
{
    bool dropped = false;
    // The flag limits the disconnect to one call and proves afterwards that the exposure was
    // really under way when the camera went.
    OnPump = [&] {
        if (!dropped && camera.ExposureState() == TACamera::ExpExposing) {
            dropped = true;
            camera.Disconnect();
        }
    };
    engine.Run(false);
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(RunLogHas("Camera not connected"));
    EXPECT_EQ(engine.Log.back(), "Centering stopped");
    EXPECT_TRUE(mount.Gotos.empty());
}

TEST_F(CenterEngine, StopDuringTheExposureEndsTheRunAndTheNextRunStartsClean)
{
    OnPump = [&] {
        // Asks for the stop from inside the pump, where a click on the button would arrive; the
        // check of StopRequested keeps it to one request.
        if (!engine.StopRequested && camera.ExposureState() == TACamera::ExpExposing) engine.RequestStop();
    };
    engine.Run(false);
    EXPECT_TRUE(RunLogHas("Stopping    "));
    EXPECT_EQ(engine.Log.back(), "Centering stopped");
    EXPECT_EQ(mount.Reads, 0);
    OnPump = nullptr;
    // The camera still holds the stopped exposure at this point. The engine knows it as its own
    // leftover, so the run goes through instead of reporting a busy camera.
    engine.Run(false);
    EXPECT_EQ(engine.Log.back(), "OK");
    EXPECT_EQ(mount.Gotos.size(), 1u);
}

// The camera's exposure finishes: the clock and the camera's queue run on.
void FinishExposure(platform::TManualClock& clock, TACamera& camera)
{
    // At most 400 steps of 50 ms, that is 20 seconds of simulated time: a camera that hangs fails
    // the next assertion instead of blocking the test.
    for (int32_t i = 0; i < 400 && camera.IsExposureBusy(); ++i) {
        clock.AdvanceMs(50);
        camera.RunQueueInline();
    }
}

TEST_F(CenterEngine, TheCloseDropsTheFrameAStoppedRunLeftAndOnlyThatOne)
{
    OnPump = [&] {
        if (!engine.StopRequested && camera.ExposureState() == TACamera::ExpExposing) engine.RequestStop();
    };
    engine.Run(false);
    OnPump = nullptr;
    ASSERT_TRUE(camera.IsExposureBusy());
    FinishExposure(clock, camera);
    ASSERT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
    // The camera window takes the frames again once the window is closed:
    // the stopped run's frame is not one of them.
    engine.FormClose();
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpIdle);

    // A sequence's frame after the close is the sequence's.
    engine.FormShow();
    ASSERT_TRUE(camera.StartExposure(1.0, 1));
    FinishExposure(clock, camera);
    ASSERT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
    engine.Run(false);
    EXPECT_EQ(engine.Log.back(), "Camera is busy");
    engine.FormClose();
    // The refused run in between must not make the engine claim this frame, or the close would
    // throw away an image that belongs to the sequence.
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
}

// The engine remembers an exposure it left behind. That memory must not fit a later exposure
// started by someone else, even one of the same length, or a run would discard a foreign frame.
// The first half goes through a close and reopening, the second does without.
TEST_F(CenterEngine, AnotherExposureAfterTheStoppedOneIsNeverTakenForIt)
{
    OnPump = [&] {
        if (!engine.StopRequested && camera.ExposureState() == TACamera::ExpExposing) engine.RequestStop();
    };
    engine.Run(false);
    OnPump = nullptr;
    // The window closes while the stopped exposure still runs; the camera
    // window takes its frame, then a sequence exposes.
    engine.FormClose();
    FinishExposure(clock, camera);
    // Taking the image frees the camera, so the exposure the engine remembers no longer exists
    // when the next one starts.
    ASSERT_NE(camera.TakeImage(), nullptr);
    clock.AdvanceMs(1000);
    ASSERT_TRUE(camera.StartExposure(1.0, 1));
    camera.RunQueueInline();
    ASSERT_EQ(camera.ExposureState(), TACamera::ExpExposing);
    engine.FormShow();
    engine.Run(false);
    EXPECT_EQ(engine.Log.back(), "Camera is busy");
    EXPECT_TRUE(camera.IsExposureBusy());

    // Without a close in between, too: the stopped frame was taken by hand.
    FinishExposure(clock, camera);
    ASSERT_NE(camera.TakeImage(), nullptr);
    OnPump = [&] {
        if (!engine.StopRequested && camera.ExposureState() == TACamera::ExpExposing) engine.RequestStop();
    };
    engine.Run(false);
    OnPump = nullptr;
    FinishExposure(clock, camera);
    ASSERT_NE(camera.TakeImage(), nullptr);
    clock.AdvanceMs(1000);
    ASSERT_TRUE(camera.StartExposure(1.0, 1));
    camera.RunQueueInline();
    engine.Run(false);
    EXPECT_EQ(engine.Log.back(), "Camera is busy");
    FinishExposure(clock, camera);
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
}

// The wait comes before the exposure, as its line is the first in the log. With WaitTelescope off,
// the same slew leaves no such line.
TEST_F(CenterEngine, TheRunWaitsForASlewUnderWay)
{
    mount.StartSlew(5);
    engine.Run(false);
    EXPECT_EQ(engine.Log.front(), "Waiting telescope    ");
    EXPECT_EQ(engine.Log.back(), "OK");

    engine.Settings.WaitTelescope = false;
    mount.StartSlew(5);
    engine.Run(false);
    EXPECT_FALSE(RunLogHas("Waiting telescope    "));
}

TEST_F(CenterEngine, AnAutomaticRunClosesTheWindowShortlyAfterSuccessLaterAfterAStop)
{
    engine.Run(true);
    ErrorDec = 6.0;
    engine.Run(true);
    // The delays are in milliseconds. The second run fails because an error of 6 degrees is over
    // the limit of five, and its longer delay leaves the message on screen for a while.
    EXPECT_EQ(scriptCloses, (std::vector<int32_t>{500, 2000}));
    // No verification in automatic runs.
    EXPECT_FALSE(RunLogHas("Exposure (verify) ..."));
}

TEST_F(CenterEngine, WithoutACameraAnAutomaticRequestClosesAtOnceAndReleasesTheScript)
{
    TRecordingScriptWindow script;
    script.State = kScriptStateWaitsAutocenter;
    engine.TargetRa = 3.0;
    camera.Disconnect();
    engine.StartAuto();
    // The first tick closes nothing yet; the request is acted on at the second.
    engine.TimerAutoStartTimer();
    EXPECT_EQ(closeRequests, 0);
    engine.TimerAutoStartTimer();
    EXPECT_EQ(engine.Log, (std::vector<std::string>{"Camera not connected"}));
    EXPECT_EQ(closeRequests, 1);
    EXPECT_FALSE(engine.WindowOpen);
    EXPECT_FALSE(CenterWindowOpen());
    // A script waiting for the centring would wait on without this event, so it is sent even
    // though no run took place.
    EXPECT_EQ(script.Events, (std::vector<int32_t>{seCenteringDone}));
    // The target is dropped with the request, so a later run without a target of its own does not
    // go to the old one.
    EXPECT_DOUBLE_EQ(engine.TargetRa, -1.0);
    EXPECT_FALSE(engine.Automatic);
}

TEST_F(CenterEngine, AFrameOfOtherHandsIsLeftAlone)
{
    ASSERT_TRUE(camera.StartExposure(1.0, 1));
    for (int32_t i = 0; i < 200 && camera.ExposureState() != TACamera::ExpImageReady; ++i) {
        clock.AdvanceMs(50);
        camera.RunQueueInline();
    }
    ASSERT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
    engine.Run(false);
    // The refusal is the only line: the run has not begun, so no "Centering stopped" follows. The
    // image stays ready for whoever exposed it.
    EXPECT_EQ(engine.Log, (std::vector<std::string>{"Camera is busy"}));
    EXPECT_EQ(camera.ExposureState(), TACamera::ExpImageReady);
}

TEST_F(CenterEngine, AManualRequestStartsByItselfOnlyWithAutoStart)
{
    engine.StartManual();
    EXPECT_FALSE(engine.AutoStartEnabled());
    engine.Settings.AutoStart = true;
    engine.StartManual();
    EXPECT_TRUE(engine.AutoStartEnabled());
    // As with an automatic request, the second tick starts the run. The timer is then disarmed, so
    // further ticks would not start another.
    engine.TimerAutoStartTimer();
    engine.TimerAutoStartTimer();
    EXPECT_FALSE(engine.AutoStartEnabled());
    EXPECT_EQ(engine.Log.back(), "OK");
    EXPECT_TRUE(scriptCloses.empty());
}

TEST_F(CenterEngine, TheAutomaticCloseCountsDownAndStopCancelsIt)
{
    engine.Settings.AutoClose = true;
    engine.Settings.AutoCloseSeconds = 1;
    engine.Run(false);
    ASSERT_TRUE(engine.Countdown);
    // The countdown is in milliseconds and each tick adds 200: four ticks give 800, and the fifth
    // reaches 1000 and asks for the close.
    EXPECT_EQ(engine.ProgressMax, 1000);
    EXPECT_EQ(engine.Progress, 0);
    for (int32_t i = 0; i < 4; ++i)
        engine.TimerAutoCloseTimer();
    EXPECT_EQ(engine.Progress, 800);
    engine.RequestStop();
    EXPECT_FALSE(engine.Countdown);
    // With no run under way the stop merely cancels the countdown. A request left standing would
    // hit the next run.
    EXPECT_FALSE(engine.StopRequested);
    EXPECT_EQ(engine.Progress, 0);
    // A tick that arrives after the cancel must not close the window.
    engine.TimerAutoCloseTimer();
    EXPECT_EQ(closeRequests, 0);

    engine.Run(false);
    for (int32_t i = 0; i < 5; ++i)
        engine.TimerAutoCloseTimer();
    EXPECT_EQ(closeRequests, 1);
    EXPECT_FALSE(engine.Countdown);
}

// Tries the three other endings in turn: a manual run that fails at 7 degrees, a test exposure
// that succeeds, and an automatic run, whose close is left to the script.
TEST_F(CenterEngine, OnlyASuccessfulManualRunCountsDown)
{
    engine.Settings.AutoClose = true;
    ErrorDec = 7.0;
    engine.Run(false);
    EXPECT_FALSE(engine.Countdown);
    ErrorDec = 0.0;
    engine.Start(true);
    EXPECT_FALSE(engine.Countdown);
    engine.Run(true);
    EXPECT_FALSE(engine.Countdown);
}

TEST_F(CenterEngine, CopyBinningsKeepsAnIndexThatStillExists)
{
    struct TCase
    {
        std::vector<std::string> Names;
        int32_t Before, After;
    };
    // An index that is still in the list stays. One past the end falls back to 1, or to 0 when
    // there is just one entry: 5 of three names becomes 1, 3 of one name becomes 0.
    const TCase cases[] = {
        {{"1 X 1", "2 X 2", "3 X 3"}, 2, 2},
        {{"1 X 1", "2 X 2", "3 X 3"}, 5, 1},
        {{"1 X 1"}, 3, 0},
        {{}, 4, 4}, // no list: the window keeps its own
    };
    for (const TCase& c : cases) {
        engine.Binnings = {"1 x 1", "2 x 2", "3 x 3", "4 x 4", "6 x 6", "8 x 8"};
        engine.BinningIndex = c.Before;
        engine.CopyBinnings(c.Names);
        EXPECT_EQ(engine.BinningIndex, c.After);
        if (!c.Names.empty()) {
            EXPECT_EQ(engine.Binnings, c.Names);
        }
    }
}

// Adding a line turns each group of three dots in the line before it into three blanks, so the
// length stays the same. This is why other tests look for "Exposure" followed by four blanks.
TEST_F(CenterEngine, TheLogEndsInDotsOnlyOnItsNewestLine)
{
    engine.LogLine("Exposure ...");
    engine.LogLine("Waiting ... and ...");
    engine.LogLine("OK");
    EXPECT_EQ(engine.Log, (std::vector<std::string>{"Exposure    ", "Waiting     and    ", "OK"}));
}

TEST_F(CenterEngine, TheWindowFlagsFollowShowAndClose)
{
    SetFormGUICenter(&engine);
    EXPECT_TRUE(CenterWindowOpen());
    engine.Run(false);
    EXPECT_TRUE(AutocenterSucceeded());
    engine.FormClose();
    EXPECT_FALSE(CenterWindowOpen());
    engine.FormShow();
    // Showing the window clears the earlier result, so a success from before the close is not
    // reported for the new session.
    EXPECT_FALSE(AutocenterSucceeded());
    // A new run clears the result until its GOTO.
    ErrorDec = 9.0;
    engine.Run(false);
    EXPECT_FALSE(AutocenterSucceeded());
}

TEST_F(CenterEngine, InImageSourceModeTheActiveImageStandsInForTheCameraFrame)
{
    TAImage active;
    active.Resize(64, 48, false);
    active.Fill(5.0f);
    engine.ActiveImage = [&] { return &active; };
    engine.Start(true);
    // The hook is set but the source flag is still off, so the camera's frame is used. The odd
    // size of 64 x 48 tells the two sources apart by width alone.
    EXPECT_NE(engine.Frame->Width(), 64);
    ImageWindowSource() = true;
    engine.Start(true);
    EXPECT_EQ(engine.Frame->Width(), 64);
    EXPECT_EQ(engine.Frame->Height(), 48);
    EXPECT_FLOAT_EQ(engine.Frame->Main->GetPixel(10, 10), 5.0f);
    // Without an image window the camera's frame is used.
    engine.ActiveImage = [] { return nullptr; };
    engine.Start(true);
    EXPECT_NE(engine.Frame->Width(), 64);
}

TEST_F(CenterEngine, TheStretchMovesTheWhiteLevelWithinItsRange)
{
    engine.Start(true);
    const float white = engine.Frame->Visu.White;
    engine.ChangeStretch(2);
    // Positive steps raise the white level. The two large steps below end at the limits of the
    // range, 5.0 and -1.0, instead of running past them.
    EXPECT_DOUBLE_EQ(engine.Stretch, 0.25);
    EXPECT_GT(engine.Frame->Visu.White, white);
    engine.ChangeStretch(100);
    EXPECT_DOUBLE_EQ(engine.Stretch, 5.0);
    engine.ChangeStretch(-100);
    EXPECT_DOUBLE_EQ(engine.Stretch, -1.0);
}

// --- The frames ---

std::unique_ptr<TAImage> CenterTestFrame(int32_t width, int32_t height, float value)
{
    auto frame = std::make_unique<TAImage>();
    frame->Resize(width, height, false);
    frame->Fill(value);
    return frame;
}

TEST(CenterFrames, FramesFromThreeThousandPixelsAreBinnedAndTickSoftwareBinning)
{
    struct TCase
    {
        int32_t Width;
        bool Soft;
        int32_t OutWidth;
        bool SoftAfter;
    };
    // The limit is inclusive: 3000 is halved to 1500 and 2999 stays whole. The third case is far
    // below it and is binned because the caller asked for that.
    const TCase cases[] = {
        {3000, false, 1500, true},
        {2999, false, 2999, false},
        {8, true, 4, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Width);
        bool soft = c.Soft;
        // The flag goes in as the caller's wish and comes back true when the width forced the
        // binning, so the window can tick its box. The frame passed in is given up to the
        // function.
        std::unique_ptr<TAImage> frame = CenterFrame(CenterTestFrame(c.Width, 4, 1.0f), nullptr, soft);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->Width(), c.OutWidth);
        EXPECT_EQ(soft, c.SoftAfter);
        // Binned frames hold the sums of their 2 x 2 blocks.
        EXPECT_FLOAT_EQ(frame->Main->GetPixel(0, 0), c.OutWidth == c.Width ? 1.0f : 4.0f);
    }
}

TEST(CenterFrames, TheActiveImageReplacesTheFrameAndTheMirrorsFollowTheOptions)
{
    ResetGlobalOptions();
    GlobalOptions.CameraImage.FlipHor = true;
    std::unique_ptr<TAImage> frame = CenterTestFrame(4, 2, 0.0f);
    frame->Main->SetPixel(0, 0, 7.0f);
    bool soft = false;
    frame = CenterFrame(std::move(frame), nullptr, soft);
    // Mirroring sends column x to width - 1 - x, so in a frame of 4 the marked pixel moves from 0
    // to 3.
    EXPECT_FLOAT_EQ(frame->Main->GetPixel(3, 0), 7.0f);
    EXPECT_FLOAT_EQ(frame->Main->GetPixel(0, 0), 0.0f);

    const std::unique_ptr<TAImage> source = CenterTestFrame(6, 3, 2.0f);
    // The source is passed as a plain pointer and stays with the test, while the old frame is
    // handed over and replaced. Its even fill looks the same with the mirror still on.
    frame = CenterFrame(std::move(frame), source.get(), soft);
    EXPECT_EQ(frame->Width(), 6);
    EXPECT_FLOAT_EQ(frame->Main->GetPixel(5, 2), 2.0f);
    // This test runs without the fixture, so it has to put the shared options back itself.
    ResetGlobalOptions();
}

} // namespace ov::test::center_engine
