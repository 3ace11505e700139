#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The night log: every device driver, the camera, sequencer, autoguider and
// the script's log functions write one line per event into one text file per
// night. Lines are written at once (open, append, close), so a crash loses
// nothing that was logged. Any thread may write; writes are serialised.

// The categories; the number is the first argument of every write.
constexpr uint8_t LogNone = 0;
constexpr uint8_t LogFile = 1;
constexpr uint8_t LogImage = 2;
constexpr uint8_t LogCamera = 3;
constexpr uint8_t LogGuider = 4;
constexpr uint8_t LogTelescope = 5;
constexpr uint8_t LogFilterWheel = 6;
constexpr uint8_t LogFocuser = 7;
constexpr uint8_t LogRotator = 8;
constexpr uint8_t LogSwitch = 9;
constexpr uint8_t LogDome = 10;
constexpr uint8_t LogWeatherStation = 11;
constexpr uint8_t LogSafetyMonitor = 12;
constexpr uint8_t LogPlateSolve = 13;
constexpr uint8_t LogSequencer = 14;
constexpr uint8_t LogScript = 15;
constexpr uint8_t LogMeridianFlip = 16;
constexpr uint8_t LogAutoguide = 17;

// The name written for Category ("CAMERA"); "_none" for 0 and for a number
// beyond the table.
std::string_view LogCategoryName(uint8_t category);

// Switches logging on or off and sets the log folder (a trailing "/" is
// added when missing). The folder is not created here: the options object
// creates it when its path is asked for.
void LogSetup(const std::string& folder, bool enabled);
bool LogEnabled();

// Writes one line when logging is on. A line with the same category and text
// as the last one written (the error flag not compared) within 10,000 ms is
// dropped, and the dropped line does not renew that time, so a message
// repeated every second appears about every ten seconds. Never throws; a
// line that cannot be written is lost.
void LogWrite(uint8_t category, std::string_view text, bool isError);
// LogWrite whether logging is on or not (the script's log functions); the
// switch itself is left as it was.
void LogWriteForced(uint8_t category, std::string_view text, bool isError);

// The line for the local date-time LocalNow, without CR LF:
// "hh:nn:ss.zzz", two blanks, the category name, then two blanks or the
// error banner "  ******************** ERROR ******************** ", then Text.
std::string FormatLogLine(uint8_t category, std::string_view text, bool isError, double localNow);
std::string FormatLogLine(uint8_t category, std::string_view text, bool isError);

// The file of the night that LocalNow belongs to: the previous day's date
// "yyyy_mm_dd", "-", today's day "dd", ".txt" (2024_03_05-06.txt on 6 March
// 2024, all day long).
std::string LogFileName(double localNow);
std::string LogFileName();

// Appends Line to the file Path (created when missing) as 8-bit characters:
// each character is the low byte of its UTF-16 code unit ("°" gives 0xB0),
// the line cut to 255 of them, then CR LF. Nothing for an empty line. The file
// is locked for the write; when it cannot be opened or another process holds
// its lock the line is lost.
void AppendLogLine(const std::string& path, std::string_view line);

// Back to the state at program start: logging off, no folder, no last line.
void ResetDeviceLog();

} // namespace ov
