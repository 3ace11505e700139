/*
 * Checks Format, which fills percent specifiers from a list of typed arguments, and FloatToStr.
 * Tables of pattern, arguments and expected text, run through ExpectFormats, cover the specifiers
 * one kind at a time. The rounding test instead generates doubles and compares the printed digits
 * with those of the exact value: Normalised and ExactlyRounded bring the two to one common form.
 * Bad patterns and arguments of the wrong type must raise EOrvetica.
 */
#include "vcl/Format.h"

#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using ov::vcl::Format;
using ov::vcl::FormatArg;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct FormatCase
{
    const char* pattern;
    std::vector<FormatArg> args;
    const char* expected;
};

void ExpectFormats(const std::vector<FormatCase>& cases)
{
    for (const FormatCase& c : cases)
        EXPECT_EQ(Format(c.pattern, c.args), c.expected) << "pattern " << c.pattern;
}

} // namespace

TEST(Format, IntegersWithWidthAndMinimumDigits)
{
    // The precision counts digits without the sign: -7 with .3 becomes -007, which the width of 6
    // then pads with two spaces. The smallest int64 has no positive counterpart, so it cannot
    // simply be negated first.
    ExpectFormats({
        {"%d", {42}, "42"},
        {"%5d", {42}, "   42"},
        {"%-5d|", {42}, "42   |"},
        {"%.2d", {5}, "05"},
        {"%.2d", {-5}, "-05"},
        {"%6.3d", {-7}, "  -007"},
        {"%.0d", {0}, "0"},
        {"%3d", {12345}, "12345"},
        // No zero flag as in C: the "0" is part of the width.
        {"%05d", {3}, "    3"},
        {"%d", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
        {"%D", {7}, "7"},
    });
}

TEST(Format, UnsignedAndHexKeepTheArgumentWidth)
{
    // Widening a 32-bit -1 to 64 bits would print sixteen Fs in place of eight.
    ExpectFormats({
        {"%u", {int32_t{-1}}, "4294967295"},
        {"%u", {int64_t{-1}}, "18446744073709551615"},
        {"%x", {255}, "FF"},
        {"%x", {171}, "AB"},
        {"%.6x", {0x1A2B}, "001A2B"},
        {"%x", {int32_t{-1}}, "FFFFFFFF"},
        {"%x", {uint32_t{0xFFFFFFFF}}, "FFFFFFFF"},
        {"%x", {int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
    });
}

TEST(Format, TextsCountCharactersNotBytes)
{
    // The é and the degree sign take two bytes each in UTF-8; counting bytes would pad one space
    // too few and cut the degree sign in half.
    ExpectFormats({
        {"%s", {"abc"}, "abc"},
        {"%.2s", {"abc"}, "ab"},
        {"%5s", {"é"}, "    é"},
        {"%-4s|", {'x'}, "x   |"},
        {"%.1s", {"°C"}, "°"},
        {"%s=%s", {std::string("a"), std::string_view("b")}, "a=b"},
    });
}

TEST(Format, FixedRoundsHalvesAwayFromZero)
{
    // Without a precision there are two decimals, and integer arguments are accepted. Rounding
    // works on the stored value: 0.25 is an exact half and goes up to 0.3, while 0.995 is stored
    // slightly below its half and gives 0.99.
    ExpectFormats({
        {"%f", {1.0}, "1.00"},
        {"%.1f", {0.25}, "0.3"},
        {"%.0f", {2.5}, "3"},
        {"%.0f", {-2.5}, "-3"},
        {"%.2f", {0.125}, "0.13"},
        // 2.675 is stored as 2.67499999999999982..., below the half.
        {"%.2f", {2.675}, "2.67"},
        {"%.2f", {0.995}, "0.99"},
        {"%.2f", {9.995000001}, "10.00"},
        {"%.1f", {-0.04}, "0.0"},
        {"%.2f", {-0.0}, "0.00"},
        {"%8.3f", {3.14159}, "   3.142"},
        {"%-8.1f|", {-1.25}, "-1.3    |"},
        {"%.1f", {3}, "3.0"},
        {"%.2f", {1e20}, "100000000000000000000.00"},
        {"%.3f", {1e-10}, "0.000"},
        {"%.0f", {0.5}, "1"},
        {"+%3.1f°", {5.0}, "+5.0°"},
        {"%3.1f°", {-5.25}, "-5.3°"},
        {"%.1f", {1e-320}, "0.0"},
    });
}

TEST(Format, NumberGroupsThousands)
{
    // The groups are made after rounding, so 999.999 becomes 1000.00 and then 1,000.00.
    ExpectFormats({
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {-1234.5}, "-1,235"},
        {"%n", {999.999}, "1,000.00"},
        {"%.1n", {100}, "100.0"},
        {"%n", {123456.0}, "123,456.00"},
    });
}

TEST(Format, ScientificCountsSignificantDigits)
{
    // The precision includes the digit before the point, so .3 gives 1.23, and the exponent has at
    // least three digits. -9.96 at two digits rounds to -10 and is written as -1.0E+001.
    ExpectFormats({
        {"%e", {12345.0}, "1.23450000000000E+004"},
        {"%.3e", {12345.0}, "1.23E+004"},
        {"%.3e", {0.000123456}, "1.23E-004"},
        {"%.2e", {-9.96}, "-1.0E+001"},
        {"%.1e", {1e-300}, "1E-300"},
        {"%.3e", {1e300}, "1.00E+300"},
        {"%e", {0.0}, "0.00000000000000E+000"},
        {"%.3e", {-0.0}, "0.00E+000"},
        {"%12.2e", {5.0}, "    5.0E+000"},
    });
}

TEST(Format, GeneralIsShortestWithFifteenDigits)
{
    // The exponent form starts when the rounded number has more integer digits than the precision:
    // 999.5 at three digits becomes 1000, which needs four, and gives 1E003. On the small side
    // 0.0001 stays fixed and 0.00001 does not.
    ExpectFormats({
        {"%g", {0.1}, "0.1"},
        {"%g", {1.0 / 3.0}, "0.333333333333333"},
        {"%g", {123456789012345.0}, "123456789012345"},
        {"%g", {1e15}, "1E015"},
        {"%.3g", {12345.0}, "1.23E004"},
        {"%.3g", {999.5}, "1E003"},
        {"%.3g", {0.5}, "0.5"},
        {"%.2g", {2.0}, "2"},
        {"%.2g x %.2g", {2.0, 1.5}, "2 x 1.5"},
        {"%.7g", {0.0001}, "0.0001"},
        {"%.7g", {0.00012345678}, "0.0001234568"},
        {"%.7g", {0.00001}, "1E-005"},
        {"%g", {1.5e-7}, "1.5E-007"},
        {"%g", {-0.0}, "0"},
        {"%g", {-2.5}, "-2.5"},
        {"%g", {12}, "12"},
        {"%.6g", {1e300}, "1E300"},
    });
}

// A number text as its significant digits (no leading or trailing zeros)
// and the decimal exponent of the first: "-0.0125" and "1.25E-002" both give
// "125e-2".
std::string Normalised(const std::string& text)
{
    std::string digits;
    int exponent = 0;
    // Stays -1 when the text has no point; the point then counts as standing after the last digit.
    int pointAt = -1;
    size_t i = text[0] == '-' ? 1 : 0;
    for (; i < text.size() && text[i] != 'E'; ++i) {
        if (text[i] == '.')
            pointAt = static_cast<int>(digits.size());
        else
            digits += text[i];
    }
    // stoi accepts a plus sign and leading zeros, so +004, 015 and -005 can all be read.
    if (i < text.size()) exponent = std::stoi(text.substr(i + 1));
    if (pointAt < 0) pointAt = static_cast<int>(digits.size());
    const size_t first = digits.find_first_not_of('0');
    // A zero has no first significant digit, so the arithmetic below would have nothing to count
    // from.
    if (first == std::string::npos) return "0";
    // For 0.0125 the digits are 00125, the point is at 1 and the first nonzero digit at 2, so the
    // exponent is 1 - 2 - 1 = -2. For 1.25E-002 it is -2 + 1 - 0 - 1, also -2.
    exponent += pointAt - static_cast<int>(first) - 1;
    digits = digits.substr(first);
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits + "e" + std::to_string(exponent);
}

// X rounded to Digits significant digits, halves away from zero, from its
// exact decimal expansion, as Normalised gives it.
std::string ExactlyRounded(double x, int digits)
{
    static char buf[900];
    // No double needs more than 767 significant digits, so 780 decimals hold the exact value, and
    // to_chars has done no rounding that could upset the decision below.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 780);
    const char* e = std::find(buf, r.ptr, 'e');
    int exponent = 0;
    // from_chars refuses a leading plus, so that sign is stepped over; a minus is left for it to
    // read.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    std::string mantissa(1, buf[0]);
    // buf[1] is the point, so the kept digits end at buf[digits], and buf[digits + 1] is the first
    // one dropped.
    mantissa.append(buf + 2, buf + 1 + digits);
    // That one digit is enough: a 5 means exactly half or more, and both round away from zero.
    if (buf[digits + 1] >= '5') {
        int i = digits - 1;
        // The carry turns trailing nines into zeros: 1299 becomes 1300. If all were nines, as in
        // 999, the index runs below zero, and a 1 is put in front with the exponent raised by one.
        while (i >= 0 && mantissa[static_cast<size_t>(i)] == '9')
            mantissa[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++mantissa[static_cast<size_t>(i)];
        } else {
            mantissa.insert(mantissa.begin(), '1');
            ++exponent;
        }
    }
    // Matches Normalised, which drops trailing zeros too. x must not be zero, since then no digit
    // would be left.
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    return mantissa + "e" + std::to_string(exponent);
}

// Every general and scientific text names the same number as the exact
// rounding: random doubles over a wide range, subnormal ones, and halves at
// the twelfth digit, which only the exact value decides.
TEST(Format, RoundingMatchesTheExactValue)
{
    // A fixed start gives the same values on each run, so a failure can be repeated.
    uint64_t state = 99;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat with short periods, so the lowest eleven are
        // dropped.
        return state >> 11;
    };
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) {
        // Lies from 1 up to but not including 2; ldexp then scales it by a power of two from -80
        // to 79.
        const double mantissa =
            1.0 + static_cast<double>(next() % (1ull << 52)) / static_cast<double>(1ull << 52);
        values.push_back(std::ldexp(mantissa, static_cast<int>(next() % 160) - 80) * (i % 3 == 0 ? -1 : 1));
        // One nonzero digit and eleven more make twelve, and the 5 added after them is the half
        // that the twelfth digit rounds on.
        std::string half = std::to_string(1 + next() % 9);
        for (int d = 0; d < 11; ++d)
            half += static_cast<char>('0' + next() % 10);
        half += "5e" + std::to_string(static_cast<int>(next() % 40) - 20);
        double tie = 0;
        std::from_chars(half.data(), half.data() + half.size(), tie);
        values.push_back(tie);
        // The neighbouring doubles on either side of the tie catch rounding from too few digits,
        // which would treat all three alike.
        values.push_back(std::nextafter(tie, 0.0));
        values.push_back(std::nextafter(tie, 1e300));
    }
    // Subnormal numbers hold fewer digits than they print.
    for (const double tiny : {5e-324, 1e-310, 2.2250738585072e-308, 3.3e-320})
        values.push_back(tiny);
    for (const double x : values) {
        // The precision counts significant digits for e as well as for g, so .11e is compared at
        // eleven digits.
        for (const auto& [pattern, digits] : {std::pair{"%.12g", 12}, {"%.11e", 11}, {"%.15g", 15}}) {
            const std::string text = Format(pattern, {x});
            EXPECT_EQ(Normalised(text), ExactlyRounded(x, digits)) << pattern << " " << text;
            // Both normal forms leave out the sign, so it is checked separately.
            EXPECT_EQ(text[0] == '-', x < 0) << pattern << " " << text;
        }
    }
}

