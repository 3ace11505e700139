/*
 * Pins the texts made from numbers, flags, durations, altitudes and colours, and the reader for
 * colour texts. The tables concentrate on the places where the form changes: rounding ties, unit
 * limits, the step from seconds to minutes and hours, and values that do not fit 32 bits. Rounding
 * differs between the functions, with ties going away from zero in some and to even in others.
 */
#include "base/NumberTexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace ov;

TEST(NumberTexts, DotDecimalIsTheProcessFormat)
{
    ForceDotDecimal();
    EXPECT_EQ(DecimalSeparatorChar(), '.');
}

TEST(NumberTexts, BoolAndSignedIntegers)
{
    EXPECT_EQ(BoolToText(true), "True");
    EXPECT_EQ(BoolToText(false), "False");
    EXPECT_EQ(IntToSignedText(0), "+0");
    EXPECT_EQ(IntToSignedText(5), "+5");
    EXPECT_EQ(IntToSignedText(-5), "-5");
    // The smallest integer has no positive counterpart, so the text cannot be made by negating it
    // first.
    EXPECT_EQ(IntToSignedText(std::numeric_limits<int32_t>::min()), "-2147483648");
}

TEST(NumberTexts, FormatFloatSignedMarksOnlyPositiveValues)
{
    EXPECT_EQ(FormatFloatSigned("0.0", 0), "0.0");
    // 1.25 is exact in binary, so this is a true tie, and it goes away from zero for both signs.
    EXPECT_EQ(FormatFloatSigned("0.0", 1.25), "+1.3");
    EXPECT_EQ(FormatFloatSigned("0.0", -1.25), "-1.3");
    EXPECT_EQ(FormatFloatSigned("#0.00", 12.345), "+12.35");
    // The test is on X, not on the text: a small positive value keeps its "+".
    EXPECT_EQ(FormatFloatSigned("0.0", 0.01), "+0.0");
}

TEST(NumberTexts, FloatToTextSIUnits)
{
    // Units start at one million and end with P, so 2.5e20 is written as 250000P. The flag adds
    // ".0" only to a whole number without a unit: 3 becomes "3.0" but 1e6 stays "1M".
    const struct
    {
        double x;
        bool pointZero;
        const char* expected;
    } cases[] = {
        {2.5e9, false, "2.5G"},
        {-2.5e9, false, "-2.5G"},
        {3, true, "3.0"},
        {3, false, "3"},
        {-3, true, "-3.0"},
        {0.5, true, "0.5"},
        {123456, true, "123456.0"},
        {999999.5, false, "999999.5"},
        // Rounds to seven digits first; the text is then too long for ".0".
        {999999.96, true, "1000000"},
        {1234567, false, "1.234567M"},
        {1e6, true, "1M"},
        {1.5e12, false, "1.5T"},
        {1e15, false, "1P"},
        {2.5e20, false, "250000P"},
        {0.0001, false, "0.0001"},
        {0.00001, true, "1E-005"},
        {std::numeric_limits<double>::quiet_NaN(), true, "NAN"},
        {std::numeric_limits<double>::infinity(), false, "INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToTextSI(c.x, c.pointZero), c.expected) << c.x;
}

TEST(NumberTexts, SecondsToClockText)
{
    // Below 60.5 the seconds stand alone, rounded with ties to even, so 0.5 gives 00 and 60.4
    // gives 60. From there on the parts are cut off, not rounded: 119.99 is 01 : 59. The hour form
    // starts at 3599.5, which therefore reads 00 : 59 : 59. Whole days are dropped: 90061 s is one
    // day and 3661 s.
    const struct
    {
        double seconds;
        const char* expected;
    } cases[] = {
        {5.4, "05"},
        {0.5, "00"},
        {1.5, "02"},
        {60.4, "60"},
        {-5, "-05"},
        {61, "01 : 01"},
        {60.5, "01 : 00"},
        {119.99, "01 : 59"},
        {3599.4, "59 : 59"},
        {3599.5, "00 : 59 : 59"},
        {3661, "01 : 01 : 01"},
        {90061, "01 : 01 : 01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecondsToClockText(c.seconds), c.expected) << c.seconds;
}

TEST(NumberTexts, AltitudeText)
{
    EXPECT_EQ(AltitudeText(45.25, false), "+45.3°");
    EXPECT_EQ(AltitudeText(5, false), "+5.0°");
    EXPECT_EQ(AltitudeText(0, true), "+0.0°");
    EXPECT_EQ(AltitudeText(-5, false), "-5.0°");
    // A value that rounds to zero from below loses its minus, while an exact zero is shown with a
    // plus.
    EXPECT_EQ(AltitudeText(-0.04, false), "0.0°");
    EXPECT_EQ(AltitudeText(90, true), "+90.0°");
    // With the flag set, an altitude above 90 gives a dash; without it the number is shown.
    EXPECT_EQ(AltitudeText(91, true), "-");
    EXPECT_EQ(AltitudeText(91, false), "+91.0°");
}

TEST(NumberTexts, HexColours)
{
    EXPECT_EQ(IntToHexColor(0xFF), "#0000FF");
    EXPECT_EQ(IntToHexColor(0x123456), "#123456");
    // Six digits are the minimum width, not a limit. Negative values are written as their unsigned
    // 32-bit pattern.
    EXPECT_EQ(IntToHexColor(0x1234567), "#1234567");
    EXPECT_EQ(IntToHexColor(-1), "#FFFFFFFF");

    // Differs from each value the valid rows produce, so a fallback cannot pass for a parsed
    // number.
    const int32_t def = -7;
    const struct
    {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"#FF0000", 0xFF0000},
        {" $ff ", 255},
        {"123", 123},
        {"-12", -12},
        {"+12", 12},
        {"0x10", 16},
        {"$FFFFFFFF", -1},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483647", 2147483647},
        {"2147483648", def},
        {"$100000000", def},
        {"abc", def},
        {"", def},
        {"  ", def},
        {"#", def},
        {"$-1", def},
        {"#GG", def},
        {"12a", def},
        {"1 2", def},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexColorToInt(c.text, def), c.expected) << "'" << c.text << "'";
    EXPECT_EQ(HexColorToInt(IntToHexColor(0xABCDEF), def), 0xABCDEF);
}
