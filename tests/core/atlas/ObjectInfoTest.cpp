/*
 * Checks the object information window: its texts, its rise, transit and set times, and its
 * altitude graph. A test sets the observing site in GlobalOptions, hands an item, a UT Julian Date
 * and a zone offset to Show, and then asks TObjectInfo for results, so the site and Show have to
 * come first. The times are compared with tables of the U.S. Naval Observatory read from data
 * files. The graph is drawn into a small image, whose pixels are compared with a blend computed
 * here, while a recording canvas keeps the texts. The site is global state, and the fixtures reset
 * it afterwards.
 */
#include "EphemerisFixtures.h"
#include "RecordingAtlasCanvas.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/MoonTheory.h"
#include "atlas/ObjectInfo.h"
#include "atlas/TSolarSystem.h"
#include "base/Colors.h"
#include "base/SexagesimalTexts.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace ov {
namespace object_info_test {

using test::ephemerides::EphemerisDataFile;
using test::ephemerides::MonthNumber;
using test::ephemerides::TRealSeriesTest;

constexpr double kMinute = 1.0 / 1440.0;
// The order must match CompassPointIndex, which counts in steps of 45 degrees from north through
// east.
const std::array<std::string, 8> kCompass = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};

// Resets all options first, so nothing set by an earlier test remains. Longitude is positive to
// the east: Philadelphia is -75.15.
void SetSite(double lon, double lat, bool parallax = false)
{
    ResetGlobalOptions();
    GlobalOptions.Observatory.Lon = lon;
    GlobalOptions.Observatory.Lat = lat;
    GlobalOptions.Observatory.UseCoordinatesParallax = parallax;
}

// RA and Dec are in degrees, RA too: Sirius is 101.2875, not 6.75 hours.
TSkyItem Item(int32_t kind, double ra, double dec, float mag, const std::string& name, int32_t catalog = 0)
{
    TSkyItem item;
    item.Kind = kind;
    item.RA = ra;
    item.Dec = dec;
    item.Mag = mag;
    item.Name = name;
    item.Catalog = catalog;
    return item;
}

// Minutes between two times of day, the shorter way round midnight.
double MinutesApart(double jd1, double jd2)
{
    // The remainder drops whole days, so only the times of day count. 23:58 and 00:03 of one date
    // are 1435 minutes apart, and the next line turns that into 5.
    double d = std::fmod(std::fabs(jd1 - jd2), 1.0) * 1440.0;
    return std::min(d, 1440.0 - d);
}

// The local date and the minutes after local midnight of a UT date.
struct TLocalTime
{
    int32_t Year;
    int32_t Month;
    int32_t Day;
    double Minutes;
};

// Takes the zone in hours, unlike the functions under test, which take a fraction of a day. The
// zone is added before the conversion, so that month and year roll over too: 1985 January 1, 03:00
// UT at -5 hours is 1984 December 31 with 1320 minutes.
TLocalTime LocalTimeOf(double jd, double zoneHours)
{
    const TCalendarDate c = JulianToCalendar(jd + zoneHours / 24.0);
    return {c.Year, c.Month, static_cast<int32_t>(c.Day), (c.Day - std::floor(c.Day)) * 1440.0};
}

// A USNO yearly rise-and-set table: Times[month][day] = {rise, set} in
// minutes after local midnight, -1 where the table is blank.
struct TRiseSetTable
{
    // 13 by 32 entries let the month and the day index directly from 1; entries with index 0 stay
    // unused.
    std::array<std::array<std::array<int32_t, 2>, 32>, 13> Times;
};

TRiseSetTable ReadRiseSetTable(const std::string& name)
{
    TRiseSetTable table;
    // The table starts with indeterminate values, so each entry must be set to -1 before the file
    // fills some of them.
    for (auto& month : table.Times)
        for (auto& day : month)
            day = {-1, -1};
    std::ifstream in(EphemerisDataFile(name));
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    while (std::getline(in, line)) {
        // Keeps only lines that open with two digits, the day of the month; headings and blank
        // lines fall out here.
        if (line.size() < 4 || line[0] < '0' || line[0] > '3' || line[1] < '0' || line[1] > '9') continue;
        const int32_t day = std::stoi(line.substr(0, 2));
        for (int32_t m = 0; m < 12; ++m)
            for (int32_t k = 0; k < 2; ++k) {
                // Fixed columns: a month takes 11 characters from column 4 on, and the setting
                // follows 5 after the rising. March (m = 2) has its rising at 26 and its setting
                // at 31.
                const size_t at = 4 + 11 * static_cast<size_t>(m) + 5 * static_cast<size_t>(k);
                // A blank or cut-off cell leaves -1, as for February 30 or a day on which the Moon
                // does not rise.
                if (at + 4 > line.size() || line[at] == ' ') continue;
                const int32_t hhmm = std::stoi(line.substr(at, 4));
                // The cell is hours and minutes written as one number: 0723 is read as 723 and
                // becomes 7 x 60 + 23 = 443.
                table.Times[m + 1][day][k] = hhmm / 100 * 60 + hhmm % 100;
            }
    }
    return table;
}

