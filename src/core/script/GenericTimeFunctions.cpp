/*
 * Answers script calls for the time, the date, a timer, sounds, waits and a small sum. Each
 * handler reads its arguments from the call's TFuncParams and leaves its answer in Result; the
 * table at the end ties script names to handlers. Time and date share one helper for the calendar
 * fields, and a long wait is handed back to the script machine instead of blocking here.
 */
#include "script/GenericFamilies.h"
#include "script/GenericSupport.h"

#include "base/options/ProgramFolders.h"
#include "platform/Clock.h"
#include "script/TVMExecuter.h"
#include "vcl/UiServices.h"

#include <cmath>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace ov {

namespace {

// The Julian date of 1970-01-01 00:00 UTC; Julian days begin at noon, hence the half.
constexpr double kUnixEpochJd = 2440587.5;

// The local calendar time now, or of Julian date Jd (UT) shifted by the
// current difference between local time and UTC.
std::tm ScriptLocalTime(const TFuncParams& p)
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    if (p.ArgCount == 0) return local;
    // Days since 1970 become seconds, then the UTC offset is added: 2440588.0 at one hour east
    // gives 43200 + 3600 = 46800, which is 13:00.
    const double seconds = (p.Number(0) - kUnixEpochJd) * 86400.0 + static_cast<double>(local.tm_gmtoff);
    // Beyond what a calendar holds the text is that of the clamped instant.
    const double clamped = std::fmax(-6.0e10, std::fmin(2.5e11, std::isnan(seconds) ? 0.0 : seconds));
    // Rounds to the nearest second, because a double holds a Julian date only to some 40
    // microseconds and a whole second may arrive just below itself.
    const std::time_t shifted = static_cast<std::time_t>(std::floor(clamped + 0.5));
    std::tm result = {};
    // The offset is already in the value; localtime_r would add it twice.
    gmtime_r(&shifted, &result);
    return result;
}

std::string TwoDigits(int value)
{
    return std::string(1, static_cast<char>('0' + value / 10 % 10)) + static_cast<char>('0' + value % 10);
}

void FnTime(TFuncParams& p)
{
    const std::tm t = ScriptLocalTime(p);
    p.Result->SetTextUtf8(TwoDigits(t.tm_hour) + " " + TwoDigits(t.tm_min) + " " + TwoDigits(t.tm_sec));
}

void FnDate(TFuncParams& p)
{
    const std::tm t = ScriptLocalTime(p);
    std::string year = std::to_string(t.tm_year + 1900);
    while (year.size() < 4)
        year.insert(year.begin(), '0');
    p.Result->SetTextUtf8(year + " " + TwoDigits(t.tm_mon + 1) + " " + TwoDigits(t.tm_mday));
}

void FnCrLf(TFuncParams& p)
{
    p.Result->SetText(u"\r\n");
}

void FnTimer(TFuncParams& p)
{
    p.Result->SetNumber(static_cast<double>(platform::TickCount()) / 1000.0);
}

void FnBeep(TFuncParams& p)
{
    vcl::UiServices().Beep();
    SetNone(p);
}

void FnPlaySound(TFuncParams& p)
{
    std::string path = ScriptPath(p.TextUtf8(0));
    // A bare file name is looked up beside the executable.
    if (path.find('/') == std::string::npos && path.find(':') == std::string::npos)
        path = ExecutableFolder() + "/" + path;
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return p.Fail("PlaySound()  file not found");
    vcl::UiServices().PlaySoundFile(path);
    SetNone(p);
}

void FnWait(TFuncParams& p)
{
    // Set first, so that the early returns below still leave a valid result.
    SetNone(p);
    double seconds = p.Number(0);
    // Written as a negation so that NaN also returns without waiting.
    if (!(seconds > 0) || seconds > 1e9) return;
    // Keeps the milliseconds within int32_t: 2e6 s is 2,000,000,000 ms.
    if (seconds > 2e6) seconds = 2e6;
    const int32_t ms = static_cast<int32_t>(std::nearbyint(1000.0 * seconds));
    if (seconds <= 0.5) {
        platform::SleepMs(static_cast<uint32_t>(ms));
        return;
    }
    // Longer waits only request a state, so the thread is not held here.
    p.NewState = ssTimedWait;
    p.WaitMs = ms;
}

void FnSumAndDiff(TFuncParams& p)
{
    p.Result->SetNumber(p.Number(0) + p.Number(1));
    p.Result2->SetNumber(p.Number(0) - p.Number(1));
}

const TBuiltinRow kTimeRows[] = {
    {"time$|time", FnTime, "|n"}, {"date$|date", FnDate, "|n"},
    {"crlf$|crlf", FnCrLf, ""},   {"timer", FnTimer, ""},
    {"beep", FnBeep, ""},         {"playsound", FnPlaySound, "s", nullptr, bcFiles},
    {"wait|pause", FnWait, "n"},  {"_sumanddiff", FnSumAndDiff, "nn"},
};

} // namespace

const TBuiltinFamily kGenericTimeFunctions{"time", bsGeneric, kTimeRows};

} // namespace ov
