/*
 * Pins the exact strings that the text helpers produce for coordinates, angles, dates, observation
 * records and sky survey queries. The cases concentrate on the places where such texts go wrong:
 * carries from 60 seconds, the wrap at 24 hours, the sign of a value that rounds to zero, and
 * fixed column positions. Input units differ between the helpers: most take degrees, but
 * TargetCoordText takes right ascension in hours and ArcMinSecText takes radians.
 */
#include "base/SexagesimalTexts.h"

#include "base/geometry/AngleUnits.h"
#include "vcl/JulianDates.h"

#include <gtest/gtest.h>

#include <string>

namespace ov {
namespace {

TEST(SexagesimalTexts, FixedCoordinateFormats)
{
    // One degree is 240 seconds of time. 359.99999999 rounds up to 24 hours and wraps to 00, while
    // 14.99999 is 0.0024 s short of one hour and still shows 59.998.
    EXPECT_EQ(RAToText(359.99999999), "00 00 00.000");
    EXPECT_EQ(RAToText(15.0), "01 00 00.000");
    EXPECT_EQ(RAToText(14.99999), "00 59 59.998");
    EXPECT_EQ(RAToText(14.999999), "01 00 00.000");
    EXPECT_EQ(RAToText(0.0), "00 00 00.000");
    // The value is -0.0036 arc seconds and prints as zero, but the minus sign stays.
    EXPECT_EQ(DecToText(-0.000001), "-00 00 00.00");
    EXPECT_EQ(DecToText(0.0), "+00 00 00.00");
    EXPECT_EQ(DecToText(-12.345678), "-12 20 44.44");
    EXPECT_EQ(RAToTextS1(150.123456), "10 00 29.6");
    EXPECT_EQ(DecToTextS0(45.99999), "+46 00 00");
    EXPECT_EQ(RADecToText(157.5, 20.25), "10 30 00.0  +20 15 00");
    EXPECT_EQ(RAToTextM1(157.5), "10 30.0");
    EXPECT_EQ(DecToTextM0(-20.25), "-20 15");
    EXPECT_EQ(RADecToTextShort(157.5, 20.25), "10 30.0  +20 15");
    // A negative RA is not wrapped by the fixed formats.
    EXPECT_EQ(RAToText(-30.0).substr(0, 3), "-01");
}

TEST(SexagesimalTexts, CompactAndTargetForms)
{
    // The two flags force minutes and seconds to appear. Without them trailing zero parts are
    // dropped, though nonzero ones are still shown, as 150.25 degrees (10h 1m) does below.
    EXPECT_EQ(RAToTextCompact(150.0, false, false), "10");
    EXPECT_EQ(RAToTextCompact(150.0, true, false), "10 00");
    EXPECT_EQ(RAToTextCompact(150.0, true, true), "10 00 00");
    EXPECT_EQ(RAToTextCompact(150.25, false, false), "10 01");
    EXPECT_EQ(RAToTextCompact(359.9999, false, false), "00");
    EXPECT_EQ(DecToTextCompact(0.0, false, false), "+00");
    EXPECT_EQ(DecToTextCompact(-0.25, false, false), "-00 15");
    // The zero minutes must stay here, since the seconds after them would otherwise be read as
    // minutes.
    EXPECT_EQ(DecToTextCompact(-10.0 - 1.0 / 3600.0, false, false), "-10 00 01");
    // Declinations beyond the pole are limited to 90 degrees.
    EXPECT_EQ(DecToTextCompact(95.0, false, false), "+90");
    EXPECT_EQ(TargetCoordText(10.5, 20.25, false), "10 30 00.0  +20 15 00");
    // The dynamic form is coarser: whole minutes of right ascension and whole degrees of
    // declination, so -20.6 becomes -21.
    EXPECT_EQ(TargetCoordText(10.5, -20.6, true), "10 30  -21  dynamic");
    EXPECT_EQ(TargetCoordText(23.999, 0.5, true), "00 00  +00  dynamic");
}

TEST(SexagesimalTexts, AngleTexts)
{
    // Minutes are cut, not rounded: 0.9999 degrees is 59.994 minutes and shows 59, so no carry
    // into the degrees arises.
    EXPECT_EQ(DegMinText(5.9999), "+05\u00B0 59'");
    EXPECT_EQ(DegMinText(-12.5), "-12\u00B0 30'");
    EXPECT_EQ(AzimuthText(271.25), "271\u00B0 15'");
    // A negative azimuth is not wrapped here and carries its sign on both parts, whereas AzAltText
    // below turns -1.2 into 359.
    EXPECT_EQ(AzimuthText(-5.5), "-005\u00B0 -30'");
    EXPECT_EQ(AzAltText(359.6, -0.5), "000\u00B0 -00\u00B0");
    EXPECT_EQ(AzAltText(-1.2, 45.5), "359\u00B0 +46\u00B0");
    EXPECT_EQ(ArcMinSecText(kRadPerDeg), "60' 0\"");
    EXPECT_EQ(ArcMinSecText((1.0 / 60.0 + 5.25 / 3600.0) * kRadPerDeg), "1' 5.25\"");
    EXPECT_EQ(FloatText9(1.5), "1.500000 ");
    EXPECT_EQ(SignedFloatText10(1.5), "+1.500000  ");
    EXPECT_EQ(SignedFloatText10(0.0), "0.000000  ");
    EXPECT_EQ(SignedFloatText10(-2.0), "-2.000000 ");
}

TEST(SexagesimalTexts, DatesRoundToTheMillisecond)
{
    // Exactly 2451545.0 and 0.0 give a question mark instead of a date. Julian days begin at noon,
    // so 2451545.25 is 18:00.
    EXPECT_EQ(JulianToISOText(2451545.0, true), "?");
    EXPECT_EQ(JulianToISOTextMs(2451545.0), "?");
    EXPECT_EQ(JulianToISOText(0.0, false), "?");
    EXPECT_EQ(JulianToISOText(2451545.25, true), "2000-01-01T18:00:00");
    EXPECT_EQ(JulianToISOText(2451545.25, false), "2000-01-01 18:00:00");

    const double second = 1.0 / 86400.0;
    // Near this date a double resolves about 0.04 ms, so the offsets of 0.4 ms and more below
    // survive the addition.
    const double jd = JulianDate(2024, 3, 5.0 + (21 * 3600 + 7 * 60 + 9) * second);
    EXPECT_EQ(JulianToISOTextMs(jd + 0.25 * second), "2024-03-05T21:07:09.250Z");
    // Rounding to the millisecond comes before the fraction is dropped; dropping it directly would
    // show second 08.
    EXPECT_EQ(JulianToISOText(jd - 0.0004 * second, true), "2024-03-05T21:07:09");
    EXPECT_EQ(JulianToISOTextMs(jd - 0.0004 * second), "2024-03-05T21:07:09.000Z");
    EXPECT_EQ(JulianToISOText(jd + 0.0006 * second, true), "2024-03-05T21:07:09");
    EXPECT_EQ(JulianToISOTextMs(jd + 0.0006 * second), "2024-03-05T21:07:09.001Z");
    // 0.9994 s rounds to 0.999 s, so the second does not advance.
    EXPECT_EQ(JulianToISOText(jd + 0.9994 * second, true), "2024-03-05T21:07:09");
}

TEST(SexagesimalTexts, MinorPlanetCenterLine)
{
    // The day is cut to five decimals: 5.123459 gives 05.12345, not 05.12346.
    const std::string line =
        MPCObservationLine("K24A01B", "", "V", 2024, 3, 5.123459, 150.123456, -12.345678, 9.5, "F51");
    EXPECT_EQ(line, "K24A01B        2024 03 05.12345 10 00 29.63 -12 20 44.4           9.5 V      F51");
    // Readers of this format find fields by column, so the total length and the offsets matter as
    // much as the digits.
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(65, 6), " 9.5 V");