// ---- The unit's small functions ----

TEST(ObjectInfoFunctions, CompassPointsRoundToTheNearestOfEight)
{
    // Exact halves go to the even index: 22.5 / 45 = 0.5 gives 0 and 67.5 / 45 = 1.5 gives 2. From
    // 337.5 up the nearest point is north again, so 337.6 gives 0 and not 8. Negative azimuths
    // count backwards from north, -30 as 330.
    const std::vector<std::pair<double, int32_t>> cases = {
        {0.0, 0},   {22.4, 0},  {22.5, 0},  {22.6, 1},  {67.5, 2},  {90.0, 2},  {180.0, 4},
        {337.4, 7}, {337.6, 0}, {359.9, 0}, {-10.0, 0}, {-30.0, 7}, {-90.0, 6}, {400.0, 7}};
    for (const auto& [azimuth, index] : cases)
        EXPECT_EQ(CompassPointIndex(azimuth), index) << azimuth;
}

TEST(ObjectInfoFunctions, SignedDegreesCarryTheirSign)
{
    // Zero carries a plus sign as well, and the value is rounded to whole degrees, not cut: -3.6
    // becomes -4.
    EXPECT_EQ(SignedDegreesText(0.0), "+0°");
    EXPECT_EQ(SignedDegreesText(47.4), "+47°");
    EXPECT_EQ(SignedDegreesText(-3.6), "-4°");
    EXPECT_EQ(SignedDegreesText(89.5), "+90°");
}

TEST(ObjectInfoFunctions, NearestLocalMidnightAndItsDays)
{
    // The offset is local time minus UT as a fraction of a day, so local midnight in UT is 0h
    // minus the offset.
    const double offset = -5.0 / 24.0; // EST
    // 2007 March 10, 15:00 UT is 10:00 local: the nearest local midnight is
    // that morning's, 05:00 UT.
    const double jd = JulianDate(2007, 3, 10.625);
    const double m = NearestLocalMidnight(jd, offset);
    EXPECT_NEAR(m, JulianDate(2007, 3, 10.0) + 5.0 / 24.0, 1e-9);
    // 23:00 local belongs to the next midnight.
    EXPECT_NEAR(NearestLocalMidnight(JulianDate(2007, 3, 11.0 + 4.0 / 24.0), offset),
                JulianDate(2007, 3, 11.0) + 5.0 / 24.0, 1e-9);
    // The two results are the days of the month that end and begin at the given midnight.
    int32_t before = 0;
    int32_t after = 0;
    DaysAroundMidnight(m, offset, before, after);
    EXPECT_EQ(before, 9);
    EXPECT_EQ(after, 10);
    // At the start of a month the day before must come from the calendar, not from subtracting 1:
    // in 2007 March 1 follows February 28.
    DaysAroundMidnight(JulianDate(2007, 3, 1.0) + 5.0 / 24.0, offset, before, after);
    EXPECT_EQ(before, 28);
    EXPECT_EQ(after, 1);
}

TEST(ObjectInfoFunctions, RiseSetTextsOfOtherObjectsAreHoursAndMinutes)
{
    SetSite(10.0, 50.0);
    // The extra 0.2 second keeps the instant clear of the minute boundary, where the limited
    // precision of a Julian Date could tip the text to 00:12.
    const double jd = JulianDate(2020, 6, 1.0) + 13.0 / 1440.0 + 0.2 / 86400.0;
    EXPECT_EQ(RiseSetTimeText(jd, 0.0, false), "00:13");
    EXPECT_EQ(RiseSetTimeText(jd, 2.0 / 24.0, false), "02:13");
    // The hour wraps to the evening before, and for these objects the text does not show the
    // change of date.
    EXPECT_EQ(RiseSetTimeText(jd, -1.0 / 24.0, false), "23:13");
}

// ---- Names, the mark and the grid ----

TEST(ObjectInfoNames, ShortStarDesignationsGetAProperNameOrTheWordStar)
{
    // NameLine gets only the text; kind, position, magnitude and catalogue come from the item
    // given to Show, so each check calls Show first.
    TObjectInfo info;
    // Too faint for the bright-star names: the designation is kept.
    info.Show(Item(kSkyKindStar, 101.287, -16.716, 6.0f, "HR 123"), 5, 2451545.0, 0.0);
    EXPECT_EQ(info.NameLine("HR 123"), "Star  [HR 123]");
    // Sirius is named.
    info.Show(Item(kSkyKindStar, 101.2875, -16.7161, -1.46f, "9 CMa"), 5, 2451545.0, 0.0);
    EXPECT_EQ(info.NameLine("9 CMa"), "Sirius  [9 CMa]");
    // A Hipparcos bright star carrying its name: the name and the dash go.
    info.Show(Item(kSkyKindStar, 101.2875, -16.7161, -1.46f, "HIP 32349 - Sirius", kSkySourceHipparcos), 5,
              2451545.0, 0.0);
    EXPECT_EQ(info.NameLine("HIP 32349 - Sirius"), "Sirius  [HIP 32349]");
    // A long designation of another catalogue stays as it is, as do other
    // kinds.
    info.Show(Item(kSkyKindStar, 10.0, 10.0, 3.0f, "UCAC4 123-456789", kSkySourceUcac4), 0, 2451545.0, 0.0);
    EXPECT_EQ(info.NameLine("UCAC4 123-456789"), "UCAC4 123-456789");
    info.Show(Item(kSkyKindGalaxy, 10.0, 41.0, 3.4f, "M 31"), 0, 2451545.0, 0.0);
    EXPECT_EQ(info.NameLine("M 31"), "M 31");
}

