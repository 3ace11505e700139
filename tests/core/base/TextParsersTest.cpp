/*
 * Checks the text parsers of base/TextParsers.h, largely with tables in which a row holds an
 * input, the expected result and the expected outputs. The loops prefill output slots with a value
 * no row expects, so an output left untouched fails the comparison. That matters for failing input
 * too, where the rows state what must be written. The number reader comes first, because the
 * sexagesimal, coordinate and date rows show the same treatment of signs and separators. One test
 * compares the reader with std::from_chars on generated texts.
 */
#include "base/TextParsers.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

using namespace ov;

namespace {

// No row expects 777, so finding it in a slot means that the parser did not write there.
constexpr double kUnset = 777.0;

// One call of ParseNumbers with its outcome. The size of expected doubles as the expected return
// value, so a row cannot state a count that disagrees with its values.
struct NumbersCase
{
    const char* text;
    size_t n;
    // With this set, a zero written with a minus comes back as -1e-18 instead of 0, which lets a
    // caller see the sign of "-0 30".
    bool keepNegZero;
    // Decides what "2024-01-05" means: three numbers when set, otherwise one malformed group that
    // yields nothing.
    bool minusIsSeparator;
    std::vector<double> expected; // the values read; the rest of the N are 0
};

} // namespace

TEST(ParseNumbers, Table)
{
    // A malformed group is dropped whole, not read up to its fault: "5-3 7" gives only 7, and
    // "1.2.3" gives nothing. A comma acts as a decimal point, so "1,5" is 1.5 and "1,2,3" is as
    // malformed as "1.2.3", while "1, 2" still gives two numbers. There are no exponents here:
    // "1e5" reads as 1 and 5. Of several signs the one next to the digits counts, as in "+-2", but
    // "--5" is rejected.
    const NumbersCase cases[] = {
        {"12 34 56.7", 3, false, false, {12, 34, 56.7}},
        {"-00 30 00", 3, true, false, {-1e-18, 30, 0}},
        {"2024-01-05", 3, false, true, {2024, 1, 5}},
        {"2024-01-05", 3, false, false, {}},
        {"+5 +6", 2, false, false, {5, 6}},
        {"a;b", 3, false, false, {}},
        {"", 3, false, false, {}},
        {"1,5", 3, false, false, {1.5}},
        {"1,2,3", 3, false, false, {}},
        {"1, 2", 3, false, false, {1, 2}},
        {"1e5", 3, false, false, {1, 5}},
        {"5-3 7", 3, false, false, {7}},
        {"1 - 2", 3, false, false, {1, 2}},
        {"--5 1.2.3 .", 3, false, false, {}},
        {".5 5. -.5", 3, false, false, {0.5, 5, -0.5}},
        {"x-5y", 3, false, false, {-5}},
        {"3°12'30\"", 3, false, false, {3, 12, 30}},
        {"\xE2\x88\x92"
         "5",
         3,
         false,
         false,
         {5}}, // the Unicode minus is no sign
        {"5+3", 3, false, false, {}},
        {"++7 +-2 -+2", 3, false, false, {7, -2}},
        {"-0", 1, true, false, {-1e-18}},
        {"-0.0", 1, true, false, {-1e-18}},
        {"+0", 1, true, false, {0}},
        {"1 2 3 4", 2, false, false, {1, 2}},
        {"1 2", 0, false, false, {}},
    };
    for (const NumbersCase& c : cases) {
        // Larger than the greatest n in the table, which is 3, so there are slots behind the span
        // in which a write past its end can be seen.
        std::array<double, 8> buf;
        buf.fill(kUnset);
        const int32_t n =
            ParseNumbers(c.text, std::span<double>(buf).first(c.n), c.keepNegZero, c.minusIsSeparator);
        EXPECT_EQ(n, static_cast<int32_t>(c.expected.size())) << c.text;
        // Slots without a number must be zeroed, not left alone: "a;b" with n = 3 returns 0 and
        // still has to replace three sentinels by 0.
        for (size_t i = 0; i < c.n; ++i) {
            const double want = i < c.expected.size() ? c.expected[i] : 0.0;
            EXPECT_DOUBLE_EQ(buf[i], want) << c.text << " value " << i;
        }
        for (size_t i = c.n; i < buf.size(); ++i)
            EXPECT_EQ(buf[i], kUnset) << c.text << " wrote past N";
    }
}

