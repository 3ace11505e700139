/*
 * Checks the cover facade TGlobalCover against two kinds of driver: a simulator timed by the
 * fixture's clock, and an ASCOM driver that talks to the fixture's fake server. Connect picks the
 * driver from its arguments and GlobalOptions.Cover, so a test sets the options first, connects,
 * then issues commands. Results are judged by returned states, by the server's request log and by
 * the boxes, beeps and log text collected in ui and log. Connecting to the server itself sends
 * requests, so a test that compares the request log clears it after connecting.
 */
#include "devices/TCover.h"
#include "core/devices/ObservatoryTestSupport.h"
#include "devices/AscomDriver.h"
#include "devices/TGlobalCover.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::TObservatoryChooser;
using TFault = test::TFakeAlpacaServer::TFault;

class CoverCalibrator : public test::TObservatoryTest
{
protected:
    // The facade on the fake server's cover, connected directly; the
    // requests so far are dropped.
    void ConnectAscom(TGlobalCover& cover)
    {
        // The options must be filled before Connect, whose first argument makes it take the kind
        // of driver from them. A Protocol of 0 would give the simulator here and the server would
        // see no traffic.
        GlobalOptions.Cover.AscomName = ProgId("covercalibrator");
        GlobalOptions.Cover.Protocol = 1;
        server.SetValue("Connected", "true");
        ASSERT_TRUE(cover.Connect(true, true, false, false));
        server.ClearRequests();
    }
};

TEST_F(CoverCalibrator, SimulatedCoverMovesForSixSeconds)
{
    TGlobalCover cover;
    // The four arguments are, in order: use the kind from the options, connect directly, choose
    // anew, use the simulator.
    ASSERT_TRUE(cover.Connect(false, false, false, true));
    EXPECT_EQ(cover.CoverState(), CoverUnknown);
    EXPECT_EQ(cover.CalibratorState(), CalibratorReady);
    EXPECT_EQ(cover.DriverName(), "Orvetica.CoverCalibrator.Simulator");

    ASSERT_TRUE(cover.OpenCover());
    EXPECT_EQ(cover.CoverState(), CoverMoving);
    // The two steps pin the end of the move to the millisecond: still moving after 5999 ms, open
    // once exactly 6000 ms have passed.
    clock.AdvanceMs(5999);
    EXPECT_EQ(cover.CoverState(), CoverMoving);
    clock.AdvanceMs(1);
    EXPECT_EQ(cover.CoverState(), CoverOpen);

    ASSERT_TRUE(cover.CloseCover());
    clock.AdvanceMs(3000);
    EXPECT_EQ(cover.CoverState(), CoverMoving);
    // Halted after 3000 of 6000 ms the cover is neither open nor closed, so the state falls back
    // to unknown instead of the last end position.
    ASSERT_TRUE(cover.HaltCover());
    EXPECT_EQ(cover.CoverState(), CoverUnknown);

    EXPECT_TRUE(cover.SetCalibrator(0.7));
    double brightness = 0;
    ASSERT_TRUE(cover.GetBrightness(brightness));
    // Exact equality holds because the simulator gives back the fraction it was set to, with no
    // rounding to device steps.
    EXPECT_EQ(brightness, 0.7);
}

TEST_F(CoverCalibrator, SimulatedCoverThatNeverMovedIsNotMovingAtAnyTick)
{
    // The first moments of the tick count and its wrap are no different from
    // any other time.
    for (const uint32_t start : {0u, 3000u, 0xFFFFF000u}) {
        SCOPED_TRACE(start);
        // At ticks 0 and 3000 a start time left at zero would look like a move begun less than
        // 6000 ms ago. 0xFFFFF000 lies 4096 ms before the 32-bit wrap, so that move ends at tick
        // 1904; only an unsigned difference, 1904 - 0xFFFFF000 = 6000, gives the right elapsed
        // time.
        clock.SetMs(start);
        TGlobalCover cover;
        ASSERT_TRUE(cover.Connect(false, false, false, true));
        EXPECT_EQ(cover.CoverState(), CoverUnknown);
        ASSERT_TRUE(cover.CloseCover());
        clock.AdvanceMs(5999);
        EXPECT_EQ(cover.CoverState(), CoverMoving);
        clock.AdvanceMs(1);
        EXPECT_EQ(cover.CoverState(), CoverClosed);
        ASSERT_TRUE(cover.OpenCover());
        // No time passes between the two commands, so even a move halted at its very start loses
        // the known closed state.
        ASSERT_TRUE(cover.HaltCover());
        EXPECT_EQ(cover.CoverState(), CoverUnknown);
    }
}