TEST(ObjectInfoNames, ShowAlwaysBelongsToAllButStarsAndTheSolarSystem)
{
    struct TCase
    {
        int32_t Kind;
        int32_t Index;
        bool Visible;
    };
    // Within the solar system the index decides: 0, the Moon, and 5 hide the mark, while 9 shows
    // it.
    const std::vector<TCase> cases = {{kSkyKindStar, 3, false},        {kSkyKindSolarSystem, 0, false},
                                      {kSkyKindSolarSystem, 5, false}, {kSkyKindSolarSystem, 9, true},
                                      {kSkyKindGalaxy, 12, true},      {kSkyKindComet, 4, true},
                                      {kSkyKindVariableStar, 1, true}};
    for (const TCase& c : cases) {
        TObjectInfo info;
        info.Show(Item(c.Kind, 0.0, 0.0, 0.0f, "x"), c.Index, 2451545.0, 0.0);
        EXPECT_EQ(info.MarkVisible(), c.Visible) << c.Kind << " " << c.Index;
        EXPECT_EQ(info.IsMoon, c.Kind == kSkyKindSolarSystem && c.Index == 0);
    }
}

TEST(ObjectInfoGrid, DefaultSiteShowsStarsInThePlaceDependentCells)
{
    ResetGlobalOptions();
    // The stars appear only while the site is still the default one, so the test stops here if the
    // reset did not restore it.
    ASSERT_TRUE(GlobalOptions.Observatory.IsDefaultSite());
    TObjectInfo info;
    info.Show(Item(kSkyKindGalaxy, 10.6847, 41.2690, 3.44f, "M 31"), 0, JulianDate(2020, 10, 1.0), 0.0);
    // Five rows of a label and two values: position, magnitude, azimuth and altitude, culmination,
    // rising and setting. The first argument chooses UT instead of local time.
    const TObjectInfo::TGridTexts cells = info.Cells(false, kCompass);
    EXPECT_EQ(cells[0][0], "RA DEC");
    EXPECT_EQ(cells[0][1], RAToTextS1(10.6847));
    EXPECT_EQ(cells[0][2], DecToTextS0(41.2690));
    EXPECT_EQ(cells[1][1], "3.4");
    EXPECT_EQ(cells[1][2], "");
    for (int32_t row = 2; row < 5; ++row)
        for (int32_t col = 1; col < 3; ++col)
            EXPECT_EQ(cells[row][col], "*") << row << " " << col;
    EXPECT_EQ(info.CopyText(0), RAToTextS1(10.6847) + " " + DecToTextS0(41.2690));
    // Row numbers outside the grid are brought to the nearest row: 99 copies the last one and -3
    // the first.
    EXPECT_EQ(info.CopyText(99), "* *");
    EXPECT_EQ(info.CopyText(-3), info.CopyText(0));
    // A star shows its magnitude with two decimals, other kinds with one. Only the kind changes
    // here, so the item need not be shown again.
    info.Kind = kSkyKindStar;
    EXPECT_EQ(info.Cells(true, kCompass)[1][1], "3.44");
}

TEST(ObjectInfoGrid, TextsOfASite)
{
    SetSite(-75.15, 40.0);
    TObjectInfo info;
    // Rigel at 2006 May 1, 00:00 UT: low in the west-south-west.
    info.Show(Item(kSkyKindStar, 78.634467, -8.201639, 0.18f, "HR 1713"), 0, JulianDate(2006, 5, 1.0),
              -4.0 / 24.0);
    const TObjectInfo::TGridTexts local = info.Cells(false, kCompass);
    double az = 0.0;
    double alt = 0.0;
    // Takes the position and the date from the window, so the comparison covers the choice of site
    // and the formatting, not the conversion itself.
    EquToHor(info.ObjRA, info.ObjDec, -75.15, 40.0, info.JD, az, alt);
    EXPECT_EQ(local[2][1], AzimuthText(az) + "   [ " + kCompass[CompassPointIndex(az)] + " ]");
    EXPECT_EQ(local[2][2], DegMinText(alt));
    EXPECT_EQ(local[3][0], "Culmination");
    EXPECT_EQ(local[4][0], "Rising / Setting");
    const TObjectInfo::TGridTexts ut = info.Cells(true, kCompass);
    EXPECT_EQ(ut[3][0], "Culmination  UT");
    EXPECT_EQ(ut[4][0], "Rising / Setting  UT");
    // The same instants four hours apart, and no day of the month.
    EXPECT_EQ(local[3][1].substr(5), ut[3][1].substr(5));
    EXPECT_EQ(std::stoi(ut[3][1].substr(0, 2)), (std::stoi(local[3][1].substr(0, 2)) + 4) % 24);
    // Five characters are hh:mm alone; the Moon's cells add the day of the month in brackets.
    EXPECT_EQ(local[4][1].size(), 5u);
    EXPECT_EQ(local[4][2].size(), 5u);
    // CellTexts keeps the values of the latest Cells call, here the one in UT, without the label
    // column: its column 0 is column 1 of the grid.
    EXPECT_EQ(info.CellTexts[4][0], ut[4][1]);
}

