// The Center page of the telescope engine with a recording mount: the GOTO
// and pulse corrections of a point picked on the image, the memo of "Center
// only" and "Exposure + Center" when something is missing, the plate solve
// at the mount's position and the plate-solve settings line.

#include "devicewindows/TTelescopeControl.h"

#include "base/SexagesimalTexts.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/base/wcs/WcsTestSolutions.h"
#include "core/documents/FakeWindows.h"
#include "core/support/RecordingTelescope.h"
#include "devices/TACamera.h"
#include "devices/TTelescope.h"
#include "documents/forms/IFormGUIMain.h"
#include "platform/Clock.h"
#include "ui/IMDIFrame.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ov::test::telescope_center {

constexpr int32_t kCenterMountItem = 13; // "Interprocess communication", no driver here

// A recording mount that keeps the last GOTO as numbers.
class TCenterMount : public TRecordingTelescope
{
public:
    // Keeps the numbers for exact comparison, then lets the base class handle the call as usual.
    bool Goto(double ra, double dec) override
    {
        GotoRa = ra;
        GotoDec = dec;
        ++Gotos;
        return TRecordingTelescope::Goto(ra, dec);
    }
    // Neither -99 is a possible coordinate, so a missing GOTO cannot pass for a real one.
    double GotoRa = -99.0;
    double GotoDec = -99.0;
    int32_t Gotos = 0;
};

// Registers itself as the main form for as long as it lives and records the centring requests that
// reach it. The other methods are empty, apart from reporting a connected camera.
class TCenterCamera : public IFormGUIMain
{
public:
    TCenterCamera() { SetFormGUIMain(this); }
    ~TCenterCamera() override { SetFormGUIMain(nullptr); }
    void EnableFocusOnSelected() override {}
    void ForgetCalibrationImage(TAstroDocument*) override {}
    bool CameraConnected() const override { return true; }
    void SaveOptions() override {}
    void SaveBinnings() override {}
    void SaveWindowPositions() override {}
    void Release() override {}
    void SetStatus(const std::string&, bool) override {}
    void ClickScripts() override {}
    void StartCentering(bool automatic, double exposure, int32_t binning, double ra, double dec) override
    {
        // Stores the arguments as one row of doubles in the order automatic, exposure, binning,
        // RA, Dec, so a test can compare a whole request with one vector.
        Centerings.push_back({automatic ? 1.0 : 0.0, exposure, static_cast<double>(binning), ra, dec});
    }
    std::vector<std::vector<double>> Centerings;
};

// One image window, active, holding a solved 200 x 100 image centred on
// RA 150°, Dec 20° at 10" a pixel, with one selected point.
class TCenterImageFrame final : public IMDIFrame
{
public:
    TCenterImageFrame()
    {
        auto document = TAstroDocument::CreateBlank(200, 100, false, true);
        // Pixel 99.5, 49.5 is the middle of 200 x 100 pixels counted from 0, so the reference
        // point of the solution is the image centre.
        document->Image->Wcs = LinearSolution(150.0, 20.0, 99.5, 49.5, 10.0, 0.0);
        document->Image->HasWcs = true;
        // Taken before release() empties the unique_ptr. Afterwards this plain pointer is how the
        // tests reach the document.
        Document = document.get();
        child_.SetDocument(document.release());
        Document->View = &child_;
        SetApplicationMDIFrame(this);
    }
    ~TCenterImageFrame() override { SetApplicationMDIFrame(nullptr); }
    IMainChild* ActiveMDIChild() const override { return const_cast<TFakeMainChild*>(&child_); }
    int32_t MDIChildCount() const override { return 1; }
    IMainChild* MDIChild(int32_t) const override { return ActiveMDIChild(); }
    void SelectPoint(double x, double y)
    {
        // Fills both the exact position and the whole-pixel one, which is cut off rather than
        // rounded: 129.5 gives 129.
        TStarItem point;
        point.Xc = static_cast<float>(x);
        point.Yc = static_cast<float>(y);
        point.X = static_cast<int32_t>(x);
        point.Y = static_cast<int32_t>(y);
        Document->Points.Add(point);
    }

