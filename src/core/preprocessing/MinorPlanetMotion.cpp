/*
 * Turns two dated positions into a motion rate: Init stores them and Rate then divides the shift
 * by the elapsed minutes.
 */
#include "preprocessing/MinorPlanetMotion.h"

namespace ov {

namespace {
constexpr double kModifiedJulianOffset = 2400000.5;
constexpr double kMinutesPerDay = 1440.0;
} // namespace

void MinorPlanetMotion::Init(double x1, double y1, double jd1, double x2, double y2, double jd2)
{
    Kind = 2;
    X1 = x1;
    Y1 = y1;
    Date1 = jd1 - kModifiedJulianOffset;
    X2 = x2;
    Y2 = y2;
    Date2 = jd2 - kModifiedJulianOffset;
}

double MinorPlanetMotion::Rate()
{
    const double minutes = (Date2 - Date1) * kMinutesPerDay;
    if (minutes == 0.0) {
        RateX = 0.0;
        RateY = 0.0;
    } else {
        // Example: dates 0.25 day apart give 360 minutes, so X going from 100 to 136 is 0.1 pixel
        // per minute.
        RateX = (X2 - X1) / minutes;
        RateY = (Y2 - Y1) / minutes;
    }
    return RateY;
}

} // namespace ov