TEST(ObjectInfoGrid, RisingIsSymmetricAboutTheCulmination)
{
    SetSite(-75.15, 40.0);
    TObjectInfo info;
    info.Show(Item(kSkyKindGalaxy, 150.0, 20.0, 9.0f, "NGC 3000"), 0, JulianDate(2021, 2, 3.3), 0.0);
    double rising = 0.0;
    double setting = 0.0;
    ASSERT_TRUE(info.RiseSetTimes(rising, setting));
    const double t = info.TransitTime();
    EXPECT_NEAR(t - rising, setting - t, 1e-9);
    // Guards against an empty symmetry: at latitude 40 an object at Dec +20 stays up about 7 hours
    // to each side of the culmination, near 0.3 day.
    EXPECT_GT(setting - t, 0.2);
    // Set 5 hours after culmination, it is shown rising 5 hours before.
    std::string rise;
    std::string set;
    info.RiseSetTexts(0.0, rise, set);
    EXPECT_EQ(set, RiseSetTimeText(setting, 0.0, false));
    EXPECT_EQ(rise, RiseSetTimeText(2.0 * t - setting, 0.0, false));
}

TEST(ObjectInfoGrid, NeverAndCircumpolarWithTheirMargin)
{
    SetSite(10.0, 50.0);
    TObjectInfo info;
    // The limits at latitude 50 are Dec -40 and +40; refraction lifts a
    // star 0.58 degree beyond the first into view, and makes one 0.58
    // degree short of the second already circumpolar.
    const std::vector<std::pair<double, std::string>> cases = {
        {-40.5, ""}, {-40.6, "Never"}, {39.3, ""}, {39.5, "Circumpolar"}};
    for (const auto& [dec, expected] : cases) {
        info.Show(Item(kSkyKindGalaxy, 100.0, dec, 9.0f, "x"), 0, JulianDate(2021, 2, 3.3), 0.0);
        std::string rising;
        // A text is put in beforehand so that the check for an empty setting proves that the
        // function clears it.
        std::string setting = "unchanged";
        info.RiseSetTexts(0.0, rising, setting);
        if (expected.empty()) {
            EXPECT_EQ(rising.size(), 5u) << dec;
            EXPECT_EQ(setting.size(), 5u) << dec;
        } else {
            EXPECT_EQ(rising, expected) << dec;
            EXPECT_EQ(setting, "") << dec;
        }
    }
}

// ---- Rise, transit and set against the U.S. Naval Observatory ----

TEST(ObjectInfoUsno, RigelAtPhiladelphia2006)
{
    SetSite(-(75.0 + 9.0 / 60.0), 40.0);
    std::ifstream in(EphemerisDataFile("usno-risettran-rigel.txt"));
    ASSERT_TRUE(in.good());
    std::string line;
    int32_t rows = 0;
    double worst = 0.0;
    while (std::getline(in, line)) {
        // %3s stores up to three letters and a terminating zero, which fills these four bytes.
        char month[4] = {};
        int32_t year = 0, day = 0, rh = 0, rm = 0, raz = 0, th = 0, tm = 0, talt = 0, sh = 0, sm = 0;
        // Only lines that yield all 11 numbers and names are data. The weekday in brackets is read
        // but not stored, and the S after the altitude admits southern transits only. The rising
        // azimuth is read just to reach the fields after it.
        if (std::sscanf(line.c_str(), "%d %3s %d (%*3s) %d:%d %d %d:%d %dS %d:%d", &year, month, &day, &rh,
                        &rm, &raz, &th, &tm, &talt, &sh, &sm) != 11)
            continue;
        // Zone time 4 hours west; the window starts at local noon.
        const double zone = -4.0 / 24.0;
        // JulianDate gives 0h UT of the day. Taking away the negative zone adds 4 hours, and local
        // midnight in Philadelphia is 04:00 UT.
        const double localMidnight = JulianDate(year, MonthNumber(month), day) - zone;
        TObjectInfo info;
        info.Show(Item(kSkyKindStar, 78.634467, -8.201639, 0.18f, "HR 1713"), 0, localMidnight + 0.5, zone);
        double rising = 0.0;
        double setting = 0.0;
        ASSERT_TRUE(info.RiseSetTimes(rising, setting));
        const double transit = info.TransitTime();
        // The window may give an event of the neighbouring day, so only times of day are compared,
        // across midnight too.
        const double errors[] = {MinutesApart(rising, localMidnight + (rh * 60 + rm) * kMinute),
                                 MinutesApart(transit, localMidnight + (th * 60 + tm) * kMinute),
                                 MinutesApart(setting, localMidnight + (sh * 60 + sm) * kMinute)};
        for (double e : errors) {
            EXPECT_LT(e, 1.5) << line;
            worst = std::max(worst, e);
        }
        const std::string culmination = info.CulminationText(zone);
        // The culmination cell ends with the altitude in brackets, and the conversion below stops
        // at the first character that is not part of the number. The table has whole degrees,
        // hence the tolerance of 1.
        const size_t open = culmination.find("[ ");
        ASSERT_NE(open, std::string::npos);
        EXPECT_NEAR(std::stod(culmination.substr(open + 2)), talt, 1.0) << culmination;
        ++rows;
    }
    // Without this count a changed file format would match no line and the test would pass without
    // comparing anything.
    EXPECT_EQ(rows, 30);
    RecordProperty("worst_minutes", std::to_string(worst));
}

