/*
 * Checks the angle arithmetic, the simulated and the ASCOM rotator drivers, and the facade that
 * holds one of them. The sky angle is the mechanical angle, negated when Reverse is set, plus
 * SkyOffset, brought into one turn. The tests set the mechanical side through the simulated
 * camera's FieldAngle or the fake Alpaca server's Position and read the sky side back.
 * RotatorFixture installs its own clock and user interface for the whole process and clears them
 * afterwards. What a driver did is judged by the angles, the server's request log and the captured
 * device log.
 */
#include "devices/TRotator.h"

#include "base/options/TOVOptions.h"
#include "core/devices/DeviceLogTestSupport.h"
#include "core/devices/FakeAlpacaServer.h"
#include "devices/AscomDriver.h"
#include "devices/TGlobalRotator.h"
#include "devices/TSimuCCD.h"
#include "platform/Clock.h"
#include "vcl/EOrvetica.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>

namespace ov {
namespace rotator_test {

using test::TFakeAlpacaServer;
using TFault = TFakeAlpacaServer::TFault;

// Prefix of a failure line. Ordinary lines carry just "ROTATOR  " before their text, so comparing
// whole lines also tells an error from a notice.
const std::string kRotatorError = "ROTATOR  ******************** ERROR ******************** ";

class RotatorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These settings are process-wide, so they are set up afresh and not inherited from an
        // earlier test. The one simulated camera holds the angle that the simulator rotator turns.
        ResetGlobalOptions();
        ResetSimuCCDs(1);
        vcl::SetUiServices(&ui);
        platform::SetClock(&clock);
        server.SetValue("Position", "30");
        server.SetValue("IsMoving", "false");
    }
    void TearDown() override
    {
        // Repeated here because a failed ASSERT leaves the test body early and would skip the
        // reset there. The clock and the user interface are members of this fixture, so the global
        // pointers to them must be cleared before it is destroyed.
        SetDeviceAlpacaTimeouts({});
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }
    std::string RotatorProgId() const { return server.ProgId(0, "rotator"); }
    // Returns void because ASSERT_TRUE needs a plain return. The requests of the connect itself
    // are cleared, so the server's log then holds just what the test's own calls send.
    void ConnectAscom(TAscomRotator& rotator)
    {
        ASSERT_TRUE(rotator.Connect(RotatorProgId(), true));
        server.ClearRequests();
    }
    std::vector<std::string> Lines() const { return log.Lines(); }

    TFakeAlpacaServer server;
    vcl::TRecordingUiServices ui;
    platform::TManualClock clock{100000};
    test::TDeviceLogCapture log;
};

