// The meridian-flip monitor of the telescope engine in virtual time: its
// start checks, the countdown, the flip states with the mount simulator, and
// the waits for the exposure, the autoguider and the centring window through
// recording seams; a recording mount for the refused flips.

#include "devicewindows/TTelescopeControl.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterTool.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"
#include "core/devices/FakeGuidingServer.h"
#include "core/platform/TempFolder.h"
#include "core/support/RecordingTelescope.h"
#include "core/support/ShownGuideWindow.h"
#include "devices/DeviceLog.h"
#include "devices/TACamera.h"
#include "devices/TPHD2.h"
#include "devices/TTelescope.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/TPHD2Link.h"
#include "documents/forms/IFormGUIMain.h"
#include "platform/Clock.h"
#include "platform/FolderListing.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ov::test::telescope_flip {

// Index of the MainProtocols() entry that SetUp fills with a factory for TFlipMount and TearDown
// empties again. ConnectRecording selects it through ProtocolA.
constexpr int32_t kFlipMountItem = 13; // "Interprocess communication", no driver here
// Goes into the site options and into RaAtHourAngle. Both must use the same longitude, or the
// mount would not stand at the hour angle a test asks for.
constexpr double kFlipLongitude = 5.0;
// The moment the engine takes the hour angles at, whatever the real clock.
constexpr double kFlipJulian = 2461025.3;

// A recording mount on the west side whose flip commands the test answers.
class TFlipMount : public TRecordingTelescope
{
public:
    // The tests use 1 for west, 0 for the side the flip commands, and -1 for a side that cannot be
    // read.
    int32_t ReadSideOfPier() override { return Side; }
    // Only records the command and gives the prepared answer; Side keeps its value. After an
    // accepted flip the mount therefore still reports west, which lets a test start the monitor a
    // second time without reconnecting.
    bool SetSideOfPier(int32_t side) override
    {
        Record("SetSideOfPier " + std::to_string(side));
        return SideResult;
    }
    // Stays as the test sets it. No timer ends this slew, so true stands for a slew that never
    // finishes.
    bool IsSlewing() override { return Slewing; }
    int32_t Side = 1;
    bool SideResult = true;
    bool Slewing = false;
};

// The full-frame autoguider as the flip stops and restarts it.
class TFlipAutoguide : public IFormGUIAutoguide
{
public:
    // Starts as an open window that is already guiding, so the flip finds something to stop.
    // Registration is global: creating the object in a test is enough to bring the autoguider into
    // the flip, and the destructor takes it out again.
    TFlipAutoguide()
    {
        WindowOpen = true;
        RunState = RunGuiding;
        SetFormGUIAutoguide(this);
    }
    ~TFlipAutoguide() override { SetFormGUIAutoguide(nullptr); }
    void Prepare() override {}
    void CopyBinnings(const std::vector<std::string>&, int32_t) override {}
    void NotifyImage() override {}
    void StartSettleWait() override {}
    bool PauseDue() const override { return false; }
    bool SettleDue() const override { return false; }
    std::string SettleCountdownText() const override { return {}; }
    // Records the request but leaves RunState at RunStopped. The monitor then waits for guiding
    // until its time limit passes or the test sets RunGuiding itself.
    void RequestRestart() override { Calls.push_back("RequestRestart"); }
    // Guiding ends within the call, so the monitor, which waits in state 4 after the stop, can
    // send the flip command at the next tick.
    void Stop() override
    {
        Calls.push_back("Stop");
        RunState = RunStopped;
    }
    std::vector<std::string> Calls;
};

// The camera window as far as the flip starts a centring run, and the
// centring window that run opens.
class TFlipCenter : public IFormGUICenter
{
public:
    TFlipCenter() { SetFormGUICenter(this); }
    ~TFlipCenter() override { SetFormGUICenter(nullptr); }
    void ResetStop() override {}
    void CopyBinnings(const std::vector<std::string>&) override {}
    void StartAuto() override {}
    void StartManual() override {}
};

class TFlipCamera : public IFormGUIMain
{
public:
    // Keeps a reference to the centring window, so that object must be created first and outlive
    // this one.
    explicit TFlipCamera(TFlipCenter& center) : center_(center) { SetFormGUIMain(this); }
    ~TFlipCamera() override { SetFormGUIMain(nullptr); }
    void EnableFocusOnSelected() override {}
    void ForgetCalibrationImage(TAstroDocument*) override {}
    bool CameraConnected() const override { return true; }
    void SaveOptions() override {}
    void SaveBinnings() override {}
    void SaveWindowPositions() override {}
    void Release() override {}
    void SetStatus(const std::string&, bool) override {}
    void ClickScripts() override {}
    // Stores the arguments as one row of doubles in call order, with automatic as 1.0 or 0.0, so a
    // test can compare the whole call at once. Opening the window stands for the running centring;
    // the test closes it to end the run.
    void StartCentering(bool automatic, double exposure, int32_t binning, double ra, double dec) override
    {
        Centerings.push_back({automatic ? 1.0 : 0.0, exposure, static_cast<double>(binning), ra, dec});
        center_.WindowOpen = true;
    }
    IPHD2* PHD2() override { return Link; }
    std::vector<std::vector<double>> Centerings;
    IPHD2* Link = nullptr;

private:
    TFlipCenter& center_;
};