TEST_F(CoverCalibrator, WithoutDriverReadsGiveDefaultsAndCommandsRaise)
{
    TGlobalCover cover;
    EXPECT_EQ(cover.CoverState(), CoverUnknown);
    EXPECT_EQ(cover.CalibratorState(), CoverUnknown);
    EXPECT_EQ(cover.DriverName(), "CoverCalibrator not connected");
    // SetCalibrator reports a missing driver by returning false, unlike the three cover commands
    // below, which raise.
    EXPECT_FALSE(cover.SetCalibrator(0.5));
    // The odd start value shows that GetBrightness writes -1.0 to its argument even when it
    // returns false.
    double brightness = 7;
    EXPECT_FALSE(cover.GetBrightness(brightness));
    EXPECT_EQ(brightness, -1.0);
    for (auto command : {&TGlobalCover::OpenCover, &TGlobalCover::CloseCover, &TGlobalCover::HaltCover}) {
        try {
            (cover.*command)();
            // ADD_FAILURE does not end the test, so the remaining commands are still tried.
            ADD_FAILURE() << "no exception";
        } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "Cover not connected");
        }
    }
}

TEST_F(CoverCalibrator, ConnectChoosesTheKindFromItsArguments)
{
    struct TCase
    {
        const char* Name;
        bool UseOptionsKind, ChooseAnew, Simulator;
        int32_t Protocol;
        std::string Stored;
        bool Made, Ascom;
    };
    // Protocol counts only when UseOptionsKind is set: 0 then gives the simulator and 3 the ASCOM
    // driver. The last row also has 0, but with the flag off the dot in the stored ProgID decides
    // for ASCOM. An explicit request for the simulator wins over a stored ProgID with a dot.
    const TCase cases[] = {
        {"nothing to go by", false, false, false, 1, "", false, false},
        {"no dot in the ProgID", false, false, false, 1, "Alpaca", false, false},
        {"options: simulator", true, false, false, 0, ProgId("covercalibrator"), true, false},
        {"options: ASCOM", true, false, false, 3, ProgId("covercalibrator"), true, true},
        {"simulator asked for", false, false, true, 1, ProgId("covercalibrator"), true, false},
        {"a ProgID with a dot", false, false, false, 0, ProgId("covercalibrator"), true, true},
    };
    server.SetValue("Connected", "true");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        GlobalOptions.Cover.Protocol = c.Protocol;
        GlobalOptions.Cover.AscomName = c.Stored;
        // A new facade for each row keeps the driver of the row before from being found connected
        // and kept.
        TGlobalCover cover;
        EXPECT_EQ(cover.Connect(c.UseOptionsKind, true, c.ChooseAnew, c.Simulator), c.Made);
        EXPECT_EQ(cover.HasDriver(), c.Made);
        EXPECT_EQ(cover.IsAscom(), c.Ascom);
    }
    EXPECT_TRUE(ui.Boxes.empty());
    // The cover keeps no night log.
    EXPECT_EQ(log.Text(), "");
}

TEST_F(CoverCalibrator, ChooseAnewOpensTheChooserWithNothingPreselected)
{
    InstallChooser(ProgId("covercalibrator"));
    // This ProgID has a dot and could be connected as it stands, so the chooser opens only because
    // of the third argument, even in a direct connect.
    GlobalOptions.Cover.AscomName = "Alpaca.covercalibrator.3@127.0.0.1:1";
    TGlobalCover cover;
    ASSERT_TRUE(cover.Connect(false, true, true, false));
    EXPECT_EQ(TObservatoryChooser::Calls, 1);
    EXPECT_EQ(TObservatoryChooser::AskedType, "CoverCalibrator");
    EXPECT_EQ(TObservatoryChooser::Preselected, "");
    EXPECT_EQ(GlobalOptions.Cover.AscomName, ProgId("covercalibrator"));
}

