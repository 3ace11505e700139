/*
 * Converts between Unix time stamps and Windows ticks, and carries the stamps of a file through a
 * TFileTimes record. Reading prefers statx, which can deliver a birth time, and falls back to stat
 * where statx is not permitted or not present. Writing passes the record back through the inverse
 * conversion. Both directions refuse folders and saturate instead of overflowing.
 */
#include "platform/FileTimes.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

namespace ov::platform {

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

int64_t FileTimeFrom(int64_t seconds, int64_t nanoseconds)
{
    int64_t ticks = 0;
    // Only this product can overflow downwards, for seconds far in the past; the additions below
    // add amounts that are not negative in a normal timespec, so they saturate upwards. Example:
    // 1.5 s gives 10000000 + 5000000 ticks, and with the epoch added 116444736015000000.
    if (__builtin_mul_overflow(seconds, kTicksPerSecond, &ticks)) return seconds < 0 ? kMin : kMax;
    if (__builtin_add_overflow(ticks, nanoseconds / 100, &ticks)) return kMax;
    if (__builtin_add_overflow(ticks, kUnixEpochFileTime, &ticks)) return kMax;
    return ticks;
}

struct TStamps
{
    timespec access, write, birth;
    bool hasBirth;
    bool isFolder;
};

bool ReadStamps(const std::string& name, TStamps& out)
{
    struct statx sx;
    if (statx(AT_FDCWD, name.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        out.access = {sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
        out.write = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
        out.birth = {sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
        // The returned mask tells whether the file system supplied a birth time; the field alone
        // does not.
        out.hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
        out.isFolder = S_ISDIR(sx.stx_mode);
        return true;
    }
    // Kernels or sandboxes without statx.
    if (errno != ENOSYS && errno != EPERM) return false;
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return false;
    out.access = st.st_atim;
    out.write = st.st_mtim;
    out.hasBirth = false;
    out.isFolder = S_ISDIR(st.st_mode);
    return true;
}

} // namespace

int64_t FileTimeFromTimespec(const timespec& ts)
{
    return FileTimeFrom(ts.tv_sec, ts.tv_nsec);
}

timespec TimespecFromFileTime(int64_t fileTime)
{
    int64_t ticks = 0;
    if (__builtin_sub_overflow(fileTime, kUnixEpochFileTime, &ticks)) ticks = kMin;
    int64_t seconds = ticks / kTicksPerSecond;
    int64_t rest = ticks % kTicksPerSecond;
    // Division truncates towards zero, but tv_nsec must not be negative. One tick before 1970
    // gives 0 s and -1 tick, which becomes -1 s and 9999999 ticks, or 999999900 ns.
    if (rest < 0) {
        rest += kTicksPerSecond;
        --seconds;
    }
    return {static_cast<time_t>(seconds), static_cast<long>(rest * 100)};
}

bool GetFileTimes(TFileTimes& rec, const std::string& name)
{
    rec = TFileTimes{};
    TStamps s{};
    if (name.empty() || !ReadStamps(name, s) || s.isFolder) return false;
    rec.Valid = true;
    rec.LastAccess = FileTimeFromTimespec(s.access);
    rec.LastWrite = FileTimeFromTimespec(s.write);
    rec.Creation = FileTimeFromTimespec(s.hasBirth ? s.birth : s.write);
    return true;
}

bool SetFileTimes(TFileTimes& rec, const std::string& name)
{
    struct stat st;
    rec.Written = !name.empty() && stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    if (!rec.Written) return false;
    auto stamp = [](int64_t fileTime) {
        // utimensat skips a stamp marked UTIME_OMIT; converted like the others, a 0 would set the
        // year 1601.
        return fileTime == 0 ? timespec{0, UTIME_OMIT} : TimespecFromFileTime(fileTime);
    };
    // The order is fixed by utimensat: access first, then write.
    const timespec times[2] = {stamp(rec.LastAccess), stamp(rec.LastWrite)};
    rec.Written = utimensat(AT_FDCWD, name.c_str(), times, 0) == 0;
    return rec.Written;
}

} // namespace ov::platform
