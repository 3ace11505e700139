/*
 * Builds small FITS headers from literal cards and checks the texts and numbers that TFitsStrings
 * derives from them: exposure, temperature, date and time, pointing, image format, the card list
 * for a preview, and percent macros. Most tests run a table of card sets through one getter, with
 * MinimalHeaderWith supplying the basic cards around the listed ones. Several output arguments
 * start with a wrong value or keep the result of the call before, so a getter that leaves them
 * untouched fails the comparison.
 */
#include "base/fits/TFitsStrings.h"
#include "core/base/fits/FitsCardsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace {

using test::MinimalHeaderWith;

// EXPTIME is expected to win over EXPOSURE, and TEMPERAT over CCD-TEMP; the second name counts
// when the first is missing. With neither card the value is 0.0 and the flag is false, so a caller
// needs the flag to tell a missing card from a real zero.
TEST(FitsHeaderTexts, ExposureAndTemperatureWithTheirFallbacks)
{
    struct Case
    {
        std::vector<std::string> cards;
        double exposure;
        bool hasExposure;
        double temperature;
        bool hasTemperature;
    };
    const std::vector<Case> cases = {
        {{"EXPTIME =                 30.0", "EXPOSURE=                 99.0",
          "TEMPERAT=                -10.0", "CCD-TEMP=                 -5.0"},
         30.0,
         true,
         -10.0,
         true},
        {{"EXPOSURE=                 99.0", "CCD-TEMP=                 -5.0"}, 99.0, true, -5.0, true},
        {{"OBJECT  = 'M31'"}, 0.0, false, 0.0, false},
    };
    for (const Case& c : cases) {
        const TFitsStrings h = MinimalHeaderWith(c.cards);
        // The flag starts as the opposite of the expected answer, so the getter has to write it on
        // success and on failure.
        bool found = !c.hasExposure;
        EXPECT_EQ(h.GetExposure(found), c.exposure);
        EXPECT_EQ(found, c.hasExposure);
        found = !c.hasTemperature;
        EXPECT_EQ(h.GetTemperature(found), c.temperature);
        EXPECT_EQ(found, c.hasTemperature);
        // 172800 is twice the 86400 seconds of a day: an exposure of 30 s gives 30 / 172800, about
        // 0.000174 days. Without an exposure card the result is 0.
        EXPECT_DOUBLE_EQ(h.HalfExposureDays(), c.exposure / 172800.0);
    }
}

// The two strings are reused from call to call, so the empty results at the end also prove that
// the getter clears what earlier calls left in them.
TEST(FitsHeaderTexts, DateAndTimeTexts)
{
    std::string date, time;
    MinimalHeaderWith({"DATE-OBS= '2020-01-01'", "TIME-OBS= '10:20:30'", "UT      = '11:00:00'"})
        .GetDateTimeText(date, time);
    EXPECT_EQ(date, "2020-01-01");
    EXPECT_EQ(time, "10:20:30");

    // An unquoted date is taken raw; without TIME-OBS the time is UT.
    MinimalHeaderWith({"DATE-OBS= 2020-01-01", "UT      = '11:00:00'"}).GetDateTimeText(date, time);
    EXPECT_EQ(date, "2020-01-01");
    EXPECT_EQ(time, "11:00:00");

    // The opening quote stands in column 10 here, one column earlier than in the other quoted
    // cards, and must still be recognised and removed.
    MinimalHeaderWith({"DATE-OBS='2020-01-03'"}).GetDateTimeText(date, time);
    EXPECT_EQ(date, "2020-01-03");

    // An empty TIME-OBS card still hides UT.
    MinimalHeaderWith({"TIME-OBS= ''", "UT      = '11:00:00'"}).GetDateTimeText(date, time);
    EXPECT_EQ(date, "");
    EXPECT_EQ(time, "");
}

