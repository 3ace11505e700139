#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov::platform {

// The exit flags of the Windows call, as the callers pass them.
inline constexpr uint32_t EWX_LOGOFF = 0;
inline constexpr uint32_t EWX_SHUTDOWN = 1;
inline constexpr uint32_t EWX_REBOOT = 2;
inline constexpr uint32_t EWX_FORCE = 4;
inline constexpr uint32_t EWX_POWEROFF = 8;

// Runs one system command; true when it ran and reported success.
class IShutdownRunner
{
public:
    virtual ~IShutdownRunner() = default;
    virtual bool Run(const std::vector<std::string>& command) = 0;
};

// Installs the runner (nullptr: the one that starts the program).
void SetShutdownRunner(std::shared_ptr<IShutdownRunner> runner);

// Ending the session or switching the computer off happens only after the
// program has been allowed to do so; off at start.
void SetShutdownPermitted(bool on);
bool GetShutdownPermitted();

// The command for Flags: reboot when EWX_REBOOT is set, else power off when
// EWX_SHUTDOWN or EWX_POWEROFF is set, else end the login session SessionId.
// EWX_FORCE and the other bits change nothing. Empty when there is nothing to
// run (logging off without a session).
std::vector<std::string> ShutdownCommand(uint32_t flags, const std::string& sessionId);

// Logs off, shuts down or restarts as Flags say, when permitted; returns
// whether the system accepted the request. False without running anything
// when not permitted.
bool ExitWindowsPrivileged(uint32_t flags);

} // namespace ov::platform
