#pragma once

// What the ephemeris tests share: the committed planetary series, the
// reference tables of tests/data/ephemerides/ (published DE405 and USNO
// tables, and tables written once with PyEphem and PyMeeus by
// scripts/make-ephemeris-tables), and the angle between two places.

#include "atlas/PlanetSeries.h"
#include "base/geometry/AngularDistance.h"
#include "core/support/TestNumbers.h"
#include "vcl/EOrvetica.h"
#include "vcl/JulianDates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ov::test::ephemerides {

inline std::string EphemerisDataFile(const std::string& name)
{
    return std::string(ORVETICA_TEST_DATA) + "/ephemerides/" + name;
}

inline std::string SeriesFolder()
{
    return std::string(ORVETICA_RESOURCES) + "/ephemerides";
}

// The angle in arc seconds between two places given in degrees.
inline double ArcsecBetween(double ra1, double dec1, double ra2, double dec2)
{
    return AngularDistanceRad(ra1 * kRad, ra2 * kRad, dec1 * kRad, dec2 * kRad) / kRad * 3600.0;
}

// Call raises EOrvetica with exactly Text.
inline void ExpectRaises(const std::function<void()>& call, const std::string& text)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected \"" << text << "\"";
    } catch (const EOrvetica& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

// Every test of the group starts with the committed series file loaded and
// leaves it loaded for the next.
class TRealSeriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetPlanetSeries(SeriesFolder());
        ASSERT_TRUE(LoadPlanetSeries());
        ASSERT_FALSE(PlanetSeriesTable().Values.empty()) << SeriesFolder();
    }
    void TearDown() override { ResetPlanetSeries(SeriesFolder()); }
};

// The lines of a table without its "#" comments, split into numbers.
inline std::vector<std::vector<double>> ReadNumberRows(const std::string& name)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(EphemerisDataFile(name));
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::vector<double> row;
        for (double v; fields >> v;)
            row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// One row of a published table: the universal date and the astrometric J2000
// place in degrees.
struct TPublishedPlace
{
    double JD = 0.0;
    double RA = 0.0;
    double Dec = 0.0;
};

inline int MonthNumber(const std::string& name)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m)
        if (name == kMonths[m]) return m + 1;
    return 0;
}

inline double SexagesimalDeg(char sign, double d, double m, double s)
{
    const double v = std::fabs(d) + m / 60.0 + s / 3600.0;
    return sign == '-' ? -v : v;
}

// A JPL Horizons table: " 2003-Dec-16 00:00     23 59 12.53 -00 29 09.0 ..."
// between $$SOE and $$EOE, the first place being the astrometric one.
inline std::vector<TPublishedPlace> ReadHorizonsTable(const std::string& name)
{
    std::vector<TPublishedPlace> places;
    std::ifstream in(EphemerisDataFile(name));
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("$$SOE", 0) == 0) {
            inside = true;
            continue;
        }
        if (line.rfind("$$EOE", 0) == 0) break;
        if (!inside) continue;
        int year, day, hour, minute;
        char month[4] = {};
        double rh, rm, rs, dd, dm, ds;
        char sign;
        if (std::sscanf(line.c_str(), " %d-%3c-%d %d:%d %lf %lf %lf %c%lf %lf %lf", &year, month, &day, &hour,
                        &minute, &rh, &rm, &rs, &sign, &dd, &dm, &ds) != 12)
            continue;
        places.push_back({JulianDate(year, MonthNumber(month), day + (hour + minute / 60.0) / 24.0),
                          SexagesimalDeg('+', rh, rm, rs) * 15.0, SexagesimalDeg(sign, dd, dm, ds)});
    }
    EXPECT_FALSE(places.empty()) << name;
    return places;
}

// A USNO table: "2006 Jun 19 00:00:00.0      7 37 13.637     + 22 36 52.66 ...".
inline std::vector<TPublishedPlace> ReadUsnoTable(const std::string& name)
{
    std::vector<TPublishedPlace> places;
    std::ifstream in(EphemerisDataFile(name));
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    while (std::getline(in, line)) {
        int year, day, hour, minute;
        char month[4] = {};
        double second, rh, rm, rs, dd, dm, ds;
        char sign;
        if (std::sscanf(line.c_str(), "%d %3c %d %d:%d:%lf %lf %lf %lf %c %lf %lf %lf", &year, month, &day,
                        &hour, &minute, &second, &rh, &rm, &rs, &sign, &dd, &dm, &ds) != 13)
            continue;
        places.push_back({JulianDate(year, MonthNumber(month), day + (hour + minute / 60.0) / 24.0),
                          SexagesimalDeg('+', rh, rm, rs) * 15.0, SexagesimalDeg(sign, dd, dm, ds)});
    }
    EXPECT_FALSE(places.empty()) << name;
    return places;
}

} // namespace ov::test::ephemerides
