#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace ov::platform {

// The three time stamps of a file, carried from one file to another. Times are
// Windows file times: 100-ns ticks since 1601-01-01 00:00 UTC.
struct TFileTimes
{
    bool Valid = false;   // the times were read
    bool Written = false; // the times were written back
    int64_t LastWrite = 0;
    int64_t Creation = 0;
    int64_t LastAccess = 0;
};

// Windows file time of the Unix epoch.
inline constexpr int64_t kUnixEpochFileTime = 116444736000000000;

// Conversions between Windows file times and timespec; nanoseconds are cut to
// whole 100-ns ticks, towards the past. Values beyond the range saturate.
int64_t FileTimeFromTimespec(const timespec& ts);
timespec TimespecFromFileTime(int64_t fileTime);

// Reads the times of the file Name into Rec. Valid and the result say whether
// they were read; a folder or a missing file gives false. Creation is the birth
// time when the file system records one, else the last-write time.
bool GetFileTimes(TFileTimes& rec, const std::string& name);

// Writes the last-write and last-access times of Rec to the file Name; Written
// and the result say whether that succeeded. A time of 0 leaves that stamp as
// it is, as on Windows. The creation time cannot be set on Linux and is not
// written.
bool SetFileTimes(TFileTimes& rec, const std::string& name);

} // namespace ov::platform
