/*
 * Checks that ScriptStringExpression turns a text into script source that evaluates back to the
 * same text. Two tests compare the generated source itself; the third sends awkward texts through
 * a real engine and reads the variable back from the heap. The expression may call Chr, so the
 * runner registers the built-ins before it runs anything.
 */
#include "ScriptHarness.h"

#include "devicewindows/ScriptLiteral.h"
#include "script/BuiltinRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test::script_literal_test {

// A runner with the program's own built-in functions (Chr among them).
class TLiteralRunner : public TScriptRunner
{
public:
    TLiteralRunner() { SetScriptBuiltins(nullptr); }

    // The value the script gives Text's expression, read back from the heap.
    std::string RoundTrip(const std::string& text)
    {
        // The second assignment sits on its own line as a probe: a text that closed its literal
        // early would disturb it or add code before it.
        Run("v = " + ScriptStringExpression(text) + "\nafter = 1");
        bool found = false;
        const std::string value = Script.GetVariableText("v", found);
        EXPECT_TRUE(found) << Error;
        // The statement after the expression still ran: nothing leaked out
        // of the string into the code.
        EXPECT_EQ(Script.GetVariableText("after", found), "1.000000");
        return value;
    }
};

TEST(ScriptLiteral, PlainTextStaysOneLiteral)
{
    EXPECT_EQ(ScriptStringExpression(""), "\"\"");
    EXPECT_EQ(ScriptStringExpression("M 31"), "\"M 31\"");
    EXPECT_EQ(ScriptStringExpression("it's : print 1"), "\"it's : print 1\"");
    EXPECT_EQ(ScriptStringExpression("Étoile"), "\"Étoile\"");
}

TEST(ScriptLiteral, CharactersALiteralCannotHoldAreJoinedAsChr)
{
    EXPECT_EQ(ScriptStringExpression("a\"b"), "\"a\" + Chr(34) + \"b\"");
    EXPECT_EQ(ScriptStringExpression("\""), "Chr(34)");
    // Quotes at the edges leave no empty "" pieces in the sum.
    EXPECT_EQ(ScriptStringExpression("\"x\""), "Chr(34) + \"x\" + Chr(34)");
    EXPECT_EQ(ScriptStringExpression("a\r\nb"), "\"a\" + Chr(13) + Chr(10) + \"b\"");
    // The explicit length of 3 keeps the part after the NUL; from the bare pointer the string
    // would be just "a".
    EXPECT_EQ(ScriptStringExpression(std::string("a\0b", 3)), "\"a\" + Chr(0) + \"b\"");
}

TEST(ScriptLiteral, EveryTextComesBackWholeThroughTheScriptEngine)
{
    const std::string texts[] = {"",
                                 "M 31",
                                 "\"",
                                 "NGC \"7000\"",
                                 "a\"\"b",
                                 "line 1\nline 2",
                                 "cr\r\nlf\n\r",
                                 "\" : Script.Stop : x = \"",
                                 "\"\n print \"injected",
                                 "tail '",
                                 "Étoile \"polaire\"",
                                 std::string("nul\0inside", 10)};
    for (const std::string& text : texts) {
        // A new runner for each text, so v cannot still hold the previous value.
        TLiteralRunner runner;
        EXPECT_EQ(runner.RoundTrip(text), text) << ScriptStringExpression(text);
        EXPECT_EQ(runner.Error, "") << ScriptStringExpression(text);
        EXPECT_TRUE(runner.Output.Lines.empty()) << ScriptStringExpression(text);
    }
}

} // namespace ov::test::script_literal_test