class ObjectInfoUsnoBodies : public TRealSeriesTest
{
protected:
    void TearDown() override
    {
        // The site is cleared before the base class takes down the rest, so that it does not reach
        // later tests.
        ResetGlobalOptions();
        TRealSeriesTest::TearDown();
    }
};

TEST_F(ObjectInfoUsnoBodies, SunAtAtlanta2007)
{
    SetSite(-(84.0 + 25.0 / 60.0), 33.0 + 46.0 / 60.0);
    const TRiseSetTable table = ReadRiseSetTable("usno-riset-sun.txt");
    const double zone = -5.0 / 24.0;
    double ra = 0.0, dec = 0.0, mag = 0.0;
    // Local noon of January 1, which is 17:00 UT.
    const double first = JulianDate(2007, 1, 1.5) - zone;
    GlobalSolarSystem.PositionAt(kBodySun, first, ra, dec, mag);
    TObjectInfo info;
    info.Show(Item(kSkyKindSolarSystem, ra, dec, static_cast<float>(mag), "Sun"), kBodySun, first, zone);
    int32_t compared = 0;
    double worst = 0.0;
    // Show is called once only; ShiftDays then moves the date and computes the Sun's position
    // anew, so the loop also tests a year of such steps.
    for (int32_t d = 0; d < 365; ++d, info.ShiftDays(1)) {
        double rising = 0.0;
        double setting = 0.0;
        ASSERT_TRUE(info.RiseSetTimes(rising, setting));
        for (const auto& [jd, k] : {std::pair{rising, 0}, std::pair{setting, 1}}) {
            const TLocalTime local = LocalTimeOf(jd, -5.0);
            // The table is entered with the local date of the event itself, not with the loop's
            // day.
            const int32_t expected = table.Times[local.Month][local.Day][k];
            ASSERT_GE(expected, 0) << local.Month << " " << local.Day;
            // A plain difference will do: at Atlanta the Sun neither rises nor sets near midnight.
            const double error = std::abs(local.Minutes - expected);
            EXPECT_LT(error, 4.0) << "2007 " << local.Month << " " << local.Day << (k ? " set" : " rise");
            worst = std::max(worst, error);
            ++compared;
        }
    }
    // 365 days with a rising and a setting each.
    EXPECT_EQ(compared, 730);
    RecordProperty("worst_minutes", std::to_string(worst));
}

// The window places the Moon's centre at the refracted horizon with J2000
// coordinates against the sidereal time of date, where the tables place the
// upper limb 34' below the true horizon in coordinates of date: in 1984 the
// two differ by up to 4.8 minutes (mean 0.2), the table's own rounding
// included.
constexpr double kMoonMinutes = 5.0;

