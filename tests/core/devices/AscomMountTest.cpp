#include "base/options/TOVOptions.h"
#include "core/devices/DeviceLogTestSupport.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/devices/ScriptedAscomChooser.h"
#include "devices/AlpacaDiscovery.h"
#include "devices/AscomChooser.h"
#include "devices/AscomDriver.h"
#include "devices/TAscomTE.h"
#include "platform/Clock.h"
#include "vcl/FormFactory.h"
#include "vcl/JulianDates.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

namespace ov {
namespace {

using test::TFakeAlpacaServer;
using TFault = TFakeAlpacaServer::TFault;

using test::TScriptedChooser;

// A fake Alpaca telescope, the virtual clock, recorded boxes and the night log.
class AscomMount : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        vcl::SetUiServices(&ui);
        platform::SetClock(&clock);
        TScriptedChooser::Answer.clear();
        TScriptedChooser::Calls = 0;
        server.SetCapabilities({});
        server.SetValue("RightAscension", "5.123456");
        server.SetValue("Declination", "45.12345");
    }
    void TearDown() override
    {
        vcl::TFormFactory<IAscomChooser>::Install(nullptr);
        ReleaseAscomChooser();
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }
    void InstallChooser(const std::string& answer)
    {
        TScriptedChooser::Answer = answer;
        vcl::TFormFactory<IAscomChooser>::Install([] { return std::make_unique<TScriptedChooser>(); });
    }
    // Connects Scope without the chooser to a mount with Capabilities; the
    // requests so far are dropped.
    void ConnectWith(TAscomTE& scope, const std::vector<std::string>& capabilities)
    {
        server.SetCapabilities(capabilities);
        GlobalOptions.Telescope.AscomName = server.ProgId();
        ASSERT_TRUE(scope.Connect(1, false, false));
        server.ClearRequests();
    }

    TFakeAlpacaServer server;
    vcl::TRecordingUiServices ui;
    platform::TManualClock clock{1000};
    test::TDeviceLogCapture log;
};

TEST(AlpacaProgId, ParsedOnlyWhenWellFormed)
{
    const struct
    {
        const char* Text;
        bool Ok;
        const char* Type;
        int32_t Number;
        const char* Host;
        int32_t Port;
    } cases[] = {
        {"Alpaca.telescope.0@127.0.0.1:11111", true, "telescope", 0, "127.0.0.1", 11111},
        {"Alpaca.Focuser.12@observatory-pi.local:80", true, "focuser", 12, "observatory-pi.local", 80},
        {"Alpaca.dome.1@[::1]:32323", true, "dome", 1, "[::1]", 32323},
        {"ASCOM.Simulator.Telescope", false, "", 0, "", 0},
        {"Alpaca.telescope@127.0.0.1:11111", false, "", 0, "", 0},
        {"Alpaca.telescope.x@127.0.0.1:11111", false, "", 0, "", 0},
        {"Alpaca.telescope.-1@127.0.0.1:11111", false, "", 0, "", 0},
        {"Alpaca.telescope.0@127.0.0.1:0", false, "", 0, "", 0},
        {"Alpaca.telescope.0@127.0.0.1:65536", false, "", 0, "", 0},
        {"Alpaca.telescope.0@127.0.0.1", false, "", 0, "", 0},
        {"Alpaca.telescope.0@evil.host/x?:80", false, "", 0, "", 0},
        {"Alpaca.tele/scope.0@127.0.0.1:80", false, "", 0, "", 0},
        {"Alpaca.telescope.0@user@127.0.0.1:80", false, "", 0, "", 0},
    };
    for (const auto& c : cases) {
        TAlpacaAddress a;
        ASSERT_EQ(ParseAlpacaProgId(c.Text, a), c.Ok) << c.Text;
        if (!c.Ok) continue;
        EXPECT_EQ(a.Type, c.Type);
        EXPECT_EQ(a.Number, c.Number);
        EXPECT_EQ(a.Host, c.Host);
        EXPECT_EQ(a.Port, c.Port);
    }
    EXPECT_EQ(AlpacaProgId({"telescope", 0, "127.0.0.1", 11111}), "Alpaca.telescope.0@127.0.0.1:11111");
    EXPECT_THROW(TAscomDriver::Create("Alpaca.telescope"), EAscomError);
}

TEST(AlpacaWire, NumbersDatesAndIdentification)
{
    EXPECT_EQ(AlpacaNumber(8.0 / 15.0), "0.53333333333333333");
    EXPECT_EQ(AlpacaNumber(-0.5), "-0.5");
    EXPECT_EQ(AlpacaNumber(int32_t{-7}), "-7");
    EXPECT_EQ(AlpacaBool(true), "True");

    double dt = 0.0;
    ASSERT_TRUE(ParseAlpacaUtcDate("2026-12-15T21:30:00.5Z", dt));
    EXPECT_NEAR(DateTimeToJulian(dt), 2461390.3958391203, 1e-9);
    ASSERT_TRUE(ParseAlpacaUtcDate("2000-01-01T12:00:00", dt));
    EXPECT_NEAR(DateTimeToJulian(dt), 2451545.0, 1e-9);
    for (const char* bad : {"", "2026-12-15", "2026-13-15T00:00:00Z", "2026-12-15T21:30:00+01:00",
                            "2026-12-15T21:30:00.Z", "yyyy-12-15T21:30:00Z"})
        EXPECT_FALSE(ParseAlpacaUtcDate(bad, dt)) << bad;
}

