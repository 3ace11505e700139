/*
 * Checks how observation data becomes FITS cards, first as bare texts and then as whole headers.
 * The text tests feed angles, durations and readout names to the free formatting functions and pin
 * down rounding, carrying and wrapping at their limits. The header tests start from a minimal
 * header, call one or more setters and compare the resulting cards with their exact text and
 * order. Many setters run twice on the same header, because a repeated call must replace cards
 * where they stand. Nothing is shared between tests except the constant date and the fully filled
 * exposure record.
 */
#include "base/fits/ObservationKeys.h"
#include "core/base/fits/FitsCardsTestSupport.h"

#include "base/fits/TFitsStrings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::MinimalHeaderWith;
using test::UserCards;

using Cards = std::vector<std::string>;

// 2020-05-31 00:00 as a date-time value (JD 2459000.5).
constexpr double kMay31 = 43982.0;

// One angle and its expected text, shared by the tests of the angle formatters. Whether the value
// is in degrees or hours depends on the function under test.
struct TTextCase
{
    double value;
    const char* text;
};

TEST(ObservationTexts, SexagesimalDegreesAddHalfAMillisecondThenTruncate)
{
    // The sign is kept apart from the whole degrees, otherwise -0.5 would lose it, as its degree
    // part is 0. For 47.123456 the minutes are 7.40736 and the seconds 24.4416; with 0.0005 added
    // that is 24.4421, cut to 24.442.
    const TTextCase cases[] = {
        {-0.5, "-00 30 00.000"},
        {120.25, "+120 15 00.000"},
        {0.0, "+00 00 00.000"},
        {-179.75, "-179 45 00.000"},
        {1.0001, "+01 00 00.360"},
        {0.0014 / 3600.0, "+00 00 00.001"}, // 1.4 ms of arc stays 1
        {0.0016 / 3600.0, "+00 00 00.002"}, // 1.6 ms carries
        {-0.0016 / 3600.0, "-00 00 00.002"},
        {10.9999999, "+11 00 00.000"}, // 59.99964" carries up to the degree
        {47.123456, "+47 07 24.442"},
    };
    for (const TTextCase& c : cases)
        EXPECT_EQ(FormatSexagesimalDeg(c.value), c.text) << c.value;
}

TEST(ObservationTexts, RightAscensionWithBlanksWrapsAt24Hours)
{
    // 359.9999 degrees is 23:59:59.976, which the 0.05 s added carries to
    // 24 h; a sum of exactly 24 h wraps too; 0.04 s of time stays 0.0, 0.06 s
    // becomes 0.1; a value a whole turn too large wraps once.
    const double half = 0.00001388888888888889;
    // Works back from the result: dividing by 15 and adding 0.05 s (half, in hours) must land on
    // 24 exactly. The assertion after it guards this premise, since a rounding difference in the
    // last bit would leave the boundary untested.
    const double reaches24 = (24.0 - half) * 15.0;
    ASSERT_EQ(reaches24 / 15.0 + half, 24.0);
    // Input is in degrees and output in hours: 10.6875 / 15 is 0.7125 h, or 42.75 min, giving 00
    // 42 45.0.
    const TTextCase cases[] = {
        {359.9999, "00 00 00.0"},     {reaches24, "00 00 00.0"},    {359.9996, "23 59 59.9"},
        {0.0, "00 00 00.0"},          {180.0, "12 00 00.0"},        {10.6875, "00 42 45.0"},
        {0.04 / 240.0, "00 00 00.0"}, {0.06 / 240.0, "00 00 00.1"}, {375.0, "01 00 00.0"},
    };
    for (const TTextCase& c : cases)
        EXPECT_EQ(FormatRaHMS(c.value), c.text) << c.value;
}

