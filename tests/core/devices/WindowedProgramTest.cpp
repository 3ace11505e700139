// The real windowed program (offscreen) against a fake Alpaca mount that
// never answers a park: SIGTERM still ends it within seconds.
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
TEST(WindowedProgram, SigtermEndsItWhileAParkGetsNoAnswer)
{
    TFakeAlpacaServer server;
    server.SetCapabilities({"CanPark", "CanSlew"});
    server.SetValue("RightAscension", "5.5");
    server.SetValue("Declination", "20");
    server.SetValue("Slewing", "false");
    server.SetValue("AtPark", "false");
    // Far longer than the test: only the server's end lets it go.
    server.StallMs = 600000;
    server.SetFault("Park", TFakeAlpacaServer::TFault::Stall);

    platform::test::TTempFolder work;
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
        ASSERT_TRUE(GlobalOptions.SaveToIni());
        ResetGlobalOptions();
    }
    GlobalOptions.InitRuntime();
    const std::string script =
        work.Write("park.bas", "telescope.connect()\ntelescope.park()\nprint \"parked\"\n");

    std::unique_ptr<platform::TChildProcess> program;
    {
        const TEnvironment environment({{"QT_QPA_PLATFORM", "offscreen"},
                                        {"ORVETICA_CONFIG_DIR", work / "config"},
                                        {"ORVETICA_USER_DIR", work / "user"},
                                        {"XDG_RUNTIME_DIR", work / "runtime"}});
        program = platform::TChildProcess::Start({ORVETICA_PROGRAM, "-script", script});
    }
    ASSERT_NE(program, nullptr);
    // The start, the connect and the park request: bounded.
    for (int32_t i = 0; i < 600 && !ParkAsked(server) && !program->Finished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(ParkAsked(server)) << "the program never asked the mount to park";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_FALSE(program->Finished());

    const auto start = std::chrono::steady_clock::now();
    ::kill(program->Pid(), SIGTERM);
    const bool ended = program->WaitFor(std::chrono::seconds(20));
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    if (!ended) program->Kill();
    ASSERT_TRUE(ended) << "still running 20 s after SIGTERM";
    EXPECT_LT(elapsed, 5000);
    EXPECT_EQ(program->ExitStatus(), 0);
}
#endif

} // namespace ov::test::windowed_program
