#pragma once

#include "devices/TFilterWheel.h"

#include <cstdint>
#include <functional>

namespace ov {

// The Homeyer wheel on pin 7 (RTS) of a COM1 or COM2 port: a servo set by
// 100 pulses whose width picks the filter (550 us for filter 1 .. 2000 us
// for filter 6), timed by busy-waiting in units of 200 pause instructions.
// The Parameter of Connect is the timing: 10000 x the microseconds one unit
// takes, measured by CalibrateLoopUnit.
class THomeyerFW final : public TFilterWheel
{
public:
    static constexpr int32_t kPulses = 100;
    static constexpr int32_t kLowMicroseconds = 150;

    bool Connect(int32_t port, int32_t parameter, bool interactive) override;
    bool GotoFilter(int32_t n, bool sameDirection) override;
    int32_t Position() override { return CurrentFilter; }
    void Disconnect() override {}

    // The pulse width of filter N in microseconds; 0 for no filter.
    static int32_t PulseWidth(int32_t n);
    // The busy-wait units of one pulse's high and low part at Timing; both
    // 0 for a timing of 0 or less.
    static void PulseUnits(int32_t width, int32_t timing, int32_t& high, int32_t& low);
    // The pulse train of Width on the open port's RTS line; cut short once
    // it has run for 2 s.
    void SendPulses(int32_t width);
};

// The wheel on pin 3 (transmit): the servo reads a byte sent 51 times, 25 ms
// apart, at 4800 baud (2400 for filter 6).
class THomeyer2FW final : public TFilterWheel
{
public:
    static constexpr int32_t kRepeats = 51;

    bool Connect(int32_t port, int32_t parameter, bool interactive) override;
    bool GotoFilter(int32_t n, bool sameDirection) override;
    int32_t Position() override { return CurrentFilter; }
    void Disconnect() override {}

    // The byte of filter N; 0 for no filter.
    static uint8_t FilterByte(int32_t n);
};

// Spins for Units busy-wait units of 200 pause instructions.
void LoopUnits(int64_t units);
// What LoopUnits runs instead while set (tests and benchmarks).
std::function<void(int64_t units)>& LoopUnitsHook();
// Runs units in batches of 10000 until more than 7200 ms of the tick count
// have passed: the timing Round(elapsed ms x 1000 / units x 10000).
int32_t CalibrateLoopUnit();

} // namespace ov
