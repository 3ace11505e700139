// The real program run headless on a script that asks the guiding program
// its state again and again; the guiding program takes each request and
// never answers. SIGTERM ends the run at once: the call in flight ends, and
// nothing more reaches the guiding program.
#include "FakeGuidingServer.h"

#include "core/platform/TempFolder.h"
#include "devices/TPHD2.h"
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace ov::test::headless_guiding_stop {

// Built where the program is (a build without Qt has none).
#ifdef ORVETICA_PROGRAM
TEST(HeadlessGuidingStop, SigtermEndsTheCallInFlightAndNothingMoreGoesOut)
{
    TFakeGuidingServer guider(TPHD2::DefaultPort);
    if (!guider.Listening()) GTEST_SKIP() << "the guiding program's port is in use";
    guider.SetGreeting({});
    guider.SetHandler([](const std::string&) { return std::vector<std::string>{}; });

    platform::test::TTempFolder work;
    for (const char* folder : {"config", "user", "runtime"})
        std::filesystem::create_directories(work / folder);
    ::chmod((work / "runtime").c_str(), 0700);
    const std::string script = work.Write("guider.bas", "for i = 1 to 100\nstate = phd.status()\nnext i\n");
    // The program's own environment, given through env so that this
    // process's stays as it is.
    std::unique_ptr<platform::TChildProcess> program = platform::TChildProcess::Start(
        {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "ORVETICA_CONFIG_DIR=" + (work / "config"),
         "ORVETICA_USER_DIR=" + (work / "user"), "XDG_RUNTIME_DIR=" + (work / "runtime"), ORVETICA_PROGRAM,
         "--headless", "-script", script});
    ASSERT_NE(program, nullptr);

    for (int32_t i = 0; i < 6000 && guider.Requests().empty() && !program->Finished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(guider.Requests().empty()) << "the script never asked the guiding program";
    // The call's 3 s of waiting for its reply began about now.
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(program->Finished()) << "the run ended before the reply was due";
    const size_t asked = guider.Requests().size();
    ::kill(program->Pid(), SIGTERM);
    const bool ended = program->WaitFor(std::chrono::seconds(20));
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    if (!ended) program->Kill();
    ASSERT_TRUE(ended) << "still running 20 s after SIGTERM";
    // Give a request written at the very end the time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(guider.Requests().size(), asked) << "a request went out after SIGTERM";
    EXPECT_EQ(guider.Accepted(), 1);
    EXPECT_EQ(program->ExitStatus(), 1);
    // A run that let the call in flight read on would end no sooner than its
    // 3 s after the request, more than twice this bound; the next call would
    // add 3 s more.
    EXPECT_LT(elapsed, 1400);
}
#endif

} // namespace ov::test::headless_guiding_stop