TEST_F(ObjectInfoUsnoBodies, MoonAtBoston1984)
{
    // Parallax is switched on here, since the nearby Moon stands visibly elsewhere for an observer
    // on the surface than from the Earth's centre.
    SetSite(-(71.0 + 5.0 / 60.0), 42.0 + 19.0 / 60.0, true);
    const TRiseSetTable table = ReadRiseSetTable("usno-riset-moon.txt");
    const double zone = -5.0 / 24.0;
    const double first = JulianDate(1984, 1, 1.5) - zone;
    double ra = 0.0, dec = 0.0, mag = 0.0;
    GlobalSolarSystem.PositionAt(kBodyMoon, first, ra, dec, mag);
    TObjectInfo info;
    info.Show(Item(kSkyKindSolarSystem, ra, dec, static_cast<float>(mag), "Moon"), kBodyMoon, first, zone);
    ASSERT_TRUE(info.IsMoon);
    int32_t compared = 0;
    double worst = 0.0;
    for (int32_t d = 0; d < 366; ++d, info.ShiftDays(1)) {
        double rising = 0.0;
        double setting = 0.0;
        ASSERT_TRUE(info.RiseSetTimes(rising, setting));
        for (const auto& [jd, k] : {std::pair{rising, 0}, std::pair{setting, 1}}) {
            // RiseSetTimes gives the Moon a first estimate only; this step refines it, and the
            // refined time is what the table is compared with.
            const double refined = RefineMoonHorizonTime(jd);
            const TLocalTime local = LocalTimeOf(refined, -5.0);
            // Events near the ends of the loop can fall into a neighbouring year, which the table
            // does not cover.
            if (local.Year != 1984) continue;
            const int32_t expected = table.Times[local.Month][local.Day][k];
            if (expected < 0) continue;
            const double error = std::abs(local.Minutes - expected);
            EXPECT_LT(error, kMoonMinutes)
                << "1984 " << local.Month << " " << local.Day << (k ? " set" : " rise");
            worst = std::max(worst, error);
            ++compared;
            // The cell's text: the refined local time and its day of the month.
            const std::string text = RiseSetTimeText(jd, zone, true);
            const int32_t whole = static_cast<int32_t>(local.Minutes);
            EXPECT_EQ(text, vcl::Format("%.2d:%.2d   [ %d ]", {whole / 60, whole % 60, local.Day})) << text;
        }
    }
    // The Moon comes about 50 minutes later each day, so 366 days hold some 353 risings and as
    // many settings. The bound leaves room for skipped events, yet fails if the table was not
    // read.
    EXPECT_GT(compared, 680);
    RecordProperty("worst_minutes", std::to_string(worst));
}

// ---- The altitude graph ----

class ObjectInfoGraph : public TRealSeriesTest
{
protected:
    // An odd half-width and an hour spacing that is no whole number of pixels make rounding errors
    // show up in the pixel checks.
    static constexpr int32_t kW = 398;
    static constexpr int32_t kH = 82;
    static constexpr double kZone = 2.0 / 24.0;

    TImg32 graph{false};
    test::TRecordingAtlasCanvas canvas;
    TObjectInfo info;

    void SetUp() override
    {
        // The base class goes first, and the site must be set before Show.
        TRealSeriesTest::SetUp();
        SetSite(15.0, 45.0);
        graph.SetSize(kW, kH);
        // Near the south pole: always 45 degrees below the horizon, so the
        // hour dots lie on one row.
        info.Show(Item(kSkyKindGalaxy, 30.0, -89.99, 9.0f, "x"), 0, JulianDate(2021, 3, 20.4), kZone);
    }
    void TearDown() override
    {
        ResetGlobalOptions();
        TRealSeriesTest::TearDown();
    }

    // The background of pixel (I, J) by the day-and-night blend.
    uint32_t Background(int32_t i, int32_t j) const
    {
        // The width spans one day centred on local midnight: column 0 is noon before it, column
        // 199 midnight.
        const double m = NearestLocalMidnight(info.JD, kZone);
        // The weight of the day colour in 256ths, so 256 is full day and 0 full night.
        const int32_t w = RoundClamped(DaylightFactor(m + static_cast<double>(i) / kW - 0.5) * 256.0);
        // Rows count upwards with altitude, from -90 degrees at row 0 to +90 at row 81, so the
        // upper half is sky.
        const bool sky = j >= kH / 2;
        uint32_t day = sky ? 0xA0B0D0 : 0x70A040;
        uint32_t night = sky ? 0x041038 : 0x18280A;
        if (!sky) {
            // The ground gains green with its depth below the horizon, from 1 step at row 40 to 41
            // steps at row 0.
            day = ColorAdd(day, static_cast<uint32_t>(kH / 2 - j) << 8);
            night = ColorAdd(night, static_cast<uint32_t>(kH / 2 - j) << 8);
        }
        // The two edge rows are set off by 4 steps in each channel, row 0 lighter and the top row
        // darker.
        if (j == 0) day = ColorAdd(day, 0x040404), night = ColorAdd(night, 0x040404);
        if (j == kH - 1) day = ColorSub(day, 0x040404), night = ColorSub(night, 0x040404);
        return ColorBlend(day, night, w);
    }

    // Finds the first text recorded at exactly this place, or null. The pointer leads into
    // canvas.Calls and is void once the list is cleared or grows.
    const test::TAtlasCanvasCall* TextAt(int32_t x, int32_t y) const
    {
        for (const test::TAtlasCanvasCall& c : canvas.Calls)
            if (c.Kind == test::TAtlasCanvasCall::PlainText && c.Args[0] == x && c.Args[1] == y) return &c;
        return nullptr;
    }
};