// The lines of a request log in sorted order: reads asked together reach
// the server in any order.
std::string AscomMountSortedLog(const std::string& log)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < log.size();) {
        const size_t end = log.find('\n', start);
        lines.push_back(log.substr(start, end - start + 1));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& line : lines)
        sorted += line;
    return sorted;
}

constexpr const char* kAscomMountCapabilityReads =
    "GET canfindhome\nGET canmoveaxis Axis=0\nGET canmoveaxis Axis=1\nGET canpark\nGET canpulseguide\n"
    "GET cansettracking\nGET canslew\nGET canslewasync\nGET cansync\n";

TEST_F(AscomMount, ConnectStoresTheProgIdAndReadsTheCapabilitiesTogether)
{
    InstallChooser(server.ProgId());
    GlobalOptions.Telescope.AscomName = "Alpaca.telescope.3@10.0.0.9:1";
    TAscomTE scope;
    ASSERT_TRUE(scope.Connect(1, true, false));
    EXPECT_EQ(TScriptedChooser::AskedType, "Telescope");
    EXPECT_EQ(TScriptedChooser::Preselected, "Alpaca.telescope.3@10.0.0.9:1");
    EXPECT_EQ(GlobalOptions.Telescope.AscomName, server.ProgId());
    const std::string requestLog = server.Log();
    ASSERT_EQ(requestLog.substr(0, requestLog.find('\n') + 1), "PUT connected Connected=True\n");
    EXPECT_EQ(AscomMountSortedLog(requestLog.substr(requestLog.find('\n') + 1)), kAscomMountCapabilityReads);
    const auto requests = server.Requests();
    std::vector<uint32_t> transactions;
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_NE(requests[i].ClientId, 0u);
        EXPECT_EQ(requests[i].ClientId, requests[0].ClientId);
        transactions.push_back(requests[i].TransactionId);
    }
    // Each request its own transaction number.
    std::sort(transactions.begin(), transactions.end());
    EXPECT_EQ(std::adjacent_find(transactions.begin(), transactions.end()), transactions.end());
    EXPECT_LT(requests[0].TransactionId, transactions[1]);
    // Non-interactive, or with the chooser switched off: the stored ProgID.
    TAscomTE quiet;
    quiet.UseChooser = false;
    ASSERT_TRUE(quiet.Connect(1, true, false));
    EXPECT_EQ(TScriptedChooser::Calls, 1);
    EXPECT_TRUE(ui.Boxes.empty());
    scope.Disconnect();
    EXPECT_FALSE(scope.Connected());
}

TEST_F(AscomMount, ConnectFailuresShowTheirBoxAndLogTheirLine)
{
    TAscomTE scope;
    // No chooser can be made (headless).
    EXPECT_FALSE(scope.Connect(1, true, false));
    // The user cancelled: silent.
    InstallChooser("");
    EXPECT_FALSE(scope.Connect(1, true, false));
    // A malformed ProgID.
    InstallChooser("Alpaca.telescope");
    EXPECT_FALSE(scope.Connect(1, true, false));
    // The server refuses the connection; the ProgID is already stored.
    server.SetFault("Connected", TFault::ErrorNumber);
    InstallChooser(server.ProgId());
    EXPECT_FALSE(scope.Connect(1, true, false));
    EXPECT_EQ(GlobalOptions.Telescope.AscomName, server.ProgId());
    EXPECT_FALSE(scope.Connected());

    ASSERT_EQ(ui.Boxes.size(), 3u);
    EXPECT_EQ(ui.Boxes[0].Caption, "ASCOM");
    EXPECT_EQ(ui.Boxes[0].Text, "Cannot open ASCOM driver.");
    EXPECT_EQ(ui.Boxes[1].Text, "ASCOM telescope or driver not found.");
    EXPECT_EQ(ui.Boxes[2].Text, "Cannot connect to telescope.");
    const std::string text = log.Text();
    for (const char* line : {"Cannot open ASCOM driver", "ASCOM telescope or driver not found",
                             "ASCOM Cannot connect to telescope"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_NE(text.find("TELESCOPE"), std::string::npos);
}

// A capability read that gets no answer at all abandons the connect after
// one time-out (the reads are asked together), and the device is told the
// connection is over: it is not left connected to nobody.
TEST_F(AscomMount, AConnectWhoseCapabilityReadGetsNoAnswerIsAbandonedWithADisconnect)
{
    // The read the device holds outlasts the member time-out by far, and the
    // time-out still gives the reads it answers seconds on a busy machine.
    server.StallMs = 30000;
    server.SetFault("CanPark", TFault::Stall);
    GlobalOptions.Telescope.AscomName = server.ProgId();
    TAscomTE scope;
    scope.UseChooser = false;
    scope.Timeouts.MemberMs = 2000;
    EXPECT_FALSE(scope.Connect(1, true, false));
    EXPECT_FALSE(scope.Connected());
    const std::string requestLog = server.Log();
    const std::string last = "PUT connected Connected=False\n";
    ASSERT_TRUE(requestLog.size() >= last.size() &&
                requestLog.compare(requestLog.size() - last.size(), last.size(), last) == 0)
        << requestLog;
    EXPECT_EQ(AscomMountSortedLog(requestLog.substr(0, requestLog.size() - last.size())),
              std::string(kAscomMountCapabilityReads) + "PUT connected Connected=True\n");
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Text, "Cannot connect to telescope.");
    EXPECT_NE(log.Text().find("ASCOM Cannot connect to telescope"), std::string::npos);
    // A member the device refuses (not implemented) keeps its default.
    server.SetFault("CanPark", TFault::None);
    server.SetFault("CanSlewAsync", TFault::ErrorNumber);
    ASSERT_TRUE(scope.Connect(1, true, false));
    EXPECT_TRUE(scope.Can(CanGoto));
}

// The user's Stop of the connect's capability reads abandons the connect
// too, and the device hears of it.
TEST_F(AscomMount, AConnectStoppedDuringItsCapabilityReadsSendsTheDisconnect)
{
    server.StallMs = 30000;
    server.SetFault("CanSync", TFault::Stall);
    GlobalOptions.Telescope.AscomName = server.ProgId();
    // Stop once the mount holds the read.
    const auto held = [this] {
        for (const TFakeAlpacaServer::TRequest& request : server.Requests())
            if (request.Member == "cansync") return true;
        return false;
    };
    int32_t pumps = 0;
    SetLongCallWait({{}, [&] { return ++pumps >= 3 && held(); }, {}, {}});
    TAscomTE scope;
    const bool connected = scope.Connect(1, false, false);
    SetLongCallWait({});
    EXPECT_FALSE(connected);
    EXPECT_FALSE(scope.Connected());
    const std::vector<TFakeAlpacaServer::TRequest> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().Method, "PUT");
    EXPECT_EQ(requests.back().Member, "connected");
    EXPECT_EQ(requests.back().Params.at("Connected"), "False");
    server.SetFault("CanSync", TFault::None);
}