// The "T" between date and time becomes a blank. A DATE-OBS that already holds a time does not get
// TIME-OBS appended again, and a time without a date comes without a leading blank.
TEST(FitsHeaderTexts, ObservationTime)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"DATE-OBS= '2020-01-01T10:20:30'"}, "2020-01-01 10:20:30"},
        {{"DATE-OBS= '2020-01-01'", "TIME-OBS= '10:20:30'"}, "2020-01-01 10:20:30"},
        {{"DATE-OBS= '2020-01-01T10:20:30'", "TIME-OBS= '10:20:30'"}, "2020-01-01 10:20:30"},
        {{"TIME-OBS= '10:20:30'"}, "10:20:30"},
        {{}, ""},
    };
    for (const auto& [cards, expected] : cases)
        EXPECT_EQ(MinimalHeaderWith(cards).GetObservationTime(), expected);
}

TEST(FitsHeaderTexts, InfoAndFormatTexts)
{
    const TFitsStrings empty = MinimalHeaderWith({});
    EXPECT_EQ(empty.InfoText(), "");
    EXPECT_EQ(empty.ExposureText(2), "");
    EXPECT_EQ(empty.TemperatureText(2), "");
    // The format text has no empty form: a header without an image size still reports 0 x 0, with
    // 32 bits.
    EXPECT_EQ(empty.FormatText(), "0 x 0 x 32");

    TFitsStrings h = MinimalHeaderWith({"DATE-OBS= '2020-01-01T10:20:30.123'",
                                        "EXPTIME =                  0.5", "CCD-TEMP=               -10.04"});
    h.SetImageFormat(640, 480, -32, false);
    // The number is right-aligned in four characters, and the argument is the count of blanks
    // after the unit: 0 gives " 0.5s", 3 adds three blanks.
    EXPECT_EQ(h.ExposureText(0), " 0.5s");
    EXPECT_EQ(h.ExposureText(3), " 0.5s   ");
    EXPECT_EQ(h.TemperatureText(1), "-10.0° ");
    // The fraction .123 is cut from the seconds. Two blanks follow the time, the exposure and the
    // temperature, and the exposure's own padding makes the first gap three blanks wide.
    EXPECT_EQ(h.InfoText(), "2020-01-01 10:20:30   0.5s  -10.0°  ");
    EXPECT_EQ(h.FormatText(), "640 x 480 x 32");
    EXPECT_EQ(h.SummaryText(), h.InfoText() + "640 x 480 x 32");

    h.SetImageFormat(10, 20, -64, true);
    EXPECT_EQ(h.FormatText(), "10 x 20 x 64");
    // Depths of -32 and -64 show without their sign, but -16 shows as 99.
    h.SetImageFormat(10, 20, -16, true);
    EXPECT_EQ(h.FormatText(), "10 x 20 x 99");

    // A point early in the text is not a fraction of a second.
    const TFitsStrings dotted =
        MinimalHeaderWith({"DATE-OBS= '01.02.2020'", "EXPTIME =                 30.0"});
    // "30" is padded to four characters, which with the two separating blanks makes the gap of
    // four after the date.
    EXPECT_EQ(dotted.InfoText(), "01.02.2020    30s  ");
}

TEST(FitsHeaderTexts, RaDecTexts)
{
    struct Case
    {
        std::vector<std::string> cards;
        std::string ra, dec;
        bool ok;
    };
    // Sources are tried as pairs: RA with DEC, then OBJCTRA with OBJCTDEC, then SCOPEPOS. An RA
    // without a DEC, or a numeric one, passes the search on. From SCOPEPOS the first three words
    // become the right ascension and the next three the declination; "extra" is dropped. If no
    // source is complete, a lone OBJCTRA is still handed out, but the result is false.
    const std::vector<Case> cases = {
        {{"RA      = '10 20 30'", "DEC     = '+45 00 00'", "OBJCTRA = '1 2 3'", "OBJCTDEC= '4 5 6'"},
         "10 20 30",
         "+45 00 00",
         true},
        {{"RA      =                155.1", "OBJCTRA = '1 2 3'", "OBJCTDEC= '4 5 6'"},
         "1 2 3",
         "4 5 6",
         true},
        {{"RA      = '10 20 30'", "OBJCTRA = '1 2 3'", "OBJCTDEC= '4 5 6'"}, "1 2 3", "4 5 6", true},
        {{"SCOPEPOS= '10 20 30  -05 06 07 extra'"}, "10 20 30", "-05 06 07", true},
        {{"OBJCTRA = '1 2 3'", "SCOPEPOS= '10 20 30  -05 06 07'"}, "10 20 30", "-05 06 07", true},
        {{"OBJCTRA = '1 2 3'"}, "1 2 3", "", false},
        {{"SCOPEPOS=                  5.0"}, "", "", false},
    };
    for (const Case& c : cases) {
        std::string ra = "x", dec = "x";
        EXPECT_EQ(MinimalHeaderWith(c.cards).GetRaDecText(ra, dec), c.ok) << c.cards[0];
        EXPECT_EQ(ra, c.ra) << c.cards[0];
        EXPECT_EQ(dec, c.dec) << c.cards[0];
    }
}