TEST_F(ObjectInfoGraph, PixelsFollowTheDayAndNightBlend)
{
    info.DrawAltitudeGraph(graph, canvas, 0, false);
    // The constant altitude of -45 degrees gives (0.25 x 81) = row 20, and rows within 2 of it are
    // left out below because the dots cover them.
    const int32_t dotRow = RoundClamped((-45.0 / 180.0 + 0.5) * (kH - 1));
    int32_t day = 0;
    int32_t night = 0;
    // Stops at column 337, short of the Moon's disc near the right edge.
    for (int32_t i = 2; i < kW - 60; i += 7)
        for (int32_t j : {0, 1, 10, kH / 2 - 1, kH / 2, 60, kH - 1}) {
            if (std::abs(j - dotRow) <= 2) continue;
            bool nearHour = false;
            // The hour lines stand at 25 places from column 1 to 396; each is left out with its
            // two neighbours.
            for (int32_t k = 0; k <= 24; ++k)
                nearHour = nearHour || std::abs(i - (RoundClamped(k / 24.0 * (kW - 3)) + 1)) <= 1;
            if (nearHour) continue;
            EXPECT_EQ(graph.GetPixel(i, j) & 0xFFFFFF, Background(i, j)) << i << " " << j;
            // Full day and full night are counted so that the test fails if the sampled columns
            // never reach both ends of the blend.
            day += graph.GetPixel(i, j) == 0xA0B0D0 - 0x040404 * (j == kH - 1);
            night += (graph.GetPixel(i, j) & 0xFFFFFF) == Background(i, j) && Background(i, j) == 0x041038;
        }
    EXPECT_GT(day, 0);
    EXPECT_GT(night, 0);
    // Local midnight's column is blended with white at 90/256, 18:00's at 60.
    const int32_t midnightX = RoundClamped(12.0 / 24.0 * (kW - 3)) + 1;
    const int32_t eveningX = RoundClamped(6.0 / 24.0 * (kW - 3)) + 1;
    EXPECT_EQ(graph.GetPixel(midnightX, 60), ColorBlend(0xFFFFFF, Background(midnightX, 60), 90));
    EXPECT_EQ(graph.GetPixel(eveningX, 60), ColorBlend(0xFFFFFF, Background(eveningX, 60), 60));
    // Another site places the Sun anew, though the midnight stays.
    std::vector<uint32_t> before;
    for (int32_t i = 2; i < kW - 60; i += 9)
        before.push_back(graph.GetPixel(i, 60));
    // 90 degrees further east the Sun runs 6 hours ahead, while the midnight comes from the zone
    // alone. A background kept from the first drawing would fail here.
    GlobalOptions.Observatory.Lon = 105.0;
    info.DrawAltitudeGraph(graph, canvas, 0, false);
    int32_t changed = 0;
    for (int32_t i = 2, k = 0; i < kW - 60; i += 9, ++k) {
        EXPECT_EQ(graph.GetPixel(i, 60) & 0xFFFFFF, Background(i, 60)) << i;
        changed += graph.GetPixel(i, 60) != before[static_cast<size_t>(k)];
    }
    EXPECT_GT(changed, 5);
    GlobalOptions.Observatory.Lon = 15.0;
    info.DrawAltitudeGraph(graph, canvas, 0, false);
    // The hour dots brighten the row of the altitude.
    EXPECT_GT(graph.GetPixel(RoundClamped(3.0 / 24.0 * (kW - 3)) + 1, dotRow) & 0xFF,
              Background(RoundClamped(3.0 / 24.0 * (kW - 3)) + 1, dotRow) & 0xFF);
}

TEST_F(ObjectInfoGraph, TextsWithoutTheMouse)
{
    info.DrawAltitudeGraph(graph, canvas, 0, false);
    // Texts along the lower edge share this row; it follows from the height the recording canvas
    // reports for a text.
    const int32_t row = kH - test::TRecordingAtlasCanvas::kTextHeight - 4;
    // 2021 March 20, 09:36 UT + 2 h: the nearest local midnight is the one
    // between the 19th and the 20th.
    const test::TAtlasCanvasCall* before = TextAt(6, row);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->Text, "19");
    EXPECT_EQ(before->Colour, 0xFFFFFFu);
    // Two digits of 7 pixels and a margin of 6 at the right edge.
    const test::TAtlasCanvasCall* after = TextAt(kW - 14 - 6, row);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->Text, "20");
    // The centre: local midnight, no altitude.
    const test::TAtlasCanvasCall* centre = TextAt((kW - 35 + 2) / 2, row);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->Text, "00:00");
    EXPECT_EQ(centre->Colour, 0xA8D8A8u);
    const test::TAtlasCanvasCall* date = TextAt(6, 5);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->Text, "2021 Mar 20");
    EXPECT_EQ(date->Colour, 0xFFF4E4u);
    EXPECT_TRUE(canvas.Transparent);

    // In UT the centre is local midnight in UT, and the date is not shifted.
    canvas.Calls.clear();
    // 22:48 UT is 00:48 local time of the 21st: the date differs between the two modes, and the
    // local midnight at 22:00 UT is the nearest one.
    info.JD = JulianDate(2021, 3, 20.95);
    info.DrawAltitudeGraph(graph, canvas, 0, true);
    EXPECT_EQ(canvas.Texts()[2].Text, "22:00");
    EXPECT_EQ(canvas.Texts()[3].Text, "2021 Mar 20");
    canvas.Calls.clear();
    info.DrawAltitudeGraph(graph, canvas, 0, false);
    EXPECT_EQ(canvas.Texts()[3].Text, "2021 Mar 21");
}

