/*
 * Checks the drivers that turn guiding moves into relay pulses or active optics steps: the relays
 * of a camera plug-in, a USB relay adapter and the active optics simulator. The plug-in tests
 * install fake libraries that log their calls; TakeFakeCalls returns the log and empties it, so
 * each comparison covers just the calls since the last one. Timed pulses run on a manual clock, so
 * their length can be checked exactly without waiting. Options, clock, message boxes and the
 * loaded adapter library are shared by the process, so the fixture sets them up and clears them
 * around each test.
 */
#include "base/options/TOVOptions.h"
#include "core/devices/PluginTestSupport.h"
#include "devices/CameraPluginNames.h"
#include "devices/TACamera.h"
#include "devices/TDriverCCDTE.h"
#include "devices/TShoestringTE.h"
#include "devices/TSimuAdOpTE.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeProtocols.h"
#include "devices/TelescopeSimulator.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace ov {
namespace {

using platform::test::TTempFolder;
using test::InstallFile;
using test::TakeFakeCalls;

// Plug-ins in a fresh program folder, the virtual clock, recorded boxes.
class GuidePort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        // The installed fakes go into this folder, so it must be set before the first connect.
        GlobalOptions.ProgramFolder = plugins_.Path() + "/";
        vcl::SetUiServices(&ui);
        // A loaded adapter library is kept between connects. Dropping it makes each test load the
        // file from its own folder.
        ResetShoestringUsbLibrary();
    }
    void TearDown() override
    {
        ResetShoestringUsbLibrary();
        // Takes out the manual clock, which is a local of the test body and must not stay
        // installed.
        platform::SetClock(nullptr);
        // The recorder is a member of the fixture and dies with it, so the pointer is cleared
        // before that.
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }
    // Connects Camera to the full fake installed as Name; its calls so far
    // are dropped.
    std::string ConnectFake(TACamera& camera, const std::string& name)
    {
        const std::string path = InstallFile(plugins_, ORVETICA_TEST_FAKE_CAMERA_FULL, name);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(camera.Connect(name, 0, 906, camera.GuideRole, false));
        EXPECT_TRUE(camera.ReadCameraOK());
        TakeFakeCalls(path);
        return path;
    }

    TTempFolder plugins_;
    vcl::TRecordingUiServices ui;
};

