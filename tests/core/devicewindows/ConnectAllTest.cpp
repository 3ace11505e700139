/*
 * Checks the connecting of all ticked devices in one go, with a bridge that records calls in place
 * of real devices. Two bit masks go in, one for the devices to connect and one for the windows to
 * open. The tests then compare the outcome, the ordered bridge calls, the message boxes, the beeps
 * and the choices stored in the options. The options and the UI services are shared by the whole
 * process, so the fixture resets both around each test.
 */
#include "devicewindows/ConnectAll.h"
#include "base/options/TOVOptions.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include "core/support/RecordingDeviceBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace connect_all_test {

using TStrings = std::vector<std::string>;

// Turns a device's bit number into its mask, so Bit(3) is 8. The number is a place in the mask,
// not a place in the connecting order: bit 12 is connected between bits 4 and 5.
constexpr int32_t Bit(int32_t n)
{
    return 1 << n;
}

// The run over a recording bridge, with fresh options and recorded boxes.
class ConnectAll : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        vcl::SetUiServices(&ui);
    }
    void TearDown() override
    {
        // The recorder dies with the fixture, so the shared pointer to it is cleared first.
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    // Joins caption and text, so that one comparison covers the number, the order and the wording
    // of the boxes.
    TStrings Boxes() const
    {
        TStrings boxes;
        for (const auto& box : ui.Boxes)
            boxes.push_back(box.Caption + " / " + box.Text);
        return boxes;
    }

    vcl::TRecordingUiServices ui;
    test::TRecordingDeviceBridge bridge;
};

TEST_F(ConnectAll, TheTelescopeAloneBesideAConnectedCameraLeavesTheCameraAlone)
{
    bridge.CameraConnected = true;
    EXPECT_EQ(RunConnectAll({Bit(3), 0}, bridge), TConnectAllOutcome::Close);
    // The camera is already connected and its bit is not ticked, so it gets no call. Messages are
    // processed after the device, and the empty window mask opens nothing.
    EXPECT_EQ(bridge.Calls, (TStrings{"connect Telescope", "messages"}));
    EXPECT_TRUE(ui.Boxes.empty());
    EXPECT_EQ(ui.Beeps, 0);
}

TEST_F(ConnectAll, WithoutACameraNothingIsConnectedButTheChoicesAreStored)
{
    EXPECT_EQ(RunConnectAll({Bit(3), Bit(3) | Bit(11)}, bridge), TConnectAllOutcome::TickMainCamera);
    EXPECT_TRUE(bridge.Calls.empty());
    EXPECT_EQ(ui.Beeps, 1);
    EXPECT_TRUE(ui.Boxes.empty());
    // The choices are stored even though the run is turned down, so the user finds them again
    // after ticking the camera. The dome's window bit is kept without the dome being ticked.
    EXPECT_EQ(GlobalOptions.Camera.ConnectAll, Bit(3));
    EXPECT_EQ(GlobalOptions.Camera.ConnectAllDialog, Bit(3) | Bit(11));
}

TEST_F(ConnectAll, AFailedDomeStillOpensItsWindowAndIsNamedAtTheEnd)
{
    bridge.CameraConnected = true;
    bridge.Failing = {"Dome"};
    EXPECT_EQ(RunConnectAll({Bit(11), Bit(11)}, bridge), TConnectAllOutcome::Close);
    // The window opens in spite of the failure, which gives the user a place to put the connection
    // right. The box comes after the last device.
    EXPECT_EQ(bridge.Calls, (TStrings{"connect Dome 1 0 0 ''", "show Dome", "messages"}));
    EXPECT_EQ(Boxes(), (TStrings{"Connect devices / Cannot connect: Dome  "}));
    // The mask 0xF0 picks the icon bits out of the flags, so the choice of buttons does not matter
    // here.
    EXPECT_EQ(ui.Boxes.front().Flags & 0xF0u, vcl::MB_ICONWARNING);
}

TEST_F(ConnectAll, TheButtonsOfUntickedDevicesAreStoredAsTheyStandAndOpenNothing)
{
    bridge.CameraConnected = true;
    // Telescope ticked without its window; rotator and dome unticked with
    // their buttons on; the camera bits of the window mask never stay.
    const TConnectAllChoices choices{Bit(3), Bit(0) | Bit(1) | Bit(5) | Bit(11)};
    RunConnectAll(choices, bridge);
    EXPECT_EQ(bridge.DeviceCalls(), (TStrings{"connect Telescope"}));
    EXPECT_EQ(GlobalOptions.Camera.ConnectAll, Bit(3));
    EXPECT_EQ(GlobalOptions.Camera.ConnectAllDialog, Bit(5) | Bit(11));
    const TConnectAllChoices loaded = LoadConnectAllChoices();
    EXPECT_EQ(loaded.Ticked, Bit(3));
    EXPECT_EQ(loaded.ShowWindows, Bit(5) | Bit(11));
}