class TelescopeFlip : public ::testing::Test
{
protected:
    // Installs the virtual clock, the recorded message boxes and a log folder of its own before
    // any test connects a mount. The site is set away from the default coordinates, because the
    // start check refuses those.
    void SetUp() override
    {
        platform::SetClock(&clock_);
        vcl::SetUiServices(&ui_);
        ResetDeviceLog();
        LogSetup(logs_.Path(), true);
        GlobalOptions.Observatory.Lon = kFlipLongitude;
        GlobalOptions.Observatory.Lat = 50.0;
        GlobalOptions.Telescope.ShowSimulator = false;
        // The simulator's side of pier: 1 is west, where a flip is still due. The simulated flip
        // changes it to 0.
        GlobalOptions.Debug.SideOfPier = 1;
        // A constant in place of random numbers makes the simulator behave the same in every run.
        TelSimuRandom() = [] { return 0.5; };
        // The telescope engine owns the driver; mount_ is only a borrowed pointer to it.
        // Capabilities are copied when the driver is created, so a test that wants other ones must
        // change MountCapabilities before it connects.
        MainProtocols()[kFlipMountItem].Create = [this](const TTelescopeDriverContext&) {
            auto driver = std::make_unique<TFlipMount>();
            driver->Capabilities = MountCapabilities;
            mount_ = driver.get();
            return driver;
        };
        scope_.Cameras.Camera = &camera_;
        // Fixes the moment for the hour angle while the manual clock runs on. Ticks therefore move
        // the waits but not the hour angle: a mount placed at 60.5 s stays there through a whole
        // flip.
        scope_.UtcNowJulian = [] { return kFlipJulian; };
    }
    // Disconnects first, while the clock, the message boxes and the log are still installed. The
    // global pointers are then cleared, because the objects behind them are members of this
    // fixture and go away with it.
    void TearDown() override
    {
        scope_.DisconnectIfConnected();
        MainProtocols()[kFlipMountItem].Create = {};
        ReleaseTelescopeSimulatorWindow();
        TelSimuRandom() = {};
        ResetGlobalOptions();
        ResetDeviceLog();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }

    // An ASSERT that fails in here ends only this helper, not the test that called it. The same
    // holds for ConnectRecording.
    void ConnectSimulator()
    {
        scope_.ProtocolA = MainProtocolSimulator;
        scope_.ProtocolB = GuideProtocolSimulator;
        ASSERT_TRUE(scope_.Connect(false, false));
        ASSERT_NE(TelescopeSimulatorWindow(), nullptr);
    }
    // Connecting runs the factory from SetUp, which sets mount_. Before this call there is no
    // mount whose answers a test could prepare.
    void ConnectRecording()
    {
        scope_.ProtocolA = kFlipMountItem;
        scope_.ProtocolB = GuideProtocolSameAsMain;
        ASSERT_TRUE(scope_.Connect(false, false));
    }
    // The mount's RA for an hour angle of Seconds at the engine's moment
    // (Dec 30). Half-second offsets keep the shown seconds clear of rounding.
    static double RaAtHourAngle(double seconds)
    {
        // The hour angle of RA 0 is the sidereal time, and hour angle = sidereal time - RA. For
        // 60.5 s past the meridian the RA is 0.0168 h below the sidereal time; for -1200.5 s it is
        // 0.3335 h above it. NormalizeRADec then brings the result into range.
        double ra = HourAngleDeg(0.0, kFlipLongitude, kFlipJulian) / 15.0 - seconds / 3600.0;
        double dec = 30.0;
        NormalizeRADec(ra, dec);
        return ra;
    }
    // Positive seconds are west of the meridian, negative ones east. The simulator takes
    // precedence over the recording mount, and without either nothing happens, so connect before
    // placing.
    void PlaceMount(double seconds)
    {
        if (TTelescopeSimulator* sim = TelescopeSimulatorWindow()) {
            sim->SyncTo(RaAtHourAngle(seconds), 30.0);
            // A simulated flip slews towards the last target: here.
            sim->TargetRa = sim->PositionRa;
            sim->TargetDec = sim->PositionDec;
        } else if (mount_ != nullptr) {
            mount_->Ra = RaAtHourAngle(seconds);
            mount_->Dec = 30.0;
        }
    }
    // One second: the simulator every 200 ms, the status timer and the
    // monitor once.
    void Tick()
    {
        // Five steps of 200 ms make the one second. The simulator moves in each step, since its
        // slew must advance between two status reads.
        for (int32_t i = 0; i < 5; ++i) {
            clock_.AdvanceMs(200);
            if (TTelescopeSimulator* sim = TelescopeSimulatorWindow()) sim->TimerGotoTimer();
        }
        // Runs before the monitor so that a slew which has just ended is noticed in the same tick
        // and the monitor can leave state 5 at once.
        scope_.StatusTimer();
        scope_.TimerMeridianTimer();
    }
    // Ticks until the state leaves State (at most Limit ticks); the ticks run.
    int32_t TicksWhile(int32_t state, int32_t limit)
    {
        // Reaching the limit gives no failure here. The caller has to check MerState afterwards,
        // or check that the returned count is below the limit.
        int32_t ticks = 0;
        while (scope_.MerState == state && ticks < limit) {
            Tick();
            ++ticks;
        }
        return ticks;
    }
    std::string LogText() const { return LogTextIn(logs_.Path()); }
    static std::string LogTextIn(const std::string& folder)
    {
        // Joins the text of all .txt files in the folder, so a test need not know the name of the
        // log file. An empty folder gives an empty string, and the searches for an entry then
        // fail.
        std::vector<std::string> files;
        platform::ListFolderFiles(folder, "*.txt", files, false);
        std::string text;
        for (const std::string& file : files) {
            std::ifstream in(file, std::ios::binary);
            text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return text;
    }
    // The label's text after the hour-angle part.
    std::string Status() const
    {
        // The 9 is the length of "Status = ". When the label has no such part the whole label is
        // returned, so a failed comparison shows what was really there.
        const size_t at = scope_.MeridianLabel.find("Status = ");
        return at == std::string::npos ? scope_.MeridianLabel : scope_.MeridianLabel.substr(at + 9);
    }

    // The clock, the message boxes, the log folder and the camera are declared before scope_ and
    // are therefore destroyed after it. The engine holds a pointer to camera_, so this order
    // matters.
    platform::TManualClock clock_{100000};
    vcl::TRecordingUiServices ui_;
    platform::test::TTempFolder logs_;
    TACamera camera_;
    TTelescopeControl scope_;
    // Not owned. It is stale after a disconnect until the next ConnectRecording sets it again.
    TFlipMount* mount_ = nullptr;
    uint32_t MountCapabilities = (1u << CanGoto) | (1u << CanReadCoordinates) | (1u << CanMeridianFlip);
    // The main camera, busy while its exposure start waits in the queue.
    void SetExposureBusy(bool busy)
    {
        // The tests end the exposure with the reset below, not by letting its 1800 s pass, so they
        // decide at which tick the monitor finds the camera free.
        if (busy)
            ASSERT_TRUE(camera_.StartExposure(1800.0, 1));
        else
            camera_.ResetExposureState();
    }
};

// Fractions are cut, as 43199.9 gives 11:59:59, but 59.9996, only 0.4 ms short, already counts as
// the full minute. Values of a day or more wrap: 90000 - 86400 = 3600 s, shown as 01:00:00.
TEST(TelescopeFlipTexts, SecondsToHMSIsATimeOfDay)
{
    EXPECT_EQ(TTelescopeControl::SecondsToHMS(0.0), "00:00:00");
    EXPECT_EQ(TTelescopeControl::SecondsToHMS(1200.5), "00:20:00");
    EXPECT_EQ(TTelescopeControl::SecondsToHMS(3661.0), "01:01:01");
    EXPECT_EQ(TTelescopeControl::SecondsToHMS(43199.9), "11:59:59");
    EXPECT_EQ(TTelescopeControl::SecondsToHMS(86400.0), "00:00:00");
    EXPECT_EQ(TTelescopeControl::SecondsToHMS(59.9996), "00:01:00");
    // A day and an hour is one o'clock; a minute before midnight on the one
    // time scale of date-time values.
    EXPECT_EQ(TTelescopeControl::SecondsToHMS(90000.0), "01:00:00");
    EXPECT_EQ(TTelescopeControl::SecondsToHMS(-60.0), "23:59:00");
}

// Each row breaks one condition. A message box appears for an interactive start and the log entry
// in both modes; the missing mount is the exception, where a script gets the box too. The
// default-site rows connect a mount with a readable side, so only the site can refuse them.
TEST_F(TelescopeFlip, StartChecksInOrderQuietForScriptsButNeverForAMissingMount)
{
    struct TCase
    {
        const char* Name;
        bool DefaultSite, Connect, Automatic;
        int32_t Side;
        bool GuideWindow;
        const char* Box; // empty: none
        const char* Log;
    };
    const TCase cases[] = {
        {"default site", true, true, false, 1, false,
         "Please setup the observatory coordinates in the Options.",
         "Please setup the observatory coordinates in the Options."},
        {"default site, script", true, true, true, 1, false, "",
         "Please setup the observatory coordinates in the Options."},
        {"no mount", false, false, false, 1, false, "Telescope not connected.", "Telescope not connected."},
        {"no mount, script", false, false, true, 1, false, "Telescope not connected.",
         "Telescope not connected."},
        {"side unknown", false, true, false, -1, false, "Cannot read the side of pier of the mount.",
         "Cannot read the side of pier of the mount."},
        {"side unknown, script", false, true, true, -1, false, "",
         "Cannot read the side of pier of the mount."},
        {"guide window", false, true, false, 1, true,
         "Subframe autoguide not supported. Please use the fullframe autoguide",
         "Subframe autoguide not supported. Please use the fullframe autoguide"},
        {"guide window, script", false, true, true, 1, true, "",
         "Subframe autoguide not supported. Please use the fullframe autoguide"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case writes into a log of its own.
        platform::test::TTempFolder logs;
        ResetDeviceLog();
        LogSetup(logs.Path(), true);
        ui_.Boxes.clear();
        GlobalOptions.Observatory.Lon = c.DefaultSite ? -10.0 : kFlipLongitude;
        GlobalOptions.Observatory.Lat = c.DefaultSite ? 45.0 : 50.0;
        if (c.Connect) ConnectRecording();
        // The side can be set only after connecting, since the factory creates a new mount each
        // time. The rows without a connection have no mount at all.
        if (mount_ != nullptr) mount_->Side = c.Side;
        // The guide window exists from here to the end of the iteration, so it cannot make the
        // next row fail.
        std::unique_ptr<TShownGuideWindow> guide;
        if (c.GuideWindow) guide = std::make_unique<TShownGuideWindow>();
        bool pageShown = false;
        scope_.OnMeridianShowPage = [&] { pageShown = true; };

        EXPECT_FALSE(scope_.CheckMeridianSetup(c.Automatic));
        EXPECT_FALSE(scope_.MeridianMonitorOn());
        if (*c.Box != 0) {
            ASSERT_EQ(ui_.Boxes.size(), 1u);
            EXPECT_EQ(ui_.Boxes[0].Caption, "Meridian flip");
            EXPECT_EQ(ui_.Boxes[0].Text, c.Box);
        } else {
            EXPECT_TRUE(ui_.Boxes.empty());
        }
        const std::string log = LogTextIn(logs.Path());
        EXPECT_NE(log.find("MERIDIAN_FLIP"), std::string::npos) << log;
        EXPECT_NE(log.find(c.Log), std::string::npos) << log;
        // The page comes up for a script once the mount is known.
        EXPECT_EQ(pageShown, c.Automatic && c.Connect && !c.DefaultSite);
        scope_.DisconnectIfConnected();
        // Without this a following row that does not connect would write its side through a
        // pointer to the previous row's driver.
        mount_ = nullptr;
    }
}

// The stale position is 3600 s past the meridian. If the start fell back on it after the failed
// read, the monitor would flip at once. The comparison is exact because the stored values must not
// be touched at all.
TEST_F(TelescopeFlip, AStartThatCannotReadTheMountRefusesAndKeepsTheLastPosition)
{
    ConnectRecording();
    mount_->ReadResult = false;
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        ui_.Boxes.clear();
        // A position from an earlier run, already past the flip.
        scope_.FlipRA = RaAtHourAngle(3600.0);
        scope_.FlipDec = 12.0;
        const double ra = scope_.FlipRA;
        EXPECT_FALSE(scope_.CheckMeridianSetup(automatic));
        EXPECT_FALSE(scope_.MeridianMonitorOn());
        EXPECT_EQ(scope_.FlipRA, ra);
        EXPECT_EQ(scope_.FlipDec, 12.0);
        if (automatic) {
            EXPECT_TRUE(ui_.Boxes.empty());
        } else {
            ASSERT_EQ(ui_.Boxes.size(), 1u);
            EXPECT_EQ(ui_.Boxes[0].Caption, "Meridian flip");
            EXPECT_EQ(ui_.Boxes[0].Text, "Cannot read telescope coordinates.");
        }
    }
    EXPECT_NE(LogText().find("Cannot read telescope coordinates."), std::string::npos);
}

// CheckMeridianSetup returns true here although no monitor runs: there is nothing left to do. A
// true result therefore does not mean that the monitor is on; MeridianMonitorOn tells that.
TEST_F(TelescopeFlip, EastSideIsAlreadyFlippedAndStartsNothing)
{
    ConnectSimulator();
    GlobalOptions.Debug.SideOfPier = 0;
    EXPECT_TRUE(scope_.CheckMeridianSetup(false));
    ASSERT_EQ(ui_.Boxes.size(), 1u);
    EXPECT_EQ(ui_.Boxes[0].Caption, "Meridian flip");
    EXPECT_EQ(ui_.Boxes[0].Text, "Telescope is already at East position.");
    EXPECT_FALSE(scope_.MeridianMonitorOn());

    ui_.Boxes.clear();
    EXPECT_TRUE(scope_.CheckMeridianSetup(true));
    EXPECT_TRUE(ui_.Boxes.empty());
    EXPECT_FALSE(scope_.MeridianMonitorOn());
}

// MeridianTime is in minutes from the meridian, negative before it. With -10 the flip is due at
// -600 s, so -540.5 s is 59.5 s late and the box says immediately. With 0 and -60.5 s there are
// 60.5 s left, below the two minutes; with 1200.5 s left nothing is asked.
TEST_F(TelescopeFlip, InteractiveStartAsksWhenTheFlipIsNear)
{
    ConnectSimulator();
    const std::string now = "Meridian flip will be done immediately.\rDo you want to proceed anyway?";
    const std::string soon =
        "Meridian flip will be done in less than 2 minutes.\rDo you want to proceed anyway?";
    struct TCase
    {
        double FlipMinutes, HourAngle;
        const std::string* Question;
        int32_t Answer;
        bool Started;
    };
    const TCase cases[] = {
        {-10.0, -540.5, &now, vcl::IDOK, true}, // 60 s past a flip 10 min before the meridian
        {-10.0, -540.5, &now, vcl::IDCANCEL, false}, {0.0, -60.5, &soon, vcl::IDOK, true},
        {0.0, -60.5, &soon, vcl::IDCANCEL, false},   {0.0, -1200.5, nullptr, vcl::IDOK, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.HourAngle);
        // Ends the monitor an accepted earlier row may have started. Boxes and answers are cleared
        // too, since the row without a question leaves its answer unused.
        scope_.StopMeridianMonitor();
        ui_.Boxes.clear();
        ui_.Answers.clear();
        ui_.Answers.push_back(c.Answer);
        GlobalOptions.Telescope.MeridianTime = c.FlipMinutes;
        PlaceMount(c.HourAngle);
        EXPECT_EQ(scope_.CheckMeridianSetup(false), c.Started);
        EXPECT_EQ(scope_.MeridianMonitorOn(), c.Started);
        if (c.Question) {
            ASSERT_EQ(ui_.Boxes.size(), 1u);
            EXPECT_EQ(ui_.Boxes[0].Caption, "Meridian flip");
            EXPECT_EQ(ui_.Boxes[0].Text, *c.Question);
        } else {
            EXPECT_TRUE(ui_.Boxes.empty());
        }
        if (c.Started) {
            EXPECT_EQ(scope_.MerState, 0);
            EXPECT_FALSE(scope_.MeridianFlipBusy());
        }
    }
}

// The time left is the flip time minus the hour angle: 0 + 1200.5 s shows as 00:20:00, and with a
// flip 30 minutes after the meridian 1800 + 1200.5 s shows as 00:50:00.
TEST_F(TelescopeFlip, CountdownShowsTheHourAngleAndTheTimeLeftInAnyState)
{
    ConnectSimulator();
    PlaceMount(-1200.5);
    ASSERT_TRUE(scope_.CheckMeridianSetup(false));
    Tick();
    EXPECT_EQ(scope_.MeridianLabel, "HA = 00:20:00 East    Timer = 00:20:00");
    EXPECT_EQ(scope_.MerState, 0);

    GlobalOptions.Telescope.MeridianTime = 30.0;
    // No slew is running, so state 5 would normally be left at the next tick. It stays because the
    // monitor handles no flip state while time is left.
    scope_.MerState = 5;
    Tick();
    EXPECT_EQ(scope_.MeridianLabel, "HA = 00:20:00 East    Timer = 00:50:00");
    EXPECT_EQ(scope_.MerState, 5);
}

TEST_F(TelescopeFlip, AutomaticStartReadsTheMountBeforeTheFirstTicks)
{
    ConnectSimulator();
    PlaceMount(-1200.5);
    // A position left from an earlier run would already be past the flip.
    scope_.FlipRA = RaAtHourAngle(3600.0);
    ASSERT_TRUE(scope_.CheckMeridianSetup(true));
    EXPECT_NEAR(scope_.FlipRA, TelescopeSimulatorWindow()->PositionRa, 1e-9);
    Tick();
    EXPECT_EQ(scope_.MerState, 0);
    EXPECT_EQ(scope_.MeridianLabel, "HA = 00:20:00 East    Timer = 00:20:00");
}

// Follows a whole flip on the simulator with no exposure, guiding or centring to wait for. The
// mount stands 60.5 s past the meridian, so the first tick already leaves state 0.
TEST_F(TelescopeFlip, WithoutGuidingTheFlipIsSentAtOnceAndTheMonitorStopsAfterTheSlew)
{
    ConnectSimulator();
    PlaceMount(60.5);
    ASSERT_TRUE(scope_.CheckMeridianSetup(true));
    int32_t closes = 0;
    scope_.OnMeridianCloseManual = [&] { ++closes; };

    Tick();
    EXPECT_EQ(scope_.MerState, 1);
    EXPECT_EQ(scope_.MeridianLabel, "HA = 00:01:00 West    Timer = 00:00:00");
    EXPECT_TRUE(scope_.MeridianFlipBusy());
    Tick();
    EXPECT_EQ(scope_.MerState, 2);
    EXPECT_EQ(Status(), "Initializing ...");
    EXPECT_EQ(closes, 1);
    // States 2, 3 and 4 in one tick: the side-of-pier command goes out.
    Tick();
    EXPECT_EQ(scope_.MerState, 5);
    EXPECT_EQ(Status(), "Flipping ...");
    EXPECT_EQ(GlobalOptions.Debug.SideOfPier, 0);
    EXPECT_TRUE(scope_.IsSlewing());
    // The simulated flip keeps the mount slewing for 15 s.
    const int32_t waited = TicksWhile(5, 60);
    // The lower bound shows that the monitor really waited for the slew, the upper one that the
    // slew ended before TicksWhile ran into its limit.
    EXPECT_GE(waited, 14);
    EXPECT_LT(waited, 60);
    // States 5, 6, 8 and 9 in the tick the slew ended.
    EXPECT_EQ(scope_.MerState, TTelescopeControl::MerStopped);
    EXPECT_EQ(Status(), "Settling ...");
    EXPECT_TRUE(scope_.MeridianMonitorOn());
    EXPECT_FALSE(scope_.MeridianFlipBusy());
    Tick();
    EXPECT_FALSE(scope_.MeridianMonitorOn());
    EXPECT_EQ(scope_.MeridianLabel, "Not active");
    const std::string log = LogText();
    EXPECT_NE(log.find("Initializing. HA = 00:01:00 West"), std::string::npos) << log;
    EXPECT_NE(log.find("Command SideOfPier sent"), std::string::npos) << log;
    EXPECT_NE(log.find("Settling."), std::string::npos) << log;
}

TEST_F(TelescopeFlip, ExposureWaitGivesUpAfterThirtyMinutes)
{
    ConnectRecording();
    GlobalOptions.Telescope.MeridianWaitExpo = true;
    SetExposureBusy(true);
    PlaceMount(60.5);
    ASSERT_TRUE(scope_.CheckMeridianSetup(true));
    Tick();
    Tick();
    ASSERT_EQ(scope_.MerState, 2);
    Tick();
    EXPECT_EQ(Status(), "Waiting exposure ...");
    // One second has passed since the tick that reached state 2, so this makes 1 + 1798 = 1799 s
    // and the monitor still waits. The next second completes the 1800 s, and the flip is sent
    // although the camera is still busy.
    clock_.AdvanceMs(1800000 - 2000);
    scope_.TimerMeridianTimer();
    EXPECT_EQ(scope_.MerState, 2);
    clock_.AdvanceMs(1000);
    scope_.TimerMeridianTimer();
    EXPECT_EQ(scope_.MerState, 5);
    EXPECT_EQ(mount_->Calls.back(), "SetSideOfPier 0");

    // An exposure that ends in time lets the flip go on at the next tick.
    scope_.StopMeridianMonitor();
    mount_->Calls.clear();
    ASSERT_TRUE(scope_.CheckMeridianSetup(true));
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(Status(), "Waiting exposure ...");
    SetExposureBusy(false);
    Tick();
    EXPECT_EQ(scope_.MerState, 5);
}

TEST_F(TelescopeFlip, ASlewThatNeverEndsIsGivenUpTenMinutesAfterTheFlipCommand)
{
    ConnectRecording();
    mount_->Slewing = true;
    GlobalOptions.Telescope.MeridianWaitExpo = true;
    SetExposureBusy(true);
    PlaceMount(60.5);
    ASSERT_TRUE(scope_.CheckMeridianSetup(true));
    Tick();
    Tick();
    ASSERT_EQ(scope_.MerState, 2);
    // A long exposure first: the slew's own ten minutes start afterwards.
    clock_.AdvanceMs(20 * 60000);
    scope_.TimerMeridianTimer();
    ASSERT_EQ(scope_.MerState, 2);
    SetExposureBusy(false);
    Tick();
    ASSERT_EQ(scope_.MerState, 5);
    EXPECT_EQ(mount_->Calls.back(), "SetSideOfPier 0");
    Tick();
    EXPECT_EQ(scope_.MerState, 5);
    EXPECT_TRUE(scope_.MeridianFlipBusy());
    // Together with the tick before, 1 + 598 = 599 s have passed since the flip command, and the
    // slew may still go on. Two more seconds pass the limit of 600 s.
    clock_.AdvanceMs(600000 - 2000);
    scope_.TimerMeridianTimer();
    EXPECT_EQ(scope_.MerState, 5);
    clock_.AdvanceMs(2000);
    scope_.TimerMeridianTimer();
    EXPECT_EQ(scope_.MerState, TTelescopeControl::MerStopped);
    EXPECT_EQ(scope_.MeridianLabel, "Flip slew not ended.");
    EXPECT_FALSE(scope_.MeridianFlipBusy());
    EXPECT_NE(LogText().find("Flip slew not ended after 10 minutes."), std::string::npos);
    Tick();
    EXPECT_FALSE(scope_.MeridianMonitorOn());
}

// The first three ticks bring the flip command as usual. The fourth already leaves state 5, since
// without CanGoto there is no slew state to wait on.
TEST_F(TelescopeFlip, AMountWithoutGotoHasNoSlewToWaitFor)
{
    // The status timer follows no slew on such a mount.
    MountCapabilities = (1u << CanReadCoordinates) | (1u << CanMeridianFlip);
    ConnectRecording();
    PlaceMount(60.5);
    ASSERT_TRUE(scope_.CheckMeridianSetup(true));
    for (int32_t i = 0; i < 3; ++i)
        Tick();
    ASSERT_EQ(scope_.MerState, 5);
    EXPECT_EQ(mount_->Calls.back(), "SetSideOfPier 0");
    Tick();
    EXPECT_EQ(scope_.MerState, TTelescopeControl::MerStopped);
    EXPECT_EQ(Status(), "Settling ...");
}

// Guiding adds two waits to the flip: state 4 after the stop, before the mount may move, and state
// 9 after the restart. The recorded calls show that each request is made just once.
TEST_F(TelescopeFlip, AutoguiderIsStoppedRestartedAndWaitedForAMinute)
{
    ConnectRecording();
    TFlipAutoguide guide;
    PlaceMount(60.5);
    ASSERT_TRUE(scope_.CheckMeridianSetup(true));
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(scope_.MerState, 4);
    EXPECT_EQ(Status(), "Stopping guide ...");
    EXPECT_EQ(guide.Calls, std::vector<std::string>{"Stop"});
    Tick();
    EXPECT_EQ(scope_.MerState, 5);
    EXPECT_EQ(mount_->Calls.back(), "SetSideOfPier 0");
    // The recording mount never reports a slew: the status timer ends it.
    TicksWhile(5, 30);
    EXPECT_EQ(scope_.MerState, 9);
    EXPECT_EQ(Status(), "Starting guide ...");
    EXPECT_EQ(guide.Calls, (std::vector<std::string>{"Stop", "RequestRestart"}));
    // Never guiding: the monitor goes on 60 s after the restart.
    clock_.AdvanceMs(58000);
    scope_.TimerMeridianTimer();
    EXPECT_EQ(scope_.MerState, 9);
    clock_.AdvanceMs(2000);
    scope_.TimerMeridianTimer();
    EXPECT_EQ(scope_.MerState, TTelescopeControl::MerStopped);
    EXPECT_EQ(Status(), "Settling ...");
}

// Four ticks reach state 5, one more than without guiding, because the stop takes a tick of its
// own. No time is skipped in state 9, so the change of RunState alone ends the wait.
TEST_F(TelescopeFlip, AutoguiderThatGuidesAgainEndsTheWaitAtOnce)
{
    ConnectRecording();
    TFlipAutoguide guide;
    PlaceMount(60.5);
    ASSERT_TRUE(scope_.CheckMeridianSetup(true));
    for (int32_t i = 0; i < 4; ++i)
        Tick();
    TicksWhile(5, 30);
    ASSERT_EQ(scope_.MerState, 9);
    guide.RunState = IFormGUIAutoguide::RunGuiding;
    Tick();
    EXPECT_EQ(scope_.MerState, TTelescopeControl::MerStopped);
}

// The guiding program answers every request; its SettleDone event is pushed
// by the test.
std::vector<std::string> FlipGuiderAnswer(const std::string& request)
{
    // The reply repeats the request's id so that the client can match the two. The text is taken
    // from behind the six characters of the key and is two characters long, so it relies on ids of
    // two digits. A request without an id is answered with 0.
    const size_t at = request.find("\"id\": ");
    const std::string id = at == std::string::npos ? "0" : request.substr(at + 6, 2);
    return {R"({"jsonrpc":"2.0","result":0,"id":)" + id + "}"};
}

// The program's client as the camera window holds it, reached by the flip
// for the stop and by the command layer's entry point for the restart.
class TFlipGuidingProgram
{
public:
    // Connects both ways to the program: the engine reaches the client through its PHD2 function,
    // the command layer through the camera window's link and the global OVMasterTool. The
    // destructor clears that global, as tool_ ends with this object.
    explicit TFlipGuidingProgram(TTelescopeControl& scope)
        : phd_(Server.Port()), link_(phd_), camera_(center_)
    {
        Server.SetHandler(FlipGuiderAnswer);
        camera_.Link = &link_;
        scope.PHD2 = [this] { return &phd_; };
        OVMasterTool = &tool_;
    }
    ~TFlipGuidingProgram() { OVMasterTool = nullptr; }
    // The requests of Method, in order.
    std::vector<std::string> Requests(const std::string& method)
    {
        std::vector<std::string> found;
        // The closing quote is part of the search text, so "guide" does not also match a method
        // whose name merely begins with it.
        for (const std::string& request : Server.Requests())
            if (request.find("\"method\": \"" + method + "\"") != std::string::npos) found.push_back(request);
        return found;
    }