// A capability whose answer came but could not be read (a device error
// other than "not implemented", an HTTP error, a body that is not JSON or
// too big, a value of the wrong type) leaves the connect standing: the capability is unknown, and asked again
// when it is next needed, till an answer makes it known.
TEST_F(AscomMount, ACapabilityWhoseAnswerCannotBeReadIsUnknownAndAskedAgain)
{
    const struct
    {
        const char* Member;
        const char* Asked;
        uint8_t Code;
    } members[] = {{"CanSlewAsync", "GET canslewasync\n", CanGoto},
                   {"CanPark", "GET canpark\n", CanPark},
                   {"CanSync", "GET cansync\n", CanSync},
                   {"CanFindHome", "GET canfindhome\n", CanFindHome},
                   {"CanSetTracking", "GET cansettracking\n", CanTracking}};
    for (const TFault fault :
         {TFault::DeviceError, TFault::Http500, TFault::Malformed, TFault::Huge, TFault::WrongType}) {
        for (const auto& m : members) {
            const std::string name = std::string(m.Member) + " " + std::to_string(static_cast<int>(fault));
            ui.Boxes.clear();
            server.SetCapabilities({"CanSlewAsync", "CanPark", "CanSync", "CanFindHome", "CanSetTracking"});
            server.SetFault(m.Member, fault);
            GlobalOptions.Telescope.AscomName = server.ProgId();
            TAscomTE scope;
            ASSERT_TRUE(scope.Connect(1, false, false)) << name;
            EXPECT_TRUE(ui.Boxes.empty()) << name;
            server.ClearRequests();
            // Still unreadable: unknown, and each question asks once more.
            EXPECT_EQ(scope.CanKnown(m.Code), std::nullopt) << name;
            EXPECT_EQ(scope.CanKnown(m.Code), std::nullopt) << name;
            const std::string asked = m.Asked;
            EXPECT_EQ(server.Log(), asked + asked) << name;
            // Readable again: known from the first answer on.
            server.SetFault(m.Member, TFault::None);
            server.ClearRequests();
            EXPECT_EQ(scope.CanKnown(m.Code), std::optional<bool>(true)) << name;
            EXPECT_TRUE(scope.Can(m.Code)) << name;
            EXPECT_EQ(server.Log(), asked) << name;
        }
    }
}

// The mount of the report: one HTTP 500 on CanSlewAsync at connect. The
// connect stands, and the GOTO that needs the member asks it again and
// slews the way the answer says.
TEST_F(AscomMount, OneHttp500OnCanSlewAsyncAtConnectIsAskedAgainByTheGoto)
{
    server.SetCapabilities({"CanSlewAsync"});
    server.SetFault("CanSlewAsync", TFault::Http500Once);
    GlobalOptions.Telescope.AscomName = server.ProgId();
    TAscomTE scope;
    ASSERT_TRUE(scope.Connect(1, false, false));
    EXPECT_TRUE(scope.Connected());
    server.ClearRequests();
    EXPECT_TRUE(scope.Goto(10.5, -20.25));
    EXPECT_EQ(server.Log(), "GET canslewasync\n"
                            "PUT targetrightascension TargetRightAscension=10.5\n"
                            "PUT targetdeclination TargetDeclination=-20.25\n"
                            "PUT slewtotargetasync\n");
    server.ClearRequests();
    EXPECT_TRUE(scope.Goto(10.5, -20.25));
    EXPECT_EQ(server.Log().find("canslewasync"), std::string::npos) << "known since the first answer";
}

TEST_F(AscomMount, ALongCallRunsWhileTheCallerPumpsAndAStopEndsIt)
{
    TAscomTE scope;
    ConnectWith(scope, {"CanPark"});
    std::vector<std::string> shown;
    int32_t pumps = 0;
    int32_t stopAfter = 1000000;
    int32_t ended = 0;
    // Stop once the mount holds the park, after StopAfter pumps.
    SetLongCallWait({[&](const std::string& state) { shown.push_back(state); },
                     [&] { return ++pumps >= stopAfter && !server.Stalls().empty(); },
                     [&] { ++ended; },
                     {}});
    // Answered: the caller pumped while it waited.
    EXPECT_TRUE(scope.Park());
    EXPECT_EQ(shown, std::vector<std::string>{"Parking ..."});
    EXPECT_GE(pumps, 1);
    EXPECT_EQ(ended, 1);
    // Not answered: Stop ends it while the mount still holds it, instead of
    // after the 600 s wait.
    server.StallMs = 30000;
    server.SetFault("Park", TFault::Stall);
    pumps = 0;
    stopAfter = 5;
    EXPECT_FALSE(scope.Park());
    SetLongCallWait({});
    ASSERT_EQ(server.Stalls().size(), 1u);
    EXPECT_FALSE(server.Stalls()[0].Answered());
    EXPECT_EQ(ended, 2);
    EXPECT_NE(log.Text().find("ASCOM exception during Park()"), std::string::npos);
    server.SetFault("Park", TFault::None);
}

