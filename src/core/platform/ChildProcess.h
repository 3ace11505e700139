#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ov::platform {

// A program started with an argument vector (never through a shell), its
// standard input on /dev/null. A private thread reaps the process the moment it
// ends, so finished children never linger as zombies; the destructor kills a
// process that is still running and waits for it.
class TChildProcess
{
public:
    // Starts argv[0], searched on PATH when it holds no "/"; nullptr when the
    // program cannot be started.
    static std::unique_ptr<TChildProcess> Start(const std::vector<std::string>& argv);

    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // True when the process ended within the timeout.
    bool WaitFor(std::chrono::milliseconds timeout);
    // Ends the process at once when it is still running (SIGKILL).
    void Kill();
    bool Finished();
    // The exit code once finished; -1 when a signal ended it.
    int ExitStatus();
    pid_t Pid() const { return pid_; }

private:
    explicit TChildProcess(pid_t pid);
    void Reap();

    const pid_t pid_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool finished_ = false;
    int exitStatus_ = -1;
    std::thread reaper_;
};

// The first executable file called Name in the colon-separated folder list
// PathList (the form of $PATH); empty when there is none. Empty entries are
// skipped rather than read as the current folder.
std::string FindOnPath(const std::string& name, const std::string& pathList);

// Starts argv[0] (searched on PATH when it holds no "/") in Folder (the
// current folder when empty) as a process of its own session that outlives
// this one and is never waited for: nothing of it is tracked. No shell is
// involved. False when the program is not found or cannot be forked.
bool StartDetachedProcess(const std::vector<std::string>& argv, const std::string& folder);

} // namespace ov::platform
