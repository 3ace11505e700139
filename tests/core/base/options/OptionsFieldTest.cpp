/*
 * Checks how single option values turn into text and back, kind by kind. Parsing reports success
 * through its result and writes the variable only then, so a failed read leaves the old value
 * standing. The tests therefore start from a marker value and check it after a refusal. Numbers
 * must fill the whole text, names ignore case, and plain texts are taken over unchanged.
 */
#include "base/options/OptionsField.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ov {
namespace {

TEST(OptionsField, ValueTextsOfEveryKind)
{
    EXPECT_EQ(OptionValueText(int32_t{10}), "10");
    EXPECT_EQ(OptionValueText(int32_t{-5}), "-5");
    EXPECT_EQ(OptionValueText(std::numeric_limits<int32_t>::min()), "-2147483648");
    // The written forms of doubles: shortest, at most 15 digits, "E" outside the fixed range.
    EXPECT_EQ(OptionValueText(0.8), "0.8");
    EXPECT_EQ(OptionValueText(65535.0), "65535");
    // Large whole numbers are still written out in full here; at 1e15, tested below, the exponent
    // form takes over, without a plus sign or padding zeros.
    EXPECT_EQ(OptionValueText(1e9), "1000000000");
    // The sum is stored as slightly more than 0.3; limiting the text to 15 digits hides the
    // difference.
    EXPECT_EQ(OptionValueText(0.1 + 0.2), "0.3");
    EXPECT_EQ(OptionValueText(1e15), "1E15");
    EXPECT_EQ(OptionValueText(-0.000001), "-1E-6");
    EXPECT_EQ(OptionValueText(true), "True");
    EXPECT_EQ(OptionValueText(false), "False");
    EXPECT_EQ(OptionValueText(TOutsideMode::omBackground), "omBackground");
    EXPECT_EQ(OptionValueText(TMinorPlanetName::mpnCodeName), "mpnCodeName");
    EXPECT_EQ(OptionValueText(std::string("a=b")), "a=b");
}

TEST(OptionsField, IntegersReadOnlyAsWholeDecimalNumbers)
{
    struct Case
    {
        const char* text;
        bool read;
        int32_t value;
    };
    // Covers both ends of the 32 bit range and the first value above it. The lowest value is
    // written as a subtraction because 2147483648 itself does not fit an int literal.
    const Case cases[] = {
        {"10", true, 10},
        {"-5", true, -5},
        {"0", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"", false, 0},
        {"12abc", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"1.0", false, 0},
        {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        // The marker 77 occurs in no case, so it shows whether a refused text touched the
        // variable.
        int32_t value = 77;
        EXPECT_EQ(ParseOptionValue(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.read ? c.value : 77) << c.text;
    }
}

TEST(OptionsField, DoublesReadWithPointAndExponentOnly)
{
    struct Case
    {
        const char* text;
        bool read;
        double value;
    };
    // A decimal comma makes the whole text unreadable instead of yielding 1, and an exponent too
    // large for a double is refused rather than read as infinity.
    const Case cases[] = {
        {"1.5E1", true, 15.0},    {"1.5e1", true, 15.0}, {"0.8", true, 0.8},  {"-2.25", true, -2.25},
        {"65535", true, 65535.0}, {"1E-7", true, 1e-7},  {"1,5", false, 0.0}, {"", false, 0.0},
        {"1.5x", false, 0.0},     {"1e999", false, 0.0}, {" 1", false, 0.0},
    };
    for (const Case& c : cases) {
        double value = 7.0;
        EXPECT_EQ(ParseOptionValue(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.read ? c.value : 7.0) << c.text;
    }
}

TEST(OptionsField, DoublesIgnoreAGermanLocale)
{
    // This locale uses a decimal comma, which locale-aware C functions such as strtod and printf
    // would follow.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << "run scripts/setup to generate de_DE.UTF-8";
    double value = 0;
    const bool read = ParseOptionValue("0.5", value);
    const bool readComma = ParseOptionValue("1,5", value);
    const std::string text = OptionValueText(1234.5);
    // The locale applies to the whole process, so it is put back before the expectations run; the
    // results were collected in variables for that reason.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_TRUE(read);
    EXPECT_FALSE(readComma);
    // The refused "1,5" was parsed into the same variable after "0.5", so this also shows that it
    // left the value alone.
    EXPECT_EQ(value, 0.5);
    EXPECT_EQ(text, "1234.5");
}

TEST(OptionsField, NamesReadWithoutRegardToCase)
{
    bool flag = true;
    EXPECT_FALSE(ParseOptionValue("Yes", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(ParseOptionValue("FALSE", flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(ParseOptionValue("true", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(ParseOptionValue("1", flag));
    EXPECT_FALSE(ParseOptionValue("", flag));
    EXPECT_FALSE(ParseOptionValue("True ", flag));

    // Enumerations are read by the names of their values, not by number, and an unknown name keeps
    // the value set before.
    TMinorPlanetName name = TMinorPlanetName::mpnCode;
    EXPECT_TRUE(ParseOptionValue("MPNCODENAME", name));
    EXPECT_EQ(name, TMinorPlanetName::mpnCodeName);
    EXPECT_FALSE(ParseOptionValue("mpnNumber", name));
    EXPECT_FALSE(ParseOptionValue("2", name));
    EXPECT_EQ(name, TMinorPlanetName::mpnCodeName);

    TOutsideMode mode = TOutsideMode::omConstant;
    EXPECT_TRUE(ParseOptionValue("ombackground", mode));
    EXPECT_EQ(mode, TOutsideMode::omBackground);
}

TEST(OptionsField, TextsReadUnchangedEmptyIncluded)
{
    std::string text = "old";
    // Blanks, brackets and the equals sign are part of the text; nothing is trimmed.
    EXPECT_TRUE(ParseOptionValue(" a=b [c] ", text));
    EXPECT_EQ(text, " a=b [c] ");
    EXPECT_TRUE(ParseOptionValue("", text));
    EXPECT_EQ(text, "");
}

} // namespace
} // namespace ov