TEST_F(AscomMount, PositionsTheSkyCannotHaveAreFailedReads)
{
    TAscomTE scope;
    ConnectWith(scope, {"CanSlew"});
    const struct
    {
        const char* Ra;
        const char* Dec;
    } cases[] = {{"99", "10"}, {"1e308", "10"}, {"-7.5", "10"}, {"24", "10"}, {"5", "200"}, {"5", "-90.5"}};
    for (const auto& c : cases) {
        server.SetValue("RightAscension", c.Ra);
        server.SetValue("Declination", c.Dec);
        double ra = -1.0, dec = -1.0;
        EXPECT_FALSE(scope.ReadRaDec(ra, dec)) << c.Ra << " " << c.Dec;
        EXPECT_EQ(ra, -1.0);
    }
    server.SetValue("RightAscension", "23.5");
    server.SetValue("Declination", "-90");
    double ra = -1.0, dec = -1.0;
    EXPECT_TRUE(scope.ReadRaDec(ra, dec));
    EXPECT_EQ(dec, -90.0);
    // Whatever reaches it, the arrival test never takes garbage for arrival.
    for (const double bad : {99.0, 1e308, -7.5, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()})
        EXPECT_GT(AngularSeparationMax(bad, 10.5, 20.0, 20.0), 0.005) << bad;
    EXPECT_NEAR(AngularSeparationMax(23.9, 0.1, 0.0, 0.0), 3.0, 1e-9);
    EXPECT_NEAR(AngularSeparationMax(34.5, 10.5, 0.0, 0.0), 0.0, 1e-9);
}

TEST_F(AscomMount, AFailedSlewingReadIsUnknownNotStopped)
{
    TAscomTE scope;
    ConnectWith(scope, {"CanSlew"});
    server.SetValue("Slewing", "true");
    EXPECT_EQ(scope.ReadSlewing(), std::optional<bool>(true));
    server.SetFault("Slewing", TFault::ErrorNumber);
    EXPECT_EQ(scope.ReadSlewing(), std::nullopt);
    EXPECT_FALSE(scope.IsSlewing());
}

// Whether it can slew to Alt/Az is asked at the slew: a device that does not
// answer that question fails the slew, and nothing raises out of the driver.
TEST_F(AscomMount, ASlewToAltAzOfASilentDeviceFails)
{
    TAscomTE scope;
    scope.Timeouts.MemberMs = 2000;
    ConnectWith(scope, {"CanSlewAsync"});
    server.SetValue("CanSlewAltAzAsync", "true");
    EXPECT_TRUE(scope.GotoAltAz(120.0, 45.0));
    server.StallMs = 30000;
    server.SetFault("CanSlewAltAzAsync", TFault::Stall);
    server.ClearRequests();
    bool slewed = true;
    EXPECT_NO_THROW(slewed = scope.GotoAltAz(120.0, 45.0));
    EXPECT_FALSE(slewed);
    EXPECT_EQ(server.Log(), "GET canslewaltazasync\n");
}

TEST_F(AscomMount, MovesByCapabilitiesRateAndGuidePulse)
{
    GlobalOptions.Telescope.AscomStopTrackingRate = 0.25;
    const std::vector<std::string> pulseAxes = {"CanPulseGuide", "CanMoveAxis"};
    const struct
    {
        std::vector<std::string> Capabilities;
        int32_t RateKind; // 0: the rate after connect
        bool GuidePulse;
        void (TAscomTE::*Move)(int32_t);
        int32_t Ms;
        const char* Log;
        uint32_t Elapsed;
    } cases[] = {
        // A tracking-rate mount: a guide pulse becomes a rate move.
        {{"CanSetTracking"},
         0,
         false,
         &TAscomTE::MoveEast,
         500,
         "PUT rightascensionrate RightAscensionRate=0.53333333333333333\n"
         "PUT declinationrate DeclinationRate=0\n"
         "PUT rightascensionrate RightAscensionRate=0.25\n"
         "PUT declinationrate DeclinationRate=0\n",
         500},
        // Nothing to move with.
        {{}, 0, false, &TAscomTE::MoveEast, 500, "", 0},
        // A held button uses the axes even where pulses are possible.
        {pulseAxes, 0, false, &TAscomTE::MoveNorth, -1,
         "PUT moveaxis Axis=0 Rate=0\nPUT moveaxis Axis=1 Rate=0.0022222222222222222\n", 0},
        // Without axes it becomes one 1000 ms pulse.
        {{"CanPulseGuide"},
         0,
         false,
         &TAscomTE::MoveNorth,
         -1,
         "PUT pulseguide Direction=0 Duration=1000\n",
         0},
        {{"CanPulseGuide"},
         0,
         false,
         &TAscomTE::MoveNorthEast,
         300,
         "PUT pulseguide Direction=2 Duration=300\nPUT pulseguide Direction=0 Duration=300\n",
         10},
        {{"CanPulseGuide"},
         0,
         false,
         &TAscomTE::MoveSouthWest,
         200,
         "PUT pulseguide Direction=3 Duration=200\nPUT pulseguide Direction=1 Duration=200\n",
         10},
        // At the centre rate pulses only with GuidePulse.
        {pulseAxes, 2, false, &TAscomTE::MoveWest, 500,
         "PUT moveaxis Axis=0 Rate=-0.02\nPUT moveaxis Axis=1 Rate=0\n"
         "PUT moveaxis Axis=0 Rate=0\nPUT moveaxis Axis=1 Rate=0\n",
         500},
        {pulseAxes, 2, true, &TAscomTE::MoveWest, 500, "PUT pulseguide Direction=3 Duration=500\n", 10},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        TAscomTE scope;
        ConnectWith(scope, c.Capabilities);
        if (c.RateKind != 0) scope.SetGuideRate(c.RateKind);
        scope.GuidePulse = c.GuidePulse;
        const uint32_t start = clock.Ms();
        (scope.*c.Move)(c.Ms);
        EXPECT_EQ(server.Log(), c.Log) << i;
        EXPECT_EQ(clock.Ms() - start, c.Elapsed) << i;
        EXPECT_FALSE(scope.GuidePulse) << i;
    }
}

