#include "platform/FileMask.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::platform {
namespace {

struct MaskCase
{
    const char* mask;
    const char* name;
    bool match;
};

TEST(FileMask, WindowsWildcardRules)
{
    const MaskCase cases[] = {
        // "*.*" and "*": every name
        {"*.*", "m42.fit", true},
        {"*.*", "noext", true},
        {"*.*", ".hidden", true},
        {"*.*", "a.b.c", true},
        {"*", "a.b.c", true},
        {"*", "noext", true},
        // an extension, without regard to case
        {"*.fit", "m42.fit", true},
        {"*.fit", "M42.FIT", true},
        {"*.FIT", "m42.Fit", true},
        {"*.fit", "m42.fits", false},
        {"*.fit", "m42.fit.bak", false},
        {"*.fit", "a.b.fit", true},
        {"*.fit", ".fit", true},
        {"*.fit", "fit", false},
        // "?" is one character, not a dot, and nothing at a dot or the end
        {"img?.*", "img1.fit", true},
        {"img?.*", "IMG7.FITS", true},
        {"img?.*", "img.fit", true},
        {"img?.*", "img1", true},
        {"img?.*", "img12.fit", false},
        {"a?b", "a.b", false},
        {"a?b", "axb", true},
        {"ab?c", "abc", false},
        {"???.fit", "ab.fit", true},
        {"???.fit", "abcd.fit", false},
        // "name.*" also matches the bare name; "*." only names without a dot
        {"dark.*", "dark", true},
        {"dark.*", "dark.fit", true},
        {"dark.*", "darks.fit", false},
        {"*.", "noext", true},
        {"*.", "m42.fit", false},
        // a "*" not followed by a dot runs over dots
        {"m42*", "m42_001.fit", true},
        {"*001*", "m42_001.fit", true},
        {"*_0?1.fit", "m42_001.fit", true},
        {"*x*y", "axbxcy", true},
        {"*x*y", "axbxcyz", false},
        // plain names and the empty mask
        {"m42.fit", "M42.fit", true},
        {"m42.fit", "m43.fit", false},
        {"", "a", false},
        // "?" takes one whole character of a UTF-8 name
        {"citt?.fit", "citt\xC3\xA0.fit", true},
        {"citt\xC3\xA0.fit", "citt\xC3\xA0.fit", true},
        {"citt\xC3\xA0.fit", "citta.fit", false},
        {"?.fit", "\xE9.fit", true}, // a malformed byte is one character too
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match)
            << "mask \"" << c.mask << "\" name \"" << c.name << "\"";
}

TEST(FileMask, ManyStarsOnALongNameStayFast)
{
    // A backtracking matcher takes exponential time on this; the table does not.
    const std::string name(2000, 'a');
    EXPECT_FALSE(MatchesFileMask(name, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(MatchesFileMask(name, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a"));
}

} // namespace
} // namespace ov::platform