TEST(ParseNumbers, NegativeZeroIsExactlyTheMarker)
{
    std::array<double, 2> v{};
    ASSERT_EQ(ParseNumbers("-0 30", v, true, false), 2);
    // Compared exactly, since callers may test for the marker itself; EXPECT_DOUBLE_EQ in the
    // table would let a neighbouring double pass.
    EXPECT_EQ(v[0], -1e-18);
    ASSERT_EQ(ParseNumbers("-0 30", v, false, false), 2);
    EXPECT_EQ(v[0], 0.0);
}

TEST(ParseNumbers, NumberBeyondDoubleRangeIsSkipped)
{
    // A 1 with 400 zeros is 1e400, above the largest double of about 1.8e308. It takes no slot and
    // is not counted, so 7 lands in the first slot.
    std::array<double, 2> v{};
    ASSERT_EQ(ParseNumbers("1" + std::string(400, '0') + " 7", v, false, false), 1);
    EXPECT_EQ(v[0], 7.0);
}

// Decimal texts of every length read to the very double that the standard
// reader gives, short ones and long ones alike.
TEST(ParseNumbers, ReadsTheCorrectlyRoundedDouble)
{
    // A fixed seed gives the same 20000 texts on each run, so a failure can be repeated.
    uint64_t state = 7;
    // A linear congruential generator that relies on unsigned wrap-around at 2^64. The low bits of
    // such a generator repeat after short periods, so the shift drops eleven of them.
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 11;
    };
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 1 to 22 digits. That passes both the 53-bit mantissa of a double, about
        // 16 digits, and the 20 digits of a 64-bit integer, where a reader that only accumulates
        // digits would round wrongly.
        const size_t length = 1 + next() % 22;
        std::string text;
        for (size_t d = 0; d < length; ++d)
            text += static_cast<char>('0' + next() % 10);
        // Ranges from 0 to length + 1. For three digits, 0 gives ".123", 3 gives "123." and 4
        // leaves the text without a point.
        const size_t point = next() % (length + 2);
        if (point <= length) text.insert(point, ".");
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        std::array<double, 1> v{};
        ASSERT_EQ(ParseNumbers(text, v, false, false), 1) << text;
        // Exact equality on purpose: a result one unit off in the last place must fail.
        EXPECT_EQ(v[0], expected) << text;
    }
}