TEST(RotatorAngles, Norm360BringsEveryAngleIntoOneTurn)
{
    // -1e-20 is the rounding case: adding 360 to it gives exactly 360.0 in a double, which must
    // still come out as 0. For 1e300, taking off 360 at a time would never change the value, so
    // the expected result comes from fmod, which is exact.
    const struct
    {
        double In;
        double Out;
    } cases[] = {{0.0, 0.0},    {360.0, 0.0},   {-10.0, 350.0}, {725.0, 5.0},
                 {-720.0, 0.0}, {359.5, 359.5}, {-1e-20, 0.0},  {1e300, std::fmod(1e300, 360.0)}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Norm360(c.In), c.Out) << c.In;
    // No endless loop on angles no turn can bring back.
    EXPECT_EQ(Norm360(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(Norm360(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST_F(RotatorFixture, SimulatorTranslatesBetweenTheMechanicalAndTheSkyAngle)
{
    TSimulatorRotator rotator;
    ASSERT_TRUE(rotator.Connect("", true));
    // Reversed with no offset, a mechanical 30 reads as -30, which is 330 in one turn.
    SimuCamera().FieldAngle = 30.0;
    rotator.Reverse = true;
    EXPECT_DOUBLE_EQ(rotator.Position(), 330.0);

    rotator.Reverse = false;
    // The offset is the wanted sky angle less the present one without offset: 100 - 30 = 70. The
    // device does not turn.
    rotator.SetSkyOffset(100.0);
    EXPECT_DOUBLE_EQ(rotator.SkyOffset, 70.0);
    EXPECT_DOUBLE_EQ(rotator.Position(), 100.0);
    rotator.MoveAbsolute(120.0);
    EXPECT_DOUBLE_EQ(SimuCamera().FieldAngle, 50.0);
    // The target goes back through the offset, 0 - 70 = -70, and is normalised to 290 before the
    // camera takes it.
    rotator.MoveAbsolute(0.0);
    EXPECT_DOUBLE_EQ(SimuCamera().FieldAngle, 290.0);

    // Reversed, a turn of the device by +10 takes 10 off the sky angle.
    rotator.Reverse = true;
    // The mechanical angle is 290 and the offset 70, so the sky angle is -290 + 70 = -220, or 140.
    // After the move it is -300 + 70 = -230, or 130.
    const double before = rotator.Position();
    rotator.Move(10.0);
    EXPECT_DOUBLE_EQ(SimuCamera().FieldAngle, 300.0);
    EXPECT_DOUBLE_EQ(rotator.Position(), Norm360(before - 10.0));

    // A software sync keeps the unnormalised difference.
    rotator.Reverse = false;
    SimuCamera().FieldAngle = 350.0;
    rotator.SetSkyOffset(10.0);
    // 10 - 350 = -340 is kept as it is; Position() normalises the sum, 350 - 340 = 10.
    EXPECT_DOUBLE_EQ(rotator.SkyOffset, -340.0);
    EXPECT_DOUBLE_EQ(rotator.Position(), 10.0);

    // A device sync: the device takes the angle and the offset goes.
    rotator.Reverse = true;
    rotator.Sync(40.0);
    // Reversed, the sky angle 40 is the mechanical angle -40, which is 320.
    EXPECT_DOUBLE_EQ(SimuCamera().FieldAngle, 320.0);
    EXPECT_DOUBLE_EQ(rotator.SkyOffset, 0.0);
    EXPECT_DOUBLE_EQ(rotator.Position(), 40.0);
    EXPECT_DOUBLE_EQ(rotator.LastMechanical, 320.0);
}

// WithParamInterface adds the tick parameter to the existing fixture; TestWithParam would bring in
// a second Test base.
class RotatorSimulatorFromTick : public RotatorFixture, public ::testing::WithParamInterface<uint32_t>
{
};

TEST_P(RotatorSimulatorFromTick, MovesFor3SecondsAndNeverBeforeTheFirstMove)
{
    clock.SetMs(GetParam());
    TSimulatorRotator rotator;
    ASSERT_TRUE(rotator.Connect("", true));
    // Starting at tick 0, a last-move time of 0 taken for a real move would report moving here and
    // 1000 ms later.
    EXPECT_FALSE(rotator.IsMoving());
    clock.AdvanceMs(1000);
    EXPECT_FALSE(rotator.IsMoving());
    rotator.Move(5.0);
    EXPECT_TRUE(rotator.IsMoving());
    // The move lasts while less than 3000 ms have passed: still moving at 2999, at rest at 3000.
    // In the run near the wrap, the move starts 501 ms before the 32-bit count returns to 0, so
    // the elapsed time has to be right across it.
    clock.AdvanceMs(2999);
    EXPECT_TRUE(rotator.IsMoving());
    clock.AdvanceMs(1);
    EXPECT_FALSE(rotator.IsMoving());
    rotator.MoveAbsolute(10.0);
    EXPECT_TRUE(rotator.IsMoving());
    // A new connect forgets the last move.
    ASSERT_TRUE(rotator.Connect("", true));
    EXPECT_FALSE(rotator.IsMoving());
}

// Far from the wrap, from a fresh clock at 0 and just before the wrap of the
// 32-bit tick count.
INSTANTIATE_TEST_SUITE_P(Ticks, RotatorSimulatorFromTick,
                         ::testing::Values(100000u, 0u, 0xFFFFFFFFu - 1500u));

TEST_F(RotatorFixture, AscomSendsMechanicalTargetsAndReadsAtSinglePrecision)
{
    TAscomRotator rotator;
    ConnectAscom(rotator);
    server.SetValue("Position", "30.123456789");
    const double sky = rotator.Position();
    // Compared exactly, since the value rounded to float and widened again differs from the double
    // 30.123456789.
    EXPECT_EQ(rotator.LastMechanical, static_cast<double>(static_cast<float>(30.123456789)));
    EXPECT_DOUBLE_EQ(sky, rotator.LastMechanical);

    server.SetValue("Position", "30");
    rotator.SetSkyOffset(100.0);
    EXPECT_DOUBLE_EQ(rotator.SkyOffset, 70.0);
    // Drops the position read made by the software sync, so the log below starts with the first
    // move.
    server.ClearRequests();
    rotator.MoveAbsolute(120.0);
    rotator.MoveAbsolute(170.1);
    rotator.Reverse = true;
    // A relative move goes out as given: neither Reverse nor the offset changes the 10.
    rotator.Move(10.0);
    rotator.Sync(40.0);
    EXPECT_DOUBLE_EQ(rotator.SkyOffset, 0.0);
    // The target 170.1 - 70 is narrowed to float before it is sent. The expected text takes the
    // same conversion, so its digits match those in the request.
    const std::string single = AlpacaNumber(static_cast<double>(static_cast<float>(170.1 - 70.0)));
    // Reversed, the sync to 40 is sent as 320. The closing GET is the sync reading the angle back;
    // the moves do not read it.
    EXPECT_EQ(server.Log(), "PUT moveabsolute Position=50\nPUT moveabsolute Position=" + single +
                                "\nPUT move Position=10\nPUT sync Position=320\nGET position\n");
    EXPECT_TRUE(Lines().empty());
}

TEST_F(RotatorFixture, AscomFailuresAreLoggedAndAFailedReadKeepsTheLastAngle)
{
    TAscomRotator rotator;
    ConnectAscom(rotator);
    rotator.SkyOffset = 10.0;
    EXPECT_DOUBLE_EQ(rotator.Position(), 40.0);
    EXPECT_FALSE(rotator.PositionUnknown);
    // IsMoving and Sync fail too but have no line in the expected list. The second position line
    // there comes from the read that follows the failed sync.
    for (const char* member : {"Position", "MoveAbsolute", "Move", "IsMoving", "Sync"})
        server.SetFault(member, TFault::ErrorNumber);
    // The angle kept is flagged as no reading.
    EXPECT_DOUBLE_EQ(rotator.Position(), 40.0);
    EXPECT_TRUE(rotator.PositionUnknown);
    EXPECT_DOUBLE_EQ(rotator.LastMechanical, 30.0);
    rotator.MoveAbsolute(5.0);
    rotator.Move(5.0);
    EXPECT_FALSE(rotator.IsMoving());
    // A failed device sync is ignored, and its offset still goes.
    clock.AdvanceMs(20000);
    rotator.Sync(50.0);
    EXPECT_DOUBLE_EQ(rotator.SkyOffset, 0.0);
    server.SetFault("Connected", TFault::Http500);
    rotator.Disconnect();
    EXPECT_EQ(rotator.Ascom, nullptr);
    const std::vector<std::string> expected = {
        kRotatorError + "ASCOM exception while reading position",
        kRotatorError + "ASCOM exception when calling MoveAbsolute()",
        kRotatorError + "ASCOM exception when calling Move()",
        kRotatorError + "ASCOM exception while reading position",
        kRotatorError + "ASCOM exception during disconnection",
    };
    EXPECT_EQ(Lines(), expected);
}

// Every command that reads the angle back (a read, a software sync, a device
// sync) flags an angle the rotator did not tell, after a good read as well:
// the angle it keeps is no reading. One the rotator told clears the flag.
TEST_F(RotatorFixture, AscomCommandsThatReadTheAngleBackFlagOneNotTold)
{
    const struct
    {
        const char* Name;
        std::function<void(TAscomRotator&)> Command;
    } commands[] = {
        {"position", [](TAscomRotator& rotator) { rotator.Position(); }},
        {"software sync", [](TAscomRotator& rotator) { rotator.SetSkyOffset(100.0); }},
        {"device sync", [](TAscomRotator& rotator) { rotator.Sync(100.0); }},
    };
    for (const auto& command : commands) {
        for (const TFault fault : {TFault::None, TFault::ErrorNumber, TFault::DeviceError, TFault::Http500}) {
            const std::string name =
                std::string(command.Name) + " " + std::to_string(static_cast<int>(fault));
            // The server is shared by all twelve combinations, so the fault of the last one must
            // go before the first good read.
            server.SetFault("Position", TFault::None);
            TAscomRotator rotator;
            ConnectAscom(rotator);
            rotator.Position();
            ASSERT_FALSE(rotator.PositionUnknown) << name;
            server.SetFault("Position", fault);
            command.Command(rotator);
            EXPECT_EQ(rotator.PositionUnknown, fault != TFault::None) << name;
            // Holds without a fault as well: the fake server goes on reporting 30 after a sync to
            // 100.
            EXPECT_DOUBLE_EQ(rotator.LastMechanical, 30.0) << name;
        }
    }
}

TEST_F(RotatorFixture, AscomConnectFailuresAreLogged)
{
    const struct
    {
        std::string ProgId;
        bool FailConnected;
        const char* Error;
    } cases[] = {
        {"", false, "ASCOM driver not found."},
        {server.ProgId(0, "focuser"), false, "ASCOM rotator not found."},
        {RotatorProgId(), true, "ASCOM Rotator is not responding."},
    };
    for (const auto& c : cases) {
        // Set anew for each case, as the fault stays on the server until it is changed.
        server.SetFault("Connected", c.FailConnected ? TFault::ErrorNumber : TFault::None);
        TAscomRotator rotator;
        EXPECT_FALSE(rotator.Connect(c.ProgId, true));
        EXPECT_EQ(rotator.ErrorText, c.Error);
        EXPECT_EQ(Lines().back(), kRotatorError + c.Error);
    }
}

// The installed time-outs reach the driver object of a connect, so a silent
// device fails a read after the shortened member time-out; a connect after
// they were put back has the program's own.
TEST_F(RotatorFixture, AscomConnectMakesTheDriverObjectWithTheInstalledTimeouts)
{
    TAlpacaTimeouts shortened;
    // Short enough to tell from the program's own, long enough that the
    // connect's own calls on a busy machine still answer within them.
    shortened.ConnectMs = 2500;
    shortened.MemberMs = 2000;
    shortened.LongMs = 3000;
    SetDeviceAlpacaTimeouts(shortened);
    TAscomRotator rotator;
    ConnectAscom(rotator);
    // Put back before the read, which shows that the connected driver object keeps the values it
    // was made with.
    SetDeviceAlpacaTimeouts({});
    EXPECT_EQ(rotator.Ascom->Timeouts().ConnectMs, 2500);
    EXPECT_EQ(rotator.Ascom->Timeouts().MemberMs, 2000);
    EXPECT_EQ(rotator.Ascom->Timeouts().LongMs, 3000);
    // Silent past the usual 10 s time-out: a read that kept it would last
    // those 10 s, twice the bound; the installed 2 s end it 3 s inside it.
    server.StallMs = 20000;
    server.SetFault("Position", TFault::Stall);
    const auto start = std::chrono::steady_clock::now();
    rotator.Position();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(TAlpacaTimeouts().MemberMs / 2));
    // One stalled request means that the timed-out read was not tried again.
    ASSERT_EQ(server.Stalls().size(), 1u);
    EXPECT_FALSE(server.Stalls()[0].Answered());
    EXPECT_EQ(Lines(), std::vector<std::string>{kRotatorError + "ASCOM exception while reading position"});

    server.SetFault("Position", TFault::None);
    TAscomRotator later;
    ConnectAscom(later);
    EXPECT_EQ(later.Ascom->Timeouts().MemberMs, TAlpacaTimeouts().MemberMs);
    EXPECT_EQ(later.Ascom->Timeouts().ConnectMs, TAlpacaTimeouts().ConnectMs);
    EXPECT_EQ(later.Ascom->Timeouts().LongMs, TAlpacaTimeouts().LongMs);
}

TEST_F(RotatorFixture, FactoryMakesTheDriverOfAKind)
{
    // The temporary owner lives until the end of the statement, so the pointer is still valid when
    // it is compared with null.
    EXPECT_NE(dynamic_cast<TSimulatorRotator*>(MakeRotator(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<TAscomRotator*>(MakeRotator(1).get()), nullptr);
    EXPECT_EQ(MakeRotator(2), nullptr);
}

TEST_F(RotatorFixture, FacadeWithoutADriverRaisesForMovesAndSyncs)
{
    TGlobalRotator rotator;
    // Without a driver the queries answer 0 or false, and setting the direction or opening the
    // dialog does nothing; none of them raises.
    EXPECT_DOUBLE_EQ(rotator.GetPosition(), 0.0);
    EXPECT_FALSE(rotator.IsMoving());
    EXPECT_FALSE(rotator.IsAscom());
    rotator.SetReverse(true);
    rotator.SetupDialog();
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { rotator.GotoAbsolute(1.0); }, [&] { rotator.GotoRelative(1.0); },
             [&] { rotator.SetSkyOffset(1.0); }, [&] { rotator.Sync(1.0); }}) {
        try {
            call();
            // ADD_FAILURE records the failure without throwing, so the handler does not see it and
            // the remaining calls are still tried.
            ADD_FAILURE() << "no exception";
        } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "Rotator not connected");
        }
    }
    EXPECT_TRUE(Lines().empty());
}

TEST_F(RotatorFixture, FacadeConnectTakesTheDirectionAndLogsItsMoves)
{
    // Set before Connect, which hands the direction to the new driver; the 330 read below for a
    // camera angle of 30 shows it.
    GlobalOptions.Rotator.ReverseMovement = true;
    TGlobalRotator rotator;
    ASSERT_TRUE(rotator.Connect(0, true, false));
    SimuCamera().FieldAngle = 30.0;
    EXPECT_DOUBLE_EQ(rotator.GetPosition(), 330.0);
    rotator.SetSkyOffset(100.0);
    // Connected already: true with another kind, and the offset stays.
    EXPECT_TRUE(rotator.Connect(1, true, false));
    EXPECT_DOUBLE_EQ(rotator.GetPosition(), 100.0);
    rotator.GotoAbsolute(123.456);
    rotator.GotoRelative(-10.25);
    EXPECT_TRUE(rotator.IsMoving());

    // A software sync goes with the driver.
    rotator.Disconnect();
    GlobalOptions.Rotator.ReverseMovement = false;
    ASSERT_TRUE(rotator.Connect(0, true, false));
    // Equal to the bare camera angle, so neither the old offset nor the old direction reached the
    // new driver.
    EXPECT_DOUBLE_EQ(rotator.GetPosition(), SimuCamera().FieldAngle.load());
    // The syncs and the second Connect leave no line. The absolute target 123.456 is logged
    // rounded, as 123.5.
    const std::vector<std::string> expected = {
        "ROTATOR  Connected: Simulator", "ROTATOR  Goto Absolute: 123.5", "ROTATOR  Goto Relative: -10.25",
        "ROTATOR  Disconnected",         "ROTATOR  Connected: Simulator",
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(RotatorFixture, FacadeAscomConnectStoresTheProgIdAndAFailureShowsTheBox)
{
    GlobalOptions.Rotator.AscomName = RotatorProgId();
    {
        TGlobalRotator rotator;
        ASSERT_TRUE(rotator.Connect(1, true, false));
        EXPECT_TRUE(rotator.IsAscom());
        EXPECT_EQ(Lines().back(), "ROTATOR  Connected: " + RotatorProgId());
    }
    // The facade went out of scope while connected, and its destructor disconnected the driver and
    // logged it.
    EXPECT_EQ(Lines().back(), "ROTATOR  Disconnected");
    server.SetFault("Connected", TFault::ErrorNumber);
    TGlobalRotator rotator;
    EXPECT_FALSE(rotator.Connect(1, true, false));
    // ASSERT, because the next lines index the first box.
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Rotator");
    EXPECT_EQ(ui.Boxes[0].Text, "ASCOM Rotator is not responding.");
    EXPECT_FALSE(rotator.HasDriver());
    const std::vector<std::string> lines = Lines();
    // The driver logs its error first; then the facade drops the driver and logs the
    // disconnection, although the connect never succeeded.
    EXPECT_EQ(lines[lines.size() - 2], kRotatorError + "ASCOM Rotator is not responding.");
    EXPECT_EQ(lines.back(), "ROTATOR  Disconnected");
}

} // namespace rotator_test
} // namespace ov
