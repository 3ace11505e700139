#include "devices/TFocuser.h"
#include "core/devices/ScriptedAscomChooser.h"

#include "base/options/TOVOptions.h"
#include "core/devices/DeviceLogTestSupport.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/support/FakeTelescopeWindow.h"
#include "devices/AscomChooser.h"
#include "devices/AscomDriver.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TSimuCCD.h"
#include "platform/Clock.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ov {
namespace focuser_test {

using test::TFakeAlpacaServer;
using TFault = TFakeAlpacaServer::TFault;

using TFocuserChooser = test::TScriptedChooser;

// A mount of the LX200 family, or of another family, as the telescope
// window reports it; records the focuser codes it is handed.
struct TLX200Window : test::TFakeTelescopeWindow
{
    bool IsLX200Protocol() override { return LX200; }
    void FocuserMotion(int32_t code) override { Codes.push_back(code); }
    bool LX200 = true;
    std::vector<int32_t> Codes;
};

class FocuserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        ResetSimuCCDs(1);
        vcl::SetUiServices(&ui);
        platform::SetClock(&clock);
        TFocuserChooser::Answer.clear();
        TFocuserChooser::Calls = 0;
        server.SetValue("MaxStep", "50000");
        server.SetValue("Absolute", "true");
        server.SetValue("Position", "5000");
        server.SetValue("IsMoving", "false");
        server.SetValue("Temperature", "12.0");
        server.SetValue("TempCompAvailable", "true");
        server.SetValue("TempComp", "false");
    }
    void TearDown() override
    {
        vcl::TFormFactory<IAscomChooser>::Install(nullptr);
        ReleaseAscomChooser();
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }
    void InstallChooser(const std::string& answer)
    {
        TFocuserChooser::Answer = answer;
        vcl::TFormFactory<IAscomChooser>::Install([] { return std::make_unique<TFocuserChooser>(); });
    }
    std::string FocuserProgId() const { return server.ProgId(0, "focuser"); }
    // Connects Focuser straight to the fake device; the requests so far are
    // dropped.
    void ConnectAscom(TAscomFocuser& focuser)
    {
        ASSERT_TRUE(focuser.Connect(FocuserProgId(), true));
        server.ClearRequests();
    }
    std::vector<std::string> Lines() const { return log.Lines(); }

    TFakeAlpacaServer server;
    vcl::TRecordingUiServices ui;
    platform::TManualClock clock{100000};
    test::TDeviceLogCapture log;
};

// --- Simulator ---

class FocuserSimulatorFromTick : public FocuserFixture, public ::testing::WithParamInterface<uint32_t>
{
};

TEST_P(FocuserSimulatorFromTick, AMoveTakes2Point4MsAStepAndBlursBothSkies)
{
    clock.SetMs(GetParam());
    TSimulatorFocuser focuser;
    ASSERT_TRUE(focuser.Connect("x", true));
    EXPECT_EQ(focuser.MaxStep, 20000);
    EXPECT_FALSE(focuser.IsMoving());
    EXPECT_EQ(focuser.ReadPosition(), 10000);
    EXPECT_DOUBLE_EQ(SimuCamera().FocusFactor, 1.0);

    focuser.MoveAbsolute(12000);
    EXPECT_TRUE(focuser.IsMoving());
    clock.AdvanceMs(1200);
    EXPECT_EQ(focuser.ReadPosition(), 10500);
    EXPECT_NEAR(SimuCamera().FocusFactor, 0.5687, 1e-4);
    EXPECT_NEAR(SimuGuider().FocusFactor, 0.5687, 1e-4);
    EXPECT_EQ(focuser.LastPosition(), 10500);
    clock.AdvanceMs(3599);
    EXPECT_TRUE(focuser.IsMoving());
    clock.AdvanceMs(1);
    EXPECT_FALSE(focuser.IsMoving());
    EXPECT_EQ(focuser.ReadPosition(), 12000);
}

// Far from the wrap, from a fresh clock at 0, and a move that spans the wrap
// of the 32-bit tick count.
INSTANTIATE_TEST_SUITE_P(Ticks, FocuserSimulatorFromTick,
                         ::testing::Values(100000u, 0u, 0xFFFFFFFFu - 2000u));

