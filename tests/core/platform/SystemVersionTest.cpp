/*
 * Checks which locale settings count as Italian. The three variables are passed as arguments, so
 * the environment stays untouched.
 */
#include "platform/SystemVersion.h"

#include <gtest/gtest.h>

namespace ov::platform {
namespace {

TEST(SystemVersion, ItalianFromTheFirstLocaleVariableThatIsSet)
{
    struct Case
    {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        bool italian;
    };
    // The first value that is neither null nor empty decides alone. With "C", null and
    // "it_IT.UTF-8" the answer is false, because "C" settles it before the Italian value is looked
    // at.
    const Case cases[] = {
        {nullptr, nullptr, "it_IT.UTF-8", true},
        {nullptr, nullptr, "it_IT", true},
        {nullptr, nullptr, "it_IT@euro", true},
        {nullptr, nullptr, "it_CH.UTF-8", false}, // Italian of Switzerland
        {nullptr, nullptr, "it", false},
        {nullptr, nullptr, "en_US.UTF-8", false},
        {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "it_IT.UTF-8", false},          // LC_ALL wins
        {"it_IT.UTF-8", nullptr, "en_US.UTF-8", true}, //
        {"", "it_IT.UTF-8", "en_US.UTF-8", true},      // empty means unset
        {nullptr, "de_DE.UTF-8", "it_IT.UTF-8", false},
        {"", "", "it_IT.UTF-8", true},
    };
    // Streaming a null char pointer is not allowed, so an unset variable is printed as a dash.
    for (const Case& c : cases)
        EXPECT_EQ(IsItalianLocale(c.lcAll, c.lcMessages, c.lang), c.italian)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
}

} // namespace
} // namespace ov::platform