TEST_F(AscomMount, AFailingPulseSkipsTheRestAndIsLogged)
{
    TAscomTE scope;
    ConnectWith(scope, {"CanPulseGuide"});
    server.SetFault("PulseGuide", TFault::Http500);
    scope.MoveNorthEast(300);
    EXPECT_EQ(server.Log(), "PUT pulseguide Direction=2 Duration=300\n");
    EXPECT_NE(log.Text().find("ASCOM exception during PulseGuide()"), std::string::npos);
}

TEST_F(AscomMount, EachFaultGivesTheDefaultAndTheLogLine)
{
    const struct
    {
        TFault Fault;
        const char* Cause;
    } cases[] = {
        {TFault::ErrorNumber, "device error 1024"},
        {TFault::Http500, "HTTP status 500"},
        {TFault::Stall, ""},
        {TFault::Malformed, "not a JSON object"},
        {TFault::Huge, "body over"},
        {TFault::WrongType, "wrong type"},
    };
    for (const auto& c : cases) {
        TAscomTE scope;
        // Only the stall needs a short wait, and it outlasts that wait by
        // far: under load an answer may take a while, and the connect's own
        // reads must not time out.
        const bool stall = c.Fault == TFault::Stall;
        scope.Timeouts.MemberMs = stall ? 2000 : TAlpacaTimeouts().MemberMs;
        server.StallMs = 30000;
        ConnectWith(scope, {"CanSlew"});
        server.SetFault("RightAscension", c.Fault);
        double ra = -1.0;
        double dec = -1.0;
        EXPECT_FALSE(scope.ReadRaDec(ra, dec));
        EXPECT_FALSE(scope.Can(CanReadCoordinates));
        EXPECT_EQ(ra, -1.0);
        TAscomDriver driver = TAscomDriver::Create(server.ProgId(), scope.Timeouts);
        try {
            driver.GetDouble("RightAscension");
            ADD_FAILURE() << c.Cause;
        } catch (const EAscomError& e) {
            EXPECT_EQ(e.Member, "RightAscension");
            EXPECT_NE(e.Cause.find(c.Cause), std::string::npos) << e.Cause;
        }
        server.SetFault("RightAscension", TFault::None);
    }
    EXPECT_NE(log.Text().find("ASCOM exception while reading coordinates"), std::string::npos);
}