TEST_F(FocuserFixture, SimulatorFocusFactorFallsToZero3800StepsAway)
{
    const struct
    {
        int32_t Position;
        double Factor;
    } cases[] = {{10000, 1.0}, {11900, 0.0625}, {8100, 0.0625}, {13800, 0.0}, {20000, 0.0}, {6200, 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TSimulatorFocuser::FocusFactorAt(c.Position), c.Factor) << c.Position;
}

TEST_F(FocuserFixture, SimulatorMovesDownClampsAndRestartsRelativeMovesFromTheTarget)
{
    TSimulatorFocuser focuser;
    ASSERT_TRUE(focuser.Connect("", true));
    focuser.MoveAbsolute(9000);
    clock.AdvanceMs(1200);
    EXPECT_EQ(focuser.ReadPosition(), 9500);

    // A relative move during a move goes on from the running move's target.
    focuser.MoveRelative(100);
    EXPECT_EQ(focuser.Target, 9100);
    EXPECT_TRUE(focuser.Upward);
    clock.AdvanceMs(240);
    EXPECT_FALSE(focuser.IsMoving());
    EXPECT_EQ(focuser.ReadPosition(), 9100);

    focuser.MoveAbsolute(-5);
    EXPECT_EQ(focuser.Target, 0);
    focuser.MoveAbsolute(25000);
    EXPECT_EQ(focuser.Target, 20000);
    // A move to where it already goes changes nothing.
    clock.AdvanceMs(100000);
    focuser.MoveAbsolute(20000);
    EXPECT_FALSE(focuser.IsMoving());
}

TEST_F(FocuserFixture, SimulatorDisconnectSharpensBothSkiesAndTemperatureJitters)
{
    GlobalOptions.Debug.FocuserTemperature = 7.5;
    TSimulatorFocuser focuser;
    ASSERT_TRUE(focuser.Connect("", true));
    focuser.MoveAbsolute(13000);
    clock.AdvanceMs(10000);
    focuser.ReadPosition();
    EXPECT_LT(SimuCamera().FocusFactor, 0.1);
    focuser.Disconnect();
    EXPECT_DOUBLE_EQ(SimuCamera().FocusFactor, 1.0);
    EXPECT_DOUBLE_EQ(SimuGuider().FocusFactor, 1.0);
    for (int32_t i = 0; i < 20; ++i) {
        const double t = focuser.Temperature();
        EXPECT_GE(t, 7.5);
        EXPECT_LE(t, 7.59 + 1e-9);
        EXPECT_NEAR(std::round((t - 7.5) * 100.0), (t - 7.5) * 100.0, 1e-9);
    }
}

// --- ASCOM ---

TEST_F(FocuserFixture, AscomConnectReadsMaxStepInTheConnectStepThenAbsolute)
{
    TAscomFocuser focuser;
    const uint32_t before = clock.Ms();
    ASSERT_TRUE(focuser.Connect(FocuserProgId(), true));
    EXPECT_EQ(server.Log(), "PUT connected Connected=True\nGET maxstep\nGET absolute\n");
    EXPECT_EQ(clock.Ms() - before, 40u);
    EXPECT_EQ(focuser.MaxStep, 50000);
    EXPECT_TRUE(focuser.Absolute);
    EXPECT_EQ(focuser.SoftwarePosition, 10000);
    EXPECT_EQ(focuser.ProgId, FocuserProgId());
    EXPECT_EQ(focuser.Name(), FocuserProgId());
    EXPECT_EQ(TFocuserChooser::Calls, 0);
}

TEST_F(FocuserFixture, AscomConnectAsksTheChooserUnlessDirectWithAStoredProgId)
{
    InstallChooser(FocuserProgId());
    {
        TAscomFocuser focuser;
        ASSERT_TRUE(focuser.Connect(FocuserProgId(), false));
        EXPECT_EQ(TFocuserChooser::Preselected, FocuserProgId());
        EXPECT_EQ(TFocuserChooser::AskedType, "Focuser");
    }
    {
        TAscomFocuser focuser;
        ASSERT_TRUE(focuser.Connect("abc", true));
        EXPECT_EQ(TFocuserChooser::Preselected, "");
        EXPECT_EQ(focuser.ProgId, FocuserProgId());
    }
    EXPECT_EQ(TFocuserChooser::Calls, 2);
}

TEST_F(FocuserFixture, AscomConnectFailuresNameTheirStepAndAreLogged)
{
    const std::string telescope = server.ProgId(0, "telescope");
    const struct
    {
        std::string ProgId;
        bool Direct;
        bool Chooser;
        const char* Faulty;
        std::string Error;
    } cases[] = {
        {"", false, false, nullptr, "ASCOM driver not found."},
        {"ASCOM.Nothing.Focuser", true, false, nullptr, "ASCOM focuser not found."},
        {telescope, true, false, nullptr, "ASCOM focuser not found."},
        {FocuserProgId(), true, false, "Connected", "ASCOM Focuser is not responding."},
        {FocuserProgId(), true, false, "MaxStep", "ASCOM Focuser is not responding."},
        // How it moves unknown: not connected (no error that stops a script).
        {FocuserProgId(), true, false, "Absolute", "ASCOM Focuser is not responding."},
        {"", false, true, nullptr, ""},
    };
    for (const auto& c : cases) {
        if (c.Chooser) InstallChooser("");
        if (c.Faulty) server.SetFault(c.Faulty, TFault::ErrorNumber);
        TAscomFocuser focuser;
        focuser.LogPrefix = "(2) ";
        EXPECT_FALSE(focuser.Connect(c.ProgId, c.Direct)) << c.Error;
        EXPECT_EQ(focuser.ErrorText, c.Error);
        EXPECT_EQ(focuser.Ascom, nullptr);
        if (!c.Error.empty()) {
            EXPECT_EQ(Lines().back(),
                      "FOCUSER  ******************** ERROR ******************** (2) " + c.Error);
            clock.AdvanceMs(20000);
        }
        if (c.Faulty) server.SetFault(c.Faulty, TFault::None);
    }
}

TEST_F(FocuserFixture, AscomAbsoluteMovesClampToTheRange)
{
    TAscomFocuser focuser;
    ConnectAscom(focuser);
    const struct
    {
        int32_t Asked;
        const char* Sent;
    } cases[] = {{-5, "0"}, {60000, "50000"}, {12345, "12345"}};
    for (const auto& c : cases) {
        server.ClearRequests();
        focuser.MoveAbsolute(c.Asked);
        EXPECT_EQ(server.Log(), std::string("PUT move Position=") + c.Sent + "\n");
        EXPECT_EQ(focuser.LastPosition(), std::stoi(c.Sent));
    }
    EXPECT_EQ(focuser.ReadPosition(), 5000);
    EXPECT_EQ(focuser.LastPosition(), 5000);
}

TEST_F(FocuserFixture, AscomRelativeFocuserCountsFrom10000)
{
    server.SetValue("Absolute", "false");
    TAscomFocuser focuser;
    ConnectAscom(focuser);
    EXPECT_EQ(focuser.ReadPosition(), 10000);
    focuser.MoveAbsolute(10250);
    focuser.MoveRelative(-50);
    EXPECT_EQ(server.Log(), "PUT move Position=250\nPUT move Position=-50\n");
    EXPECT_EQ(focuser.ReadPosition(), 10200);
    EXPECT_EQ(focuser.LastPosition(), 10200);
}

TEST_F(FocuserFixture, AscomMoveAndPositionFailuresAreLoggedAndKeepThePosition)
{
    TAscomFocuser focuser;
    ConnectAscom(focuser);
    focuser.MoveAbsolute(7000);
    server.SetFault("Move", TFault::Http500);
    focuser.MoveAbsolute(8000);
    EXPECT_EQ(focuser.LastPosition(), 7000);
    EXPECT_FALSE(focuser.PositionUnknown);
    server.SetFault("Position", TFault::ErrorNumber);
    // The failed read is flagged; what it answers is the last position
    // known, never a position of 0 the focuser is not at.
    EXPECT_EQ(focuser.ReadPosition(), 7000);
    EXPECT_TRUE(focuser.PositionUnknown);
    EXPECT_EQ(focuser.LastPosition(), 7000);
    server.SetFault("IsMoving", TFault::ErrorNumber);
    server.SetFault("Temperature", TFault::Malformed);
    // Not known to have stopped: a wait goes on until its own time-out.
    EXPECT_TRUE(focuser.IsMoving());
    EXPECT_TRUE(focuser.MovingUnknown);
    EXPECT_DOUBLE_EQ(focuser.Temperature(), 99.0);
    const std::vector<std::string> expected = {
        "FOCUSER  ******************** ERROR ******************** ASCOM exception when calling Move()",
        "FOCUSER  ASCOM exception while reading position"};
    EXPECT_EQ(Lines(), expected);
}

TEST_F(FocuserFixture, ARelativeMoveWhosePositionReadFailsMovesNothingAndFails)
{
    TAscomFocuser focuser;
    ConnectAscom(focuser);
    for (const TFault fault : {TFault::WrongType, TFault::ErrorNumber, TFault::Http500}) {
        server.SetFault("Position", fault);
        server.ClearRequests();
        EXPECT_THROW(focuser.MoveRelative(-500), EOrvetica);
        EXPECT_EQ(server.Log(), "GET position\n") << "no move from a guessed 0";
    }
    server.SetFault("Position", TFault::None);
    server.ClearRequests();
    focuser.MoveRelative(-500);
    EXPECT_EQ(server.Log(), "GET position\nPUT move Position=4500\n");
}

// A relative move's target is worked out in 64 bits and clamped to
// 0..MaxStep as an absolute move is: a sum past the 32-bit range neither
// wraps round to the far end nor stops the caller; it moves to the end.
TEST_F(FocuserFixture, ARelativeMoveIsWorkedOutIn64BitsAndClampedToTheRange)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const struct
    {
        const char* MaxStep;
        const char* Position;
        int32_t Steps;
        const char* Sent;
    } cases[] = {
        {"2147483647", "2147483600", 300, "2147483647"},
        {"2147483647", "2147483600", kMax, "2147483647"},
        {"2147483647", "2147483600", 47, "2147483647"},
        {"2147483647", "2147483600", -300, "2147483300"},
        {"2147483647", "1", kMax - 1, "2147483647"},
        {"2147483647", "0", -1, "0"},
        {"2147483647", "0", kMin, "0"},
        {"2147483647", "100", -100, "0"},
        {"50000", "49900", 100, "50000"},
        {"50000", "49900", 101, "50000"},
        {"50000", "49980", 38, "50000"},
        {"50000", "100", -100, "0"},
        {"50000", "100", -101, "0"},
        {"50000", "2147483647", -1, "50000"},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.MaxStep) + " " + c.Position + " " + std::to_string(c.Steps);
        server.SetValue("MaxStep", c.MaxStep);
        server.SetValue("Position", c.Position);
        TAscomFocuser focuser;
        ConnectAscom(focuser);
        EXPECT_NO_THROW(focuser.MoveRelative(c.Steps)) << name;
        EXPECT_EQ(server.Log(), std::string("GET position\nPUT move Position=") + c.Sent + "\n") << name;
        EXPECT_EQ(focuser.LastPosition(), std::stoi(c.Sent)) << name;
    }
    EXPECT_TRUE(Lines().empty());
}

