#include "ScriptHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test {
namespace {

// Whole programs with their exact output and error.
TEST(ScriptGolden, ProgramsGiveTheirExactOutputAndError)
{
    ExpectRuns({
        // Unary minus binds tighter than "^".
        {"print -2^2", "4", ""},
        {"print 2^-1; 2^10; (-2)^3; 0^0; 0^3", "0.5 1024 -8 1 0", ""},
        {"print 7 mod -3; -7 mod 3; 5 mod 0", "1 -1 5", ""},
        {"print 7.5 mod 2; 1e30 mod 7", "1.5 1E030", ""},
        // A comma pads to the next multiple of 17 characters: 2 stands in column 18.
        {"print 1,2", "1                2", ""},
        // Always at least one blank: a full zone gets a whole new one.
        {"print \"12345678901234567\",2", "12345678901234567                 2", ""},
        {"print 1;2; \"x\"", "1 2 x", ""},
        {"print 1;", "1", ""},
        {"print", "", ""},
        {"print 1e20; 0.00001; 1/3; 0.0001; 123456", "1E020 1E-005 0.3333333333 0.0001 123456", ""},
        {"print 1/0; -1/0", "INF -INF", ""},
        {"print 1 + 2 * 3 - 4 / 2; (1 + 2) * 3", "5 9", ""},
        {"print 10 - 2 - 3; 2 * 3 mod 4", "5 2", ""},
        // Booleans: TRUE = 2 holds (both non-zero), but they have no order.
        {"print TRUE = 2; TRUE <> 0; FALSE = 0; TRUE = FALSE", "True True True False", ""},
        {"print TRUE > FALSE", "", "Wrong types for comparison - Line 1"},
        {"print \"a\" = 1", "", "Wrong types for comparison - Line 1"},
        {"print \"B\" < \"a\"; \"a\" < \"B\"; \"abc\" = \"abc\"; \"abc\" <> \"ABC\"", "True False True True",
         ""},
        {"print 1 < 2 and 2 < 3; 1 > 2 or 2 > 3; not 1 = 2; not not true", "True False True True", ""},
        {"print 1 and 2", "", "Boolean value expected - Line 1"},
        {"x = 0/0\nprint x = x; x <> x; x < 1", "False True False", ""},
        // Characters wrap around the text; index 0 gives nothing.
        {"print \"abc\"[4]; \"abc\"[1]; \"abc\"[3]", "a a c", ""},
        {"print \"[\" + \"abc\"[0] + \"]\"", "[]", ""},
        {"x = 1\nprint image.foo(x)", "", "Unknown function image.foo - Line 2"},
        {"x = 1\nprint len(x)", "", "Undefined variable: len - Line 2"},
        {"print \"abc\" - 2; \"abc\" - 3; \"abc\" - 4; \"abc\" - 0", "a  abc abc", ""},
        {"print \"a\" / \"b\"", "a\r\nb", ""},
        {"print \"a\" + 1", "", "Wrong types for addition - Line 1"},
        {"print 1 - \"a\"", "", "Wrong types for subtraction - Line 1"},
        {"print \"a\" * 2", "", "Wrong types for multiplication - Line 1"},
        {"print -\"a\"", "", "Wrong type for negation - Line 1"},
        {"print (-8) ^ 0.5", "", "Invalid floating point operation - Line 1"},
        // LF LF is one line break, CR CR two.
        {"s = \"a\" + test.chr(10) + test.chr(10) + \"b\"\nprint s{1}; s{2}; \"[\" + s{3} + \"]\"", "a b []",
         ""},
        {"s = \"a\" + test.chr(13) + test.chr(13) + \"b\"\nprint s{3}; \"[\" + s{2} + \"]\"", "b []", ""},
        {"s = \"a\" / \"b\"\nprint s{2}; \"[\" + s{0} + \"]\"", "b []", ""},
        {"print 5{1}", "", "Invalid type for {} - Line 1"},
        // Without a separator the second item is taken as one: a printed, b not.
        {"a = 1\nb = 2\nprint a b", "1", ""},
        {"a = 1\nb = 2\nc = 3\nprint a b c", "1 3", ""},
        {"a = 1\nb = 5\nc = 3\nprint a b c", "1                3", ""},
        {"print {1, true, \"x\", {2}, test.none()}", "{ 1 True x {} ? }", ""},
        {"print {}", "", "Value expected:  - Line 1"},
        {"cls\nprint 1\ncls\nprint 2", "2", ""},
        {"print 1\nend\nprint 2", "1", ""},
        {"print &HFF; &HFFFFFFFF; &H80000000; .5; 1#", "255 -1 -2147483648 0.5 1", ""},
        {"print q", "", "Undefined variable: q - Line 1"},
        {"x = 1\nprint x +", "", "Value expected:  - Line 2"},
        {"print 1 2 3 4", "1 3", ""},
    });
}

} // namespace
} // namespace ov::test