TEST(ObservationTexts, DeclinationWithBlanksRoundsToTheArcsecond)
{
    // Rounding happens before the split into fields, so 45.9999, with 59.64 seconds of arc,
    // carries through the minutes to +46. A small negative angle keeps its minus sign even with
    // zero degrees, while negative zero counts as positive.
    const TTextCase cases[] = {
        {-0.5, "-00 30 00"},         {45.9999, "+46 00 00"},      {-89.99, "-89 59 24"},
        {0.4 / 3600.0, "+00 00 00"}, {0.6 / 3600.0, "+00 00 01"}, {-0.6 / 3600.0, "-00 00 01"},
        {90.0, "+90 00 00"},         {-0.0, "+00 00 00"},
    };
    for (const TTextCase& c : cases)
        EXPECT_EQ(FormatDecDMS(c.value), c.text) << c.value;
}

// Unlike FormatRaHMS this one takes hours, not degrees, and lets a sum of exactly 24 h stand. The
// two limits differ by design of the expected texts, so the functions cannot replace each other.
TEST(ObservationTexts, RightAscensionWithColonsWrapsOnlyAbove24Hours)
{
    const double half = 0.00001388888888888889;
    // Chosen so that adding the rounding term gives exactly 24, the largest sum that does not
    // wrap. By contrast 23.99999 h is 0.036 s short of 24 h, and the 0.05 s added takes it past.
    const double justBelow24 = 24.0 - half;
    ASSERT_EQ(justBelow24 + half, 24.0);
    const TTextCase cases[] = {
        {justBelow24, "24:00:00.0"}, // a sum of exactly 24 is kept
        {23.99999, "00:00:00.0"},    // above 24 wraps
        {24.5, "00:30:00.0"},
        {0.0, "00:00:00.0"},
        {12.5, "12:30:00.0"},
        {5.25, "05:15:00.0"},
        {1.0 + 59.94 / 3600.0, "01:00:59.9"},
        {1.0 + 59.96 / 3600.0, "01:01:00.0"},
    };
    for (const TTextCase& c : cases)
        EXPECT_EQ(FormatRaColons(c.value), c.text) << c.value;
}

// Same rounding to the arcsecond as with blanks: 0.6" becomes 1", and -45.9999 carries to -46 with
// its sign kept.
TEST(ObservationTexts, DeclinationWithColons)
{
    const TTextCase cases[] = {
        {-12.5, "-12:30:00"},
        {89.5, "+89:30:00"},
        {0.6 / 3600.0, "+00:00:01"},
        {-45.9999, "-46:00:00"},
    };
    for (const TTextCase& c : cases)
        EXPECT_EQ(FormatDecColons(c.value), c.text) << c.value;
    // Just the separators change; sign, digits and decimal point stay, and an empty text stays
    // empty.
    EXPECT_EQ(ColonsToBlanks("-12:30:00"), "-12 30 00");
    EXPECT_EQ(ColonsToBlanks("12:30:00.0"), "12 30 00.0");
    EXPECT_EQ(ColonsToBlanks(""), "");
}