    TAstroDocument* Document = nullptr;

private:
    TFakeMainChild child_{"image"};
};

// Drives a real TTelescopeControl with a manual clock, recording UI services and a mount made by a
// test driver. Connect has to come before anything that uses mount_, because the mount is created
// during the connection.
class TelescopeCenter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock_);
        vcl::SetUiServices(&ui_);
        // Takes over one slot of the shared protocol table. The engine receives ownership of the
        // driver while mount_ keeps a plain pointer for the tests; each new connection replaces
        // it. Capabilities is copied at that moment, so a change to it takes effect at the next
        // Connect.
        MainProtocols()[kCenterMountItem].Create = [this](const TTelescopeDriverContext&) {
            auto driver = std::make_unique<TCenterMount>();
            driver->Capabilities = Capabilities;
            mount_ = driver.get();
            return driver;
        };
        scope_.Cameras.Camera = &camera_;
        scope_.OnCenterMemo = [this] { ++MemoShown; };
    }
    void TearDown() override
    {
        // Disconnects while the clock and the UI services are still installed, as the engine may
        // use both on the way.
        scope_.DisconnectIfConnected();
        // The slot outlives the fixture, and the function in it captures this, so it has to be
        // emptied. The global options are reset for the same reason: later tests would inherit the
        // changes.
        MainProtocols()[kCenterMountItem].Create = {};
        ResetGlobalOptions();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }
    void Connect()
    {
        scope_.ProtocolA = kCenterMountItem;
        scope_.ProtocolB = GuideProtocolSameAsMain;
        ASSERT_TRUE(scope_.Connect(false, false));
        // Drops the calls made while connecting, so a test sees just those it causes itself.
        mount_->Calls.clear();
    }
    // The mount at RA, Dec; the engine's cached position has expired.
    void MountAt(double ra, double dec)
    {
        mount_->Ra = ra;
        mount_->Dec = dec;
        clock_.AdvanceMs(1000);
    }

    // One bit for each capability, shifted by its enum value. A test that needs a lesser mount
    // changes this before calling Connect.
    uint32_t Capabilities = (1u << CanGoto) | (1u << CanReadCoordinates) | (1u << CanChooseSpeed);
    platform::TManualClock clock_{20000};
    vcl::TRecordingUiServices ui_;
    TACamera camera_;
    TTelescopeControl scope_;
    TCenterMount* mount_ = nullptr;
    // The main camera, busy while its exposure start waits in the queue.
    void SetExposureBusy(bool busy)
    {
        // A started exposure of 1800 s keeps the camera busy until the state is reset.
        if (busy)
            ASSERT_TRUE(camera_.StartExposure(1800.0, 1));
        else
            camera_.ResetExposureState();
    }

    int32_t MemoShown = 0;
};