TEST_F(AscomMount, ReadsGuardedOperationsAndTheirLogLines)
{
    TAscomTE scope;
    ConnectWith(scope, {"CanSlew", "CanSync", "CanPark"});
    double ra = 0.0;
    double dec = 0.0;
    ASSERT_TRUE(scope.ReadRaDec(ra, dec));
    EXPECT_DOUBLE_EQ(ra, 184444.0 / 36000.0);
    EXPECT_DOUBLE_EQ(dec, 162444.0 / 3600.0);
    EXPECT_TRUE(scope.Can(CanReadCoordinates));
    EXPECT_TRUE(scope.Can(CanGoto));
    EXPECT_TRUE(scope.Can(CanChooseSpeed));
    EXPECT_FALSE(scope.Can(CanTracking));
    EXPECT_FALSE(scope.Can(CanInterprocess));

    server.SetValue("UTCDate", "\"2026-12-15T21:30:00.5Z\"");
    EXPECT_NEAR(scope.MountUtcJD(), 2461390.3958391203, 1e-9);

    server.SetValue("CommandString#reply", "\"1#\"");
    scope.CommandSend(":GR#");
    EXPECT_EQ(scope.CommandReply(), "1#");
    server.SetFault("CommandString", TFault::ErrorNumber);
    scope.CommandSend(":GD#");
    EXPECT_EQ(scope.CommandReply(), "1#");

    server.ClearRequests();
    EXPECT_TRUE(scope.Goto(10.5, -20.25));
    EXPECT_FALSE(scope.FindHome()); // no capability: nothing is sent
    scope.TrackingOn();             // likewise
    EXPECT_EQ(scope.AtPark(), -1);  // AtPark not implemented
    server.SetFault("SlewToTarget", TFault::Http500);
    EXPECT_FALSE(scope.Goto(1.0, 2.0));
    EXPECT_EQ(server.Log({"atpark"}),
              "PUT targetrightascension TargetRightAscension=10.5\n"
              "PUT targetdeclination TargetDeclination=-20.25\nPUT slewtotarget\n"
              "PUT targetrightascension TargetRightAscension=1\nPUT targetdeclination TargetDeclination=2\n"
              "PUT slewtotarget\n");
    const std::string text = log.Text();
    for (const char* line : {"ASCOM exception during CommandString()", "ASCOM exception setting AtPark()",
                             "ASCOM exception at SlewToTarget()"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    scope.SetupDialog();
    ASSERT_EQ(ui.OpenedUrls.size(), 1u);
    EXPECT_EQ(ui.OpenedUrls[0],
              "http://127.0.0.1:" + std::to_string(server.Port()) + "/setup/v1/telescope/0/setup");
}

TEST_F(AscomMount, TheRelayDriverNeedsPulseGuiding)
{
    GlobalOptions.Telescope.AscomRelayName = server.ProgId();
    TAscomRelayTE relay;
    EXPECT_FALSE(relay.Connect(2, true, false)); // interactive: the chooser, and none is installed
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Text, "Cannot open ASCOM driver or ASCOM Chooser.");

    server.ClearRequests();
    EXPECT_FALSE(relay.Connect(2, false, false));
    EXPECT_EQ(server.Log(),
              "PUT connected Connected=True\nGET canpulseguide\nPUT connected Connected=False\n");
    EXPECT_FALSE(relay.Connected());
    InstallChooser(server.ProgId());
    EXPECT_FALSE(relay.Connect(2, true, false));
    ASSERT_EQ(ui.Boxes.size(), 2u);
    EXPECT_EQ(ui.Boxes[1].Text, "PulseGuide not supported.");

    server.SetCapabilities({"CanPulseGuide"});
    ASSERT_TRUE(relay.Connect(2, false, false));
    server.ClearRequests();
    relay.MoveSouthWest(-1);
    EXPECT_FALSE(relay.Can(CanActiveOptics));
    EXPECT_EQ(server.Log(),
              "PUT pulseguide Direction=3 Duration=1000\nPUT pulseguide Direction=1 Duration=1000\n");
    EXPECT_EQ(log.Text(), "");
}

// A relay box that connects and then never tells whether it can pulse
// guide: the read runs behind the long-call wait, whose Stop ends it at
// once, and the box is told once, as any connect given up, that it is not
// connected.
TEST_F(AscomMount, TheRelayDriversPulseGuideReadOfASilentBoxIsStopped)
{
    GlobalOptions.Telescope.AscomRelayName = server.ProgId();
    server.StallMs = 30000;
    server.SetFault("CanPulseGuide", TFault::Stall);
    std::vector<std::string> shown;
    int32_t pumps = 0;
    // Stop, clicked a moment into the second call (the connect's own write
    // is the first) once the box holds it.
    SetLongCallWait({[&](const std::string& state) {
                         shown.push_back(state);
                         pumps = 0;
                     },
                     [&] { return ++pumps >= 5 && shown.size() == 2 && !server.Stalls().empty(); },
                     [] {},
                     {}});
    TAscomRelayTE relay;
    // A time-out past the box's silence: only the stop ends the read while
    // the box holds it.
    relay.Timeouts.MemberMs = 60000;
    EXPECT_FALSE(relay.Connect(2, false, false));
    SetLongCallWait({});
    // The stop ended the read while the box still held it.
    ASSERT_EQ(server.Stalls().size(), 1u);
    EXPECT_FALSE(server.Stalls()[0].Answered());
    EXPECT_FALSE(relay.Connected());
    EXPECT_EQ(shown, (std::vector<std::string>{"Connecting ...", "Connecting ..."}));
    EXPECT_EQ(server.Log(),
              "PUT connected Connected=True\nGET canpulseguide\nPUT connected Connected=False\n");
    server.SetFault("CanPulseGuide", TFault::None);
}

// A box whose CanPulseGuide read fails is not a relay box: whatever it
// answered it is told it is not connected, and one that does not answer
// within the member's time-out is told once, as a connect given up.
TEST_F(AscomMount, TheRelayDriverDisconnectsABoxWhosePulseGuideReadFails)
{
    GlobalOptions.Telescope.AscomRelayName = server.ProgId();
    server.StallMs = 3000;
    const struct
    {
        const char* Name;
        TFault Fault;
    } cases[] = {
        {"false", TFault::None},
        {"not implemented", TFault::ErrorNumber},
        {"a device error", TFault::DeviceError},
        {"HTTP 500", TFault::Http500},
        {"not JSON", TFault::Malformed},
        {"a text", TFault::WrongType},
        {"no answer", TFault::Stall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        server.SetFault("CanPulseGuide", c.Fault);
        server.ClearRequests();
        TAscomRelayTE relay;
        relay.Timeouts.MemberMs = 300;
        EXPECT_FALSE(relay.Connect(2, false, false));
        EXPECT_FALSE(relay.Connected());
        EXPECT_EQ(server.Log(),
                  "PUT connected Connected=True\nGET canpulseguide\nPUT connected Connected=False\n");
    }
    server.SetFault("CanPulseGuide", TFault::None);
}

// Answers the discovery question on loopback: first with garbage and an
// out-of-range port, then with Port.
class TDiscoveryResponder
{
public:
    explicit TDiscoveryResponder(int32_t port) : port_(port)
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
        listenPort_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TDiscoveryResponder()
    {
        if (thread_.joinable()) thread_.join();
        close(fd_);
    }
    int32_t ListenPort() const { return listenPort_; }
    // The datagram that reached the responder, once it has answered.
    std::string Question()
    {
        if (thread_.joinable()) thread_.join();
        return question_;
    }

private:
    void Serve()
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 3000) <= 0) return;
        char buffer[64];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n =
            recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n <= 0) return;
        question_.assign(buffer, static_cast<size_t>(n));
        const std::string good = "{\"AlpacaPort\": " + std::to_string(port_) + "}";
        for (const std::string& answer :
             {std::string("{\"AlpacaPort\": tru"), std::string("{\"AlpacaPort\": 70000}"), good, good})
            sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }

    int fd_ = -1;
    int32_t port_;
    int32_t listenPort_ = 0;
    std::string question_;
    std::thread thread_;
};

