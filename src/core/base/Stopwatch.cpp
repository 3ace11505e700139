#include "base/Stopwatch.h"

#include "platform/Clock.h"
#include "platform/SystemMemory.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>

namespace ov {

namespace {

std::atomic<int64_t> gTiming{0};

constexpr uint32_t kSettleMs = 15;

struct TTimingSlot
{
    std::mutex Lock;
    const void* Owner = nullptr;
    TTimingReceiver Receiver;
};

// The debugger output of this platform: the diagnostic stream while a
// debugger is attached, nothing otherwise (the user sees no such lines).
bool DebuggerAttached()
{
    return platform::ProcKilobyteField(platform::ReadProcFile("/proc/self/status"), "TracerPid") > 0;
}

TTimingSlot& TimingSlot()
{
    static TTimingSlot slot;
    return slot;
}

std::string MsText(int64_t ms)
{
    char buf[24];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, ms);
    return std::string(buf, r.ptr);
}

} // namespace

void BeginTiming()
{
    // Linux timers already resolve single milliseconds, so there is no timer
    // resolution to raise here (nor to restore in EndTiming). The short sleep
    // stays so the measured work starts on a fresh scheduler slice.
    platform::SleepMs(kSettleMs);
    gTiming.store(static_cast<int64_t>(platform::MsClock()));
}

void EndTiming()
{
    gTiming.store(static_cast<int64_t>(platform::MsClock()) - gTiming.load());
}

std::string TimingText()
{
    return MsText(gTiming.load());
}

void ReportTiming(const std::string& label)
{
    ReportTimingValue(label, gTiming.load());
}

void SetTimingReceiver(const void* owner, TTimingReceiver receiver)
{
    TTimingSlot& slot = TimingSlot();
    const std::lock_guard<std::mutex> hold(slot.Lock);
    slot.Owner = owner;
    slot.Receiver = std::move(receiver);
}

void ClearTimingReceiver(const void* owner)
{
    TTimingSlot& slot = TimingSlot();
    const std::lock_guard<std::mutex> hold(slot.Lock);
    if (slot.Owner != owner) return;
    slot.Owner = nullptr;
    slot.Receiver = nullptr;
}

void ReportTimingValue(const std::string& label, int64_t ms)
{
    TTimingReceiver receiver;
    {
        TTimingSlot& slot = TimingSlot();
        const std::lock_guard<std::mutex> hold(slot.Lock);
        receiver = slot.Receiver;
    }
    if (receiver) {
        receiver(ms);
        return;
    }
    if (!DebuggerAttached()) return;
    const std::string line = label + " " + MsText(ms) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace ov
