/*
 * Moves two kinds of filter wheel through a serial port that is opened for a move and closed after
 * it. THomeyerFW sends a train of pulses on the RTS line, whose width selects the filter and is
 * timed by a busy loop; THomeyer2FW sends a repeated byte instead. The loop's speed depends on the
 * machine, so CalibrateLoopUnit measures it and the result comes back as the parameter of Connect.
 * The wheels are never read: CurrentFilter holds the last filter that was sent.
 */
#include "devices/THomeyerFW.h"

#include "platform/Clock.h"
#include "vcl/Rounding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

namespace {

// Changing this changes the length of a unit and makes timings measured earlier wrong.
constexpr int32_t kPausesPerUnit = 200;
constexpr int64_t kCalibrationBatch = 10000;
constexpr uint32_t kCalibrationMs = 7200;
// The whole train takes at most 100 x 2150 us; a timing typed far below the
// measured one would stretch it to hours.
constexpr uint32_t kLongestTrainMs = 2000;

void PauseUnits(int64_t units)
{
    for (int64_t u = 0; u < units; ++u)
        for (int32_t i = 0; i < kPausesPerUnit; ++i) {
#if defined(__SSE2__)
            _mm_pause();
#else
            // Emits no instruction, but keeps the compiler from dropping the empty loop.
            asm volatile("" ::: "memory");
#endif
        }
}

} // namespace

std::function<void(int64_t units)>& LoopUnitsHook()
{
    static std::function<void(int64_t)> hook;
    return hook;
}

void LoopUnits(int64_t units)
{
    // A hook, when set, replaces the busy wait for calibration and pulses alike.
    if (const auto& hook = LoopUnitsHook())
        hook(units);
    else
        PauseUnits(units);
}

int32_t CalibrateLoopUnit()
{
    const uint32_t start = platform::TickCount();
    int64_t units = 0;
    uint32_t elapsed = 0;
    do {
        LoopUnits(kCalibrationBatch);
        units += kCalibrationBatch;
        elapsed = platform::TickCount() - start;
    } while (elapsed <= kCalibrationMs);
    // The result is the length of a unit in ten-thousandths of a microsecond. If 7210000 units
    // took 7210 ms, a unit lasts 1 us and the result is 10000. The caller is blocked for a little
    // over 7.2 s.
    return RoundClamped(static_cast<double>(elapsed) * 1000.0 / static_cast<double>(units) * 10000.0);
}

bool THomeyerFW::Connect(int32_t port, int32_t parameter, bool)
{
    Parameter = parameter;
    Port.SetBaudIndex(kBaud9600);
    // Only the first two ports have the line this wheel hangs on.
    if (port > 2) return false;
    PortNumber = port;
    if (!OpenPort(true)) return false;
    FilterCount = 6;
    // Opening only tested that the port can be had; GotoFilter opens it again for each move.
    Port.Close();
    CurrentFilter = 0;
    platform::SleepMs(100);
    return true;
}

int32_t THomeyerFW::PulseWidth(int32_t n)
{
    static constexpr int32_t widths[] = {550, 810, 1120, 1400, 1710, 2000};
    return n >= 1 && n <= 6 ? widths[n - 1] : 0;
}

void THomeyerFW::PulseUnits(int32_t width, int32_t timing, int32_t& high, int32_t& low)
{
    high = 0;
    low = 0;
    // Also guards the division below. Both counts stay 0 then, so the pulses go out without waits.
    if (timing <= 0) return;
    const double unitMicroseconds = timing / 10000.0;
    // At a timing of 5000 a unit lasts 0.5 us, so a width of 1120 us takes 2240 units.
    high = RoundClamped(width / unitMicroseconds);
    low = RoundClamped(kLowMicroseconds / unitMicroseconds);
}

namespace {

// Busy-waits Units, in slices when there are many, so that one pulse of a
// timing typed far too small cannot outlast the train's limit; false once
// the train has run longer than that.
bool LoopUnitsWithin(int64_t units, uint32_t start)
{
    // About a million units, roughly a second at 1 us each. A pulse of normal length fits in one
    // slice, so the clock is not read in the middle of it.
    constexpr int64_t kSlice = int64_t(1) << 20;
    while (units > kSlice) {
        LoopUnits(kSlice);
        units -= kSlice;
        if (platform::TickCount() - start > kLongestTrainMs) return false;
    }
    LoopUnits(units);
    return platform::TickCount() - start <= kLongestTrainMs;
}

} // namespace

bool THomeyerFW::SendPulses(int32_t width)
{
    int32_t high = 0;
    int32_t low = 0;
    PulseUnits(width, Parameter, high, low);
    const uint32_t start = platform::TickCount();
    for (int32_t pulse = 0; pulse < kPulses; ++pulse) {
        Port.SetRTS(true);
        const bool inTime = LoopUnitsWithin(high, start);
        Port.SetRTS(false);
        // The line is already low here, so an early return never leaves a pulse standing. Running
        // late in the gap after the last pulse still counts as success, since the whole train went
        // out by then.
        if (!inTime || !LoopUnitsWithin(low, start)) return pulse == kPulses - 1 && inTime;
    }
    return true;
}

bool THomeyerFW::GotoFilter(int32_t n, bool)
{
    if (!OpenPort(false)) return false;
    StartMoveTimer();
    // A train cut short may have left the servo anywhere.
    const int32_t width = PulseWidth(n);
    // A number outside 1 to 6 has width 0: no pulse is sent, and the number is still stored as the
    // current filter. A failed train leaves the old number.
    const bool sent = width <= 0 || SendPulses(width);
    Port.Close();
    if (!sent) return false;
    CurrentFilter = n;
    return true;
}

bool THomeyer2FW::Connect(int32_t port, int32_t parameter, bool)
{
    PortNumber = port;
    Parameter = parameter;
    Port.SetBaudIndex(kBaud4800);
    if (!OpenPort(true)) return false;
    FilterCount = 6;
    Port.Close();
    CurrentFilter = 0;
    platform::SleepMs(100);
    return true;
}

uint8_t THomeyer2FW::FilterByte(int32_t n)
{
    static constexpr uint8_t bytes[] = {252, 248, 240, 192, 128, 240};
    return n >= 1 && n <= 6 ? bytes[n - 1] : 0;
}

bool THomeyer2FW::GotoFilter(int32_t n, bool)
{
    // Filters 3 and 6 have the same byte, and only the baud rate tells them apart: at 2400 each
    // bit lasts twice as long.
    Port.SetBaudIndex(n == 6 ? kBaud2400 : kBaud4800);
    if (!OpenPort(false)) return false;
    platform::SleepMs(50);
    StartMoveTimer();
    const uint8_t b = FilterByte(n);
    bool sent = true;
    for (int32_t i = 0; i < kRepeats; ++i) {
        // The write stands before "&& sent" so that a failed byte does not keep the later repeats
        // from going out. One failure is enough to make the move fail.
        sent = Port.WriteByte(b) && sent;
        platform::SleepMs(25);
    }
    Port.Close();
    if (sent) CurrentFilter = n;
    return sent;
}

} // namespace ov