TEST(FitsHeaderTexts, RaDecValues)
{
    double ra = -1, dec = -1;
    EXPECT_TRUE(MinimalHeaderWith({"RA      =                150.5", "DEC     =                -20.0"})
                    .GetRaDecValues(ra, dec));
    EXPECT_EQ(ra, 150.5);
    EXPECT_EQ(dec, -20.0);
    // Two zeros count as no pointing, while a single nonzero coordinate, as in the next call, is
    // enough to accept the pair.
    EXPECT_FALSE(MinimalHeaderWith({"RA      =                  0.0", "DEC     =                  0.0"})
                     .GetRaDecValues(ra, dec));
    EXPECT_TRUE(MinimalHeaderWith({"RA      =                  0.0", "DEC     =                  1.0"})
                    .GetRaDecValues(ra, dec));
    EXPECT_FALSE(MinimalHeaderWith({"RA      =                150.5"}).GetRaDecValues(ra, dec));
    EXPECT_FALSE(MinimalHeaderWith({"DEC     =                -20.0"}).GetRaDecValues(ra, dec));
    // The last successful call left dec at 1.0, so the zeros here show that a failed call resets
    // the outputs and does not pass on the -20 of the lone DEC card.
    EXPECT_EQ(ra, 0.0);
    EXPECT_EQ(dec, 0.0);
}

TEST(FitsHeaderTexts, RaDecParsed)
{
    struct Case
    {
        std::vector<std::string> cards;
        double ra, dec;
        bool ok;
    };
    // Right ascension as text is in hours and is multiplied by 15: 10 h 20 m 30 s is 10.341667 h,
    // or 155.125 degrees. Numeric cards are taken as degrees unchanged. "-00 30 00" must give
    // -0.5, so the sign has to come from the text, since a degree value of zero carries none. Once
    // a text pointing is found but unreadable, the numeric RA and DEC in the same header are not
    // used instead.
    const std::vector<Case> cases = {
        {{"RA      = '10 20 30'", "DEC     = '-00 30 00'"}, 155.125, -0.5, true},
        {{"OBJCTRA = '01:00:00'", "OBJCTDEC= '+10:30:36'"}, 15.0, 10.51, true},
        {{"RA      =                150.5", "DEC     =                -20.0"}, 150.5, -20.0, true},
        // A text pointing that cannot be read whole gives no pointing, rather
        // than one coordinate and a -1 for the other.
        {{"OBJCTRA = '01 00 00'", "OBJCTDEC= '+10 30'", "RA      =                150.5",
          "DEC     =                -20.0"},
         -1.0,
         -1.0,
         false},
        {{"OBJCTRA = '01 00'", "OBJCTDEC= '+10 30 00'"}, -1.0, -1.0, false},
        {{"OBJECT  = 'M31'"}, -1.0, -1.0, false},
        {{"RA      =                  0.0", "DEC     =                  0.0"}, -1.0, -1.0, false},
    };
    for (const Case& c : cases) {
        double ra = 99, dec = 99;
        EXPECT_EQ(MinimalHeaderWith(c.cards).GetRaDecParsed(ra, dec), c.ok) << c.cards[0];
        // Minutes and seconds are divided by 60 and 3600, which is rarely exact in binary, hence a
        // tolerance instead of equality.
        EXPECT_NEAR(ra, c.ra, 1e-12) << c.cards[0];
        EXPECT_NEAR(dec, c.dec, 1e-12) << c.cards[0];
    }
}