TEST(Format, NonFiniteValues)
{
    // The precision has no effect on these texts, but the width does: -INF is padded to six
    // characters.
    ExpectFormats({
        {"%f", {kNaN}, "NAN"},
        {"%6.1f", {-kInf}, "  -INF"},
        {"%g", {kInf}, "INF"},
        {"%e", {kNaN}, "NAN"},
    });
}

TEST(Format, PercentIndexAndStar)
{
    // An index also moves the position for what follows, so %1:s %s goes on with the third
    // argument. A star takes its number from the argument before the value: a negative width
    // aligns to the left, and a negative precision means the default. Surplus arguments are
    // ignored.
    ExpectFormats({
        {"100%%", {}, "100%"},
        {" = %d%%", {50}, " = 50%"},
        {"no specifiers", {1}, "no specifiers"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%1:s %s", {"a", "b", "c"}, "b c"},
        {"%s %0:s", {"a"}, "a a"},
        {"%*d", {5, 42}, "   42"},
        {"%-*d|", {4, 7}, "7   |"},
        {"%*d|", {-4, 7}, "7   |"},
        {"%.*f", {3, 1.0}, "1.000"},
        {"%.*f", {-1, 1.0}, "1.00"},
        {"%.f", {1.6}, "2"},
        {"%d x %d    RAM = %d Mb", {640, 480, 12}, "640 x 480    RAM = 12 Mb"},
    });
}

TEST(Format, BadPatternsAndArgumentsRaise)
{
    // Types are not converted here: %s refuses an integer and %d a double or a character. An index
    // past the last argument, a star given a text, and an excessive width or precision fail in the
    // same way.
    const std::vector<FormatCase> bad = {
        {"%", {}, ""},          {"abc %", {1}, ""},       {"%d", {}, ""},
        {"%d %d", {1}, ""},     {"%d", {1.5}, ""},        {"%x", {"ff"}, ""},
        {"%s", {1}, ""},        {"%f", {"1.5"}, ""},      {"%d", {'1'}, ""},
        {"%q", {1}, ""},        {"%5", {1}, ""},          {"%:d", {1}, ""},
        {"%3:d", {1}, ""},      {"%*d", {"5", 1}, ""},    {"%99999d", {1}, ""},
        {"%.5000f", {1.0}, ""}, {"%n%n%n%s%s%s", {}, ""},
    };
    for (const FormatCase& c : bad) {
        try {
            Format(c.pattern, c.args);
            // Reached only when Format returns normally; the loop then goes on to the remaining
            // patterns.
            ADD_FAILURE() << "no error for " << c.pattern;
        } catch (const ov::EOrvetica& e) {
            EXPECT_STREQ(e.what(), "Format error") << c.pattern;
        }
    }
}

TEST(FloatToStr, ShortestGeneralFormOfFifteenDigits)
{
    // The exponent is written without padding, as 1E-6, and 0.00001 stays fixed where %g turns to
    // the exponent form. Fifteen digits hide the binary error of 0.1 + 0.2, and they round the
    // sixteen nines of 9.999999999999999e14 up to 1E15.
    const struct
    {
        double x;
        const char* expected;
    } cases[] = {
        {0.8, "0.8"},
        {65535.0, "65535"},
        {1e9, "1000000000"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.00001, "0.00001"},
        {1e-6, "1E-6"},
        {1.5e15, "1.5E15"},
        {-2e20, "-2E20"},
        {9.999999999999999e14, "1E15"},
        {123456789012345.0, "123456789012345"},
        {0.1 + 0.2, "0.3"},
        {kNaN, "NAN"},
        {-kInf, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ov::vcl::FloatToStr(c.x), c.expected) << c.x;
}