// The simulator clamps a relative move to 0..20000; a focuser that only
// moves relatively to what a 32-bit position and step can hold.
TEST_F(FocuserFixture, RelativeMovesOfTheSimulatorAndOfARelativeFocuserAreClamped)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const struct
    {
        int32_t Steps;
        int32_t Target;
    } simulated[] = {{10001, 20000}, {kMax, 20000}, {-10001, 0}, {kMin, 0}, {10000, 20000}, {-10000, 0}};
    for (const auto& c : simulated) {
        TSimulatorFocuser simulator;
        ASSERT_TRUE(simulator.Connect("", true));
        EXPECT_NO_THROW(simulator.MoveRelative(c.Steps)) << c.Steps;
        EXPECT_EQ(simulator.Target, c.Target) << c.Steps;
    }

    server.SetValue("Absolute", "false");
    TAscomFocuser relative;
    ConnectAscom(relative);
    // From 10000: up to the top of the 32-bit range, then no further.
    relative.MoveRelative(kMax);
    relative.MoveRelative(1);
    EXPECT_EQ(relative.ReadPosition(), kMax);
    // From there a target below 0 is a step no 32-bit Move holds: the
    // largest one goes.
    relative.MoveAbsolute(-2);
    EXPECT_EQ(relative.ReadPosition(), -1);
    relative.MoveRelative(kMin);
    EXPECT_EQ(relative.ReadPosition(), kMin);
    EXPECT_EQ(server.Log(), "PUT move Position=2147473647\nPUT move Position=0\n"
                            "PUT move Position=-2147483648\nPUT move Position=-2147483647\n");
}

