// A stand-in for the program around its instance check, for the tests that
// start several processes: it decides its mode as the program does, then
// forwards its parameters or serves requests like a running instance.
//
//   instance_probe FOLDER OUTFILE RETRY_MS PUBLISH_AFTER_MS HOLD_MS [PARAMETERS...]
//
// RETRY_MS replaces the 500 ms between tries; PUBLISH_AFTER_MS is the time an
// instance takes to start before others can find it; HOLD_MS how long it runs.
// Every outcome is appended to OUTFILE as one line.
#include "app/startup/SingleInstance.h"
#include "platform/Clock.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

class TScaledClock final : public ov::platform::IClock
{
public:
    explicit TScaledClock(uint32_t retryMs) : retryMs_(retryMs) {}
    double MsClock() const override { return ov::platform::MsClock(); }
    uint32_t TickCount() const override { return ov::platform::TickCount(); }
    uint64_t TickCount64() const override { return ov::platform::TickCount64(); }
    void SleepMs(uint32_t) override { std::this_thread::sleep_for(std::chrono::milliseconds(retryMs_)); }

private:
    uint32_t retryMs_;
};

void Report(const std::string& file, const std::string& line)
{
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = write(fd, text.data(), text.size());
    close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) return 2;
    const std::string folder = argv[1];
    const std::string out = argv[2];
    TScaledClock clock(static_cast<uint32_t>(std::atoi(argv[3])));
    const int publishAfter = std::atoi(argv[4]);
    const int hold = std::atoi(argv[5]);
    const std::vector<std::string> parameters(argv + 6, argv + argc);

    ov::platform::TInstanceLock lock;
    const ov::TInstanceCheck check = ov::CheckSingleInstance(folder, parameters, lock, clock);
    Report(out, "mode=" + std::to_string(check.Mode) + " count=" + std::to_string(check.Count));
    if (check.Mode == ov::InstanceForward) {
        char cwd[4096];
        const std::string working = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
        Report(out, std::string("forwarded=") +
                        (ov::ForwardCommandLine(check.OtherSocket, parameters, working) ? "1" : "0"));
        return 0;
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(publishAfter));
    ov::platform::TInstanceEndpoint endpoint;
    if (!endpoint.Open(folder, {ov::CopyDataOpenFile})) {
        Report(out, "open failed");
        return 1;
    }
    std::string caption = ov::MainCaption();
    if (check.Mode == ov::InstanceSecond) caption += " - [" + std::to_string(check.Count + 1) + "]";
    endpoint.SetCaption(caption);
    Report(out, "ready " + caption);
    // The program lets its lock go when its splash closes, a while after its
    // windows can be found.
    const auto unlock = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);

    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(hold);
    while (std::chrono::steady_clock::now() < end) {
        if (lock.Held() && std::chrono::steady_clock::now() > unlock) lock.Release();
        pollfd p{endpoint.Descriptor(), POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        endpoint.ServePending([&](const ov::platform::TCopyDataRequest& request) {
            const auto text = ov::TextOfCopyData(request.Data);
            Report(out, "received=" + text.value_or("<refused>") +
                            " bytes=" + std::to_string(request.Data.size()));
            return 1;
        });
    }
    return 0;
}