TEST_F(TelescopeCenter, GotoCorrectionMovesThePointToTheFieldCentre)
{
    struct TCase
    {
        const char* Name;
        // Ra is in hours and Dec in degrees. Fx and Fy are fractions of the image width and
        // height, with 0.5 at the centre.
        double Ra, Dec, Fx, Fy;
        bool InvX, InvY, Swap;
        double ExpectedRa, ExpectedDec;
    };
    // The expected numbers rest on a field of 12' x 8'. A point at 1.0 is half a field from the
    // centre: 6' in X, which is 6 / 60 / 15 = 12 / 1800 h at Dec 0, and 4' in Y, which is 4 / 60
    // of a degree.
    const TCase cases[] = {
        {"centre point: own position", 5.0, 20.0, 0.5, 0.5, false, false, false, 5.0, 20.0},
        // -0.5 x 12' / 900 = -0.00667 h, 24 seconds of time.
        {"right edge at Dec 0", 5.0, 0.0, 1.0, 0.5, false, false, false, 5.0 - 12.0 / 1800.0, 0.0},
        // cos 89° is below 0.1: the RA offset grows tenfold, no more.
        {"right edge at Dec 89", 5.0, 89.0, 1.0, 0.5, false, false, false, 5.0 - 12.0 / 180.0, 89.0},
        {"top edge", 5.0, 20.0, 0.5, 1.0, false, false, false, 5.0, 20.0 + 4.0 / 60.0},
        {"inverted X", 5.0, 0.0, 1.0, 0.5, true, false, false, 5.0 + 12.0 / 1800.0, 0.0},
        {"inverted Y", 5.0, 20.0, 0.5, 1.0, false, true, false, 5.0, 20.0 - 4.0 / 60.0},
        // The swap comes after the inversions: the Dec offset lands in RA.
        {"swapped", 5.0, 0.0, 0.5, 1.0, false, true, true, 5.0 - 4.0 / 60.0, 0.0},
        // Near 0 h the corrected RA wraps instead of leaving [0, 24).
        {"wraps below 0 h", 0.001, 0.0, 1.0, 0.5, false, false, false, 24.0 + 0.001 - 12.0 / 1800.0, 0.0},
    };
    Connect();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        GlobalOptions.Telescope.CenterInvX = c.InvX;
        GlobalOptions.Telescope.CenterInvY = c.InvY;
        GlobalOptions.Telescope.CenterSwap = c.Swap;
        MountAt(c.Ra, c.Dec);
        // The test does not advance the manual clock between the two readings, so the difference
        // is the time CenterGoto itself lets pass, 500 ms.
        const uint32_t before = clock_.Ms();
        EXPECT_TRUE(scope_.CenterGoto(c.Fx, c.Fy));
        EXPECT_NEAR(mount_->GotoRa, c.ExpectedRa, 1e-9);
        EXPECT_NEAR(mount_->GotoDec, c.ExpectedDec, 1e-9);
        // Straight to the driver: no slew is followed.
        EXPECT_FALSE(scope_.IsSlewing());
        EXPECT_EQ(clock_.Ms() - before, 500u);
    }
}

// The correction is an offset from the mount's own position. When that cannot be read there is
// nothing to add it to, so the call returns false and sends no GOTO.
TEST_F(TelescopeCenter, GotoCorrectionWithoutAPositionOnlyBeeps)
{
    Connect();
    mount_->ReadResult = false;
    MountAt(5.0, 20.0);
    EXPECT_FALSE(scope_.CenterGoto(1.0, 1.0));
    EXPECT_EQ(mount_->Gotos, 0);
    EXPECT_EQ(ui_.Beeps, 1);
}