TEST_F(CoverCalibrator, FailedConnectShowsItsBoxOnlyWhenNotDirect)
{
    GlobalOptions.Cover.AscomName = ProgId("covercalibrator");
    InstallChooser(ProgId("covercalibrator"));
    // The ProgID is accepted, but the device fails when asked about its connection, which makes
    // both passes fail at the same point.
    server.SetFault("Connected", TFault::Http500);
    for (const bool direct : {true, false}) {
        ui.Boxes.clear();
        TGlobalCover cover;
        EXPECT_FALSE(cover.Connect(false, direct, false, false));
        EXPECT_FALSE(cover.HasDriver());
        if (direct) {
            EXPECT_TRUE(ui.Boxes.empty());
        } else {
            ASSERT_EQ(ui.Boxes.size(), 1u);
            EXPECT_EQ(ui.Boxes[0].Caption, "CoverCalibrator");
            EXPECT_EQ(ui.Boxes[0].Text, "ASCOM CoverCalibrator is not responding.");
        }
    }
    // A cancelled chooser beeps.
    InstallChooser("");
    TGlobalCover cover;
    EXPECT_FALSE(cover.Connect(false, false, true, false));
    // Beeps is not reset in this test, so a count of 1 also shows that the two failed connects
    // above were silent.
    EXPECT_EQ(ui.Beeps, 1);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(CoverCalibrator, CalibratorLevelIsRoundedFractionOfMaximum)
{
    TGlobalCover cover;
    ConnectAscom(cover);
    server.SetValue("MaxBrightness", "255");
    // The level is the fraction times MaxBrightness, held to the range 0 to 255: 1.7 gives 255,
    // and 0.1 gives 25.5, sent as 26. A fraction of zero or below switches the calibrator off
    // instead of sending level 0.
    const struct
    {
        double Brightness;
        const char* Request;
    } cases[] = {
        {0.5, "PUT calibratoron Brightness=128\n"}, // 127.5 to the even neighbour
        {0.0, "PUT calibratoroff\n"},
        {-0.2, "PUT calibratoroff\n"},
        {1.7, "PUT calibratoron Brightness=255\n"},
        {0.1, "PUT calibratoron Brightness=26\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Brightness);
        server.ClearRequests();
        EXPECT_TRUE(cover.SetCalibrator(c.Brightness));
        // The names passed to Log are left out of its text, so reading the maximum does not show
        // up in the expected requests.
        EXPECT_EQ(server.Log({"maxbrightness"}), c.Request);
    }
    server.SetValue("Brightness", "51");
    double brightness = 0;
    ASSERT_TRUE(cover.GetBrightness(brightness));
    // The way back divides by the same maximum: 51 / 255 = 0.2.
    EXPECT_DOUBLE_EQ(brightness, 0.2);
    server.SetFault("CalibratorOn", TFault::ErrorNumber);
    EXPECT_FALSE(cover.SetCalibrator(0.5));
    server.SetFault("Brightness", TFault::Malformed);
    EXPECT_FALSE(cover.GetBrightness(brightness));
    EXPECT_EQ(brightness, -1.0);
}

TEST_F(CoverCalibrator, NoCalibratorMeansNothingIsSent)
{
    TGlobalCover cover;
    ConnectAscom(cover);
    // A maximum of 0 and a maximum that cannot be read must end the same way: both calls fail and
    // no request but the one for the maximum goes out.
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable);
        server.SetValue("MaxBrightness", "0");
        server.SetFault("MaxBrightness", readable ? TFault::None : TFault::Http500);
        server.ClearRequests();
        EXPECT_FALSE(cover.SetCalibrator(0.5));
        double brightness = 7;
        EXPECT_FALSE(cover.GetBrightness(brightness));
        EXPECT_EQ(brightness, -1.0);
        EXPECT_EQ(server.Log({"maxbrightness"}), "");
    }
}

TEST_F(CoverCalibrator, AscomCoverCommandsAndUnguardedReads)
{
    TGlobalCover cover;
    ConnectAscom(cover);
    server.SetValue("CoverState", "3");
    server.SetValue("CalibratorState", "1");
    EXPECT_TRUE(cover.OpenCover());
    EXPECT_TRUE(cover.CloseCover());
    EXPECT_TRUE(cover.HaltCover());
    EXPECT_EQ(cover.CoverState(), CoverOpen);
    EXPECT_EQ(cover.CalibratorState(), 1);
    EXPECT_EQ(cover.DriverName(), ProgId("covercalibrator"));
    // The unfiltered log proves that each command and state read sends exactly one request, with
    // no connection check before it, and that DriverName sends none.
    EXPECT_EQ(server.Log(),
              "PUT opencover\nPUT closecover\nPUT haltcover\nGET coverstate\nGET calibratorstate\n");

    server.SetFault("OpenCover", TFault::Http500);
    EXPECT_FALSE(cover.OpenCover());
    server.SetFault("CoverState", TFault::Http500);
    server.SetFault("CalibratorState", TFault::ErrorNumber);
    // A failed command returns false, but a failed state read throws, so callers polling these
    // states must be ready for EAscomError.
    EXPECT_THROW(cover.CoverState(), EAscomError);
    EXPECT_THROW(cover.CalibratorState(), EAscomError);
    // A connect of a facade whose device stopped answering passes that on.
    server.SetFault("Connected", TFault::Http500);
    // A new facade would return false here. This one still holds a driver, and asking that driver
    // whether it is connected is what throws.
    EXPECT_THROW(cover.Connect(true, true, false, false), EAscomError);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(CoverCalibrator, ConnectReplacesADriverThatLostItsConnection)
{
    TGlobalCover cover;
    ConnectAscom(cover);
    server.SetValue("Connected", "false");
    GlobalOptions.Cover.Protocol = 0;
    ASSERT_TRUE(cover.Connect(true, true, false, false));
    EXPECT_FALSE(cover.IsAscom());
    // The order matters: the old driver is asked, answers false, and is told to disconnect before
    // the simulator takes its place. The simulator adds no requests.
    EXPECT_EQ(server.Log(), "GET connected\nPUT connected Connected=False\n");
}

} // namespace
} // namespace ov
