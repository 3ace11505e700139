#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace ov::platform {

namespace {

// The monotonic clock starts at boot on Linux, so its milliseconds count like
// the system's millisecond timer; TickCount cuts them to 32 bits as it does.
class TSteadyClock final : public IClock
{
public:
    double MsClock() const override { return static_cast<double>(TickCount64()); }
    uint32_t TickCount() const override { return static_cast<uint32_t>(TickCount64()); }
    uint64_t TickCount64() const override
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        return static_cast<uint64_t>(ms.count());
    }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

IClock& SteadyClock()
{
    static TSteadyClock clock;
    return clock;
}

std::atomic<IClock*> gInstalled{nullptr};

constexpr double kDeadlineSlackMs = 0.5;

} // namespace

void SetClock(IClock* clock)
{
    gInstalled.store(clock);
}

IClock& Clock()
{
    IClock* clock = gInstalled.load();
    return clock ? *clock : SteadyClock();
}

double MsClock()
{
    return Clock().MsClock();
}

uint32_t TickCount()
{
    return Clock().TickCount();
}

uint64_t TickCount64()
{
    return Clock().TickCount64();
}

void SleepMs(uint32_t ms)
{
    Clock().SleepMs(ms);
}

bool DeadlineReached(double now, double deadline)
{
    // Written as the negation of "still waiting" so that a NaN ends the wait.
    return !(now + kDeadlineSlackMs <= deadline);
}

} // namespace ov::platform