TEST_F(AscomMount, DiscoveryFindsTheServerAndItsDevices)
{
    EXPECT_EQ(ParseAlpacaDiscoveryAnswer("{\"AlpacaPort\":11111}"), 11111);
    for (const char* bad : {"{\"AlpacaPort\":0}", "{\"AlpacaPort\":\"80\"}", "[11111]", "{\"Port\":1}", "x"})
        EXPECT_EQ(ParseAlpacaDiscoveryAnswer(bad), 0) << bad;

    std::vector<TAlpacaServer> servers;
    std::string question;
    {
        TDiscoveryResponder responder(server.Port());
        // The responder's four answers end the wait, however late a busy
        // machine sends them.
        servers = DiscoverAlpacaServers({"127.0.0.1", responder.ListenPort(), 10000, 32, 4});
        question = responder.Question();
    }
    EXPECT_EQ(question, "alpacadiscovery1");
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].Host, "127.0.0.1");
    EXPECT_EQ(servers[0].Port, server.Port());

    server.Devices = R"({"Value":[
        {"DeviceName":"Mount","DeviceType":"Telescope","DeviceNumber":0,"UniqueID":"a1"},
        {"DeviceName":"Bad","DeviceType":"Tele/scope","DeviceNumber":1,"UniqueID":"a2"},
        {"DeviceName":"Bad","DeviceType":"Focuser","DeviceNumber":-1},
        {"DeviceName":"Focus","DeviceType":"Focuser","DeviceNumber":2}],"ErrorNumber":0})";
    const auto devices = AlpacaConfiguredDevices(servers[0]);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].Name, "Mount");
    EXPECT_EQ(devices[0].ProgId(servers[0]), server.ProgId());
    EXPECT_EQ(devices[1].ProgId(servers[0]), "Alpaca.focuser.2@127.0.0.1:" + std::to_string(server.Port()));
    {
        TDiscoveryResponder responder(server.Port());
        const auto focusers =
            FindAlpacaDevices("FOCUSER", {"127.0.0.1", responder.ListenPort(), 10000, 32, 4});
        ASSERT_EQ(focusers.size(), 1u);
        EXPECT_EQ(focusers[0].Label, "Focus (127.0.0.1:" + std::to_string(server.Port()) + ", #2)");
        EXPECT_EQ(focusers[0].ProgId, devices[1].ProgId(servers[0]));
    }
    server.Devices = "{\"Value\":7}";
    EXPECT_TRUE(AlpacaConfiguredDevices(servers[0]).empty());
}

// Answers the discovery question once with a datagram for each of Ports.
class TManyServersResponder
{
public:
    explicit TManyServersResponder(std::vector<int32_t> ports) : ports_(std::move(ports))
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
        listenPort_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TManyServersResponder()
    {
        thread_.join();
        close(fd_);
    }
    int32_t ListenPort() const { return listenPort_; }

private:
    void Serve()
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 3000) <= 0) return;
        char buffer[64];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        if (recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length) <= 0) return;
        for (const int32_t port : ports_) {
            const std::string answer = "{\"AlpacaPort\": " + std::to_string(port) + "}";
            sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }

    std::vector<int32_t> ports_;
    int fd_ = -1;
    int32_t listenPort_ = 0;
    std::thread thread_;
};

// A server that takes connections into its backlog and never answers.
struct TSilentHttpServer
{
    TSilentHttpServer()
    {
        Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(Fd, 4);
        socklen_t length = sizeof a;
        getsockname(Fd, reinterpret_cast<sockaddr*>(&a), &length);
        Port = ntohs(a.sin_port);
    }
    ~TSilentHttpServer() { close(Fd); }
    int Fd = -1;
    int32_t Port = 0;
};

TEST_F(AscomMount, AFloodOfAnswersIsCappedAndSilentServersAreAskedTogether)
{
    std::vector<int32_t> ports;
    for (int32_t port = 20000; port < 22000; ++port)
        ports.push_back(port);
    {
        TManyServersResponder responder(ports);
        const auto servers = DiscoverAlpacaServers({"127.0.0.1", responder.ListenPort(), 10000});
        EXPECT_EQ(servers.size(), 32u);
    }

    // Twelve silent servers one after another would take twelve times the
    // wait; asked together, about one.
    constexpr int32_t kSilentServers = 12;
    std::vector<std::unique_ptr<TSilentHttpServer>> silent;
    std::vector<int32_t> silentPorts;
    for (int32_t i = 0; i < kSilentServers; ++i) {
        silent.push_back(std::make_unique<TSilentHttpServer>());
        silentPorts.push_back(silent.back()->Port);
    }
    server.Devices =
        R"({"Value":[{"DeviceName":"Mount","DeviceType":"Telescope","DeviceNumber":0}],"ErrorNumber":0})";
    silentPorts.push_back(server.Port());
    TManyServersResponder responder(silentPorts);
    // The thirteenth server found ends the wait for answers. The one wait
    // for the lists is also all the answering server has to list its
    // devices, so it is seconds long, as the program's own.
    TAlpacaDiscoveryOptions options{"127.0.0.1", responder.ListenPort(), 10000, kSilentServers + 1};
    options.ListMs = 3000;
    const auto start = std::chrono::steady_clock::now();
    const auto mounts = FindAlpacaDevices("Telescope", options);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].ProgId, server.ProgId());
    EXPECT_LT(elapsed, kSilentServers * options.ListMs / 2);
}