// The expected list starts with date, time, exposure, filter and object in that fixed order,
// although they were added in another; the remaining cards keep header order. The format and BZERO
// set here leave no line, nor do AVISUMIN, AVISUMAX and AVISUTYP, while AVISUCRV stays.
TEST(FitsHeaderTexts, UserCardsForThePreview)
{
    TFitsStrings h;
    h.SetImageFormat(10, 10, 16, true);
    h.SetBZero(32768.0);
    // The slash in column 32 of TELESCOP starts a comment, which is cut with the blanks before it;
    // the slash inside the quotes stays. COMMENT and HISTORY lose their keyword, and six of the
    // COMMENT cards, from FILE_VER to the one holding just quotes, are left out.
    for (const char* card : {
             "OBJECT  = 'M31'",
             "FILTER  = 'Red'",
             "AVISUMIN=                  1.0",
             "AVISUMAX=                  2.0",
             "AVISUTYP=                  0.0",
             "AVISUCRV= '0,0;1,1'",
             "TELESCOP= 'Newton 200/1000'    / the telescope used tonight",
             "SITE    = 'Hill'              / a slash in column 31 is kept",
             "NOTE    = 'a/b'",
             "COMMENT Taken at the club",
             "COMMENT = a comment after an equals sign",
             "HISTORY Dark subtracted",
             "COMMENT FILE_VER = 3",
             "COMMENT Width = 640",
             "COMMENT x",
             "COMMENT C:\\Images\\m31.fit",
             "COMMENT Original file m31.cr2",
             "COMMENT ' \" '",
             "EMPTY   = '   '",
             "EXPOSURE=                 30.0",
             "TIME-OBS= '10:20:30'",
             "DATE-OBS= '2020-01-01T10:20:30'",
         })
        h.AddCard(card);
    // The old entry must vanish: the list is replaced, not appended to.
    std::vector<std::string> lines = {"old"};
    h.ListUserCards(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "DATE-OBS= '2020-01-01 10:20:30'",
                         "TIME-OBS= '10:20:30'",
                         "EXPOSURE=                 30.0",
                         "FILTER  = 'Red'",
                         "OBJECT  = 'M31'",
                         "AVISUCRV= '0,0;1,1'",
                         "TELESCOP= 'Newton 200/1000'",
                         "SITE    = 'Hill'              / a slash in column 31 is kept",
                         "NOTE    = 'a/b'",
                         "Taken at the club",
                         "a comment after an equals sign",
                         "Dark subtracted",
                         "EMPTY   = '   '",
                     }));
}

TEST(FitsHeaderTexts, PercentMacros)
{
    const TFitsStrings h =
        MinimalHeaderWith({"OBJECT  = 'M31'", "EXPTIME =                 30.0",
                           "CCD-TEMP=               -10.5", "A_1     =                  2.0"});
    // A macro is a percent sign and at least two characters of a keyword in capitals, so "%O"
    // stays as it is and "%AB" becomes "?" for a missing card. Digits, "-" and "_" belong to the
    // name. A percent sign that ends a name is copied and does not start another macro, which is
    // why "%A_1%OBJECT" gives "2%OBJECT". Numbers lose a trailing ".0".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"%OBJECT is %EXPTIME s", "M31 is 30 s"},
        {"%object is %exptime s", "%object is %exptime s"},
        {"Filter %FILTER.", "Filter ?."},
        {"T=%CCD-TEMP", "T=-10.5"},
        {"%A_1%OBJECT", "2%OBJECT"},
        {"100% %", "100% %"},
        {"%AB", "?"},
        {"%O", "%O"},
        {"", ""},
        {"Ümlaut %OBJECT°", "Ümlaut M31°"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(h.ExpandPercentMacros(text), expected) << text;
}

} // namespace
} // namespace ov