TEST(RelayAOPosition, DecodedFromNegativeRepliesOnly)
{
    const struct
    {
        int32_t Reply;
        bool Ok;
        double X, Y;
    } cases[] = {
        {static_cast<int32_t>(0x80000000u | (3072u << 14) | 1024u), true, -0.5, 0.5},
        {static_cast<int32_t>(0x80000000u | (2048u << 14) | 2048u), true, 0.0, 0.0},
        {static_cast<int32_t>(0xC0000000u | (4095u << 14) | 0u), true, -1.0, 2047.0 / 2048.0},
        {0, false, 0.0, 0.0},
        {(3072 << 14) | 1024, false, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        // Starting from 9 shows that a refused reply also writes zeros and does not leave the old
        // values.
        double x = 9.0;
        double y = 9.0;
        EXPECT_EQ(DecodeRelayAOPosition(c.Reply, x, y), c.Ok) << c.Reply;
        EXPECT_DOUBLE_EQ(x, c.X) << c.Reply;
        EXPECT_DOUBLE_EQ(y, c.Y) << c.Reply;
    }
}

TEST_F(GuidePort, CameraRelaysOnTheSimulators)
{
    ResetSimuCCDs(7);
    TACamera camera;
    TACamera guider;
    // The role is set before the connect, which goes by it.
    guider.GuideRole = true;
    const TTelescopeDriverContext context{&camera, &guider, nullptr};
    // Not connected: refused without asking.
    EXPECT_FALSE(CreateMainDriver(1, context)->Connect(1, true, false));
    // A driver without a camera refuses to connect as well and does not follow the null pointer.
    EXPECT_FALSE(TDriverCCDTE(nullptr).Connect(1, true, false));

    ASSERT_TRUE(camera.Connect(CameraSimulatorFile64, 0, 906, false, false));
    ASSERT_TRUE(guider.Connect(GuiderSimulatorFile64, 0, 906, true, false));
    // The simulators report OK once their dialog has been shown.
    camera.ShowDriverDialog(0);
    guider.ShowDriverDialog(0);
    ASSERT_TRUE(camera.ReadCameraOK());
    ASSERT_TRUE(guider.ReadCameraOK());
    // The camera simulator has no relays, the guider simulator has (without
    // active optics).
    EXPECT_FALSE(CreateMainDriver(0, context)->Connect(1, true, false));
    auto relays = CreateGuideDriver(2, context);
    ASSERT_TRUE(relays->Connect(1, true, false));
    EXPECT_FALSE(relays->Can(CanActiveOptics));
    relays->Disconnect();
    // The refused connects above showed no message box, although their second argument asks for
    // messages.
    EXPECT_TRUE(ui.Boxes.empty());
}

TEST_F(GuidePort, CameraRelayCodesThroughTheCameraQueue)
{
    TACamera camera;
    TACamera guider;
    guider.GuideRole = true;
    // Two file names give two libraries with a log each, so the test can tell which camera a call
    // went to.
    const std::string mainPath = ConnectFake(camera, "d64_main.so");
    const std::string guidePath = ConnectFake(guider, "d64_guide.so");
    TDriverCCDTE relays(&camera);
    ASSERT_TRUE(relays.Connect(3, true, false));
    relays.MoveWest(-1);
    relays.MoveNorthEast(250);
    relays.MoveSouthWest(40);
    relays.StopAll();
    // The moves wait in the camera's queue. It is run here by hand, as this camera has no worker
    // thread; the log below then shows them in the order in which they were given.
    camera.RunQueueInline();
    EXPECT_TRUE(relays.Can(CanActiveOptics));
    EXPECT_FALSE(relays.Can(CanGoto));
    double x = 0.0;
    double y = 0.0;
    EXPECT_TRUE(relays.AOPosition(x, y));
    EXPECT_DOUBLE_EQ(x, -0.5);
    EXPECT_DOUBLE_EQ(y, 0.5);
    EXPECT_TRUE(relays.AOCenter(true));
    EXPECT_TRUE(relays.AOCenter(false));
    relays.Disconnect();
    // The second number of a move is its duration, passed on unchanged: MoveNorthEast(250) becomes
    // telescope(8,250), and the -1 of MoveWest arrives as -1. Centring sends telescope(12,3) for
    // true and telescope(12,2) for false.
    EXPECT_EQ(TakeFakeCalls(mainPath), "telescope(0,0) telescope(2,0) telescope(7,-1) telescope(8,250) "
                                       "telescope(11,40) telescope(4,0) telescope(12,1) telescope(12,4) "
                                       "telescope(12,3) telescope(12,2) telescope(3,0)");

    // The guider's relay driver asks its own camera.
    TDriverGUDTE guide(&guider);
    EXPECT_TRUE(guide.AOPosition(x, y));
    EXPECT_EQ(TakeFakeCalls(guidePath), "telescope(12,4)");
    // The main camera's log was emptied above, so an empty one now proves that the guider's
    // request did not reach it.
    EXPECT_EQ(TakeFakeCalls(mainPath), "");
}

TEST_F(GuidePort, AWaitedRelayThatHangsGivesUpAfterTenSeconds)
{
    TACamera camera;
    ConnectFake(camera, "d64_hang.so");
    // From here on the relay calls run on a worker thread, so the one that hangs does not block
    // the test itself.
    camera.SetThreaded(true);
    // The worker is inside the relay call before the clock turns virtual.
    // The relay holds it 3 s of real time, which the disconnect at the end
    // waits out: the wait below must give up in virtual time long before,
    // even on a busy machine, and a wait that never gave up would see the
    // relay end and the connect succeed.
    camera.TelescopeRelay(13, 3000, false);
    // Real time for the worker to take up the relay call; the virtual clock must not be installed
    // before that.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    platform::TManualClock clock(5000);
    platform::SetClock(&clock);
    TDriverCCDTE relays(&camera);
    EXPECT_FALSE(relays.Connect(1, true, false));
    // The test never moves the clock: the time that has passed comes from the wait inside Connect.
    EXPECT_GE(clock.Ms() - 5000, TDriverCCDTE::RelayWaitMs);
    camera.Disconnect();
    // The clock was declared after the camera and is destroyed before it, so it is taken out while
    // it still exists.
    platform::SetClock(nullptr);
}

TEST_F(GuidePort, UsbAdapterBlinksMovesAndReleases)
{
    const std::string path =
        InstallFile(plugins_, ORVETICA_TEST_FAKE_SHOESTRING_USB, "ShoestringGPUSB_DLL.so");
    platform::TManualClock clock(0);
    platform::SetClock(&clock);
    TShoestringUsbTE usb;
    ASSERT_TRUE(usb.Connect(1, true, false));
    // The connect opens the device and blinks once: the last number goes to 3 and back to 1 while
    // the four relays stay open.
    EXPECT_EQ(TakeFakeCalls(path), "open setall(1,1,1,1,1) setall(1,1,1,1,3) setall(1,1,1,1,1)");
    EXPECT_EQ(clock.Ms(), 400u);

    // The four numbers are west, east, south and north, 2 for a closed relay and 1 for an open
    // one. A diagonal closes two: north-east is 1,2,1,2.
    const struct
    {
        void (TShoestringUsbTE::*Move)(int32_t);
        const char* Lines;
    } rows[] = {
        {&TShoestringUsbTE::MoveWest, "2,1,1,1"},      {&TShoestringUsbTE::MoveEast, "1,2,1,1"},
        {&TShoestringUsbTE::MoveSouth, "1,1,2,1"},     {&TShoestringUsbTE::MoveNorth, "1,1,1,2"},
        {&TShoestringUsbTE::MoveNorthEast, "1,2,1,2"}, {&TShoestringUsbTE::MoveSouthEast, "1,2,2,1"},
        {&TShoestringUsbTE::MoveNorthWest, "2,1,1,2"}, {&TShoestringUsbTE::MoveSouthWest, "2,1,2,1"},
    };
    // A timed move closes the relays, waits and opens them again, which takes 120 ms of the
    // virtual clock.
    for (const auto& row : rows) {
        const uint32_t start = clock.Ms();
        (usb.*row.Move)(120);
        EXPECT_EQ(TakeFakeCalls(path), std::string("setall(") + row.Lines + ",3) setall(1,1,1,1,1)");
        EXPECT_EQ(clock.Ms() - start, 120u);
        (usb.*row.Move)(-1);
        // A duration of -1 closes the relays and leaves them closed. The next row needs no release
        // in between, because each call sets all four.
        EXPECT_EQ(TakeFakeCalls(path), std::string("setall(") + row.Lines + ",3)");
    }
    // A duration of 0 closes nothing and just opens all relays, which also ends the endless move
    // of the last row.
    usb.MoveNorth(0);
    EXPECT_EQ(TakeFakeCalls(path), "setall(1,1,1,1,1)");
    usb.Disconnect();
    EXPECT_EQ(TakeFakeCalls(path), "close");
    // Kept loaded: a second connect opens the device again.
    ASSERT_TRUE(usb.Connect(1, false, false));
    EXPECT_EQ(TakeFakeCalls(path).substr(0, 4), "open");
    EXPECT_TRUE(ui.Boxes.empty());
}

TEST_F(GuidePort, UsbAdapterLibraryMissingIncompleteOrClosed)
{
    const std::string notFound = "ERROR: \"ShoestringGPUSB_DLL.so\" not found.\r\nPlease copy it from the "
                                 "Shoestring GPUSBCheck folder.";
    TShoestringUsbTE usb;
    // With false as second argument the failure is silent; the same connect with true shows the
    // first box.
    EXPECT_FALSE(usb.Connect(1, false, false));
    EXPECT_TRUE(ui.Boxes.empty());
    EXPECT_FALSE(usb.Connect(1, true, false));
    InstallFile(plugins_, ORVETICA_TEST_FAKE_SHOESTRING_NO_CLOSE, "ShoestringGPUSB_DLL.so");
    // A library that lacks a function counts as not found and gives the same text as a missing
    // file.
    EXPECT_FALSE(usb.Connect(1, true, false));
    usb.MoveNorth(100); // nothing to call, nothing happens
    // Without this the next connect could keep using the library already loaded under the same
    // name.
    ResetShoestringUsbLibrary();
    InstallFile(plugins_, ORVETICA_TEST_FAKE_SHOESTRING_OPEN_FAILS, "ShoestringGPUSB_DLL.so");
    EXPECT_FALSE(usb.Connect(1, true, false));
    // The count is asserted because the lines below index into the boxes.
    ASSERT_EQ(ui.Boxes.size(), 3u);
    EXPECT_EQ(ui.Boxes[0].Caption, "ShoeString");
    EXPECT_EQ(ui.Boxes[0].Text, notFound);
    EXPECT_EQ(ui.Boxes[1].Text, notFound);
    EXPECT_EQ(ui.Boxes[2].Text, "ERROR: Cannot open device");
    EXPECT_FALSE(CreateGuideDriver(14, {})->Connect(1, true, false));
    EXPECT_EQ(ui.Boxes.size(), 3u);
}

TEST_F(GuidePort, AOSimulatorStepsShiftTheSimulatedSkies)
{
    platform::TManualClock clock(0);
    platform::SetClock(&clock);
    ResetSimuCCDs(3);
    GlobalOptions.Debug.AOSpeedX = 1000.0;
    GlobalOptions.Debug.AOSpeedY = 1000.0;
    GlobalOptions.Debug.TelescopeSpeedX = 1000.0;
    GlobalOptions.Debug.TelescopeSpeedY = 1000.0;
    // Adding the magnitudes of both axes makes the check independent of the direction in which the
    // simulated sky moves.
    const auto shift = [] { return std::fabs(SimuGuider().ShiftX) + std::fabs(SimuGuider().ShiftY); };
    TSimuAdOpTE ao;
    ASSERT_TRUE(ao.Connect(0, true, false));
    EXPECT_TRUE(ao.Can(CanActiveOptics));
    EXPECT_FALSE(ao.Can(CanGoto));

    const struct
    {
        void (TSimuAdOpTE::*Move)(int32_t);
        int32_t Ms;
        int32_t StartX, StartY, X, Y;
        double Units;
    } cases[] = {
        {&TSimuAdOpTE::MoveEast, -1, 0, 0, 5, 0, 165},
        {&TSimuAdOpTE::MoveEast, 2000, 0, 0, 35, 0, 1155},
        {&TSimuAdOpTE::MoveEast, 10, 0, 0, 1, 0, 33},
        {&TSimuAdOpTE::MoveNorth, 125, 0, 48, 0, 50, 66},
        {&TSimuAdOpTE::MoveWest, 125, -50, 0, -50, 0, 0},
        {&TSimuAdOpTE::MoveSouthWest, 250, 0, 0, -10, -10, 660},
        {&TSimuAdOpTE::MoveNorth, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The start position is written directly, which shifts nothing; the shifts left by the
        // case before are cleared next.
        ao.X = c.StartX;
        ao.Y = c.StartY;
        CamSimResetShift(SimuCamera());
        CamSimResetShift(SimuGuider());
        (ao.*c.Move)(c.Ms);
        EXPECT_EQ(ao.X, c.X) << c.Ms;
        EXPECT_EQ(ao.Y, c.Y) << c.Ms;
        EXPECT_NEAR(shift(), c.Units, 1e-9) << c.Ms;
        // Camera and guider look through the same optics, so both skies must shift by the same
        // amount.
        EXPECT_NEAR(std::fabs(SimuCamera().ShiftX) + std::fabs(SimuCamera().ShiftY), c.Units, 1e-9) << c.Ms;
    }
    // Even the move of 2000 ms took no time on the clock.
    EXPECT_EQ(clock.Ms(), 0u);

    double x = 0.0;
    double y = 0.0;
    ao.X = 25;
    ao.Y = -60;
    // The position is given as a part of the 50 steps: 25 / 50 = 0.5, while -60 / 50 = -1.2 is cut
    // to -1.
    EXPECT_TRUE(ao.AOPosition(x, y));
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(y, -1.0);
    ao.AOSetPosition(0.3, -0.51);
    // 0.3 x 50 would be step 15, yet X stays at 25; the 0.8 below is taken over as step 40.
    EXPECT_EQ(ao.X, 25);
    EXPECT_EQ(ao.Y, -26); // Round(-25.5), halves to even
    ao.AOSetPosition(0.8, 0.1);
    EXPECT_EQ(ao.X, 40);
    EXPECT_TRUE(ao.AOCenter(true));
    EXPECT_EQ(ao.X, 0);
    EXPECT_EQ(ao.Y, 0);
    EXPECT_EQ(shift(), 0.0);
    // The clock still stood at 0 before the position calls, so this second was spent in the
    // setting and centring.
    EXPECT_EQ(clock.Ms(), 1000u);
}

TEST_F(GuidePort, AOSimulatorBumpMovesTheMount)
{
    ResetSimuCCDs(3);
    GlobalOptions.Debug.TelescopeSpeedY = 1000.0;
    GlobalOptions.Debug.TelescopeSpeedX = 1000.0;
    TTelescopeSimulator& simulator = CreateTelescopeSimulatorWindow();
    TSimuAdOpTE ao;
    ASSERT_TRUE(ao.Connect(0, true, false));
    // The flag holds for one move: the mount makes it in place of the optics, whose position stays
    // at 0, and the flag is cleared.
    ao.BumpMove = true;
    ao.MoveNorthWest(300);
    EXPECT_FALSE(ao.BumpMove);
    EXPECT_EQ(ao.X, 0);
    EXPECT_EQ(ao.Y, 0);
    EXPECT_NE(simulator.Lines[5].find("AO Bump N"), std::string::npos) << simulator.Lines[5];
    EXPECT_NE(simulator.Lines[6].find("AO Bump W"), std::string::npos) << simulator.Lines[6];
    // 300 ms at a speed of 1000 shifts the sky by 300 units on each axis.
    EXPECT_NEAR(std::fabs(SimuGuider().ShiftX), 300.0, 1e-9);
    EXPECT_NEAR(std::fabs(SimuGuider().ShiftY), 300.0, 1e-9);
    ReleaseTelescopeSimulatorWindow();
    // Without a simulator the skies still move.
    ao.BumpMove = true;
    ao.MoveSouth(100);
    // South runs against the 300 units left from the move north: 300 - 100 = 200.
    EXPECT_NEAR(std::fabs(SimuGuider().ShiftY), 200.0, 1e-9);
}

} // namespace
} // namespace ov
