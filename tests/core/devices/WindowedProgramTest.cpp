// The real program, windowed (offscreen) and headless, against a fake Alpaca
// mount that never answers a park: SIGTERM still ends it within seconds.
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/platform/TempFolder.h"
#include "platform/ChildProcess.h"
#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace ov::test::windowed_program {

// Sets the variables for the life of the object, then puts them back.
class TEnvironment
{
public:
    explicit TEnvironment(const std::map<std::string, std::string>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~TEnvironment()
    {
        for (const TSaved& s : saved_) {
            if (s.Had)
                setenv(s.Name.c_str(), s.Value.c_str(), 1);
            else
                unsetenv(s.Name.c_str());
        }
    }

private:
    struct TSaved
    {
        std::string Name;
        bool Had;
        std::string Value;
    };
    std::vector<TSaved> saved_;
};

bool ParkAsked(const TFakeAlpacaServer& server)
{
    for (const auto& request : server.Requests())
        if (request.Method == "PUT" && request.Member == "park") return true;
    return false;
}

// Built where the program is (a build without Qt has none).
#ifdef ORVETICA_PROGRAM
// The program started on a script that connects an Alpaca mount and parks
// it; the mount never answers the park. Headless adds "--headless".
class TSilentParkRun
{
public:
    explicit TSilentParkRun(bool headless)
    {
        server.SetCapabilities({"CanPark", "CanSlew"});
        server.SetValue("RightAscension", "5.5");
        server.SetValue("Declination", "20");
        server.SetValue("Slewing", "false");
        server.SetValue("AtPark", "false");
        // Far longer than the test: only the server's end lets it go.
        server.StallMs = 600000;
        server.SetFault("Park", TFakeAlpacaServer::TFault::Stall);
        for (const char* folder : {"config", "user", "runtime"})
            std::filesystem::create_directories(work / folder);
        ::chmod((work / "runtime").c_str(), 0700);
        {
            const TEnvironment config({{"ORVETICA_CONFIG_DIR", work / "config"}});
            ResetGlobalOptions();
            GlobalOptions.InitRuntime();
            GlobalOptions.Telescope.ProtocolA = 6; // "ASCOM Driver"
            GlobalOptions.Telescope.AscomName = server.ProgId();
            GlobalOptions.Telescope.AscomChooser = false;
            saved = GlobalOptions.SaveToIni();
            ResetGlobalOptions();
        }
        GlobalOptions.InitRuntime();
        const std::string script =
            work.Write("park.bas", "telescope.connect()\ntelescope.park()\nprint \"parked\"\n");
        const TEnvironment environment({{"QT_QPA_PLATFORM", "offscreen"},
                                        {"ORVETICA_CONFIG_DIR", work / "config"},
                                        {"ORVETICA_USER_DIR", work / "user"},
                                        {"XDG_RUNTIME_DIR", work / "runtime"}});
        std::vector<std::string> arguments{ORVETICA_PROGRAM};
        if (headless) arguments.push_back("--headless");
        arguments.push_back("-script");
        arguments.push_back(script);
        program = platform::TChildProcess::Start(arguments);
    }

