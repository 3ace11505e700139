/*
 * Checks the free functions below the header class: writing numbers into the 20-column value
 * field, reading them back from a card, recognising END cards and blank lines, and limiting
 * values. The tables concentrate on the borders where a result changes its form, such as the
 * switch to exponents or input that breaks off in the middle of a number.
 */
#include "base/fits/TFitsStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ov {
namespace {

TEST(FitsNumbers, FormatFloatTakesTwentyColumns)
{
    // Plain notation runs from 0.0001 to just below 1e9, and zero uses it too, without a sign.
    // Outside that range twelve decimals and a three-digit exponent are written. The form is
    // chosen before rounding: 999999999.9999999 is below 1e9, so it stays plain although it rounds
    // to 1000000000.0.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "                 0.0"},
        {-0.0, "                 0.0"},
        {30.0, "                30.0"},
        {-30.0, "               -30.0"},
        {500000.0, "            500000.0"},
        {2.5e6, "           2500000.0"},
        {1e-5, " 1.000000000000E-005"},
        {1e9, " 1.000000000000E+009"},
        {-3.25e-300, "-3.250000000000E-300"},
        {0.0001, "              0.0001"},
        {999999.5, "            999999.5"},
        {123456789.123, "       123456789.123"},
        // Thirteen significant digits below 1e6, fifteen from there to 1e9.
        {1.0 / 3.0, "     0.3333333333333"},
        {2e6 / 3.0, "      666666.6666667"},
        {1e7 / 3.0, "    3333333.33333333"},
        {999999999.9999999, "        1000000000.0"},
        {0.00009999, " 9.999000000000E-005"},
        {-1.5e10, "-1.500000000000E+010"},
        {1e300, " 1.000000000000E+300"},
    };
    for (const auto& [value, expected] : cases) {
        const std::string text = FitsFormatFloat(value);
        EXPECT_EQ(text, expected) << value;
        EXPECT_EQ(text.size(), 20u) << value;
    }
}

TEST(FitsNumbers, FormatIntIsRightAlignedInTwentyColumns)
{
    EXPECT_EQ(FitsFormatInt(32), "                  32");
    // The smallest 32-bit value is formed by a subtraction because 2147483648 itself does not fit
    // an int.
    EXPECT_EQ(FitsFormatInt(-2147483647 - 1), "         -2147483648");
    EXPECT_EQ(FitsFormatInt(0), "                   0");
}

TEST(FitsNumbers, ParseNumberKeepsTheNumberBeforeTheFirstMisfit)
{
    struct Case
    {
        std::string text;
        int32_t column;
        double value;
        bool ok;
    };
    // The column counts from 1, and 0 acts like 1. It counts characters, not bytes: in "°C = 12"
    // column 5 is the blank before 12, whereas byte 5 would be the equals sign. An exponent letter
    // without digits is left off, so "1.5E" is 1.5, but a number too large for a double is a
    // failure.
    const std::vector<Case> cases = {
        {"EXPTIME =                 30.0", 10, 30.0, true},
        {"EXPTIME =               1.5E3 / seconds", 10, 1500.0, true},
        {"X       = -2.5e-3", 10, -0.0025, true},
        {"X       = +7", 10, 7.0, true},
        {"X       = .5", 10, 0.5, true},
        {"X       = 5.", 10, 5.0, true},
        {"X       = 12abc", 10, 12.0, true},
        {"X       = 1.5E", 10, 1.5, true},
        {"X       = 1.5.3", 10, 1.5, true},
        // Old FITS writers use the Fortran exponent letter.
        {"X       = 1.5D3", 10, 1500.0, true},
        {"X       = -2d-2", 10, -0.02, true},
        {"OBJECT  = 'M31'", 10, 0.0, false},
        {"SIMPLE  =                    T", 10, 0.0, false},
        {"X       =", 10, 0.0, false},
        {"X       = ", 10, 0.0, false},
        {"X       = -", 10, 0.0, false},
        {"X       = .", 10, 0.0, false},
        {"X       = 1e999", 10, 0.0, false},
        {"42", 1, 42.0, true},
        {"42", 0, 42.0, true},
        {"  -0.125", 1, -0.125, true},
        {"", 1, 0.0, false},
        {"°C = 12", 5, 12.0, true},
    };
    for (const auto& c : cases) {
        // A failed parse must store 0.0, which the start value of -99 makes visible.
        double value = -99.0;
        EXPECT_EQ(FitsParseNumber(c.text, value, c.column), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(FitsNumbers, EndCardsAndBlankLines)
{
    // One leading blank is tolerated if a blank follows END: " END " counts, " END" and "  END "
    // do not. A tab does not replace the blank.
    for (const char* line : {"END", "END ", "END     and more", " END ", " END x"})
        EXPECT_TRUE(FitsIsEndCard(line)) << line;
    for (const char* line : {"", "end", "ENDX", " END", "  END ", "END\t", "XEND"})
        EXPECT_FALSE(FitsIsEndCard(line)) << line;
    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsBlankText(" \t\r"));
    EXPECT_FALSE(IsBlankText("  x"));
}

TEST(FitsNumbers, ClampsAndTruncation)
{
    double v = 5.0;
    ClampDouble(v, 0.0, 3.0);
    EXPECT_EQ(v, 3.0);
    v = -1.0;
    ClampDouble(v, 0.0, 3.0);
    EXPECT_EQ(v, 0.0);
    // Hi is applied first, so crossed bounds end at Lo.
    v = 5.0;
    ClampDouble(v, 10.0, 3.0);
    EXPECT_EQ(v, 10.0);

    EXPECT_EQ(TruncClamped(2.9), 2);
    EXPECT_EQ(TruncClamped(-2.9), -2);
    // The limits are symmetric, so the lower one is -2147483647, one above the smallest 32-bit
    // value. NaN has no nearest limit and gives 0.
    EXPECT_EQ(TruncClamped(1e12), 2147483647);
    EXPECT_EQ(TruncClamped(-1e12), -2147483647);
    EXPECT_EQ(TruncClamped(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TruncClamped(-std::numeric_limits<double>::infinity()), -2147483647);
}

} // namespace
} // namespace ov
