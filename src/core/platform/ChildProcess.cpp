/*
 * Starts programs in two ways: as a tracked child with its own reaper thread, or detached through
 * a double fork. Start spawns the process and hands its pid to a thread running Reap, which
 * records the exit status and wakes WaitFor. The mutex guards finished_ and exitStatus_ and also
 * orders the reaping against Kill. The detached path finds the program and builds its arguments
 * before it forks.
 */
#include "platform/ChildProcess.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ov::platform {

namespace {

// posix_spawn attributes and file actions, released on every path out.
class TSpawnSetup
{
public:
    // Each result is kept so that the destructor destroys just the objects that were initialised.
    TSpawnSetup()
    {
        attrOk_ = posix_spawnattr_init(&attr_) == 0;
        actionsOk_ = posix_spawn_file_actions_init(&actions_) == 0;
    }
    ~TSpawnSetup()
    {
        if (attrOk_) posix_spawnattr_destroy(&attr_);
        if (actionsOk_) posix_spawn_file_actions_destroy(&actions_);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    // The child starts with no blocked signals and default handlers for the
    // ones the program may ignore, and reads nothing from our standard input.
    bool Prepare()
    {
        if (!attrOk_ || !actionsOk_) return false;
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        // The mask and the default set are ignored unless their two flags are set as well.
        return posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
               posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 &&
               posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
               posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0;
    }

    const posix_spawnattr_t* Attr() const { return &attr_; }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }

private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
    bool attrOk_ = false;
    bool actionsOk_ = false;
};

} // namespace

std::unique_ptr<TChildProcess> TChildProcess::Start(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty()) return nullptr;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    TSpawnSetup setup;
    if (!setup.Prepare()) return nullptr;
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], setup.Actions(), setup.Attr(), args.data(), environ) != 0) return nullptr;
    std::unique_ptr<TChildProcess> child(new TChildProcess(pid));
    try {
        // The thread holds a bare pointer; the destructor joins it, so the object outlives Reap.
        child->reaper_ = std::thread([p = child.get()] { p->Reap(); });
    } catch (const std::system_error&) {
        // Without a reaper thread the child is stopped and reaped here.
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        // Keeps the destructor's Kill from signalling a pid that is already reaped and may belong
        // to another process.
        child->finished_ = true;
        return nullptr;
    }
    return child;
}

TChildProcess::TChildProcess(pid_t pid) : pid_(pid) {}

TChildProcess::~TChildProcess()
{
    Kill();
    if (reaper_.joinable()) reaper_.join();
}

void TChildProcess::Reap()
{
    // Wait without reaping first: while the zombie exists its pid cannot be
    // reused, so Kill (which holds the lock) never signals a stranger.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    // Reaping and setting finished_ share one lock, so Kill sees either a pid still held or
    // finished_ true.
    std::lock_guard lock(mutex_);
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    // exit(3) gives 3; death by SIGKILL gives -1, the value ExitStatus also returns while the
    // process runs.
    exitStatus_ = (r == pid_ && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    finished_ = true;
    ended_.notify_all();
}

bool TChildProcess::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // The predicate makes a process that ended before the call return true at once and absorbs
    // spurious wakeups.
    return ended_.wait_for(lock, timeout, [this] { return finished_; });
}

void TChildProcess::Kill()
{
    std::lock_guard lock(mutex_);
    // Sends the signal without waiting: finished_ turns true later, when Reap gets the lock.
    if (!finished_) kill(pid_, SIGKILL);
}

bool TChildProcess::Finished()
{
    std::lock_guard lock(mutex_);
    return finished_;
}

int TChildProcess::ExitStatus()
{
    std::lock_guard lock(mutex_);
    return exitStatus_;
}

std::string FindOnPath(const std::string& name, const std::string& pathList)
{
    if (name.empty() || name.find('/') != std::string::npos) return {};
    size_t start = 0;
    // For the name "ls", "/bin::/opt/" tries /bin/ls, skips the empty entry and tries /opt/ls;
    // start then passes the size and the loop ends.
    while (start <= pathList.size()) {
        size_t end = pathList.find(':', start);
        if (end == std::string::npos) end = pathList.size();
        if (end > start) {
            std::string candidate = pathList.substr(start, end - start);
            if (candidate.back() != '/') candidate += '/';
            candidate += name;
            struct stat st;
            // Folders can pass the X_OK test too, hence the check for a regular file.
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool StartDetachedProcess(const std::vector<std::string>& argv, const std::string& folder)
{
    if (argv.empty() || argv[0].empty()) return false;
    const char* pathList = std::getenv("PATH");
    // Looked up before the fork, because the search allocates memory.
    const std::string program =
        argv[0].find('/') != std::string::npos ? argv[0] : FindOnPath(argv[0], pathList ? pathList : "");
    if (program.empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    sigset_t none;
    sigemptyset(&none);

    // Two forks: the middle process ends at once, so the program is adopted by
    // init and never becomes our zombie. Between fork and exec only
    // async-signal-safe calls.
    const pid_t middle = fork();
    if (middle < 0) return false;
    if (middle == 0) {
        // The grandchild inherits the new session without leading it, so opening a terminal cannot
        // give it a controlling one.
        setsid();
        const pid_t child = fork();
        if (child == 0) {
            const int input = open("/dev/null", O_RDONLY);
            if (input >= 0) dup2(input, STDIN_FILENO);
            // A relative program path holding a slash is resolved by execve from Folder, since
            // chdir comes first.
            if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
            struct sigaction standard = {};
            // Ignored signals stay ignored across execve, so they are reset here.
            standard.sa_handler = SIG_DFL;
            for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGCHLD})
                sigaction(signal, &standard, nullptr);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execve(program.c_str(), args.data(), environ);
            _exit(127);
        }
        _exit(child < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // Tells whether the second fork worked; the results of chdir and execve do not reach this
    // point.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace ov::platform
