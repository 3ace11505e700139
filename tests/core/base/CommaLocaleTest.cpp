// The number texts and readers under a C locale whose decimal separator is
// ",", as the GUI toolkit may set it: every result must be the one of the "C"
// locale.

#include "base/LineCodings.h"
#include "base/NumberTexts.h"
#include "base/TextParsers.h"
#include "base/fits/ObservationKeys.h"
#include "base/fits/TFitsStrings.h"
#include "vcl/Format.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <string>

namespace ov {
namespace {

// A locale with "," as decimal separator among those installed, or "".
std::string FindCommaLocale()
{
    // A successful setlocale call also switches the process to the locale it was asked about, so
    // probing changes shared state. An unknown name gives null and leaves the current locale as it
    // was.
    const auto hasComma = [](const std::string& name) {
        return std::setlocale(LC_ALL, name.c_str()) != nullptr && std::localeconv()->decimal_point[0] == ',';
    };
    if (hasComma("de_DE.UTF-8")) return "de_DE.UTF-8";
    std::string found;
    if (FILE* pipe = popen("locale -a 2>/dev/null", "r")) {
        char line[256];
        while (found.empty() && std::fgets(line, sizeof line, pipe)) {
            std::string name(line);
            // fgets keeps the line end, and setlocale would not know a name that still carries it.
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                name.pop_back();
            if (hasComma(name)) found = name;
        }
        pclose(pipe);
    }
    return found;
}

// Runs each test body under a comma locale and puts the earlier locale back afterwards. Where no
// such locale is installed the tests are skipped, not failed.
class CommaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The returned text may be overwritten by the next setlocale call, so it is copied before
        // the probing starts.
        saved_ = std::setlocale(LC_ALL, nullptr);
        const std::string name = FindCommaLocale();
        if (name.empty()) {
            // The probes may have left some other locale active, so the saved one is set again
            // before the skip.
            std::setlocale(LC_ALL, saved_.c_str());
            GTEST_SKIP() << "no installed locale uses \",\" as decimal separator (see locale -a)";
        }
        std::setlocale(LC_ALL, name.c_str());
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(CommaLocale, EveryTextAndReaderKeepsTheDot)
{
    // "%n" groups thousands with ",", which a mix-up with the locale's decimal sign would spoil.
    // "%.3e" counts significant digits, so 12345 becomes 1.23E+004.
    EXPECT_EQ(vcl::Format("%.2f|%n|%.3e|%g|%d", {1.5, 1234.5, 12345.0, 0.25, 7}),
              "1.50|1,234.50|1.23E+004|0.25|7");
    EXPECT_EQ(vcl::FormatFloat("#,##0.00", 1234.5), "1,234.50");
    EXPECT_EQ(vcl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", 45296.5), "2024-01-05 12:00:00.000");
    EXPECT_EQ(vcl::FloatToStr(0.5), "0.5");

    ForceDotDecimal();
    EXPECT_EQ(DecimalSeparatorChar(), '.');
    EXPECT_EQ(BoolToText(true), "True");
    EXPECT_EQ(IntToSignedText(3), "+3");
    EXPECT_EQ(FormatFloatSigned("0.0", 2.25), "+2.3");
    EXPECT_EQ(FloatToTextSI(2.5e9, false), "2.5G");
    EXPECT_EQ(FloatToTextSI(0.5, true), "0.5");
    EXPECT_EQ(SecondsToClockText(61), "01 : 01");
    EXPECT_EQ(AltitudeText(12.25, false), "+12.3°");
    EXPECT_EQ(IntToHexColor(0xFF), "#0000FF");
    EXPECT_EQ(HexColorToInt("#FF", 0), 255);

    EXPECT_DOUBLE_EQ(TextToFloatLenient("12.5 mm"), 12.5);
    EXPECT_EQ(FirstIntInText("a12", 0), 12);
    // The dot ends a digit group here: "1.5 2" holds the groups 1, 5 and 2.
    EXPECT_EQ(CountNumberGroups("1.5 2"), 3);
    std::array<double, 3> v{};
    // With both flags false a comma is read as a decimal sign, so "1,5" is one number. The count
    // is asserted because the values are read next.
    ASSERT_EQ(ParseNumbers("1,5 2.5", v, false, false), 2);
    EXPECT_DOUBLE_EQ(v[0], 1.5);
    EXPECT_DOUBLE_EQ(v[1], 2.5);
    std::array<std::string, 3> parts;
    EXPECT_EQ(SplitText("1.5;2,5", ";", parts), 2);
    EXPECT_EQ(parts[1], "2,5");
    std::string src = "a \"1.5\"";
    std::string dst;
    EXPECT_TRUE(ExtractQuoted(src, dst));
    EXPECT_EQ(dst, "1.5");
    double x = 0;
    // The minus stands before a zero, so it has to be kept apart from the number: -(0 + 30.5/60).
    EXPECT_TRUE(ParseSexagesimal("-0 30.5", x));
    EXPECT_NEAR(x, -30.5 / 60, 1e-12);
    double ra = 0;
    double dec = 0;
    // The first pair is in hours: 12 h 30 min is 12.5 h, times 15 gives 187.5 degrees.
    EXPECT_TRUE(ParseRADecText("12 30.0 -45 30.0", ra, dec, true));
    EXPECT_DOUBLE_EQ(ra, 187.5);
    EXPECT_DOUBLE_EQ(dec, -45.5);
    double jd = 0;
    EXPECT_TRUE(ParseDateTimeToJulian("2024-01-05T03:04:05.5", "", jd));
    // The tolerance of 1e-6 day is about 0.09 s, so losing the half second would fail.
    EXPECT_NEAR(jd, 2460314.627836 + 0.5 / 86400, 1e-6);

    EXPECT_EQ(DecodeLineBreaks(EncodeLineBreaks("1.5\r\n")), "1.5\r\n");
    EXPECT_EQ(UnescapeText(EscapeText("1.5 %")), "1.5 %");
}

TEST_F(CommaLocale, ObservationKeywordsKeepTheDot)
{
    EXPECT_EQ(FormatSexagesimalDeg(-0.5), "-00 30 00.000");
    EXPECT_EQ(FormatRaHMS(187.5), "12 30 00.0");
    EXPECT_EQ(FormatRaColons(12.5), "12:30:00.0");
    TFitsStrings h;
    h.SetMinimal();
    h.SetHorizontalInfo(123.4567, -0.25, 1.5, "");
    // The second argument is the sum of the Julian dates; divided by the count of 2 it gives
    // 2459000.75. The fraction .75 is six hours after midnight, hence 06:00. The 3630.6 s are
    // 60.51 minutes, shown rounded as 1h 1'.
    h.SetCombineInfo(2, 2.0 * 2459000.75, true, "Sum", 3630.6);
    EXPECT_EQ(h.Get(5), "OBJCTAZ = '123.457' ");
    EXPECT_EQ(h.Get(6), "OBJCTALT= '-0.250' ");
    EXPECT_EQ(h.Get(7), "AIRMASS =                  1.5");
    EXPECT_EQ(h.Get(9), "DATE-OBS= '2020-05-31T06:00:00.000' / UT, averaged");
    EXPECT_EQ(h.Get(10), "JD      =           2459000.75");
    EXPECT_EQ(h.Get(14), "TCOMBINE=               3630.6 / total exposure 1h 1'");
}

} // namespace
} // namespace ov