// An absolute focuser's MaxStep below 1 leaves no range to move in: every
// move would go to 0, against the end stop. The connect is refused with a
// message that says so, and the device hears Connected=False; MaxStep 1 is a
// range. A relative focuser moves by differences and never by the range:
// whatever its MaxStep, it connects and moves.
TEST_F(FocuserFixture, AnAbsoluteFocuserWithAMaxStepBelowOneIsRefusedAtConnect)
{
    const struct
    {
        const char* MaxStep;
        bool Absolute;
        const char* Error; // null: connected
        const char* Moves; // what a move to 26000, then one of +500, sends
    } cases[] = {
        {"0", true, "ASCOM Focuser reports MaxStep 0: no range to move in.", nullptr},
        {"-1", true, "ASCOM Focuser reports MaxStep -1: no range to move in.", nullptr},
        {"-2147483648", true, "ASCOM Focuser reports MaxStep -2147483648: no range to move in.", nullptr},
        {"1", true, nullptr, "PUT move Position=1\nGET position\nPUT move Position=1\n"},
        {"0", false, nullptr, "PUT move Position=16000\nPUT move Position=500\n"},
        {"-1", false, nullptr, "PUT move Position=16000\nPUT move Position=500\n"},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.MaxStep) + (c.Absolute ? " absolute" : " relative");
        server.SetValue("MaxStep", c.MaxStep);
        server.SetValue("Absolute", c.Absolute ? "true" : "false");
        server.SetValue("Position", "1");
        server.ClearRequests();
        TAscomFocuser focuser;
        focuser.LogPrefix = "(2) ";
        if (c.Error == nullptr) {
            EXPECT_TRUE(focuser.Connect(FocuserProgId(), true)) << name;
            EXPECT_EQ(focuser.Absolute, c.Absolute) << name;
            server.ClearRequests();
            focuser.MoveAbsolute(26000);
            focuser.MoveRelative(500);
            EXPECT_EQ(server.Log(), c.Moves) << name;
            if (!c.Absolute) {
                EXPECT_EQ(focuser.ReadPosition(), 26500) << name;
            }
            EXPECT_EQ(server.Log().find("connected"), std::string::npos) << name;
            continue;
        }
        ASSERT_FALSE(focuser.Connect(FocuserProgId(), true)) << name;
        EXPECT_EQ(focuser.ErrorText, c.Error);
        EXPECT_EQ(focuser.Ascom, nullptr);
        EXPECT_EQ(server.Log(),
                  "PUT connected Connected=True\nGET maxstep\nGET absolute\nPUT connected Connected=False\n");
        const std::vector<std::string> lines = Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(),
                  std::string("FOCUSER  ******************** ERROR ******************** (2) ") + c.Error);
        clock.AdvanceMs(20000);
    }
    // The window's connect shows it in the focuser's box.
    server.SetValue("MaxStep", "0");
    server.SetValue("Absolute", "true");
    GlobalOptions.Focuser.AscomName = FocuserProgId();
    TGlobalFocuser focuser(1);
    EXPECT_FALSE(focuser.Connect(2, true, false));
    EXPECT_FALSE(focuser.HasDriver());
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Focuser");
    EXPECT_EQ(ui.Boxes[0].Text, "ASCOM Focuser reports MaxStep 0: no range to move in.");
}