    // SIGTERM once the park has been asked for: how long the program took
    // to end, or -1 when it was still running 20 s later.
    int64_t MillisecondsToEndAfterSigterm()
    {
        for (int32_t i = 0; i < 600 && !ParkAsked(server) && !program->Finished(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!ParkAsked(server)) {
            ADD_FAILURE() << "the program never asked the mount to park";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (program->Finished()) {
            ADD_FAILURE() << "the program ended before the park was answered";
            return -1;
        }
        const auto start = std::chrono::steady_clock::now();
        ::kill(program->Pid(), SIGTERM);
        const bool ended = program->WaitFor(std::chrono::seconds(20));
        if (!ended) {
            program->Kill();
            return -1;
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }

    TFakeAlpacaServer server;
    platform::test::TTempFolder work;
    bool saved = false;
    std::unique_ptr<platform::TChildProcess> program;
};

TEST(WindowedProgram, SigtermEndsItWhileAParkGetsNoAnswer)
{
    TSilentParkRun run(false);
    ASSERT_TRUE(run.saved);
    ASSERT_NE(run.program, nullptr);
    const int64_t elapsed = run.MillisecondsToEndAfterSigterm();
    ASSERT_GE(elapsed, 0) << "still running 20 s after SIGTERM";
    // Half the time after which it counts as never ending.
    EXPECT_LT(elapsed, 10000);
    EXPECT_EQ(run.program->ExitStatus(), 0);
}

// Without windows the script is stopped, the park in flight included: the
// run ends within seconds and says the script was stopped.
TEST(WindowedProgram, SigtermEndsAHeadlessRunWhileAParkGetsNoAnswer)
{
    TSilentParkRun run(true);
    ASSERT_TRUE(run.saved);
    ASSERT_NE(run.program, nullptr);
    const int64_t elapsed = run.MillisecondsToEndAfterSigterm();
    ASSERT_GE(elapsed, 0) << "still running 20 s after SIGTERM";
    EXPECT_LT(elapsed, 10000);
    EXPECT_EQ(run.program->ExitStatus(), 1);
}

// The program started on a script that connects eight observatory devices,
// each an Alpaca device of its own, then waits WaitSeconds. Headless adds
// "--headless".
class TObservatoryRun
{
public:
    static constexpr size_t kDevices = 8;

    TObservatoryRun(bool headless, int32_t waitSeconds)
    {
        for (size_t i = 0; i < kDevices; ++i) {
            servers.push_back(std::make_unique<TFakeAlpacaServer>());
            TFakeAlpacaServer& server = *servers.back();
            // Far longer than the test: only the server's end lets it go.
            server.StallMs = 600000;
            server.SetValue("Connected", "true");
            server.SetValue("Absolute", "true");
            server.SetValue("MaxStep", "50000");
            server.SetValue("Position", "1000");
            server.SetValue("IsMoving", "false");
        }
        for (const char* folder : {"config", "user", "runtime"})
            std::filesystem::create_directories(work / folder);
        ::chmod((work / "runtime").c_str(), 0700);
        {
            const TEnvironment config({{"ORVETICA_CONFIG_DIR", work / "config"}});
            ResetGlobalOptions();
            GlobalOptions.InitRuntime();
            const auto choose = [this](auto& options, int32_t protocol, size_t server, const char* type) {
                options.Protocol = protocol;
                options.AscomName = servers[server]->ProgId(0, type);
                options.AscomChooser = false;
            };
            choose(GlobalOptions.Focuser, 2, 0, "focuser");
            choose(GlobalOptions.Rotator, 1, 1, "rotator");
            choose(GlobalOptions.Switch, 1, 2, "switch");
            choose(GlobalOptions.Switch2, 1, 3, "switch");
            choose(GlobalOptions.Weather, 1, 4, "observingconditions");
            choose(GlobalOptions.SafetyMonitor, 1, 5, "safetymonitor");
            saved = GlobalOptions.SaveToIni();
            ResetGlobalOptions();
        }
        GlobalOptions.InitRuntime();
        const std::string script = work.Write(
            "observatory.bas", "focuser.connect()\nrotator.connect()\nswitch.connect()\nswitch2.connect()\n"
                               "weather.connect()\nsafetymonitor.connect()\ndome.connect(\"" +
                                   servers[6]->ProgId(0, "dome") + "\")\ncovercalibrator.connect(\"" +
                                   servers[7]->ProgId(0, "covercalibrator") + "\")\nwait(" +
                                   std::to_string(waitSeconds) + ")\n");
        const TEnvironment environment({{"QT_QPA_PLATFORM", "offscreen"},
                                        {"ORVETICA_CONFIG_DIR", work / "config"},
                                        {"ORVETICA_USER_DIR", work / "user"},
                                        {"XDG_RUNTIME_DIR", work / "runtime"}});
        std::vector<std::string> arguments{ORVETICA_PROGRAM};
        if (headless) arguments.push_back("--headless");
        arguments.push_back("-script");
        arguments.push_back(script);
        program = platform::TChildProcess::Start(arguments);
    }

    // Every device connected, then silent to whatever comes next: false
    // when the program did not connect them all within 30 s.
    bool SilenceOnceConnected()
    {
        const auto connected = [this] {
            for (const auto& server : servers)
                if (server->ConnectedWrites("True") == 0) return false;
            return true;
        };
        for (int32_t i = 0; i < 300 && !connected() && !program->Finished(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The connects' own reads after Connected=True.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!connected() || program->Finished()) return false;
        for (const auto& server : servers)
            server->SetFault("Connected", TFakeAlpacaServer::TFault::Stall);
        return true;
    }
    // How long the program took to end from now on, or -1 when it was
    // still running Limit later.
    int64_t MillisecondsToEnd(std::chrono::seconds limit)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!program->WaitFor(limit)) {
            program->Kill();
            return -1;
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }
    // Every device was told Connected=False once, and the program did not
    // wait for the answer of any.
    void ExpectAllToldWithoutWaiting() const
    {
        for (const auto& server : servers) {
            EXPECT_EQ(server->ConnectedWrites("False"), 1) << server->Log();
            const std::vector<TFakeAlpacaServer::TStall> stalls = server->Stalls();
            ASSERT_EQ(stalls.size(), 1u) << server->Log();
            EXPECT_FALSE(stalls[0].Answered());
        }
    }

    std::vector<std::unique_ptr<TFakeAlpacaServer>> servers;
    platform::test::TTempFolder work;
    bool saved = false;
    std::unique_ptr<platform::TChildProcess> program;
};

// SIGTERM closes the main window as its close button does: the silent
// devices are told together. One after the other, each would hold the end
// for the closing program's bound (8 devices: 8 s); together they hold it
// about 1 s, and the bound leaves a busy machine room for the rest of the
// program's end.
TEST(WindowedProgram, ClosingWithSilentDevicesTellsThemTogether)
{
    TObservatoryRun run(false, 600);
    ASSERT_TRUE(run.saved);
    ASSERT_NE(run.program, nullptr);
    ASSERT_TRUE(run.SilenceOnceConnected());
    ::kill(run.program->Pid(), SIGTERM);
    const int64_t elapsed = run.MillisecondsToEnd(std::chrono::seconds(30));
    ASSERT_GE(elapsed, 0) << "still running 30 s after SIGTERM";
    EXPECT_LT(elapsed, static_cast<int64_t>(TObservatoryRun::kDevices) * platform::ShutdownTimeoutMs * 3 / 4);
    EXPECT_EQ(run.program->ExitStatus(), 0);
    run.ExpectAllToldWithoutWaiting();
}

// A script run without windows that ends by itself tells its silent devices
// together: one after the other, each would hold the end for its member
// time-out (8 devices: 80 s).
TEST(WindowedProgram, AHeadlessRunEndsSoonAfterItsScriptWithSilentDevices)
{
    constexpr int32_t kWaitSeconds = 4;
    TObservatoryRun run(true, kWaitSeconds);
    ASSERT_TRUE(run.saved);
    ASSERT_NE(run.program, nullptr);
    ASSERT_TRUE(run.SilenceOnceConnected());
    const int64_t elapsed = run.MillisecondsToEnd(std::chrono::seconds(60));
    ASSERT_GE(elapsed, 0) << "still running 60 s after the devices went silent";
    EXPECT_LT(elapsed, kWaitSeconds * 1000 + 10000);
    EXPECT_EQ(run.program->ExitStatus(), 0);
    run.ExpectAllToldWithoutWaiting();
}
#endif

} // namespace ov::test::windowed_program