TEST_F(ObjectInfoGraph, MouseTimeAndTheMoon)
{
    // A quarter of the width right of the centre: local 06:00, with the
    // object's altitude then.
    info.DrawAltitudeGraph(graph, canvas, kW / 2 + kW / 4, false);
    const double m = NearestLocalMidnight(info.JD, kZone);
    // 99 / 398 = 0.2487 day is 5 hours 58 minutes after midnight. The text is expected to say
    // 06:00, so it is coarser than the time for which the altitude is computed.
    const double f = (kW / 2 + kW / 4 - kW / 2.0) / kW;
    const std::string centre = canvas.Texts()[2].Text;
    EXPECT_EQ(centre, "06:00  " + SignedDegreesText(ObjectAltitudeAt(info.ObjRA, info.ObjDec, m + f)));
    // The Moon's distance at the right edge, its disc beside it.
    const test::TAtlasCanvasCall distance = canvas.Texts().back();
    EXPECT_EQ(distance.Args[0], kW - 7 * static_cast<int32_t>(distance.Text.size()) - 2);
    EXPECT_EQ(distance.Args[1], 5);
    double moonRA = 0.0, moonDec = 0.0;
    MoonRaDecForObserver(m + f, 0.0, moonRA, moonDec);
    // The positions are in degrees and the function works in radians, hence the factor on the way
    // in and again on the way out.
    const double apart = AngularDistanceRad(info.ObjRA * test::kRad, moonRA * test::kRad,
                                            info.ObjDec * test::kRad, moonDec * test::kRad) /
                         test::kRad;
    EXPECT_EQ(distance.Text, std::to_string(RoundClamped(apart)) + "°");
    // The disc's place follows from the widest text, not the present one, so it does not jump when
    // the distance loses a digit.
    const int32_t discX = kW - 7 * static_cast<int32_t>(std::string("000°").size()) - 15;
    EXPECT_NE(graph.GetPixel(discX, kH - 14) & 0xFFFFFF, Background(discX, kH - 14));

    // The Moon itself has neither.
    canvas.Calls.clear();
    // Wipes the disc of the first drawing, which could otherwise be taken for one drawn now.
    graph.Fill(0);
    TObjectInfo moon;
    moon.Show(Item(kSkyKindSolarSystem, 30.0, 10.0, -10.0f, "Moon"), kBodyMoon, info.JD, kZone);
    moon.DrawAltitudeGraph(graph, canvas, 0, false);
    // The two days, the centre and the date remain; the distance is the fifth text that other
    // objects get.
    EXPECT_EQ(canvas.Texts().size(), 4u);
    EXPECT_EQ(graph.GetPixel(discX, kH - 14) & 0xFFFFFF, Background(discX, kH - 14));
}

TEST_F(ObjectInfoGraph, NothingWithoutPixels)
{
    // An image without a size has no columns to turn into times, so drawing must return before it
    // records a single call.
    TImg32 empty(false);
    info.DrawAltitudeGraph(empty, canvas, 10, false);
    EXPECT_TRUE(canvas.Calls.empty());
}

TEST_F(ObjectInfoGraph, ShiftingDaysMovesBodiesAndKeepsFixedObjects)
{
    const double ra = info.ObjRA;
    const double jd = info.JD;
    // Only the date moves for a fixed object; RA is compared exactly because it must not be
    // touched at all.
    info.ShiftDays(-7);
    EXPECT_DOUBLE_EQ(info.JD, jd - 7.0);
    EXPECT_EQ(info.ObjRA, ra);
    TObjectInfo moon;
    // Starts from a false position of 0, 0, so the expected values can only come from a new
    // computation in ShiftDays.
    moon.Show(Item(kSkyKindSolarSystem, 0.0, 0.0, 0.0f, "Moon"), kBodyMoon, jd, kZone);
    moon.ShiftDays(1);
    double expectedRA = 0.0, expectedDec = 0.0, mag = 0.0;
    GlobalSolarSystem.PositionAt(kBodyMoon, jd + 1.0, expectedRA, expectedDec, mag);
    EXPECT_EQ(moon.ObjRA, expectedRA);
    EXPECT_EQ(moon.ObjDec, expectedDec);
    EXPECT_FALSE(moon.UTLabel().empty());
    // In this format mm is the month and nn the minutes. Both labels follow the shifted date, and
    // LT adds the zone given to Show.
    EXPECT_EQ(moon.UTLabel(), "UT = " + vcl::FormatDateTime("yyyy mm dd  hh:nn", JulianToDateTime(jd + 1.0)));
    EXPECT_EQ(moon.LTLabel(),
              "LT = " + vcl::FormatDateTime("yyyy mm dd  hh:nn", JulianToDateTime(jd + 1.0 + kZone)));
}

} // namespace object_info_test
} // namespace ov
