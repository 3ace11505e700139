#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ov {

// A process-wide stopwatch for diagnostics. It holds one value: the start
// after BeginTiming, the elapsed milliseconds after EndTiming. Not meant to
// nest or to be used from two threads at once.

// Waits 15 ms, then takes the millisecond clock as the start.
void BeginTiming();
// Replaces the start by the milliseconds elapsed since it.
void EndTiming();
// The stored value as a decimal integer ("0" before any timing).
std::string TimingText();
// Hands TimingText's value to the registered receiver when one is set (the
// label is then not used), otherwise writes Label, a space and TimingText as
// one line to the debugger output (standard error while a debugger is
// attached, else nowhere).
void ReportTiming(const std::string& label);
// The same for milliseconds measured by the caller on its own clock (code
// that runs on several threads, or too often to sleep first).
void ReportTimingValue(const std::string& label, int64_t ms);

// The receiver of the timing reports: the milliseconds, on the thread that
// reports (a window forwards them to its own thread). Owner identifies who
// set it: a later receiver replaces an earlier one, and clearing by an owner
// that no longer holds the slot does nothing.
using TTimingReceiver = std::function<void(int64_t ms)>;
void SetTimingReceiver(const void* owner, TTimingReceiver receiver);
void ClearTimingReceiver(const void* owner);

} // namespace ov
