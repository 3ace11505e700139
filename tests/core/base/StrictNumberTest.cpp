/*
 * Checks a text-to-number parser against a table of accepted and rejected texts. Whole decides
 * whether text after the number is an error, and an empty optional stands for rejection.
 */
#include "base/StrictNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace ov {
namespace {

TEST(StrictNumberTest, OneSignFiniteNumbersOnly)
{
    const struct
    {
        const char* Text;
        bool Whole;
        std::optional<double> Value;
    } cases[] = {
        {"  1.5e-3", true, 1.5e-3},
        {"+2", true, 2.0},
        {"-2.25 \t", true, -2.25},
        {"+-1.0e+00", true, {}},
        {"++1", true, {}},
        {"+", true, {}},
        {"", true, {}},
        {" \t ", false, {}},
        {"1e999", true, {}},
        {"nan", true, {}},
        {"inf", false, {}},
        {"1.5 x", true, {}},
        {"1.5 x", false, 1.5},
        {"1,5", true, {}},
        {"-0", true, 0.0},
    };
    for (const auto& c : cases) {
        const std::optional<double> value = StrictNumber(c.Text, c.Whole);
        EXPECT_EQ(value.has_value(), c.Value.has_value()) << '"' << c.Text << '"';
        if (value && c.Value) {
            // Compared by value, so the -0 parsed from "-0" equals the expected 0.0 and its sign
            // is not checked.
            EXPECT_EQ(*value, *c.Value) << '"' << c.Text << '"';
        }
    }
}

} // namespace
} // namespace ov