TEST_F(FocuserFixture, AFocuserThatCannotBeAskedIsStillMovingUntilItHasBeenSilentTooLong)
{
    GlobalOptions.Focuser.AscomName = FocuserProgId();
    TGlobalFocuser focuser(1);
    ASSERT_TRUE(focuser.Connect(2, true, true));
    server.SetValue("IsMoving", "true");
    EXPECT_TRUE(focuser.IsMoving());
    server.SetFault("IsMoving", TFault::Http500);
    EXPECT_TRUE(focuser.IsMoving());
    EXPECT_FALSE(focuser.Silent());
    clock.AdvanceMs(TGlobalFocuser::SilentMs);
    EXPECT_TRUE(focuser.IsMoving());
    EXPECT_FALSE(focuser.Silent());
    clock.AdvanceMs(1);
    EXPECT_TRUE(focuser.Silent());
    // An answer again ends the silence.
    server.SetFault("IsMoving", TFault::None);
    server.SetValue("IsMoving", "false");
    EXPECT_FALSE(focuser.IsMoving());
    EXPECT_FALSE(focuser.Silent());
}

TEST_F(FocuserFixture, AscomHardwareCompensationNeedsItsAvailability)
{
    TAscomFocuser focuser;
    ConnectAscom(focuser);
    server.SetValue("TempComp", "true");
    EXPECT_TRUE(focuser.TempComp());
    focuser.SetTempComp(false);
    EXPECT_EQ(server.Log(),
              "GET tempcompavailable\nGET tempcomp\nGET tempcompavailable\nPUT tempcomp TempComp=False\n");
    server.ClearRequests();
    server.SetValue("TempCompAvailable", "false");
    server.SetValue("TempComp", "true");
    EXPECT_FALSE(focuser.TempComp());
    focuser.SetTempComp(true);
    EXPECT_EQ(server.Log(), "GET tempcompavailable\nGET tempcompavailable\n");
    server.SetFault("TempCompAvailable", TFault::ErrorNumber);
    EXPECT_FALSE(focuser.TempCompAvailable());
    EXPECT_FALSE(focuser.TempComp());
}

