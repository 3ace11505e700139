/*
 * Turns exit flags into a systemctl or loginctl command line and hands it to a replaceable runner.
 * ExitWindowsPrivileged checks the permission first, then has ShutdownCommand choose the arguments
 * and passes them to the current runner. The permission is an atomic flag, the runner a shared
 * pointer guarded by a mutex.
 */
#include "platform/Shutdown.h"

#include "platform/ChildProcess.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>

namespace ov::platform {

namespace {

// systemctl and loginctl only queue the request; a command still running after
// this long waits for something that will not come (a password prompt).
constexpr std::chrono::seconds kCommandTimeout{60};

class TProcessRunner final : public IShutdownRunner
{
public:
    bool Run(const std::vector<std::string>& command) override
    {
        std::unique_ptr<TChildProcess> child = TChildProcess::Start(command);
        // The exit status is read only once the child has started and the wait has succeeded; a
        // failed start, a timeout or a non-zero status gives false.
        return child && child->WaitFor(kCommandTimeout) && child->ExitStatus() == 0;
    }
};

std::atomic<bool> shutdownPermitted{false};
std::mutex runnerMutex;
std::shared_ptr<IShutdownRunner> installedRunner;

// Returns a shared copy, so runnerMutex is free while a command runs and a runner replaced
// meanwhile lives until its Run returns.
std::shared_ptr<IShutdownRunner> Runner()
{
    std::lock_guard lock(runnerMutex);
    if (!installedRunner) installedRunner = std::make_shared<TProcessRunner>();
    return installedRunner;
}

} // namespace

void SetShutdownRunner(std::shared_ptr<IShutdownRunner> runner)
{
    std::lock_guard lock(runnerMutex);
    installedRunner = std::move(runner);
}

void SetShutdownPermitted(bool on)
{
    shutdownPermitted.store(on);
}

bool GetShutdownPermitted()
{
    return shutdownPermitted.load();
}

std::vector<std::string> ShutdownCommand(uint32_t flags, const std::string& sessionId)
{
    // Reboot is tested first: flags 3 (shutdown and reboot) reboot, 9 powers off, and 4 alone
    // falls through to the session.
    if (flags & EWX_REBOOT) return {"systemctl", "reboot"};
    if (flags & (EWX_SHUTDOWN | EWX_POWEROFF)) return {"systemctl", "poweroff"};
    if (sessionId.empty()) return {};
    return {"loginctl", "terminate-session", sessionId};
}

bool ExitWindowsPrivileged(uint32_t flags)
{
    if (!GetShutdownPermitted()) return false;
    const char* session = std::getenv("XDG_SESSION_ID");
    const std::vector<std::string> command = ShutdownCommand(flags, session ? session : "");
    return !command.empty() && Runner()->Run(command);
}

} // namespace ov::platform