// Start counts characters from 1, not bytes: in "x°12" the degree sign takes two bytes, yet
// position 3 is the digit 1. Position 0 reads from the beginning, and one past the end gives 0.
// Unlike ParseNumbers, this reader takes exponents and stops at a comma, so "1,5" is 1. An
// incomplete exponent is ignored, an overflowing number gives 0, and leading spaces are skipped
// but a tab is not.
TEST(TextToFloatLenient, ReadsTheLeadingNumber)
{
    const struct
    {
        const char* text;
        int32_t start;
        double expected;
    } cases[] = {
        {"12.5 mm", 1, 12.5}, {"abc", 1, 0},   {"", 1, 0},          {"  -3.5e2x", 1, -350},
        {"1e", 1, 1},         {"1e+", 1, 1},   {"2E-2", 1, 0.02},   {".5", 1, 0.5},
        {"5.", 1, 5},         {"+7", 1, 7},    {"-", 1, 0},         {"1,5", 1, 1},
        {"1.2.3", 1, 1.2},    {"1e999", 1, 0}, {"xx12.5", 3, 12.5}, {"x°12", 3, 12},
        {"12", 5, 0},         {"34", 0, 34},   {"\t5", 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TextToFloatLenient(c.text, c.start), c.expected) << c.text << " from " << c.start;
}

TEST(DigitRuns, FirstIntAndCount)
{
    EXPECT_EQ(FirstIntInText("abc 123 def 45", -1), 123);
    // The minus is not part of a digit run, so the result is positive.
    EXPECT_EQ(FirstIntInText("-12", -1), 12);
    EXPECT_EQ(FirstIntInText("x007y", -1), 7);
    EXPECT_EQ(FirstIntInText("2147483647", -1), 2147483647);
    // The first run does not fit in 32 bits. The fallback is returned at once, without trying the
    // 5 behind it.
    EXPECT_EQ(FirstIntInText("x99999999999 5", -1), -1);
    EXPECT_EQ(FirstIntInText("no digits", -1), -1);
    EXPECT_EQ(FirstIntInText("", 9), 9);

    // Runs of digits are counted, not numbers: the point in "34.5" splits it into two.
    EXPECT_EQ(CountNumberGroups("12 34.5"), 3);
    EXPECT_EQ(CountNumberGroups("a1b22c333"), 3);
    EXPECT_EQ(CountNumberGroups("42"), 1);
    EXPECT_EQ(CountNumberGroups(""), 0);
    EXPECT_EQ(CountNumberGroups("none"), 0);
}

// A trailing separator opens no further part, so "a,b," has two and "," has a single empty one,
// but an empty part in the middle is kept. Parts beyond the size of the output are dropped, and an
// empty separator yields nothing.
TEST(SplitText, Table)
{
    const struct
    {
        const char* text;
        const char* sep;
        size_t n;
        std::vector<std::string> expected;
    } cases[] = {
        {"a,b", ",", 5, {"a", "b"}},
        {"a,b,", ",", 5, {"a", "b"}},
        {",", ",", 5, {""}},
        {"a;;b", ";", 5, {"a", "", "b"}},
        {"a,b,c", ",", 2, {"a", "b"}},
        {"a::b", "::", 5, {"a", "b"}},
        {"abc", ",", 5, {"abc"}},
        {"", ",", 5, {}},
        {"ab", "", 5, {}},
    };
    for (const auto& c : cases) {
        // Starts with old text in the slots, because unused ones must come back empty.
        std::vector<std::string> parts(c.n, "old");
        EXPECT_EQ(SplitText(c.text, c.sep, parts), static_cast<int32_t>(c.expected.size())) << c.text;
        for (size_t i = 0; i < c.n; ++i)
            EXPECT_EQ(parts[i], i < c.expected.size() ? c.expected[i] : "") << c.text << " part " << i;
    }
}

TEST(ExtractQuoted, MovesTheFirstQuotedPart)
{
    std::string src = "say \"hi\" now";
    std::string dst = "old";
    EXPECT_TRUE(ExtractQuoted(src, dst));
    // Both quotes go with the text between them. The spaces on either side stay, which leaves two
    // in a row.
    EXPECT_EQ(src, "say  now");
    EXPECT_EQ(dst, "hi");

    // Only the first pair is taken; the second stays in the source, where another call can find
    // it.
    src = "a \"b\" \"c\"";
    EXPECT_TRUE(ExtractQuoted(src, dst));
    EXPECT_EQ(src, "a  \"c\"");
    EXPECT_EQ(dst, "b");

    src = "\"\"";
    EXPECT_TRUE(ExtractQuoted(src, dst));
    EXPECT_EQ(src, "");
    EXPECT_EQ(dst, "");

    // A lone quote is no match: the source stays as it was, but the destination is still cleared.
    src = "one \" quote";
    dst = "old";
    EXPECT_FALSE(ExtractQuoted(src, dst));
    EXPECT_EQ(src, "one \" quote");
    EXPECT_EQ(dst, "");
}

// The sign of the first number covers the whole value, even when that number is zero: "-0 30" is
// -(0 + 30/60) = -0.5. "12 30 36" is 12 + 30/60 + 36/3600 = 12.51. A fourth number is ignored, and
// text without numbers fails and writes 0.
TEST(ParseSexagesimal, Table)
{
    const struct
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"-0 30", true, -0.5},     {"12 30 36", true, 12.51},
        {"-12 30", true, -12.5},   {"12", true, 12},
        {"-00 30 00", true, -0.5}, {"", false, 0},
        {"abc", false, 0},         {"1 2 3 4", true, 1 + 2 / 60.0 + 3 / 3600.0},
    };
    for (const auto& c : cases) {
        double v = kUnset;
        EXPECT_EQ(ParseSexagesimal(c.text, v), c.ok) << c.text;
        EXPECT_NEAR(v, c.value, 1e-12) << c.text;
    }
    double v = 0;
    ASSERT_TRUE(ParseSexagesimal("-0 30", v));
    EXPECT_LT(v, -0.5 + 1e-15);
}