TEST_F(TelescopeCenter, PulseCorrectionMovesWestOrEastThenNorthOrSouth)
{
    struct TCase
    {
        const char* Name;
        double Fx, Fy, Dec;
        bool InvX, InvY, Swap, CosD;
        int32_t Speed;
        std::vector<std::string> Calls;
    };
    // A full width takes 5000 ms and a full height 3000 ms here, so a quarter gives 1250 and 750.
    // With CosD the RA pulse is divided by cos(dec), but by no less than 0.1: 1250 / 0.5 = 2500 at
    // 60°, and 1250 / 0.1 = 12500 at 89°. Pulses of 0 ms are still sent.
    const TCase cases[] = {
        {"centre point: two 0 ms pulses",
         0.5,
         0.5,
         20.0,
         false,
         false,
         false,
         false,
         0,
         {"MoveWest 0", "MoveNorth 0"}},
        {"right and low",
         0.75,
         0.25,
         20.0,
         false,
         false,
         false,
         false,
         0,
         {"MoveWest 1250", "MoveSouth 750"}},
        {"left and high",
         0.25,
         0.75,
         20.0,
         false,
         false,
         false,
         false,
         0,
         {"MoveEast 1250", "MoveNorth 750"}},
        {"inverted", 0.75, 0.25, 20.0, true, true, false, false, 0, {"MoveEast 1250", "MoveNorth 750"}},
        {"swapped", 0.75, 0.25, 20.0, false, false, true, false, 0, {"MoveEast 750", "MoveNorth 1250"}},
        // cos 60° halves the crossing speed in RA.
        {"cos(dec)", 0.75, 0.5, 60.0, false, false, false, true, 0, {"MoveWest 2500", "MoveNorth 0"}},
        {"cos(dec) near the pole",
         0.75,
         0.5,
         89.0,
         false,
         false,
         false,
         true,
         0,
         {"MoveWest 12500", "MoveNorth 0"}},
        {"centring speed",
         0.75,
         0.5,
         20.0,
         false,
         false,
         false,
         false,
         1,
         {"SetGuideRate 2", "MoveWest 1250", "MoveNorth 0", "SetGuideRate 1"}},
    };
    Connect();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        GlobalOptions.Telescope.CenterInvX = c.InvX;
        GlobalOptions.Telescope.CenterInvY = c.InvY;
        GlobalOptions.Telescope.CenterSwap = c.Swap;
        GlobalOptions.Telescope.CenterCosD = c.CosD;
        GlobalOptions.Telescope.CenterSpeed = c.Speed;
        // The moving speed is fixed at index 0. Cases with Speed 0 therefore switch nothing, while
        // Speed 1 sends rate 2 before the pulses and rate 1 after them: the rate sent is the index
        // plus one, and the old one is restored.
        GlobalOptions.Telescope.MoveSpeedIndex = 0;
        MountAt(5.0, c.Dec);
        mount_->Calls.clear();
        scope_.CenterPulse(c.Fx, c.Fy);
        EXPECT_EQ(mount_->Calls, c.Calls);
    }
}

TEST_F(TelescopeCenter, PulseCorrectionTakesNoCosineWhenThePositionCannotBeRead)
{
    Connect();
    GlobalOptions.Telescope.CenterCosD = true;
    // Equal speeds keep SetGuideRate calls out of the expected list.
    GlobalOptions.Telescope.CenterSpeed = GlobalOptions.Telescope.MoveSpeedIndex;
    mount_->ReadResult = false;
    // Were the declination known, 1250 / cos 80° would give about 7200 ms. The plain 1250 shows
    // that the correction still goes ahead, without the cosine.
    MountAt(5.0, 80.0);
    scope_.CenterPulse(0.75, 0.5);
    EXPECT_EQ(mount_->Calls, (std::vector<std::string>{"MoveWest 1250", "MoveNorth 0"}));
}

// Each case stops for a different missing thing, and the memo keeps the lines written up to that
// point. In every case the memo is shown once, no GOTO is sent and no centring is left pending.
TEST_F(TelescopeCenter, CenterOnlyReportsWhatIsMissingInTheMemo)
{
    struct TCase
    {
        const char* Name;
        int32_t Mode;
        bool Reads;
        std::vector<std::string> Memo;
    };
    // Stands for the position line. Its exact format is not compared in this test.
    const std::string position = "  05h00m00s  +20°00'00\"";
    const TCase cases[] = {
        {"mount unreadable",
         TTelescopeControl::CenterTelescope,
         false,
         {"Center:", "*** Cannot read telescope ***"}},
        {"no GOTO yet", TTelescopeControl::CenterLastGoto, true, {"Center:", "*** No GOTO done yet ***"}},
        {"no image",
         TTelescopeControl::CenterTelescope,
         true,
         {"Center:", position, "", "Current image:", "*** No image found ***"}},
        {"no image for a point",
         TTelescopeControl::CenterSelectedPoint,
         true,
         {"Center:", "*** No image found ***"}},
        {"reference image", TTelescopeControl::CenterReferenceImage, true, {}},
    };
    Connect();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        mount_->ReadResult = c.Reads;
        MountAt(5.0, 20.0);
        MemoShown = 0;
        // An old line shows that the memo is replaced and not added to; the reference image case
        // ends with it empty.
        scope_.MemoCenter = {"old line"};
        scope_.CenterPlateOnly(c.Mode);
        // Checks the position line loosely, for its indentation and the hour, then overwrites it
        // with the expected text so that the comparison of the whole memo covers the other lines.
        if (c.Memo.size() >= 2 && c.Memo[1] == position) {
            ASSERT_EQ(scope_.MemoCenter.size(), c.Memo.size());
            EXPECT_EQ(scope_.MemoCenter[1].substr(0, 2), "  ");
            EXPECT_NE(scope_.MemoCenter[1].find("05"), std::string::npos) << scope_.MemoCenter[1];
            scope_.MemoCenter[1] = position;
        }
        EXPECT_EQ(scope_.MemoCenter, c.Memo);
        EXPECT_TRUE(scope_.MemoCenterFace);
        EXPECT_EQ(MemoShown, 1);
        EXPECT_EQ(mount_->Gotos, 0);
        EXPECT_FALSE(scope_.CentrePending);
    }

    scope_.Disconnect();
    scope_.MemoCenter = {"old line"};
    // Without a connection the memo is simply emptied, with no message about what is missing.
    scope_.CenterPlateOnly(TTelescopeControl::CenterTelescope);
    EXPECT_TRUE(scope_.MemoCenter.empty());
}