    // An overlong designation is cut to 13 characters so that later columns do not move. Magnitude
    // 99.0 leaves the magnitude blank and the band R with it.
    const std::string noMag =
        MPCObservationLine("A designation that is long", "C", "R", 2024, 12, 31.5, 0.0, 1.0, 99.0, "568");
    ASSERT_EQ(noMag.size(), 80u);
    EXPECT_EQ(noMag.substr(0, 13), "A designation");
    EXPECT_EQ(noMag.substr(13, 2), " C");
    EXPECT_EQ(noMag.substr(65, 6), "      ");
    EXPECT_EQ(noMag.substr(72), "     568");
    EXPECT_EQ(noMag.substr(44, 11), "+01 00 00.0");
}

TEST(SexagesimalTexts, QueryAddresses)
{
    // Unescaped, the & would begin a new parameter and the # would end the query. The position is
    // sent in hours, 150 / 15 = 10.
    const std::string sky = SkyViewURL("DSS2 Red&Blue#1", 150.0, -5.5, 0.5, 499, 300, true);
    EXPECT_NE(sky.find("/cgi-bin/images?Survey=DSS2%20Red%26Blue%231&Position=10.0000000,-5.500000"
                       "&Scale=0.001000000&Pixels=499,300&Sampler=LI&Projection=Tan&Equinox=2000&Return=GIF"),
              std::string::npos)
        << sky;
    EXPECT_EQ(sky.rfind("https://", 0), 0u);
    EXPECT_NE(SkyViewURL("DSS", 0, 0, 1, 100, 100, false).find("&Return=FITS"), std::string::npos);

    // The radius goes out in arc minutes: 0.1 degrees is 6.
    const std::string simbad = SimbadURL(150.0, -5.5, 0.1);
    EXPECT_NE(simbad.find("/simbad/sim-coo?Coord=10%2000%2000.000%20-05%2030%2000.00&Radius=6"),
              std::string::npos)
        << simbad;
    // The plus sign must be sent as %2B, because a bare + in a query is commonly decoded as a
    // space.
    const std::string aladin = AladinLiteURL(150.0, 5.5, 0.123456);
    EXPECT_NE(aladin.find("/AladinLite/?target=10%2000%2000.000%20%2B05%2030%2000.00&fov=0.123"),
              std::string::npos)
        << aladin;
}

} // namespace
} // namespace ov
