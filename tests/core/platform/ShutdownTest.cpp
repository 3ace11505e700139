/*
 * Checks that a logoff, shutdown or restart request becomes the right system command and runs only
 * while permission is granted. The fixture installs a runner that stores each command and returns
 * a preset answer, so the tests can read back what would have been executed. Permission, the
 * installed runner and XDG_SESSION_ID all outlive a single test, which is why the fixture puts
 * them back afterwards.
 */
#include "platform/Shutdown.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ov::platform {
namespace {

using Command = std::vector<std::string>;

class RecordingRunner final : public IShutdownRunner
{
public:
    bool Run(const Command& command) override
    {
        commands.push_back(command);
        return answer;
    }
    std::vector<Command> commands;
    // Handed back by Run, so a test can imitate a failing command by setting it to false; the
    // command is recorded either way.
    bool answer = true;
};

// Never lets the real runner near a test: the recording one is installed
// before anything is permitted, and permission goes first on the way out.
class ShutdownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetShutdownRunner(runner_);
        const char* session = std::getenv("XDG_SESSION_ID");
        // Unset and empty are told apart here, so that TearDown can bring back either one exactly.
        hadSession_ = session != nullptr;
        // Copied into a string because the pointer from getenv may stop being valid once setenv
        // replaces the variable.
        if (session) savedSession_ = session;
        setenv("XDG_SESSION_ID", "c7", 1);
    }
    void TearDown() override
    {
        SetShutdownPermitted(false);
        SetShutdownRunner(nullptr);
        if (hadSession_)
            setenv("XDG_SESSION_ID", savedSession_.c_str(), 1);
        else
            unsetenv("XDG_SESSION_ID");
    }

    std::shared_ptr<RecordingRunner> runner_ = std::make_shared<RecordingRunner>();
    bool hadSession_ = false;
    std::string savedSession_;
};

TEST_F(ShutdownTest, WithoutPermissionNothingRuns)
{
    EXPECT_FALSE(GetShutdownPermitted()); // off at start
    for (uint32_t flags : {EWX_LOGOFF, EWX_SHUTDOWN, EWX_REBOOT, EWX_POWEROFF | EWX_FORCE})
        EXPECT_FALSE(ExitWindowsPrivileged(flags));
    // Granting and then withdrawing must close the gate again.
    SetShutdownPermitted(true);
    SetShutdownPermitted(false);
    EXPECT_FALSE(ExitWindowsPrivileged(EWX_POWEROFF));
    // The empty list shows that the refusals came before the runner was reached.
    EXPECT_TRUE(runner_->commands.empty());
}

TEST_F(ShutdownTest, FlagsChooseTheCommand)
{
    const Command logoff{"loginctl", "terminate-session", "c7"};
    const Command poweroff{"systemctl", "poweroff"};
    const Command reboot{"systemctl", "reboot"};
    struct Case
    {
        uint32_t flags;
        Command command;
    };
    // 0x10 on its own yields the logoff command, so logoff is what remains when no shutdown,
    // power-off or restart flag is set.
    const Case cases[] = {
        {EWX_LOGOFF, logoff},
        {EWX_LOGOFF | EWX_FORCE, logoff},
        {0x10, logoff}, // force-if-hung changes nothing
        {EWX_SHUTDOWN, poweroff},
        {EWX_SHUTDOWN | EWX_FORCE, poweroff},
        {EWX_POWEROFF, poweroff},
        {EWX_SHUTDOWN | EWX_POWEROFF, poweroff},
        {EWX_REBOOT, reboot},
        {EWX_REBOOT | EWX_FORCE, reboot},
        {EWX_SHUTDOWN | EWX_REBOOT, reboot}, // restart implies the shutdown
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShutdownCommand(c.flags, "c7"), c.command) << c.flags;
    EXPECT_EQ(ShutdownCommand(EWX_LOGOFF, ""), Command{}); // no session to end
    // A restart needs no session, so an empty id leaves its command unchanged.
    EXPECT_EQ(ShutdownCommand(EWX_REBOOT, ""), reboot);
}

TEST_F(ShutdownTest, PermittedRequestRunsOnceAndReportsTheAnswer)
{
    SetShutdownPermitted(true);
    EXPECT_TRUE(ExitWindowsPrivileged(EWX_REBOOT | EWX_FORCE));
    runner_->answer = false;
    EXPECT_FALSE(ExitWindowsPrivileged(EWX_SHUTDOWN));
    // The poweroff is listed although its run answered false: two requests give two entries, with
    // no retry after the failure.
    EXPECT_EQ(runner_->commands, (std::vector<Command>{{"systemctl", "reboot"}, {"systemctl", "poweroff"}}));
}

TEST_F(ShutdownTest, LogoffEndsTheCurrentSession)
{
    SetShutdownPermitted(true);
    EXPECT_TRUE(ExitWindowsPrivileged(EWX_LOGOFF));
    // Without a session id there is no command to run, so the next request fails even though
    // permission still stands, and the list keeps its single entry.
    unsetenv("XDG_SESSION_ID");
    EXPECT_FALSE(ExitWindowsPrivileged(EWX_LOGOFF | EWX_FORCE));
    EXPECT_EQ(runner_->commands, (std::vector<Command>{{"loginctl", "terminate-session", "c7"}}));
}

} // namespace
} // namespace ov::platform