TEST_F(TelescopeCenter, CenterOnlyOnASelectedPointAddsThePointingErrorToItsPosition)
{
    TCenterImageFrame frame;
    // 30 pixels right of the centre at 10" a pixel, which is 300" on the sky.
    frame.SelectPoint(129.5, 49.5);
    double pointRa = 0.0, pointDec = 0.0;
    frame.Document->Image->PixelToSkyDeg(129.5, 49.5, pointRa, pointDec);
    // Thirty pixels from the centre: five arcminutes of sky.
    EXPECT_NEAR(std::fabs(pointRa - 150.0) * std::cos(20.0 * kRad), 300.0 / 3600.0, 1e-4);
    Connect();
    // The image centre is at 150° = 10 h and Dec 20°, so the mount is off by 0.1 h and 0.2°. Those
    // are the amounts added to the point's position in the GOTO.
    MountAt(10.1, 20.2);
    const std::vector<std::string> expected = {"Center:",        "  " + RADecToText(pointRa, pointDec), "",
                                               "Current image:", "  " + RADecToText(150.0, 20.0),       "",
                                               "Telescope:",     "  " + RADecToText(10.1 * 15.0, 20.2)};

    scope_.CenterPlateOnly(TTelescopeControl::CenterSelectedPoint);
    EXPECT_EQ(scope_.MemoCenter, expected);
    EXPECT_FALSE(scope_.MemoCenterFace);
    EXPECT_TRUE(scope_.CentrePending);
    ASSERT_EQ(mount_->Gotos, 1);
    // Where the mount believes it is, less where the image says it is, added
    // to the point's position.
    EXPECT_NEAR(mount_->GotoRa, pointRa / 15.0 + (10.1 - 150.0 / 15.0), 1e-6);
    EXPECT_NEAR(mount_->GotoDec, pointDec + (20.2 - 20.0), 1e-6);
    EXPECT_TRUE(scope_.IsSlewing());

    // The same image again: marked obsolete, corrected the same way.
    scope_.CenterPlateOnly(TTelescopeControl::CenterSelectedPoint);
    std::vector<std::string> obsolete = expected;
    obsolete[3] += " (obsolete)";
    EXPECT_EQ(scope_.MemoCenter, obsolete);
    EXPECT_EQ(mount_->Gotos, 2);
    EXPECT_NEAR(mount_->GotoRa, pointRa / 15.0 + (10.1 - 150.0 / 15.0), 1e-6);

    // Without a selected point there is nothing to centre.
    frame.Document->Points.Clear();
    scope_.CenterPlateOnly(TTelescopeControl::CenterSelectedPoint);
    EXPECT_EQ(scope_.MemoCenter, (std::vector<std::string>{"Center:", "*** No point selected ***"}));
    // The point list is still empty here, yet the message is about coordinates: the missing
    // solution is reported ahead of the missing point.
    frame.Document->Image->HasWcs = false;
    scope_.CenterPlateOnly(TTelescopeControl::CenterSelectedPoint);
    EXPECT_EQ(scope_.MemoCenter, (std::vector<std::string>{"Center:", "*** Image has not coordinates ***"}));
    // Neither of the two refused calls moved the mount.
    EXPECT_EQ(mount_->Gotos, 2);
}