// Durations under 160 s get no suffix. Above that the time is rounded to whole minutes with an
// exact half going down: 3570 s is 59.5 min and shows 59', one second more shows 60'. The hour
// form starts at 61 minutes, so 3630 s (60.5 min) is still 60' and 3631 s is 1h 1'. The largest
// int32_t is there because adding a rounding term to it in 32 bits would overflow.
TEST(ObservationTexts, DurationSuffix)
{
    const struct
    {
        int32_t seconds;
        const char* text;
    } cases[] = {
        // 3571 s rounds up to the hour but is still shown in minutes.
        {159, ""},         {160, " 3'"},     {3600, " 60'"},
        {3631, " 1h 1'"},  {0, ""},          {-5000, ""},
        {3570, " 59'"},    {3571, " 60'"},   {3630, " 60'"},
        {7170, " 1h 59'"}, {7171, " 2h 0'"}, {std::numeric_limits<int32_t>::max(), " 596523h 14'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDurationSuffix(c.seconds), c.text) << c.seconds;
}

TEST(ObservationTexts, ReadoutModeBinningScalesThePixelSize)
{
    // Two numbers at the start of the trimmed text are accepted as "2x2", "2 x 2" or "2 2", and
    // words may follow. Uneven spacing as in "2 x3", a leading word or a zero factor leaves both
    // sizes alone, so "2 x 0" does not scale the width either. Of the named modes, LOWRES may be
    // followed by more text, but HIRES FAST has to match as a whole. Case does not matter for the
    // names.
    const struct
    {
        const char* text;
        double xFactor;
        double yFactor;
    } cases[] = {
        {"2 x 2", 2, 2},
        {"1 x 1", 1, 1},
        {"LOWRES 3", 2, 2},
        {"3x1", 3, 1},
        {"  2x3  ", 2, 3},
        {"4x4 binned", 4, 4},
        {"2 2", 2, 2},
        {"lowres", 2, 2},
        {"hires fast", 1, 2},
        {" HIRES FAST ", 1, 2},
        {"HIRES FASTER", 1, 1},
        {"HIRES", 1, 1},
        {"", 1, 1},
        {"   ", 1, 1},
        {"0x2", 1, 1},
        {"2 x 0", 1, 1},
        {"2xx", 1, 1},
        {"2", 1, 1},
        {"Bin 2x2", 1, 1},
        {"2 x3", 1, 1},
    };
    for (const auto& c : cases) {
        // The sizes are scaled in place, so every case needs fresh ones. They differ from each
        // other to expose swapped axes, and both are exact in binary, so the products can be
        // compared with EXPECT_EQ.
        double x = 1.5;
        double y = 2.25;
        ReadoutModeBinning(c.text, x, y);
        EXPECT_EQ(x, 1.5 * c.xFactor) << '"' << c.text << '"';
        EXPECT_EQ(y, 2.25 * c.yFactor) << '"' << c.text << '"';
    }
}

TEST(ObservationKeys, SiteAndPointingCards)
{
    TFitsStrings h = MinimalHeaderWith({});
    h.SetSite(-71.5, 45.25, true);
    // SetRaDec takes the right ascension in degrees: 187.5 / 15 is 12.5 h. It writes RA and DEC
    // with blanks, whereas SetExposureInfo takes hours and writes them with colons.
    h.SetRaDec(187.5, -12.5, true);
    EXPECT_EQ(UserCards(h), (Cards{"SITELONG= '-71 30 00.000' ", "SITELAT = '+45 15 00.000' ",
                                   "RA      = '12 30 00.0' ", "DEC     = '-12 30 00' "}));

    // The caller decides whether values already there are kept.
    h.SetSite(10.0, 20.0, false);
    h.SetRaDec(0.0, 0.0, false);
    // The five structural cards fill indexes 0 to 4, so SITELONG is at 5 and DEC, the fourth card
    // added, at 8.
    EXPECT_EQ(h.Get(5), "SITELONG= '-71 30 00.000' ");
    EXPECT_EQ(h.Get(8), "DEC     = '-12 30 00' ");
    h.SetSite(10.0, 20.0, true);
    h.SetRaDec(0.0, 0.0, true);
    EXPECT_EQ(UserCards(h), (Cards{"SITELONG= '+10 00 00.000' ", "SITELAT = '+20 00 00.000' ",
                                   "RA      = '00 00 00.0' ", "DEC     = '+00 00 00' "}));
}

// An exposure with every optional value given and every write flag set. Tests change one field of
// it, so a card that disappears can be blamed on that field.
TExposureInfo FullExposure()
{
    TExposureInfo e;
    e.Exposure = 30.0;
    e.SensorTemperature = -10.5;
    e.RaHours = 12.5;
    e.DecDegrees = -12.5;
    e.Longitude = 8.25;
    e.Latitude = 47.5;
    e.PixelWidth = 3.8;
    e.PixelHeight = 4.5;
    e.LocalStart = kMay31 + 2.0 / 24.0;
    e.UtStart = kMay31;
    e.ObjectName = "M 104";
    e.FilterName = "L";
    e.CommentText = "first light";
    e.ReadoutText = "2 x 2";
    e.WriteTemperature = true;
    e.WritePixelSize = true;
    e.WriteSite = true;
    // Added to both start times and to the Julian date: 0.5 / 86400 is 0.00000579 days, the tail
    // of the expected JD card.
    e.ShutterDelay = 0.5;
    e.AmbientTemperature = 12.25;
    e.FocuserPosition = 5000;
    e.Gain = 100.0;
    e.Offset = 10.0;
    return e;
}

TEST(ObservationKeys, ExposureInfoWritesEveryCardInOrder)
{
    TFitsStrings h = MinimalHeaderWith({});
    h.SetExposureInfo(FullExposure());
    // Besides the values this fixes the order of the cards. The pixel sizes are already multiplied
    // by the 2 x 2 readout binning, 3.8 to 7.6 and 4.5 to 9.0. The pointing appears twice, with
    // colons in RA and DEC and with blanks in OBJCTRA and OBJCTDEC.
    EXPECT_EQ(UserCards(h), (Cards{
                                "EXPTIME =                 30.0",
                                "TEMPERAT=                -10.5",
                                "AMBTEMP =                12.25",
                                "GAIN    =                100.0",
                                "OFFSET  =                 10.0",
                                "DATE-OBS= '2020-05-31T00:00:00.500' / UT",
                                "JD      =     2459000.50000579",
                                "DATE-LOC= '2020-05-31T02:00:00.500' / LT",
                                "OBJECT  = 'M 104' ",
                                "FILTER  = 'L' ",
                                "FOCUSPOS=                 5000",
                                "XPIXSZ  =                  7.6",
                                "YPIXSZ  =                  9.0",
                                "COMMENT first light",
                                "RA      = '12:30:00.0' ",
                                "DEC     = '-12:30:00' ",
                                "OBJCTRA = '12 30 00.0' ",
                                "OBJCTDEC= '-12 30 00' ",
                                "SITELONG= '+08 15 00.000' ",
                                "SITELAT = '+47 30 00.000' ",
                            }));
    EXPECT_EQ(h.Lines().back(), "END");
}

// Cards already there keep their position, and a missing one goes behind the last: SITELAT lands
// after NOTE although SITELONG stays before it. Unrelated cards are not touched.
TEST(ObservationKeys, ExposureInfoOverwritesCardsInPlace)
{
    TFitsStrings h = MinimalHeaderWith(
        {"EXPTIME =                  1.0", "SITELONG= '+00 00 00.000' ", "NOTE    = 'kept' "});
    TExposureInfo e;
    e.Exposure = 2.5;
    e.Longitude = -3.0;
    e.Latitude = 50.0;
    e.WriteSite = true;
    h.SetExposureInfo(e);
    EXPECT_EQ(UserCards(h), (Cards{"EXPTIME =                  2.5", "SITELONG= '-03 00 00.000' ",
                                   "NOTE    = 'kept' ", "SITELAT = '+50 00 00.000' "}));
}

TEST(ObservationKeys, ExposureInfoLeavesOutWhatIsNotGiven)
{
    // A default record has to mean "nothing known", so that a caller can fill in just the fields
    // it has. A new field whose default produces a card would fail here.
    EXPECT_EQ(UserCards([] {
                  TFitsStrings h = MinimalHeaderWith({});
                  h.SetExposureInfo(TExposureInfo{});
                  return h;
              }()),
              Cards{});

    // Several values are written together or not at all, and the table checks this from both
    // sides. A missing pixel height also drops XPIXSZ, a gain of 0 also drops OFFSET, and one bad
    // site coordinate drops the other as well. LocalStart governs all the date cards, DATE-OBS and
    // JD included, although UtStart is still set.
    const struct
    {
        const char* what;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*change)(TExposureInfo&);
        const char* missing;
        const char* kept; // a card of the same step that still comes, or ""
    } cases[] = {
        {"no local start: no date cards", [](TExposureInfo& e) { e.LocalStart = 0.0; }, "DATE-OBS",
         "EXPTIME"},
        {"no local start: no JD", [](TExposureInfo& e) { e.LocalStart = 0.0; }, "JD", ""},
        {"no local start: no DATE-LOC", [](TExposureInfo& e) { e.LocalStart = 0.0; }, "DATE-LOC", ""},
        {"temperature 99", [](TExposureInfo& e) { e.SensorTemperature = 99.0; }, "TEMPERAT", "AMBTEMP"},
        {"temperature 90", [](TExposureInfo& e) { e.SensorTemperature = 90.0; }, "TEMPERAT", ""},
        {"temperature not asked for", [](TExposureInfo& e) { e.WriteTemperature = false; }, "TEMPERAT", ""},
        {"ambient 99", [](TExposureInfo& e) { e.AmbientTemperature = 99.0; }, "AMBTEMP", "TEMPERAT"},
        {"negative exposure", [](TExposureInfo& e) { e.Exposure = -0.001; }, "EXPTIME", ""},
        {"gain 0: no GAIN", [](TExposureInfo& e) { e.Gain = 0.0; }, "GAIN", ""},
        {"gain 0: no OFFSET", [](TExposureInfo& e) { e.Gain = 0.0; }, "OFFSET", ""},
        {"no object", [](TExposureInfo& e) { e.ObjectName.clear(); }, "OBJECT", "FILTER"},
        {"no filter", [](TExposureInfo& e) { e.FilterName.clear(); }, "FILTER", "OBJECT"},
        {"focuser at 0", [](TExposureInfo& e) { e.FocuserPosition = 0; }, "FOCUSPOS", ""},
        {"pixel size not asked for", [](TExposureInfo& e) { e.WritePixelSize = false; }, "XPIXSZ", ""},
        {"no pixel height", [](TExposureInfo& e) { e.PixelHeight = 0.0; }, "XPIXSZ", ""},
        {"no pixel width", [](TExposureInfo& e) { e.PixelWidth = 0.0; }, "YPIXSZ", ""},
        {"no mount", [](TExposureInfo& e) { e.RaHours = -0.001; }, "OBJCTDEC", ""},
        {"site not asked for", [](TExposureInfo& e) { e.WriteSite = false; }, "SITELONG", "RA"},
        {"longitude 180", [](TExposureInfo& e) { e.Longitude = -180.0; }, "SITELAT", ""},
        {"latitude 90", [](TExposureInfo& e) { e.Latitude = 90.0; }, "SITELONG", ""},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that changes do not add up from row to row.
        TExposureInfo e = FullExposure();
        c.change(e);
        TFitsStrings h = MinimalHeaderWith({});
        h.SetExposureInfo(e);
        EXPECT_FALSE(h.HasKey(c.missing)) << c.what;
        // An empty name marks a row with no card to look for.
        if (*c.kept) {
            EXPECT_TRUE(h.HasKey(c.kept)) << c.what;
        }
    }

    // The limits themselves still write: exposure 0, RA 0, a temperature just
    // below 90.
    TExposureInfo e;
    e.Exposure = 0.0;
    // Zero hours is a real position; a negative value is what means that no pointing is known. The
    // declination is left at its default and comes out as +00.
    e.RaHours = 0.0;
    e.SensorTemperature = 89.5;
    e.WriteTemperature = true;
    TFitsStrings h = MinimalHeaderWith({});
    h.SetExposureInfo(e);
    EXPECT_EQ(UserCards(h), (Cards{"EXPTIME =                  0.0", "TEMPERAT=                 89.5",
                                   "RA      = '00:00:00.0' ", "DEC     = '+00:00:00' ",
                                   "OBJCTRA = '00 00 00.0' ", "OBJCTDEC= '+00 00 00' "}));
}

// The first date is a Julian date less 2400000, so 59000.25 stands for 2459000.25. The second is a
// date-time value like kMay31.
TEST(ObservationKeys, CameraClockDates)
{
    TFitsStrings h = MinimalHeaderWith({});
    h.SetExposureInfo(FullExposure());
    // Reduced Julian date 59000.25 is 2020-05-30 18:00 UT; the camera's date
    // is taken as it is, the shutter delay goes only to the computer's date.
    h.SetCameraClockDates(59000.25, kMay31, 1.5);
    // The dates are replaced where SetExposureInfo put them, at indexes 10 to 12 behind EXPTIME,
    // two temperatures, GAIN and OFFSET. The comments change too, so a reader can tell which clock
    // each date came from.
    EXPECT_EQ(h.Get(10), "DATE-OBS= '2020-05-30T18:00:00.000' / Camera clock");
    EXPECT_EQ(h.Get(11), "JD      =           2459000.25");
    EXPECT_EQ(h.Get(12), "DATE-LOC= '2020-05-31T00:00:01.500' / PC clock + shutter delay");

    // Without earlier date cards the same call adds them, in the same order.
    TFitsStrings fresh = MinimalHeaderWith({});
    fresh.SetCameraClockDates(59000.25, kMay31, 0.0);
    EXPECT_EQ(UserCards(fresh),
              (Cards{"DATE-OBS= '2020-05-30T18:00:00.000' / Camera clock", "JD      =           2459000.25",
                     "DATE-LOC= '2020-05-31T00:00:00.000' / PC clock + shutter delay"}));
}

TEST(ObservationKeys, HorizontalInfo)
{
    TFitsStrings h = MinimalHeaderWith({});
    // Azimuth and altitude become texts with three decimals, so 123.4567 is rounded to 123.457,
    // while the airmass stays a number. The sidereal time is passed through as given.
    h.SetHorizontalInfo(123.4567, 5.5, 10.123, "12 34 56.789");
    EXPECT_EQ(UserCards(h), (Cards{"OBJCTAZ = '123.457' ", "OBJCTALT= '5.500' ",
                                   "AIRMASS =               10.123", "ST      = '12 34 56.789' "}));
    // A second call replaces all four cards. An altitude below the horizon is written like any
    // other, and an empty sidereal time gives an empty string card instead of leaving the old one.
    h.SetHorizontalInfo(0.0, -0.25, 1.0, "");
    EXPECT_EQ(UserCards(h), (Cards{"OBJCTAZ = '0.000' ", "OBJCTALT= '-0.250' ",
                                   "AIRMASS =                  1.0", "ST      = '' "}));
}

TEST(ObservationKeys, ScalePixelSizeNeedsBothSizes)
{
    const Cards sizes = {"XPIXSZ  =                 3.80 / microns", "YPIXSZ  =                  4.5"};
    TFitsStrings h = MinimalHeaderWith(sizes);
    // A factor of 1 must not rewrite the cards: that would turn 3.80 into 3.8 and lose the
    // comment, as the scaling by 2 below does.
    h.ScalePixelSize(1.0);
    EXPECT_EQ(UserCards(h), sizes); // untouched, comment and all
    h.ScalePixelSize(2.0);
    EXPECT_EQ(UserCards(h), (Cards{"XPIXSZ  =                  7.6", "YPIXSZ  =                  9.0"}));
    h.ScalePixelSize(0.5);
    EXPECT_EQ(UserCards(h), (Cards{"XPIXSZ  =                  3.8", "YPIXSZ  =                  4.5"}));

    // With one size missing the other stays unscaled.
    for (const char* only : {"XPIXSZ  =                  3.8", "YPIXSZ  =                  3.8"}) {
        TFitsStrings one = MinimalHeaderWith({only});
        one.ScalePixelSize(2.0);
        EXPECT_EQ(UserCards(one), Cards{only});
    }
}

TEST(ObservationKeys, CombineInfoAveragesTheDates)
{
    TFitsStrings h =
        MinimalHeaderWith({"DATE-OBS= '2020-05-31T00:00:00.000' / UT", "TIME-OBS= '00:00:00' ",
                           "DATE-LOC= '2020-05-31T02:00:00.000' / LT", "JD      =            2459000.5"});
    // Three frames whose mean date is 2020-05-31 06:00 UT.
    h.SetCombineInfo(3, 3.0 * 2459000.5 + 0.75, true, "Median", 3630.6);
    // The second argument is the sum of the Julian dates, not their mean: divided by 3 it gives
    // 2459000.75, which is 06:00 UT. TIME-OBS and DATE-LOC are gone, since they would still
    // describe the first frame and contradict the averaged DATE-OBS.
    EXPECT_EQ(UserCards(h), (Cards{
                                "DATE-OBS= '2020-05-31T06:00:00.000' / UT, averaged",
                                "JD      =           2459000.75",
                                "COMMENT JD and DATE-OBS are the average of 3 dates",
                                "NCOMBINE=                    3 / number of images",
                                "MCOMBINE= 'Median'             / method for stacking",
                                "TCOMBINE=               3630.6 / total exposure 1h 1'",
                            }));
}

TEST(ObservationKeys, CombineInfoWithoutAveraging)
{
    const Cards dates = {"DATE-OBS= '2020-05-31T00:00:00.000' / UT",
                         "DATE-LOC= '2020-05-31T02:00:00.000' / LT"};
    TFitsStrings h = MinimalHeaderWith(dates);
    // Without averaging the sum is ignored and the date cards stay as they were, with no COMMENT
    // about a mean. A total exposure of 0 leaves TCOMBINE out.
    h.SetCombineInfo(12, 0.0, false, "Average", 0.0);
    Cards expected = dates;
    expected.push_back("NCOMBINE=                   12 / number of images");
    expected.push_back("MCOMBINE= 'Average'            / method for stacking");
    EXPECT_EQ(UserCards(h), expected);

    // A second stack replaces the cards instead of adding more.
    h.SetCombineInfo(4, 0.0, false, "Sigma", 120.0);
    // Indexes 2 and 3 follow the two date cards. TCOMBINE had no card before, so it is added at
    // the end.
    expected[2] = "NCOMBINE=                    4 / number of images";
    expected[3] = "MCOMBINE= 'Sigma'              / method for stacking";
    expected.push_back("TCOMBINE=                120.0 / total exposure");
    EXPECT_EQ(UserCards(h), expected);
}

TEST(ObservationKeys, CombineInfoRoundsTheExposureForItsComment)
{
    // The card keeps the exact exposure; only the comment works from whole seconds. Two roundings
    // follow each other: 211.5 becomes 212 s, which is 3.53 min and shows 4', while 210.5 becomes
    // 210 s, exactly 3.5 min, and shows 3'.
    const struct
    {
        double exposure;
        const char* card;
    } cases[] = {
        {159.4, "TCOMBINE=                159.4 / total exposure"},
        {159.5, "TCOMBINE=                159.5 / total exposure 3'"}, // rounded, not truncated
        {210.5, "TCOMBINE=                210.5 / total exposure 3'"}, // halves go to even: 210
        {211.5, "TCOMBINE=                211.5 / total exposure 4'"},
        {3600.0, "TCOMBINE=               3600.0 / total exposure 60'"},
        {0.001, "TCOMBINE=                0.001 / total exposure"},
    };
    for (const auto& c : cases) {
        TFitsStrings h = MinimalHeaderWith({});
        h.SetCombineInfo(2, 0.0, false, "Sum", c.exposure);
        // The last index holds END, so the card before it is TCOMBINE, the last one written.
        EXPECT_EQ(h.Get(h.Count() - 2), c.card) << c.exposure;
    }
}

// Fewer than two frames are not a stack. Averaging is switched on and an exposure is given, so the
// count alone has to stop the writing; it also keeps a count of 0 from being used as a divisor.
// DATE-LOC is there because averaging would remove it.
TEST(ObservationKeys, CombineInfoOfOneFrameWritesNothing)
{
    for (int32_t count : {1, 0, -3}) {
        TFitsStrings h = MinimalHeaderWith({"DATE-LOC= '2020-05-31T02:00:00.000' / LT"});
        const Cards before = h.Lines();
        h.SetCombineInfo(count, 2459000.5 * count, true, "Median", 300.0);
        EXPECT_EQ(h.Lines(), before) << count;
    }
}

} // namespace
} // namespace ov