TEST_F(FocuserFixture, AscomSetupOpensTheDevicePageAndADisconnectIgnoresAFailure)
{
    TAscomFocuser focuser;
    ConnectAscom(focuser);
    focuser.SetupDialog();
    ASSERT_EQ(ui.OpenedUrls.size(), 1u);
    EXPECT_NE(ui.OpenedUrls[0].find("/focuser/0/setup"), std::string::npos);
    server.SetFault("Connected", TFault::Http500);
    focuser.Disconnect();
    EXPECT_EQ(focuser.Ascom, nullptr);
    EXPECT_TRUE(Lines().empty());
}

// --- LX200 port ---

TEST_F(FocuserFixture, LX200PortNeedsAConnectedLX200Mount)
{
    {
        TLX200Focuser focuser;
        EXPECT_FALSE(focuser.Connect("", true));
        EXPECT_EQ(focuser.ErrorText, "Telescope is not connected.");
    }
    TLX200Window window;
    window.LX200 = false;
    {
        TLX200Focuser focuser;
        EXPECT_FALSE(focuser.Connect("", true));
        EXPECT_EQ(focuser.ErrorText, "LX200 protocol is required.");
    }
    window.LX200 = true;
    TLX200Focuser focuser;
    ASSERT_TRUE(focuser.Connect("", true));
    EXPECT_TRUE(focuser.ErrorText.empty());
    focuser.FocuserMotion(16);
    focuser.FocuserMotion(18);
    EXPECT_EQ(window.Codes, (std::vector<int32_t>{16, 18}));
    EXPECT_FALSE(focuser.HasPosition());
    EXPECT_DOUBLE_EQ(focuser.Temperature(), 99.0);
}

