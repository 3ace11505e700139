/*
 * Checks FormatFloat, which writes a number by a picture of digit placeholders, separators,
 * literals and up to three sections. The tests are tables of picture, value and expected text, run
 * through ExpectPictures, with a few direct calls for the empty picture and non-finite values.
 */
#include "vcl/Format.h"

#include <gtest/gtest.h>

#include <limits>

using ov::vcl::FormatFloat;

namespace {

struct PictureCase
{
    const char* picture;
    double x;
    const char* expected;
};

void ExpectPictures(std::initializer_list<PictureCase> cases)
{
    for (const PictureCase& c : cases)
        EXPECT_EQ(FormatFloat(c.picture, c.x), c.expected) << "picture " << c.picture << " value " << c.x;
}

} // namespace

TEST(FormatFloat, DigitPlaceholders)
{
    // A 0 forces a digit while a # drops a zero that carries no value, so 0 under a lone # gives
    // an empty text.
    ExpectPictures({
        {"0.00", 3.14159, "3.14"},
        {"0.00", -3.14159, "-3.14"},
        {"#.##", 0.5, ".5"},
        {"0.##", 1.0, "1"},
        {"0.##", 1.5, "1.5"},
        {"0.#0", 1.5, "1.50"},
        {"00", 5, "05"},
        {"#", 0, ""},
        {"#0.0", 0.04, "0.0"},
        // Integer digits beyond the placeholders go in front of the first.
        {"0", 123456.0, "123456"},
        {"00.0", 1234.56, "1234.6"},
        {"0.0", 1e-300, "0.0"},
        {"0.00", 1e20, "100000000000000000000.00"},
    });
}

TEST(FormatFloat, RoundsHalvesAwayFromZero)
{
    // The stored value decides: 0.125 is an exact half and goes up, but 2.675 is stored just below
    // its half and gives 2.67.
    ExpectPictures({
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.5, "1"},
        {"0.00", 0.125, "0.13"},
        {"0.00", 2.675, "2.67"},
        {"0.0", 9.96, "10.0"},
        // A value that shows as zero has no minus sign.
        {"0.0", -0.04, "0.0"},
        {"0.0", -0.0, "0.0"},
    });
}

TEST(FormatFloat, ThousandsSeparators)
{
    // Rounding comes before grouping, so 999.6 becomes 1000 and gets its comma. Zeros forced by
    // the picture are grouped as well.
    ExpectPictures({
        {"#,##0", 1234567.0, "1,234,567"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0", 999.6, "1,000"},
        {"#,##0", 5, "5"},
        {"0,000", 5, "0,005"},
        {"#,##0", 0.4, "0"},
    });
}

TEST(FormatFloat, SectionsForNegativeAndZero)
{
    // The sections are for positive, negative and zero. The rounded value chooses: 0.001 shows as
    // 0.00 and so takes the zero section. An empty section falls back to the first, with a minus
    // for negative values. Later semicolons belong to the third section as text.
    ExpectPictures({
        {"0.00;(0.00);zero", -5, "(5.00)"},
        {"0.00;(0.00);zero", 5, "5.00"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0.00;(0.00);zero", 0.001, "zero"},
        {"0.00;(0.00);zero", -0.001, "zero"},
        {"0.00;;zero", -5, "-5.00"},
        {"0.0;(0.0)", -0.01, "0.0"},
        {"0.0;(0.0);", 0, "0.0"},
        {"0.0;-;0;extra", 0, "0;extra"},
    });
}

TEST(FormatFloat, QuotedLiterals)
{
    // The minus goes in front of a leading literal, and a semicolon or E+00 inside quotes loses
    // its special meaning.
    ExpectPictures({
        {"\"$\"0.00", -5, "-$5.00"},
        {"0.0 'h'", 2, "2.0 h"},
        {"0 \"a;b\"", 1, "1 a;b"},
        {"0 'E+00'", 1, "1 E+00"},
        {"0 'open", 1, "1 open"},
        {"0°", 12, "12°"},
    });
}

TEST(FormatFloat, ScientificNotation)
{
    // E+ writes the sign of every exponent, E- just a minus. The zeros after it are a minimum
    // width, so 1e300 still shows all three digits. 9.999e9 rounds up to 10.00 and is shifted to
    // 1.00E+10.
    ExpectPictures({
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.000123, "1.23E-04"},
        {"0.00E-00", 12345, "1.23E04"},
        {"0.00E-00", 0.000123, "1.23E-04"},
        {"0.00e+000", 12345, "1.23e+004"},
        {"00.0E+0", 12345, "12.3E+3"},
        {"0.0E+00", 0, "0.0E+00"},
        {"0.00E+00", 9.999e9, "1.00E+10"},
        {"0.00E+00", -12345, "-1.23E+04"},
        {"0.0E+0", 1e300, "1.0E+300"},
    });
}

TEST(FormatFloat, EmptyPictureAndNonFinite)
{
    EXPECT_EQ(FormatFloat("", 0.5), "0.5");
    EXPECT_EQ(FormatFloat("", 1e-6), "1E-6");
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
}
