#include "base/TimeUTC.h"

#include "vcl/JulianDates.h"

#include <chrono>
#include <ctime>

namespace ov {

namespace {

constexpr double kDaysFrom1899To1970 = 25569.0;
constexpr double kMsPerDay = 86400000.0;
constexpr double kSecondsPerDay = 86400.0;

} // namespace

double NowUTC()
{
    using namespace std::chrono;
    const auto now = floor<milliseconds>(system_clock::now());
    const auto day = floor<days>(now);
    const auto msOfDay = (now - day).count();
    return static_cast<double>(day.time_since_epoch().count()) + kDaysFrom1899To1970 +
           static_cast<double>(msOfDay) / kMsPerDay;
}

double NowLocal()
{
    using namespace std::chrono;
    const auto now = floor<milliseconds>(system_clock::now());
    const std::time_t seconds = system_clock::to_time_t(now);
    tzset();
    std::tm local{};
    const double offset = localtime_r(&seconds, &local) ? static_cast<double>(local.tm_gmtoff) : 0.0;
    // The offset belongs to the same reading, so the day never changes a
    // millisecond early or late around midnight.
    const auto day = floor<days>(now);
    const auto msOfDay = (now - day).count();
    return static_cast<double>(day.time_since_epoch().count()) + kDaysFrom1899To1970 +
           (static_cast<double>(msOfDay) / 1000.0 + offset) / kSecondsPerDay;
}

double NowUTCJulian()
{
    return DateTimeToJulian(NowUTC());
}

double LocalUTCOffset()
{
    // Local and UTC time come from one reading of the clock, so the offset is
    // exactly the zone's and never off by the milliseconds between two reads.
    // tzset picks up a change of the zone while the program runs.
    const std::time_t now = std::time(nullptr);
    tzset();
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0.0;
    return static_cast<double>(local.tm_gmtoff) / kSecondsPerDay;
}

} // namespace ov