TEST_F(TelescopeCenter, FailedPlateSolveBeepsAndShowsTheSettings)
{
    TCenterImageFrame frame;
    GlobalOptions.PlateSolve.FieldX = 20.0;
    GlobalOptions.PlateSolve.ErrorPercX = 4;
    struct TCase
    {
        int32_t Region;
        bool SlowCursor;
    };
    // Zones above 5° take long enough to show the busy arrow.
    for (const TCase& c : {TCase{1, false}, TCase{5, true}}) {
        SCOPED_TRACE(c.Region);
        // Connects anew in each round because the round ends by disconnecting.
        Connect();
        GlobalOptions.Telescope.CenterRegion = c.Region;
        // Emptied so that front() is the first cursor set by the call below.
        ui_.Cursors.clear();
        ui_.Beeps = 0;
        MountAt(10.0, 20.0);
        // A blank image has no stars to solve with.
        scope_.CenterPlateOnly(TTelescopeControl::CenterTelescope);
        ASSERT_EQ(scope_.MemoCenter.size(), 6u);
        EXPECT_EQ(scope_.MemoCenter[3], "Current image:");
        EXPECT_EQ(scope_.MemoCenter[4], "*** Plate solve failed ***");
        // The field size and tolerance are the two options set at the top of the test.
        EXPECT_EQ(scope_.MemoCenter[5], "      ( 20.0 +- 4% )");
        EXPECT_EQ(ui_.Beeps, 1);
        EXPECT_EQ(mount_->Gotos, 0);
        ASSERT_FALSE(ui_.Cursors.empty());
        // Compares in both directions: the busy arrow has to come first for the large region and
        // must not for the small one.
        EXPECT_EQ(ui_.Cursors.front() == vcl::TCursorKind::AppStart, c.SlowCursor);
        // The normal cursor has to return even though the solve failed.
        EXPECT_EQ(ui_.Cursors.back(), vcl::TCursorKind::Default);
        scope_.Disconnect();
    }
}

TEST_F(TelescopeCenter, SlewEndAfterCenterOnlyDropsTheEmptyLinesAndAppendsOK)
{
    Connect();
    // Sets up by hand the state that a successful CenterPlateOnly leaves, so the end of the slew
    // can be tested without an image.
    scope_.MemoCenter = {"Center:", "  G", "", "Current image:", "  I", "", "Telescope:", "  T"};
    scope_.CentrePending = true;
    ASSERT_TRUE(scope_.GotoRaDec(5.0, 20.0));
    // The slew is followed by StatusTimer as the clock moves on. Four passes are the limit, so a
    // slew that does not end fails the assertion below instead of looping.
    for (int32_t pass = 0; pass < 4 && scope_.IsSlewing(); ++pass) {
        clock_.AdvanceMs(1200);
        scope_.StatusTimer();
    }
    ASSERT_FALSE(scope_.IsSlewing());
    EXPECT_FALSE(scope_.CentrePending);
    // The two empty separators go, then an empty line and "OK" are added: 8 - 2 + 2 = 8 lines.
    EXPECT_EQ(scope_.MemoCenter, (std::vector<std::string>{"Center:", "  G", "Current image:", "  I",
                                                           "Telescope:", "  T", "", "OK"}));

    // Another slew leaves the memo alone.
    ASSERT_TRUE(scope_.GotoRaDec(6.0, 20.0));
    for (int32_t pass = 0; pass < 4 && scope_.IsSlewing(); ++pass) {
        clock_.AdvanceMs(1200);
        scope_.StatusTimer();
    }
    // The size is enough to tell. Handling the memo again would drop its one empty line and append
    // two, giving 9.
    EXPECT_EQ(scope_.MemoCenter.size(), 8u);
}

