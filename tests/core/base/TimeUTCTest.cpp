/*
 * Checks the current time as a day count, its Julian form and the local offset. As the real clock
 * cannot be stopped, a reading is bracketed by one taken before and one after. Zone tests change
 * the TZ variable of the process through a guard that restores it, so they must not run beside
 * threads that read it.
 */
#include "base/TimeUTC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace ov {
namespace {

// Day 0 of this count is 1899-12-30.
constexpr double kDaysFrom1899To1970 = 25569.0;

double DateTimeFromUnixSeconds(std::time_t t)
{
    return static_cast<double>(t) / 86400.0 + kDaysFrom1899To1970;
}

TEST(TimeUTC, NowUTCAgreesWithTheSystemTime)
{
    const std::time_t before = std::time(nullptr);
    const double now = NowUTC();
    const std::time_t after = std::time(nullptr);
    // std::time truncates to the second, so Now may lie up to a second past it.
    EXPECT_GE(now, DateTimeFromUnixSeconds(before));
    EXPECT_LT(now, DateTimeFromUnixSeconds(after + 1));
}

TEST(TimeUTC, NowUTCCountsWholeMilliseconds)
{
    const double ms = NowUTC() * 86400000.0;
    // Near 45000 days a double resolves about 0.0006 ms, so 0.01 allows for rounding only.
    EXPECT_NEAR(ms, std::nearbyint(ms), 0.01);
}

TEST(TimeUTC, NowUTCJulianIsNowUTCPlusTheJulianOffset)
{
    const double before = NowUTC();
    const double jd = NowUTCJulian();
    const double after = NowUTC();
    // The slack of 1e-9 days, about 0.09 ms, covers the coarser rounding of a Julian date.
    EXPECT_GE(jd - 2415018.5, before - 1e-9);
    EXPECT_LE(jd - 2415018.5, after + 1e-9);
}

// Sets the time zone for one test and puts the previous one back.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // Copied, since setenv may invalidate the pointer from getenv.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
    }
    ~ScopedTimeZone()
    {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        // Makes the C library take up the restored zone.
        tzset();
    }

private:
    // Empty means TZ was not set, which differs from set to an empty text.
    std::optional<std::string> previous_;
};

TEST(TimeUTC, LocalUTCOffsetFollowsTheTimeZone)
{
    struct ZoneCase
    {
        const char* zone;
        double hours;
    };
    // POSIX zone strings count hours west of Greenwich.
    const ZoneCase cases[] = {
        {"UTC0", 0.0}, {"XXX-3", 3.0}, {"EST5", -5.0}, {"YYY-5:30", 5.5}, {"ZZZ+9:45", -9.75}};
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_DOUBLE_EQ(LocalUTCOffset(), c.hours / 24.0) << c.zone;
    }
}

TEST(TimeUTC, NowLocalIsNowUTCShiftedByTheZone)
{
    for (const char* zone : {"UTC0", "YYY-5:30", "EST5"}) {
        ScopedTimeZone scoped(zone);
        const double before = NowUTC();
        const double local = NowLocal();
        const double after = NowUTC();
        const double offset = LocalUTCOffset();
        EXPECT_GE(local - offset, before - 1e-9) << zone;
        EXPECT_LE(local - offset, after + 1e-9) << zone;
    }
}

} // namespace
} // namespace ov