// A GOTO whose target write gets no answer is not sent again as a slew to
// coordinates, to the same silent mount; a driver that refuses the target
// properties takes the coordinates with the slew.
TEST_F(AscomMount, AGotoResendsTheSlewOnlyToADriverThatRefusedTheTarget)
{
    TAscomTE scope;
    scope.Timeouts.MemberMs = 2000;
    ConnectWith(scope, {"CanSlew", "CanSlewAsync"});
    server.StallMs = 30000;
    server.SetFault("TargetRightAscension", TFault::Stall);
    EXPECT_FALSE(scope.Goto(10.5, -20.25));
    EXPECT_EQ(server.Log(), "PUT targetrightascension TargetRightAscension=10.5\n");
    EXPECT_NE(log.Text().find("ASCOM exception at SlewToTarget()"), std::string::npos);

    server.ClearRequests();
    server.SetFault("TargetRightAscension", TFault::ErrorNumber);
    EXPECT_TRUE(scope.Goto(10.5, -20.25));
    EXPECT_EQ(server.Log(), "PUT targetrightascension TargetRightAscension=10.5\n"
                            "PUT slewtocoordinates Declination=-20.25 RightAscension=10.5\n");
}

// The largest number of holds under way at one moment.
size_t MostHeldAtOnce(const std::vector<TFakeAlpacaServer::TStall>& stalls)
{
    size_t most = 0;
    for (const TFakeAlpacaServer::TStall& stall : stalls)
        most = std::max(most, static_cast<size_t>(std::count_if(
                                  stalls.begin(), stalls.end(), [&](const TFakeAlpacaServer::TStall& other) {
                                      return other.Begin <= stall.Begin && stall.Begin < other.End;
                                  })));
    return most;
}

// The nine capability reads of a connect are asked five at a time: against
// a device that takes 2 s for each, the device holds five of them at once
// (the connect costs about two answers, not nine), and never more.
TEST_F(AscomMount, AConnectToASlowMountWaitsForOneCapabilityAnswer)
{
    server.SetCapabilities({"CanSlew", "CanPark"});
    server.StallMs = 2000;
    for (const char* member : {"CanSetTracking", "CanPark", "CanFindHome", "CanPulseGuide", "CanSync",
                               "CanSlew", "CanSlewAsync", "CanMoveAxis"})
        server.SetFault(member, TFault::Stall);
    GlobalOptions.Telescope.AscomName = server.ProgId();
    TAscomTE scope;
    ASSERT_TRUE(scope.Connect(1, false, false));
    EXPECT_EQ(server.Stalls().size(), 9u);
    EXPECT_EQ(MostHeldAtOnce(server.Stalls()), 5u);
    EXPECT_TRUE(scope.Can(CanGoto));
    EXPECT_TRUE(scope.Can(CanPark));
    EXPECT_FALSE(scope.Can(CanSync));
}

// An ordinary member asked on the thread that pumps runs on a worker: the
// caller idles while it waits, shows the wait only once the call has lasted
// a second, and the wait's Stop ends a read the device never answers.
TEST_F(AscomMount, AnOrdinaryReadOnThePumpingThreadIdlesThenShowsItsWait)
{
    TAscomTE scope;
    // A time-out past the device's silence: only the stop ends the read
    // while the device holds it.
    scope.Timeouts.MemberMs = 60000;
    ConnectWith(scope, {"CanSlew"});
    server.SetValue("Slewing", "false");
    std::vector<std::string> shown;
    int32_t idles = 0;
    int32_t pumps = 0;
    int32_t ended = 0;
    bool idleOnCaller = true;
    const std::thread::id caller = std::this_thread::get_id();
    TLongCallWait wait;
    wait.Begin = [&](const std::string& state) { shown.push_back(state); };
    wait.Pump = [&] { return ++pumps >= 5 && !server.Stalls().empty(); };
    wait.End = [&] { ++ended; };
    wait.Idle = [&] {
        ++idles;
        idleOnCaller = idleOnCaller && std::this_thread::get_id() == caller;
    };
    SetLongCallWait(wait);
    // Answered at once: nothing shown.
    EXPECT_EQ(scope.ReadSlewing(), std::optional<bool>(false));
    EXPECT_TRUE(shown.empty());
    // Never answered: a second of idling, then the wait, whose Stop ends it.
    server.StallMs = 30000;
    server.SetFault("Slewing", TFault::Stall);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(scope.ReadSlewing(), std::nullopt);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    SetLongCallWait({});
    EXPECT_EQ(shown, std::vector<std::string>{"Waiting for the device ..."});
    EXPECT_GE(idles, 10);
    EXPECT_TRUE(idleOnCaller);
    EXPECT_GE(pumps, 5);
    EXPECT_EQ(ended, 1);
    EXPECT_GE(elapsed, kQuietDeviceCallMs);
    // The stop ended the read while the device still held it.
    ASSERT_EQ(server.Stalls().size(), 1u);
    EXPECT_FALSE(server.Stalls()[0].Answered());
    EXPECT_FALSE(LongDeviceCallRunning());
    server.SetFault("Slewing", TFault::None);
}

} // namespace
} // namespace ov
