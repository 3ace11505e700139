/*
 * Tests the conversions between option values and the texts typed or shown for them: signed
 * decimals, file patterns and web colours. Most tests run a table of cases and print the failing
 * input. Numbers and colours are checked in both directions.
 */
#include "ui/OptionsTexts.h"
#include "base/NumberTexts.h"
#include "base/TextParsers.h"

#include <gtest/gtest.h>

#include <string>

namespace ov {
namespace {

TEST(FormatSignedFloatTest, SignOnlyBeforePositiveValues)
{
    // The 3.25 case rounds its half away from zero to +3.3. A tiny negative that rounds to zero
    // loses its minus sign, and without decimals a leading space appears.
    const struct
    {
        double value;
        int32_t decimals;
        const char* text;
    } cases[] = {
        {45.0, 5, "+45.00000"}, {-10.0, 5, "-10.00000"}, {0.0, 5, "0.00000"}, {1.5, 5, "+1.50000"},
        {1.5, 0, " +2"},        {-0.0000001, 2, "0.00"}, {3.25, 1, "+3.3"},   {-151.25, 5, "-151.25000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSignedFloat(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST(FormatSignedFloatTest, ReadsBackThroughTheSexagesimalParser)
{
    for (const double value : {45.0, -33.875, 0.0, 151.20833, -0.5}) {
        double read = 99.0;
        ASSERT_TRUE(ParseSexagesimal(FormatSignedFloat(value, 5), read)) << value;
        // Five decimals can be off by half a unit of the last one, which is 5e-6.
        EXPECT_NEAR(read, value, 5e-6);
    }
    double read = 0.0;
    // 33 + 52/60 + 30/3600 = 33.875, with the sign applied to the whole.
    ASSERT_TRUE(ParseSexagesimal("-33 52 30", read));
    EXPECT_EQ(FormatSignedFloat(read, 5), "-33.87500");
}

TEST(NormalizeExtensionTextTest, PatternsTheRawLoaderCanMatch)
{
    // Fewer than two characters give the catch-all pattern, while a text that already has a name
    // part or several patterns passes unchanged.
    const struct
    {
        const char* typed;
        const char* pattern;
    } cases[] = {
        {"", "*.*"},       {"r", "*.*"},       {"raw", "*.raw"},
        {".raw", "*.raw"}, {"*.raw", "*.raw"}, {"*", "*.*"},
        {"*.*", "*.*"},    {"a.b", "a.b"},     {"*.cr2;*.nef", "*.cr2;*.nef"},
        {"..", ".."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeExtensionText(c.typed), c.pattern) << '"' << c.typed << '"';
}

TEST(OptionsColourTextTest, WebOrderTextAndFallbacks)
{
    EXPECT_EQ(IntToHexColor(0x309830), "#309830");
    // The first colour has equal red and blue, so only this one shows the byte order and the zero
    // padding.
    EXPECT_EQ(IntToHexColor(0x0000FF), "#0000FF");
    const struct
    {
        const char* text;
        int32_t fallback;
        int32_t value;
    } cases[] = {
        {"#309830", 0, 0x309830},        {"  #68ba68 ", 0, 0x68BA68}, {"#FF0000", 0, 0xFF0000},
        {"garbage", 0x309830, 0x309830}, {"", 0x68BA68, 0x68BA68},    {"#", 0x309830, 0x309830},
        {"#12G456", 0x68BA68, 0x68BA68},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexColorToInt(c.text, c.fallback), c.value) << '"' << c.text << '"';
}

} // namespace
} // namespace ov
