#pragma once

#include "platform/Clock.h"

#include <poll.h>

namespace ov::test {

// Virtual time whose sleeps last until a message is waiting on the bus (at
// most a few real seconds), as a peer in another process needs.
class TBusWaitClock final : public platform::IClock
{
public:
    explicit TBusWaitClock(int descriptor) : fd_(descriptor) {}
    double MsClock() const override { return manual_.MsClock(); }
    uint32_t TickCount() const override { return manual_.TickCount(); }
    uint64_t TickCount64() const override { return manual_.TickCount64(); }
    void SleepMs(uint32_t ms) override
    {
        pollfd p{fd_, POLLIN, 0};
        poll(&p, 1, 3000);
        manual_.SleepMs(ms);
    }
    uint32_t Ms() const { return manual_.Ms(); }

private:
    int fd_;
    platform::TManualClock manual_;
};

} // namespace ov::test