    // Must stay the first member: phd_ takes the port from it while being constructed. The client
    // is also destroyed before the server it talks to. In the same way center_ has to precede
    // camera_, which refers to it.
    TFakeGuidingServer Server;

private:
    TPHD2 phd_;
    TPHD2Link link_;
    TFlipCenter center_;
    TFlipCamera camera_;
    TOVMasterTool tool_;
};

TEST_F(TelescopeFlip, GuidingProgramIsStoppedRestartedAndGivenTwoMinutesToSettle)
{
    TFlipGuidingProgram program(scope_);
    GlobalOptions.Sequencer.GuidePHDPixel = 1.5;
    GlobalOptions.Sequencer.GuidePHDTime = 10.0;
    ConnectRecording();
    PlaceMount(60.5);
    ASSERT_TRUE(scope_.CheckMeridianSetup(true));
    for (int32_t i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(scope_.MerState, 4);
    EXPECT_EQ(Status(), "Stopping PHD guide");
    EXPECT_EQ(program.Requests("stop_capture").size(), 1u);
    EXPECT_TRUE(program.Requests("guide").empty());
    Tick();
    EXPECT_EQ(scope_.MerState, 5);
    TicksWhile(5, 30);
    EXPECT_EQ(scope_.MerState, 9);
    EXPECT_EQ(Status(), "Starting PHD guide");
    // Restarted once, with the sequencer's settle limits.
    const std::vector<std::string> guides = program.Requests("guide");
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_NE(guides[0].find("\"pixels\": 1.5, \"time\": 10,"), std::string::npos) << guides[0];
    // Sixty seconds end the wait for the built-in autoguider but not this one, which has two
    // minutes.
    clock_.AdvanceMs(60000);
    scope_.TimerMeridianTimer();
    EXPECT_EQ(scope_.MerState, 9);
    // The program reports that guiding settled: the wait ends.
    program.Server.Push(R"({"Event":"SettleDone","Timestamp":3.1,"Host":"localhost","Inst":1,"Status":0,)"
                        R"("TotalFrames":5,"DroppedFrames":0})"
                        "\r\n");
    program.Server.Flush();
    // A pause in real time: the event comes over a connection that the manual clock does not
    // drive, so the client needs a moment to receive it.
    usleep(20000);
    // Only 61 s of the 120 have passed, so it is the event and not the time limit that ends state
    // 9.
    clock_.AdvanceMs(1000);
    scope_.TimerMeridianTimer();
    EXPECT_EQ(scope_.MerState, TTelescopeControl::MerStopped);
    EXPECT_EQ(Status(), "Settling ...");
    const std::string log = LogText();
    EXPECT_NE(log.find("Stopping PHD guide. "), std::string::npos) << log;
    EXPECT_NE(log.find("Restarting PHD autoguide."), std::string::npos) << log;
}

TEST_F(TelescopeFlip, GuidingProgramThatNeverSettlesIsLeftAfterTwoMinutes)
{
    TFlipGuidingProgram program(scope_);
    ConnectRecording();
    PlaceMount(60.5);
    ASSERT_TRUE(scope_.CheckMeridianSetup(true));
    for (int32_t i = 0; i < 4; ++i)
        Tick();
    TicksWhile(5, 30);
    ASSERT_EQ(scope_.MerState, 9);
    // Without a SettleDone event only time ends the wait: state 9 still holds after 118 s and is
    // left after 120 s.
    clock_.AdvanceMs(118000);
    scope_.TimerMeridianTimer();
    EXPECT_EQ(scope_.MerState, 9);
    clock_.AdvanceMs(2000);
    scope_.TimerMeridianTimer();
    EXPECT_EQ(scope_.MerState, TTelescopeControl::MerStopped);
}

TEST_F(TelescopeFlip, CentringRunsThroughTheCameraWindowAndIsWaitedFor)
{
    ConnectRecording();
    TFlipCenter center;
    TFlipCamera camera(center);
    GlobalOptions.Telescope.MeridianCenter = true;
    PlaceMount(60.5);
    ASSERT_TRUE(scope_.CheckMeridianSetup(true));
    for (int32_t i = 0; i < 3; ++i)
        Tick();
    ASSERT_EQ(scope_.MerState, 5);
    TicksWhile(5, 30);
    EXPECT_EQ(scope_.MerState, 7);
    EXPECT_EQ(Status(), "Centering ...");
    ASSERT_EQ(camera.Centerings.size(), 1u);
    // In the order automatic, exposure, binning, RA and Dec: the flip asks for an automatic run
    // and passes -1 for the other four.
    EXPECT_EQ(camera.Centerings[0], (std::vector<double>{1.0, -1.0, -1.0, -1.0, -1.0}));
    Tick();
    EXPECT_EQ(scope_.MerState, 7);
    // State 7 lasts as long as the window is open. With no guiding to restart, the tick after
    // closing runs straight through to the stop.
    center.WindowOpen = false;
    Tick();
    EXPECT_EQ(scope_.MerState, TTelescopeControl::MerStopped);
    EXPECT_NE(LogText().find("Centering."), std::string::npos);
}

// Runs once for each flip method. Both commands are set to fail, so the label and the last
// recorded call show which of them was used. The guider is stopped before the command goes out and
// must not be restarted after the refusal.
TEST_F(TelescopeFlip, RefusedFlipCommandsStopTheMonitorWithoutRestartingGuiding)
{
    struct TCase
    {
        bool Goto;
        const char* Label;
        const char* Command;
        int32_t Beeps;
    };
    const TCase cases[] = {{false, "SideOfPier failed.", "SetSideOfPier 0", 1},
                           {true, "GOTO failed.", "Goto", 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        ConnectRecording();
        TFlipAutoguide guide;
        mount_->SideResult = false;
        mount_->GotoResult = false;
        ui_.Beeps = 0;
        GlobalOptions.Telescope.MeridianMethodGoto = c.Goto;
        PlaceMount(60.5);
        ASSERT_TRUE(scope_.CheckMeridianSetup(true));
        for (int32_t i = 0; i < 4; ++i)
            Tick();
        EXPECT_EQ(scope_.MerState, TTelescopeControl::MerStopped);
        EXPECT_EQ(scope_.MeridianLabel, c.Label);
        // Compares only the beginning, because the recorded Goto is followed by its coordinates.
        EXPECT_EQ(mount_->Calls.back().rfind(c.Command, 0), 0u) << mount_->Calls.back();
        // The GOTO's own refusal beeps, as the side-of-pier failure does.
        EXPECT_EQ(ui_.Beeps, c.Beeps);
        Tick();
        EXPECT_FALSE(scope_.MeridianMonitorOn());
        EXPECT_EQ(scope_.MeridianLabel, "Not active");
        EXPECT_EQ(guide.Calls, std::vector<std::string>{"Stop"});
        // Disconnects so that the next row connects afresh and gets a new mount with an empty call
        // list.
        scope_.Disconnect();
    }
}

TEST_F(TelescopeFlip, GotoFlipSendsTheMountToItsOwnPosition)
{
    ConnectRecording();
    GlobalOptions.Telescope.MeridianMethodGoto = true;
    PlaceMount(60.5);
    const double ra = mount_->Ra;
    ASSERT_TRUE(scope_.CheckMeridianSetup(true));
    for (int32_t i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(scope_.MerState, 5);
    EXPECT_EQ(Status(), "Flipping (GOTO) ...");
    // The target is the position read from the mount, unchanged; std::to_string is used here so
    // that the six decimals match the recorded text. The log entry below is the same for both flip
    // methods.
    EXPECT_EQ(mount_->Calls.back(), "Goto " + std::to_string(ra) + " " + std::to_string(30.0));
    EXPECT_NE(LogText().find("Command SideOfPier sent"), std::string::npos);
}

TEST_F(TelescopeFlip, LostMountStopsTheMonitorAtTheNextTick)
{
    ConnectSimulator();
    PlaceMount(-1200.5);
    ASSERT_TRUE(scope_.CheckMeridianSetup(false));
    scope_.Disconnect();
    // Calls only the monitor, without a status read before it. Here the state, the monitor and the
    // label all change in one tick, unlike after a finished flip, where the monitor goes off a
    // tick later.
    scope_.TimerMeridianTimer();
    EXPECT_FALSE(scope_.MeridianMonitorOn());
    EXPECT_EQ(scope_.MerState, TTelescopeControl::MerStopped);
    EXPECT_EQ(scope_.MeridianLabel, "Not active");
}

TEST_F(TelescopeFlip, ManualPanelReadsRequestsAndGoesNearTheMeridian)
{
    ConnectRecording();
    EXPECT_EQ(scope_.MeridianManualCheck(), 1);

    ui_.Answers.push_back(vcl::IDCANCEL);
    EXPECT_FALSE(scope_.MeridianManualSide(0));
    ui_.Answers.push_back(vcl::IDOK);
    mount_->SideResult = false;
    // True means that the user confirmed, not that the mount obeyed: the command is refused here
    // and the failure is reported in a box. The three boxes are the cancelled question, the
    // confirmed one and this report.
    EXPECT_TRUE(scope_.MeridianManualSide(0));
    ASSERT_EQ(ui_.Boxes.size(), 3u);
    EXPECT_EQ(ui_.Boxes[1].Text, "Please confirm, do you want to perform the meridian flip ?");
    EXPECT_EQ(ui_.Boxes[2].Caption, "Telescope");
    EXPECT_EQ(ui_.Boxes[2].Text,
              "Setting SideOfPier failed.\r\rIt's possible that the command is not supported "
              "by\rthe driver, or the mount refused to execute it.");

    // 30 minutes before the meridian: the sidereal time less half an hour.
    ui_.Boxes.clear();
    // A declination different from the one PlaceMount uses shows that the GOTO keeps the mount's
    // own value and changes only the RA.
    mount_->Dec = 42.0;
    mount_->Calls.clear();
    ui_.Answers.push_back(vcl::IDOK);
    EXPECT_TRUE(scope_.MeridianManualGoto(30));
    ASSERT_EQ(mount_->Calls.size(), 1u);
    double ra = 0.0, dec = 0.0;
    ASSERT_EQ(std::sscanf(mount_->Calls[0].c_str(), "Goto %lf %lf", &ra, &dec), 2);
    EXPECT_NEAR(dec, 42.0, 1e-6);
    // The same RA that RaAtHourAngle gives for 1800 s.
    double expected = HourAngleDeg(0.0, kFlipLongitude, kFlipJulian) / 15.0 - 0.5, d = 0.0;
    NormalizeRADec(expected, d);
    // Taking the remainder by 24 h makes values on both sides of 0 h count as close: 23.9999999
    // and 0.0 differ by 0.0000001. The tolerance covers the six decimals of the recorded text.
    EXPECT_NEAR(std::remainder(ra - expected, 24.0), 0.0, 1e-6);
    EXPECT_EQ(ui_.Boxes[0].Text.rfind("Please confirm, do you want to perform a GOTO near the meridian "
                                      "?\r\rRA,Dec = ",
                                      0),
              0u);

    // An unreadable position leads to an error box, and the call still returns true.
    mount_->ReadResult = false;
    EXPECT_TRUE(scope_.MeridianManualGoto(30));
    EXPECT_EQ(ui_.Boxes.back().Text, "Cannot read telescope coordinates.");
}

} // namespace ov::test::telescope_flip