// Goes through the refusals first, a busy camera, no GOTO and no image, and checks that none of
// them reaches the camera form.
TEST_F(TelescopeCenter, ExposureAndCenterStartsTheCentringWindowWithItsTarget)
{
    TCenterCamera camera;
    Connect();
    SetExposureBusy(true);
    scope_.CenterPlateWindow(TTelescopeControl::CenterTelescope);
    EXPECT_EQ(scope_.MemoCenter, std::vector<std::string>{"Camera is busy"});
    EXPECT_TRUE(camera.Centerings.empty());

    SetExposureBusy(false);
    scope_.CenterPlateWindow(TTelescopeControl::CenterLastGoto);
    EXPECT_EQ(scope_.MemoCenter, std::vector<std::string>{"*** No GOTO done yet ***"});
    scope_.CenterPlateWindow(TTelescopeControl::CenterReferenceImage);
    EXPECT_EQ(scope_.MemoCenter, std::vector<std::string>{"*** No image found ***"});
    EXPECT_TRUE(camera.Centerings.empty());

    scope_.CenterPlateWindow(TTelescopeControl::CenterTelescope);
    EXPECT_TRUE(scope_.MemoCenter.empty());
    // Supplies the last GOTO that the earlier CenterLastGoto call was missing.
    ASSERT_TRUE(scope_.GotoRaDec(7.5, -10.0));
    scope_.CenterPlateWindow(TTelescopeControl::CenterLastGoto);
    ASSERT_EQ(camera.Centerings.size(), 2u);
    // The leading 0 means not automatic, and exposure and binning are passed as -1. Centring on
    // the telescope's own position sends -1 for RA and Dec as well, while the last GOTO sends its
    // coordinates.
    EXPECT_EQ(camera.Centerings[0], (std::vector<double>{0.0, -1.0, -1.0, -1.0, -1.0}));
    EXPECT_EQ(camera.Centerings[1], (std::vector<double>{0.0, -1.0, -1.0, 7.5, -10.0}));
}

TEST_F(TelescopeCenter, PlateSolveAtMountNeedsTheMountsPosition)
{
    EXPECT_EQ(scope_.PlateSolveAtMount(nullptr), "Plate solve: Cannot read telescope");
    // A mount that can slew but does not offer its coordinates gives the same message as no
    // connection. The bits are read when the driver is created, hence the reconnect further down
    // to change them.
    Capabilities = 1u << CanGoto;
    Connect();
    EXPECT_EQ(scope_.PlateSolveAtMount(nullptr), "Plate solve: Cannot read telescope");
    scope_.Disconnect();
    Capabilities = (1u << CanGoto) | (1u << CanReadCoordinates);
    Connect();
    mount_->ReadResult = false;
    EXPECT_EQ(scope_.PlateSolveAtMount(nullptr), "Plate solve: Cannot read telescope");
    mount_->ReadResult = true;
    // Once the position can be read the message changes: the solve itself is tried and fails, as
    // there is no image.
    EXPECT_EQ(scope_.PlateSolveAtMount(nullptr), "Plate solve: Failed");
}

TEST_F(TelescopeCenter, ShowCalibrationLeavesTheSettingsLineAlone)
{
    GlobalOptions.PlateSolve.FieldX = 12.34;
    GlobalOptions.PlateSolve.ErrorPercX = 5;
    GlobalOptions.PlateSolve.FlippedMode = 1;
    scope_.MemoCenter = {"a", "b"};
    scope_.ShowCalibration();
    // The earlier lines are gone and the settings line is the whole memo. The field is rounded to
    // one decimal, 12.34 to 12.3, and FlippedMode 1 adds "Flip" right after the percentage.
    EXPECT_EQ(scope_.MemoCenter, std::vector<std::string>{"( 12.3 +- 5%Flip )"});
    EXPECT_EQ(MemoShown, 1);
}

} // namespace ov::test::telescope_center