// Right ascension comes out in degrees: "12 30 00" is 12.5 hours, times 15 is 187.5, while
// "187.5°" is taken as degrees already. Without a sign between the halves, four numbers split two
// and two, and six split three and three. A minus on the right ascension has no effect. With
// checkRange, "+90 30 00" is accepted and held to 90, but "+91" fails.
TEST(ParseRADecText, Table)
{
    const struct
    {
        const char* text;
        bool checkRange;
        bool ok;
        double ra;
        double dec;
    } cases[] = {
        {"12 30 00 +45 00 00", false, true, 187.5, 45},
        {"12 30 -45 30", false, true, 187.5, -45.5},
        {"187.5° +45", false, true, 187.5, 45},
        {"187.5°+45", false, true, 187.5, 45},
        {"M31", false, false, 0, 0},
        {"xM31 4", false, false, 0, 0},
        {"12 30 45 30", false, true, 187.5, 45.5},
        {"12 30 00 45 30 36", false, true, 187.5, 45.51},
        {"12 30 00 -45 30 36", false, true, 187.5, -45.51},
        {"12", false, false, 0, 0},
        {"1 2 3", false, false, 0, 0},
        {"-12 30 00 +45", false, true, 187.5, 45},
        {"12 30 -0 30", false, true, 187.5, -0.5},
        {"12h30m -45°30'", false, true, 187.5, -45.5},
        {"12 30 +", false, false, 187.5, 0},
        {"12 00 00 +90 30 00", true, true, 180, 90},
        {"12 00 00 -90 30 00", true, true, 180, -90},
        {"12 00 00 +91", true, false, 180, 90},
        {"12 00 -91", true, false, 180, -90},
        {"25 00 00 +10", true, false, 375, 10},
        {"12 00 00 +95", false, true, 180, 95},
    };
    // Outputs are compared for failing rows too: "12 30 +" returns false but still delivers 187.5,
    // and "25 00 00 +10" leaves 375 unclamped.
    for (const auto& c : cases) {
        double ra = kUnset;
        double dec = kUnset;
        EXPECT_EQ(ParseRADecText(c.text, ra, dec, c.checkRange), c.ok) << c.text;
        EXPECT_NEAR(ra, c.ra, 1e-9) << c.text;
        EXPECT_NEAR(dec, c.dec, 1e-9) << c.text;
    }
}

// Slash dates put the day first, dash dates the year. A time after the T wins over the time
// argument. A missing or incomplete time argument means noon, which is why "2024-01-05" with
// "03:04" gives a whole number, 2460315.0. Without a usable date the result is false and the date
// is 2000-01-01, noon being 2451545.0; a valid time still applies, and 03:04:05 gives 2451544.5 +
// 11045/86400 = 2451544.627836.
TEST(ParseDateTimeToJulian, Table)
{
    const struct
    {
        const char* date;
        const char* time;
        bool ok;
        double jd;
    } cases[] = {
        {"2024-01-05T03:04:05", "", true, 2460314.627836},
        {"2024-01-05T03:04:05", "22:00:00", true, 2460314.627836},
        {"2024-01-05", "03:04:05", true, 2460314.627836},
        {"05/01/98", "12:00:00", true, 2450819.0},
        {"05/01/24", "", true, 2460315.0},
        {"1/1/25", "0:0:0", true, 2424151.5},
        // Dots are decimal points to the number reader: "05.01.24" is one
        // malformed number, so the default date stays.
        {"05.01.24", "", false, 2451545.0},
        {"2024-01-05", "03:04", true, 2460315.0},
        {"T2024-01-05", "", true, 2460315.0},
        {"2024-01-05T03:04", "", false, 2451545.0},
        {"", "", false, 2451545.0},
        {"", "03:04:05", false, 2451544.627836},
        {"1/1", "", false, 2451545.0},
    };
    for (const auto& c : cases) {
        double jd = 0;
        EXPECT_EQ(ParseDateTimeToJulian(c.date, c.time, jd), c.ok) << c.date << " " << c.time;
        EXPECT_NEAR(jd, c.jd, 1e-6) << c.date << " " << c.time;
    }
}

TEST(ParseDateTimeToJulian, CenturyOfYears)
{
    // Two-digit years 25..99 are 1925..1999 and 0..24 are 2000..2024;
    // four-digit years from 1101 on come back unchanged, 1100 becomes 3000.
    double a = 0;
    double b = 0;
    // The dash form serves as the reference for the year that the slash form should arrive at.
    ASSERT_TRUE(ParseDateTimeToJulian("1/1/1101", "0:0:0", a));
    ASSERT_TRUE(ParseDateTimeToJulian("1101-01-01", "0:0:0", b));
    EXPECT_DOUBLE_EQ(a, b);
    ASSERT_TRUE(ParseDateTimeToJulian("1/1/1100", "0:0:0", a));
    ASSERT_TRUE(ParseDateTimeToJulian("3000-01-01", "0:0:0", b));
    EXPECT_DOUBLE_EQ(a, b);
    ASSERT_TRUE(ParseDateTimeToJulian("1/1/99", "0:0:0", a));
    ASSERT_TRUE(ParseDateTimeToJulian("1999-01-01", "0:0:0", b));
    EXPECT_DOUBLE_EQ(a, b);
    ASSERT_TRUE(ParseDateTimeToJulian("1/1/0", "0:0:0", a));
    // Midnight at the start of 2000-01-01, half a day before 2451545.0.
    EXPECT_DOUBLE_EQ(a, 2451544.5);
}
