/*
 * Checks the text side of minor-planet observations: packed designations, dates split and rebuilt,
 * and the 80-column observation line. The line is tested against literal text and also read back
 * through ReadColumns, which cuts fields with Cols and strips them with Trimmed. The later tests
 * push whole seconds through the date conversions into MPCObservationLine and compare the five
 * decimals of the day. Those decimals are truncated, so a tiny binary error below an exact digit
 * would show.
 */
#include "astrometry/MpcDesignation.h"
#include "atlas/MinorPlanetDesignations.h"
#include "base/SexagesimalTexts.h"
#include "vcl/JulianDates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace ov::test {

namespace mpc_designation_test {

TEST(MpcDesignation, NormalisationTable)
{
    // From 100000 up, one character replaces the leading part: 10 to 35 become A to Z and 36 to 61
    // become a to z, so 491415 has 49 in front and gives n1415. From 620000 a tilde precedes four
    // base-62 digits of the excess: 3140113 - 620000 = 2520113, whose digits 10, 35, 36, 61 read
    // AZaz. Text that fits no rule comes back as typed, as x1P does.
    const struct
    {
        const char* Typed;
        const char* Normalised;
    } cases[] = {
        {"123456", "C3456"},
        {"99999", "99999"},
        {"433", "00433"},
        {"12345", "12345"},
        {"1p", "0001P"},
        {"2I", "0002I"},
        {"12345P", "12345P"},
        {"360000", "a0000"},
        {"491415", "n1415"},
        {"620000", "~0000"},
        {"620036", "~000a"},
        {"3140113", "~AZaz"},
        {"15396335", "~zzzz"},
        {"15396336", "15396336"},
        {"0433", "00433"},
        {"100000", "A0000"},
        {"359999", "Z9999"},
        {"619999", "z9999"},
        {"     J95D01Z", "     J95D01Z"},
        {"", ""},
        {"p", "p"},
        {"x1P", "x1P"},
        {"123p", "0123P"},
        {"0", "0"},
        {"C/2020 F3", "C/2020 F3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        EXPECT_EQ(NormalizeDesignation(c.Typed), c.Normalised);
    }
}

TEST(MpcDesignation, EveryPackedNumberUnpacksBack)
{
    for (const int64_t n : {100000LL, 123456LL, 359999LL, 360000LL, 491415LL, 619999LL, 620000LL, 620036LL,
                            3140113LL, 15396335LL}) {
        const std::optional<std::string> packed = PackMinorPlanetNumber(n);
        ASSERT_TRUE(packed.has_value()) << n;
        EXPECT_EQ(packed->size(), 5u);
        EXPECT_EQ(UnpackNumber(*packed), std::to_string(n));
    }
    // The stride is prime and shares no factor with 10 or 62, so the trailing digits keep changing
    // in both notations. The unchecked dereference relies on this whole range being packable.
    for (int64_t n = 100000; n <= 15396335; n += 7919)
        EXPECT_EQ(UnpackNumber(*PackMinorPlanetNumber(n)), std::to_string(n));
    // 99999 still fits five plain digits, and 15396336 is 620000 + 62^4, one more than four
    // base-62 digits can hold.
    EXPECT_FALSE(PackMinorPlanetNumber(99999).has_value());
    EXPECT_FALSE(PackMinorPlanetNumber(15396336).has_value());
}

TEST(MpcDesignation, DateToTheNearestSecond)
{
    // 0.4 s before midnight is the next day at 00:00:00.
    const double midnight = JulianDate(2024, 3, 6.0);
    EXPECT_EQ(SplitMpcDate(midnight - 0.4 / 86400.0), (TMpcDateFields{2024, 3, 6, 0, 0, 0}));
    EXPECT_EQ(SplitMpcDate(midnight - 0.6 / 86400.0), (TMpcDateFields{2024, 3, 5, 23, 59, 59}));
    EXPECT_EQ(SplitMpcDate(JulianDate(2023, 12, 31.0) + (13 * 3600 + 7 * 60 + 42.49) / 86400.0),
              (TMpcDateFields{2023, 12, 31, 13, 7, 42}));
    EXPECT_DOUBLE_EQ(MpcFractionalDay({2024, 3, 5, 12, 0, 0}), 5.5);
}

TEST(MpcDesignation, NotesForCombinedAndSingleImages)
{
    EXPECT_EQ(AdaptMpcNote("C", true), "KC");
    EXPECT_EQ(AdaptMpcNote("KC", true), "KC");
    EXPECT_EQ(AdaptMpcNote("KC", false), "C");
    EXPECT_EQ(AdaptMpcNote("C", false), "C");
    EXPECT_EQ(AdaptMpcNote("", true), "");
}

// The fields of an 80-column line read back by their columns (1-based, as
// the Minor Planet Center's format describes them).
struct TColumns
{
    std::string Designation, Note, Band, Code;
    int32_t Year = 0, Month = 0;
    double Day = 0, RaHours = 0, DecDegrees = 0, Mag = 99;
};

std::string Cols(const std::string& line, size_t first, size_t last)
{
    return line.substr(first - 1, last - first + 1);
}

std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Expects a full 80-character line. std::stoi and std::stod throw on a blank field, and of the
// numeric fields just the magnitude may be blank, so it alone is tested first.
TColumns ReadColumns(const std::string& line)
{
    TColumns c;
    c.Designation = Trimmed(Cols(line, 1, 12));
    c.Note = Trimmed(Cols(line, 14, 15));
    c.Year = std::stoi(Cols(line, 16, 19));
    c.Month = std::stoi(Cols(line, 21, 22));
    c.Day = std::stod(Cols(line, 24, 32));
    c.RaHours = std::stoi(Cols(line, 33, 34)) + std::stoi(Cols(line, 36, 37)) / 60.0 +
                std::stod(Cols(line, 39, 44)) / 3600.0;
    const double dec = std::stoi(Cols(line, 46, 47)) + std::stoi(Cols(line, 49, 50)) / 60.0 +
                       std::stod(Cols(line, 52, 56)) / 3600.0;
    // The sign is taken from column 45 by itself, since -00 read as an integer is 0 and would lose
    // it.
    c.DecDegrees = line[44] == '-' ? -dec : dec;
    if (Trimmed(Cols(line, 66, 70)) != "") c.Mag = std::stod(Cols(line, 66, 70));
    c.Band = Trimmed(Cols(line, 71, 71));
    c.Code = Trimmed(Cols(line, 78, 80));
    return c;
}

TEST(MpcDesignation, GoldenObservationLinesReadBackByColumn)
{
    // Ra and Dec are in degrees: 15.25 / 15 is 1h 01m 00s. An Ra of 359.99998333 is 0.004 s short
    // of 24h, rounds up and must wrap to zero hours, while a Dec of -0.04 arcseconds rounds to
    // zero but keeps its minus. Magnitude 99 leaves both magnitude and band blank.
    const struct
    {
        const char* Designation;
        const char* Note;
        double Day, Ra, Dec, Mag;
        const char* Line;
    } cases[] = {
        {"00433", "C", 5.29722, 270.0, 45.0, 18.5,
         "00433         C2024 03 05.29722 18 00 00.00 +45 00 00.0          18.5 V      J95"},
        {"     J95D01Z", "KC", 12.5, 15.25, -12.5, 99,
         "     J95D01Z KC2024 03 12.50000 01 01 00.00 -12 30 00.0                      J95"},
        {"0001P", "C", 1.0, 359.99998333, -0.0000111, 12.04,
         "0001P         C2024 03 01.00000 00 00 00.00 -00 00 00.0          12.0 V      J95"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Designation);
        const std::string line =
            MPCObservationLine(c.Designation, c.Note, "V", 2024, 3, c.Day, c.Ra, c.Dec, c.Mag, "J95");
        EXPECT_EQ(line, c.Line);
        ASSERT_EQ(line.size(), 80u);
        const TColumns read = ReadColumns(line);
        EXPECT_EQ(read.Designation, Trimmed(c.Designation));
        EXPECT_EQ(read.Note, c.Note);
        EXPECT_EQ(read.Year, 2024);
        EXPECT_EQ(read.Month, 3);
        EXPECT_NEAR(read.Day, c.Day, 1e-5);
        // std::remainder measures the shorter way round the circle, so 0 against 359.99998333
        // differs by about 0.0000167 degrees. The limit is half of the last printed 0.01 s, about
        // 0.0000208 degrees.
        EXPECT_NEAR(std::remainder(read.RaHours * 15.0 - c.Ra, 360.0), 0.0, 0.005 * 15 / 3600.0);
        EXPECT_NEAR(read.DecDegrees, c.Dec, 0.05 / 3600.0 + 1e-9);
        if (c.Mag < 50) {
            EXPECT_NEAR(read.Mag, c.Mag, 0.05);
        }
        EXPECT_EQ(read.Code, "J95");
    }
}

TEST(MpcDesignation, EveryWholeSecondKeepsItsDayDigits)
{
    int32_t wrong = 0;
    // Days 1, 2 and 4 start new powers of two, where the spacing of doubles widens and the
    // fraction loses a bit.
    for (int32_t day = 1; day <= 4; ++day) {
        for (int32_t s = 0; s < 86400; ++s) {
            const double fractional = MpcFractionalDay({2024, 3, day, s / 3600, s / 60 % 60, s % 60});
            const std::string line =
                MPCObservationLine("00433", "C", "V", 2024, 3, fractional, 0.0, 0.0, 99.0, "J95");
            const int32_t digits = std::stoi(line.substr(26, 5));
            // s / 86400 of a day in units of 0.00001 is s * 125 / 108. Second 108 gives exactly
            // 125, and a double just below 0.00125 would print 124 if plainly truncated.
            if (digits != s * 125 / 108) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The dialog's whole-second time goes to the report as a date-time and comes
// back as a calendar day: every second of a day keeps the digits of that
// second, 1000 s / 864 truncated. The same holds for a day that went the long
// way through two Julian dates, a few microseconds off.
TEST(MpcDesignation, EverySecondOfADayKeepsItsDigitsThroughTheReport)
{
    int32_t wrongDirect = 0;
    int32_t wrongThroughJulian = 0;
    for (int32_t s = 0; s < 86400; ++s) {
        const TMpcDateFields fields{2024, 1, 1, s / 3600, s / 60 % 60, s % 60};
        const int32_t expected = s * 1000 / 864;
        const TCalendarDate direct = DateTimeToCalendar(MpcDateTime(fields));
        // The detour adds the day to a Julian date in the millions, which leaves far fewer bits
        // for the fraction than a day of the month does.
        const TCalendarDate julian = JulianToCalendar(
            DateTimeToJulian(JulianToDateTime(JulianDate(2024, 1, MpcFractionalDay(fields)))));
        for (const auto& [date, wrong] :
             {std::pair{direct, &wrongDirect}, std::pair{julian, &wrongThroughJulian}}) {
            const std::string line =
                MPCObservationLine("00433", "C", "V", date.Year, date.Month, date.Day, 0.0, 0.0, 99.0, "J95");
            // The date is compared too: at second 0 a small negative error would turn the line
            // into 2023 12 31.
            if (line.substr(15, 10) != "2024 01 01" || std::stoi(line.substr(26, 5)) != expected) ++*wrong;
        }
    }
    EXPECT_EQ(wrongDirect, 0);
    EXPECT_EQ(wrongThroughJulian, 0);
}

TEST(MpcDesignation, TheLastMillisecondOfADayStaysInIt)
{
    const TCalendarDate date = DateTimeToCalendar(MpcDateTime({2024, 2, 29, 23, 59, 59}) + 0.9994 / 86400.0);
    EXPECT_EQ(date.Month, 2);
    // Under a microsecond before midnight the line must still read the 29th, since carrying the
    // day would print a 30 February.
    const std::string line =
        MPCObservationLine("00433", "C", "V", 2024, 2, 29.99999999999, 0.0, 0.0, 99.0, "J95");
    EXPECT_EQ(line.substr(15, 16), "2024 02 29.99999");
    EXPECT_EQ(
        std::stoi(
            MPCObservationLine("00433", "C", "V", 2024, 2, date.Day, 0.0, 0.0, 99.0, "J95").substr(26, 5)),
        99999);
}

} // namespace mpc_designation_test

} // namespace ov::test
