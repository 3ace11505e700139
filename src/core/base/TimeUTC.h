#pragma once

namespace ov {

// The system clock in UTC as a date-time value (days since 1899-12-30), to
// the millisecond.
double NowUTC();

// The system clock in UTC as a Julian date.
double NowUTCJulian();

// The system clock in local time as a date-time value, to the millisecond.
double NowLocal();

// The local time zone's offset from UTC now, in days (positive east of
// Greenwich), daylight saving included.
double LocalUTCOffset();

} // namespace ov