TEST_F(ConnectAll, AMainCameraThatFailsEndsTheRunBeforeAnyOtherDevice)
{
    bridge.Failing = {"Camera"};
    EXPECT_EQ(RunConnectAll({Bit(0) | Bit(1) | Bit(3), Bit(3)}, bridge), TConnectAllOutcome::Close);
    // Not even the message processing follows: without the main camera the run ends at once, and
    // the ticked guider and telescope are not tried.
    EXPECT_EQ(bridge.Calls, (TStrings{"connect Camera ''"}));
    EXPECT_EQ(Boxes(), (TStrings{"Connect devices / Cannot connect: Camera"}));
}

TEST_F(ConnectAll, EveryDeviceGoesInTheTableOrderAndTheFailuresInOneSummary)
{
    bridge.Failing = {"Guider", "Switch2", "Weather"};
    // Sets bits 0 to 12, one for each device, which makes 8191.
    const int32_t all = (1 << 13) - 1;
    EXPECT_EQ(RunConnectAll({all, all}, bridge), TConnectAllOutcome::Close);
    // The order differs from that of the bits: Focuser2, bit 12, follows Focuser, bit 4, and
    // Weather, bit 7, comes after SafetyMonitor, bit 10. Camera and guider get no "show" although
    // their window bits are set. A failed device does not stop the ones after it.
    EXPECT_EQ(bridge.Calls, (TStrings{"connect Camera ''",
                                      "messages",
                                      "connect Guider ''",
                                      "messages",
                                      "connect FilterWheel",
                                      "show FilterWheel",
                                      "messages",
                                      "connect Telescope",
                                      "show Telescope",
                                      "messages",
                                      "connect Focuser",
                                      "show Focuser",
                                      "messages",
                                      "connect Focuser2",
                                      "show Focuser2",
                                      "messages",
                                      "connect Rotator",
                                      "show Rotator",
                                      "messages",
                                      "connect Switch1",
                                      "show Switch1",
                                      "messages",
                                      "connect Switch2",
                                      "show Switch2",
                                      "messages",
                                      "connect Cover 1 0 0 ''",
                                      "show Cover",
                                      "messages",
                                      "connect SafetyMonitor",
                                      "show SafetyMonitor",
                                      "messages",
                                      "connect Weather",
                                      "show Weather",
                                      "messages",
                                      "connect Dome 1 0 0 ''",
                                      "show Dome",
                                      "messages"}));
    // The summary uses display names, so Switch2 appears as "Switches(2)", and each name is
    // followed by two blanks.
    EXPECT_EQ(Boxes(), (TStrings{"Connect devices / Cannot connect: Guider  Switches(2)  Weather  "}));
}

// Each bit of the masks names one device: ticked alone beside a connected
// camera, only that device is connected, and with its window bit its window
// opens.
TEST_F(ConnectAll, EachBitConnectsItsOwnDevice)
{
    // Bit 0 is left out because the camera counts as connected already in this test.
    const std::pair<int32_t, TStrings> cases[] = {
        {1, {"connect Guider ''"}},
        {2, {"connect FilterWheel", "show FilterWheel"}},
        {3, {"connect Telescope", "show Telescope"}},
        {4, {"connect Focuser", "show Focuser"}},
        {5, {"connect Rotator", "show Rotator"}},
        {6, {"connect Switch1", "show Switch1"}},
        {7, {"connect Weather", "show Weather"}},
        {8, {"connect Switch2", "show Switch2"}},
        {9, {"connect Cover 1 0 0 ''", "show Cover"}},
        {10, {"connect SafetyMonitor", "show SafetyMonitor"}},
        {11, {"connect Dome 1 0 0 ''", "show Dome"}},
        {12, {"connect Focuser2", "show Focuser2"}},
    };
    for (const auto& [bit, calls] : cases) {
        // Each case gets its own bridge, since the calls of earlier cases would otherwise add up
        // in the list.
        test::TRecordingDeviceBridge fresh;
        fresh.CameraConnected = true;
        RunConnectAll({Bit(bit), Bit(bit)}, fresh);
        // DeviceCalls leaves out the "messages" entries, so the expected lists hold connects and
        // windows alone.
        EXPECT_EQ(fresh.DeviceCalls(), calls) << "bit " << bit;
    }
}

} // namespace connect_all_test
} // namespace ov
