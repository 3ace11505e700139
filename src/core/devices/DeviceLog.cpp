/*
 * Turns log calls from any thread into lines of a nightly text file. LogWrite and LogWriteForced
 * both go through Write, which takes the lock and checks switch and folder; WriteLocked then drops
 * quick repeats, formats the line and appends it. One shared TLogState holds the settings and the
 * last line, so LogSetup must supply a folder before anything is written.
 */
#include "devices/DeviceLog.h"

#include "base/TimeUTC.h"
#include "platform/Clock.h"
#include "vcl/Format.h"
#include "vcl/Utf8.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace ov {

namespace {

// The position in this table is the category number, so the order must match the Log... constants
// in the header.
constexpr std::array<std::string_view, 18> kCategoryNames = {
    "_none",          "FILE",       "IMAGE",     "CAMERA", "GUIDER",        "TELESCOPE",
    "FILTER_WHEEL",   "FOCUSER",    "ROTATOR",   "SWITCH", "DOME",          "WEATHER_STATION",
    "SAFETY_MONITOR", "PLATESOLVE", "SEQUENCER", "SCRIPT", "MERIDIAN_FLIP", "AUTOGUIDE"};

constexpr std::string_view kErrorBanner = "  ******************** ERROR ******************** ";
constexpr size_t kMaxLineChars = 255;
constexpr int64_t kRepeatWindowMs = 10000;

// Mutex guards every field here except Enabled, which is atomic so that LogEnabled can read it
// without waiting for a write in progress.
struct TLogState
{
    std::mutex Mutex;
    std::atomic<bool> Enabled{false};
    std::string Folder;
    uint8_t LastCategory = 0;
    std::string LastText;
    uint32_t LastTick = 0;
};

TLogState& State()
{
    static TLogState state;
    return state;
}

// The tick difference taken as a signed 32-bit number, so a line written just
// before the counter wraps still counts as recent just after it.
int64_t LogTickDistance(uint32_t now, uint32_t then)
{
    // With then = 0xFFFFFFF0 and now = 0x10 the difference is 32, not about four billion. Widening
    // before llabs keeps the most negative 32-bit value in range.
    return std::llabs(static_cast<int64_t>(static_cast<int32_t>(now - then)));
}

// The body of LogWrite, under the state's lock.
void WriteLocked(TLogState& state, uint8_t category, std::string_view text, bool isError)
{
    const uint32_t now = platform::TickCount();
    if (category == state.LastCategory && LogTickDistance(now, state.LastTick) <= kRepeatWindowMs &&
        text == state.LastText)
        return;
    // The line is remembered before it is appended, so one that fails to reach the file still
    // suppresses its repeats for the window.
    state.LastTick = now;
    state.LastText = std::string(text);
    state.LastCategory = category;
    // One clock reading serves both the file name and the stamp, so a line written around midnight
    // lands in the file its stamp belongs to.
    const double localNow = NowLocal();
    AppendLogLine(state.Folder + LogFileName(localNow), FormatLogLine(category, text, isError, localNow));
}

// Forced bypasses the switch only; an empty folder still stops the line. The catch must stay,
// because an exception leaving a noexcept function would end the program.
void Write(uint8_t category, std::string_view text, bool isError, bool forced) noexcept
{
    try {
        TLogState& state = State();
        std::lock_guard lock(state.Mutex);
        // Without a folder a line would land in whatever the working folder is.
        if ((!forced && !state.Enabled.load()) || state.Folder.empty()) return;
        WriteLocked(state, category, text, isError);
    } catch (...) {
        // The log never disturbs the device code that writes it.
    }
}

} // namespace

std::string_view LogCategoryName(uint8_t category)
{
    return category < kCategoryNames.size() ? kCategoryNames[category] : kCategoryNames[0];
}

void LogSetup(const std::string& folder, bool enabled)
{
    TLogState& state = State();
    std::lock_guard lock(state.Mutex);
    state.Folder = folder;
    // The file name is simply joined to the folder, so the separator has to be there. An empty
    // folder stays empty, which Write takes as nowhere to log.
    if (!state.Folder.empty() && state.Folder.back() != '/') state.Folder += '/';
    state.Enabled.store(enabled);
}

bool LogEnabled()
{
    return State().Enabled.load();
}

void LogWrite(uint8_t category, std::string_view text, bool isError)
{
    Write(category, text, isError, false);
}

void LogWriteForced(uint8_t category, std::string_view text, bool isError)
{
    Write(category, text, isError, true);
}

std::string FormatLogLine(uint8_t category, std::string_view text, bool isError, double localNow)
{
    std::string line = vcl::FormatDateTime("hh:nn:ss.zzz", localNow);
    line += "  ";
    line += LogCategoryName(category);
    line += isError ? kErrorBanner : std::string_view("  ");
    line += text;
    return line;
}

std::string FormatLogLine(uint8_t category, std::string_view text, bool isError)
{
    return FormatLogLine(category, text, isError, NowLocal());
}

std::string LogFileName(double localNow)
{
    // The day is taken from the value rounded to the millisecond, as the time
    // stamp of the line shows it.
    const double day = std::floor(std::nearbyint(localNow * 86400000.0) / 86400000.0);
    // Whole days are subtracted before formatting, so month ends work out: 1 March 2024 gives
    // 2024_02_29-01.txt.
    return vcl::FormatDateTime("yyyy_mm_dd", day - 1.0) + "-" + vcl::FormatDateTime("dd", day) + ".txt";
}

std::string LogFileName()
{
    return LogFileName(NowLocal());
}

void AppendLogLine(const std::string& path, std::string_view line)
{
    if (line.empty()) return;
    std::string bytes;
    bytes.reserve(kMaxLineChars + 2);
    // A character outside the basic plane has two UTF-16 units and so takes two of the 255 bytes.
    // Units beyond the limit are still visited but add nothing.
    ForEachUtf16Unit(line, [&bytes](char16_t unit) {
        if (bytes.size() < kMaxLineChars) bytes.push_back(static_cast<char>(unit & 0xFF));
    });
    // The line end is added after the cut, so even the longest line keeps it, at 257 bytes in
    // total.
    bytes += "\r\n";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // The lock is tried without blocking, so a device thread never waits here for another process.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        static_cast<void>(written);
    }
    // Closing the descriptor also releases the lock.
    close(fd);
}

void ResetDeviceLog()
{
    TLogState& state = State();
    std::lock_guard lock(state.Mutex);
    state.Enabled.store(false);
    state.Folder.clear();
    state.LastCategory = 0;
    state.LastText.clear();
    state.LastTick = 0;
}

} // namespace ov