TEST_F(FocuserFixture, FactoryMakesTheDriverOfAKind)
{
    EXPECT_NE(dynamic_cast<TSimulatorFocuser*>(MakeFocuser(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<TLX200Focuser*>(MakeFocuser(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<TAscomFocuser*>(MakeFocuser(2).get()), nullptr);
    EXPECT_EQ(MakeFocuser(3), nullptr);
    EXPECT_EQ(MakeFocuser(-1), nullptr);
}

// --- Facade ---

TEST_F(FocuserFixture, FacadeConnectsEachKindAndLogsIt)
{
    TLX200Window window;
    GlobalOptions.Focuser2.AscomName = FocuserProgId();
    const struct
    {
        int32_t Kind;
        std::string Line;
    } cases[] = {
        {0, "FOCUSER  (2) Connected: Simulator"},
        {1, "FOCUSER  (2) Connected: LX 200"},
        {2, "FOCUSER  (2) Connected: " + FocuserProgId()},
    };
    for (const auto& c : cases) {
        TGlobalFocuser focuser(2);
        ASSERT_TRUE(focuser.Connect(c.Kind, true, false));
        EXPECT_EQ(Lines().back(), c.Line);
        // Connected already: true whatever the kind, and nothing changes.
        const std::string name = focuser.DriverName();
        EXPECT_TRUE(focuser.Connect((c.Kind + 1) % 3, true, false));
        EXPECT_EQ(focuser.DriverName(), name);
        focuser.Disconnect();
        EXPECT_EQ(Lines().back(), "FOCUSER  (2) Disconnected");
        EXPECT_FALSE(focuser.HasDriver());
    }
    EXPECT_TRUE(ui.Boxes.empty());
    TGlobalFocuser focuser(1);
    EXPECT_FALSE(focuser.Connect(3, true, false));
    EXPECT_FALSE(focuser.HasDriver());
}

TEST_F(FocuserFixture, FacadeAscomConnectStoresTheChosenProgId)
{
    InstallChooser(FocuserProgId());
    GlobalOptions.Focuser.AscomName = "";
    TGlobalFocuser focuser(1);
    ASSERT_TRUE(focuser.Connect(2, false, false));
    EXPECT_EQ(GlobalOptions.Focuser.AscomName, FocuserProgId());
    EXPECT_TRUE(focuser.IsAscom());
    EXPECT_FALSE(focuser.IsSimulator());
    EXPECT_EQ(Lines().back(), "FOCUSER  Connected: " + FocuserProgId());
}

TEST_F(FocuserFixture, FacadeConnectFailureShowsTheBoxOrBeepsThenDisconnects)
{
    // LX200 port without a mount: the driver's text in the box.
    {
        TGlobalFocuser focuser(1);
        EXPECT_FALSE(focuser.Connect(1, false, false));
        ASSERT_EQ(ui.Boxes.size(), 1u);
        EXPECT_EQ(ui.Boxes[0].Caption, "Focuser");
        EXPECT_EQ(ui.Boxes[0].Text, "Telescope is not connected.");
        EXPECT_FALSE(focuser.HasDriver());
        EXPECT_EQ(Lines().back(), "FOCUSER  Disconnected");
    }
    // The chooser cancelled: a beep.
    InstallChooser("");
    {
        TGlobalFocuser focuser(2);
        EXPECT_FALSE(focuser.Connect(2, false, false));
        EXPECT_EQ(ui.Beeps, 1);
        EXPECT_EQ(ui.Boxes.size(), 1u);
    }
    // Silent: neither, but the driver's line and the disconnect.
    server.SetFault("Connected", TFault::ErrorNumber);
    GlobalOptions.Focuser.AscomName = FocuserProgId();
    clock.AdvanceMs(20000);
    {
        TGlobalFocuser focuser(1);
        EXPECT_FALSE(focuser.Connect(2, true, true));
        EXPECT_EQ(ui.Boxes.size(), 1u);
        EXPECT_EQ(ui.Beeps, 1);
        const std::vector<std::string> lines = Lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(
            lines[lines.size() - 2],
            "FOCUSER  ******************** ERROR ******************** ASCOM Focuser is not responding.");
        EXPECT_EQ(lines.back(), "FOCUSER  Disconnected");
    }
}

TEST_F(FocuserFixture, FacadeConnectWhoseAbsoluteReadFailsAnswersFalseAndLeavesNoDriver)
{
    server.SetFault("Absolute", TFault::ErrorNumber);
    GlobalOptions.Focuser.AscomName = FocuserProgId();
    TGlobalFocuser focuser(1);
    bool connected = true;
    EXPECT_NO_THROW(connected = focuser.Connect(2, true, true));
    EXPECT_FALSE(connected);
    EXPECT_FALSE(focuser.HasDriver());
}

TEST_F(FocuserFixture, FacadeMovesAreLoggedWithThePrefixAndAutofocusCodesSkipped)
{
    TGlobalFocuser first(1);
    TGlobalFocuser second(2);
    EXPECT_THROW(second.GotoAbsolute(12000), EOrvetica);
    try {
        second.GotoRelative(5);
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Focuser not connected");
    }
    EXPECT_THROW(second.FocuserMotion(16), EOrvetica);
    EXPECT_EQ(second.GetPosition(), 0);
    EXPECT_DOUBLE_EQ(second.GetTemperature(), 99.0);
    EXPECT_FALSE(second.IsMoving());
    EXPECT_EQ(second.DriverName(), "???");
    EXPECT_FALSE(second.GetTempComp());

    ASSERT_TRUE(first.Connect(0, true, true));
    ASSERT_TRUE(second.Connect(0, true, true));
    second.GotoAbsolute(12000);
    first.GotoAbsolute(12000);
    second.GotoAbsolute(99999);
    second.GotoAbsolute(99000001);
    second.GotoRelative(-20);
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"FOCUSER  (2) Goto Absolute: 12000", "FOCUSER  Goto Absolute: 12000",
                                        "FOCUSER  (2) Goto Relative: -20"}));
    clock.AdvanceMs(60000);
    EXPECT_EQ(second.GetPosition(), 11980);
}

TEST_F(FocuserFixture, FacadeSimulatorIsMovingFollowsTheSky)
{
    TGlobalFocuser focuser(1);
    ASSERT_TRUE(focuser.Connect(0, true, true));
    focuser.GotoAbsolute(12000);
    clock.AdvanceMs(1200);
    EXPECT_TRUE(focuser.IsMoving());
    EXPECT_NEAR(SimuCamera().FocusFactor, 0.5687, 1e-4);
    EXPECT_TRUE(focuser.IsSimulator());
    EXPECT_FALSE(focuser.IsLX200());
    EXPECT_FALSE(focuser.IsAscom());
}

TEST_F(FocuserFixture, FacadeTemperatureToAThousandthAndHardwareCompensationLogged)
{
    server.SetValue("Temperature", "12.34567");
    GlobalOptions.Focuser.AscomName = FocuserProgId();
    TGlobalFocuser focuser(1);
    ASSERT_TRUE(focuser.Connect(2, true, true));
    EXPECT_DOUBLE_EQ(focuser.GetTemperature(), 12.346);
    EXPECT_TRUE(focuser.TempCompAvailable());
    focuser.SetTempComp(true);
    EXPECT_EQ(Lines().back(), "FOCUSER  Hardware temperature compensation: True");
}

// --- Software temperature compensation ---

class FocuserCompensation : public FocuserFixture
{
protected:
    void SetUp() override
    {
        FocuserFixture::SetUp();
        GlobalOptions.Focuser.AscomName = FocuserProgId();
        GlobalOptions.Focuser.TempCompSlope = 10.0;
        GlobalOptions.Focuser.TempCompThreshold = 0.5;
        ASSERT_TRUE(focuser.Connect(2, true, true));
        focuser.OnCompensate = [this](TGlobalFocuser* f) { compensated.push_back(f); };
    }
    // Switches the compensation on at 12.0 degrees, sets the temperature to
    // Degrees and lets the 30 s pass.
    void DropTo(const char* degrees)
    {
        server.SetValue("Temperature", "12.0");
        focuser.SetSoftwareTempComp(true);
        server.SetValue("Temperature", degrees);
        server.ClearRequests();
        clock.AdvanceMs(29999);
        focuser.SoftwareTempCompTick();
        EXPECT_EQ(server.Log(), "");
        clock.AdvanceMs(1);
        focuser.SoftwareTempCompTick();
    }

    TGlobalFocuser focuser{1};
    std::vector<TGlobalFocuser*> compensated;
};

TEST_F(FocuserCompensation, ADropMovesByTheRoundedStepsAndKeepsTheRemainder)
{
    DropTo("11.2");
    EXPECT_EQ(server.Log({"temperature", "ismoving"}), "GET position\nPUT move Position=4992\n");
    EXPECT_EQ(focuser.LastCompensationSteps, -8);
    EXPECT_NEAR(focuser.ReferenceTemperature, 11.2, 1e-12);
    EXPECT_EQ(compensated, (std::vector<TGlobalFocuser*>{nullptr, &focuser}));
    EXPECT_EQ(Lines().back(), "FOCUSER  Goto Relative: -8");
}

TEST_F(FocuserCompensation, HalfStepsRoundToEvenAndTheRemainderStays)
{
    // 0.25 degrees down gives -2.5 steps, rounded to the even -2: the
    // reference takes only the 0.2 degrees the move accounts for.
    GlobalOptions.Focuser.TempCompThreshold = 0.2;
    DropTo("11.75");
    EXPECT_EQ(focuser.LastCompensationSteps, -2);
    EXPECT_NEAR(focuser.ReferenceTemperature, 11.8, 1e-12);
}

TEST_F(FocuserCompensation, SmallOrUnknownChangesAndAZeroSlopeNeverMove)
{
    const struct
    {
        const char* Degrees;
        double Slope;
        double Threshold;
    } cases[] = {
        {"11.9", 10.0, 0.5}, // one step
        {"11.6", 10.0, 0.5}, // four steps but within the threshold
        {"99", 10.0, 0.5},   // unknown
        {"2.0", 0.0, 0.5},   // no slope
    };
    for (const auto& c : cases) {
        GlobalOptions.Focuser.TempCompSlope = c.Slope;
        GlobalOptions.Focuser.TempCompThreshold = c.Threshold;
        DropTo(c.Degrees);
        EXPECT_EQ(server.Log({"temperature"}), "") << c.Degrees;
        EXPECT_NEAR(focuser.ReferenceTemperature, 12.0, 1e-12);
    }
    EXPECT_EQ(compensated.size(), 4u);
}

TEST_F(FocuserCompensation, WaitsAtMost1Point5SecondsForTheMove)
{
    server.SetValue("IsMoving", "true");
    focuser.SetSoftwareTempComp(true);
    server.SetValue("Temperature", "11.0");
    clock.AdvanceMs(30000);
    const uint32_t before = clock.Ms();
    focuser.SoftwareTempCompTick();
    EXPECT_EQ(clock.Ms() - before, 1500u);
    server.SetValue("IsMoving", "false");
    server.SetValue("Temperature", "10.0");
    clock.AdvanceMs(30000);
    const uint32_t again = clock.Ms();
    focuser.SoftwareTempCompTick();
    EXPECT_EQ(clock.Ms() - again, 100u);
}

TEST_F(FocuserCompensation, StaysOnAcrossADisconnectAndIsLoggedWhenSwitched)
{
    focuser.SetSoftwareTempComp(true);
    EXPECT_EQ(Lines().back(), "FOCUSER  Software temperature compensation: True");
    focuser.Disconnect();
    EXPECT_TRUE(focuser.SoftwareTempComp());
    clock.AdvanceMs(60000);
    focuser.SoftwareTempCompTick();
    focuser.SetSoftwareTempComp(false);
    EXPECT_EQ(Lines().back(), "FOCUSER  Software temperature compensation: False");
    EXPECT_FALSE(focuser.SoftwareTempComp());
}

} // namespace focuser_test
} // namespace ov
