#include "platform/ChildProcess.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace ov::platform {
namespace {

using namespace std::chrono_literals;
using test::TTempFolder;

// True when Pid is neither running nor waiting to be reaped by us.
bool Gone(pid_t pid)
{
    errno = 0;
    const bool notOurChild = waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
    errno = 0;
    return notOurChild && kill(pid, 0) == -1 && errno == ESRCH;
}

TEST(ChildProcess, ExitStatusOfFinishedPrograms)
{
    struct Case
    {
        std::vector<std::string> argv;
        int status;
    };
    const Case cases[] = {
        {{"true"}, 0},
        {{"false"}, 1},
        {{"sh", "-c", "exit 3"}, 3},
        // Standard input is empty: a program that reads ends instead of waiting.
        {{"sh", "-c", "read line; exit $?"}, 1},
        // Every argument arrives as it was given, without word splitting.
        {{"sh", "-c", "[ $# -eq 1 ] && [ \"$1\" = 'a b;c \"d\" $HOME' ]", "sh", "a b;c \"d\" $HOME"}, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TChildProcess> child = TChildProcess::Start(c.argv);
        ASSERT_NE(child, nullptr) << c.argv.back();
        ASSERT_TRUE(child->WaitFor(10s)) << c.argv.back();
        EXPECT_TRUE(child->Finished());
        EXPECT_EQ(child->ExitStatus(), c.status) << c.argv.back();
        // Reaped as soon as it ended, while the object still exists.
        EXPECT_TRUE(Gone(child->Pid()));
    }
}

TEST(ChildProcess, RunningProgramIsKilledAndReaped)
{
    std::unique_ptr<TChildProcess> child = TChildProcess::Start({"sleep", "30"});
    ASSERT_NE(child, nullptr);
    const pid_t pid = child->Pid();
    EXPECT_FALSE(child->WaitFor(50ms));
    EXPECT_FALSE(child->Finished());
    child->Kill();
    ASSERT_TRUE(child->WaitFor(10s));
    EXPECT_EQ(child->ExitStatus(), -1);
    EXPECT_TRUE(Gone(pid));

    // The destructor does the same for a process still running.
    child = TChildProcess::Start({"sleep", "30"});
    ASSERT_NE(child, nullptr);
    const pid_t second = child->Pid();
    child.reset();
    EXPECT_TRUE(Gone(second));
}

TEST(ChildProcess, MissingProgramDoesNotStart)
{
    EXPECT_EQ(TChildProcess::Start({"orvetica-no-such-program"}), nullptr);
    EXPECT_EQ(TChildProcess::Start({"/nonexistent/program"}), nullptr);
    EXPECT_EQ(TChildProcess::Start({}), nullptr);
    EXPECT_EQ(TChildProcess::Start({""}), nullptr);
}

TEST(ChildProcess, FindOnPathTakesTheFirstExecutable)
{
    TTempFolder a, b;
    chmod(a.Write("tool", "#!/bin/sh\n").c_str(), 0644); // not executable
    const std::string wanted = b.Write("tool", "#!/bin/sh\n");
    chmod(wanted.c_str(), 0755);
    std::filesystem::create_directory(a / "dir");
    chmod((a / "dir").c_str(), 0755);

    EXPECT_EQ(FindOnPath("tool", a.Path() + "::" + b.Path() + "/"), wanted);
    EXPECT_EQ(FindOnPath("tool", b.Path()), wanted);
    EXPECT_EQ(FindOnPath("tool", a.Path()), "");
    EXPECT_EQ(FindOnPath("dir", a.Path()), "");              // a folder is no program
    EXPECT_EQ(FindOnPath("tool", ""), "");                   // an empty entry is not "."
    EXPECT_EQ(FindOnPath(b.Path() + "/tool", b.Path()), ""); // a name, not a path
}

} // namespace
} // namespace ov::platform
