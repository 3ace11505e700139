// The real program, windowed (offscreen) and headless, against a fake Alpaca
// mount that never answers a park: SIGTERM still ends it within seconds.
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/platform/TempFolder.h"
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <thread>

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
#endif

} // namespace ov::test::windowed_program
