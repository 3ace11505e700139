/*
 * Pins down what the script compiler produces: the instruction listing, the slots of the variable
 * heap, and the error text with its line. Listings are compared whole, so a changed opcode, slot
 * name or jump target fails the test. Jump operands are instruction numbers in the same listing.
 * Some tests also run the script, to see errors that carry a line at run time.
 */
#include "ScriptHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test {
namespace {

using TLines = std::vector<std::string>;

// A fresh runner for each source keeps slots and loop numbers of one script out of the next
// listing. The check is EXPECT because ASSERT cannot be used in a function that returns a value.
TLines Compiled(const char* source)
{
    TScriptRunner runner;
    EXPECT_TRUE(runner.Script.Compile(source, nullptr)) << runner.Script.GetErrorText();
    return Listing(runner.Script);
}

TEST(ScriptCompiler, ForEvaluatesLimitAndStepOnceAndStartsOneStepEarly)
{
    // Limit and step go into .TO.1 and .STEP.1 once, then i is set to 1 - 2 = -1. FORSTEP adds the
    // step before it tests, so i becomes 1, then 3, and at 5 it passes the limit and JUMPFALSE
    // leaves for 17. The closing JUMP goes back to 10, behind the setup, so limit and step are not
    // evaluated again.
    EXPECT_EQ(Compiled("for i = 1 to 3 step 2\nprint i\nnext"),
              (TLines{"0 PUSHVAR .LN. 1", "1 STORE i", "2 PUSHVAR .LN. 3", "3 STORE .TO.1",
                      "4 PUSHVAR .LN. 2", "5 STORE .STEP.1", "6 PUSHVAR i", "7 PUSHVAR .STEP.1", "8 SUBTRACT",
                      "9 STORE i", "10 PUSHVAR .TO.1", "11 PUSHVAR .STEP.1", "12 FORSTEP i",
                      "13 JUMPFALSE 17", "14 PUSHVAR i", "15 PRINT 1", "16 JUMP 10", "17 END"}));
    // Without STEP the step is the constant 1.
    const TLines plain = Compiled("for i = 1 to 3\nnext i");
    EXPECT_EQ(plain.at(4), "4 PUSHCONST 1");
}

TEST(ScriptCompiler, IfElseBlockAndSingleLineGiveTheSameJumps)
{
    const TLines expected{
        "0 PUSHVAR x", "1 PUSHVAR .LN. 1", "2 EQ",      "3 JUMPFALSE 7", "4 PUSHVAR .LN. 1", "5 PRINT 1",
        "6 JUMP 9",    "7 PUSHVAR .LN. 2", "8 PRINT 1", "9 END"};
    EXPECT_EQ(Compiled("if x = 1 then\nprint 1\nelse\nprint 2\nendif"), expected);
    EXPECT_EQ(Compiled("if x = 1 then\nprint 1\nelse\nprint 2\nend if"), expected);
    EXPECT_EQ(Compiled("if x = 1 then print 1 else print 2"), expected);
}

TEST(ScriptCompiler, WhileWithBreakInsideAnIfLeavesTheLoop)
{
    // The break becomes JUMP 14, the same exit that the loop's own JUMPFALSE takes. When x is not
    // 2, JUMPFALSE 9 steps over it.
    EXPECT_EQ(Compiled("while x < 3\nif x = 2 then break\nx = x + 1\nendwhile"),
              (TLines{"0 PUSHVAR x", "1 PUSHVAR .LN. 3", "2 LT", "3 JUMPFALSE 14", "4 PUSHVAR x",
                      "5 PUSHVAR .LN. 2", "6 EQ", "7 JUMPFALSE 9", "8 JUMP 14", "9 PUSHVAR x",
                      "10 PUSHVAR .LN. 1", "11 ADD", "12 STORE x", "13 JUMP 0", "14 END"}));
}

TEST(ScriptCompiler, FunctionCallPushesTheMarkerArgumentsAndTakesResultSlot1)
{
    // JUMP 8 carries the main program past the body, which is entered only through GOSUB 1.
    // PUSHVAR f lies on the stack below the two arguments as the marker. The result does not come
    // back on the stack: RETURN leaves it in .USERFUNCRET.1, which the caller pushes after the
    // call.
    EXPECT_EQ(Compiled("function f(a, b)\nreturn a * b\nendfunction\nprint f(2, 3)"),
              (TLines{"0 JUMP 8", "1 ENTERSUB f", "2 PUSHVAR a@f", "3 PUSHVAR b@f", "4 MUL",
                      "5 STORE .USERFUNCRET.1", "6 RETURN", "7 RETURN", "8 PUSHVAR f", "9 PUSHVAR .LN. 2",
                      "10 PUSHVAR .LN. 3", "11 GOSUB 1", "12 POP", "13 PUSHVAR .USERFUNCRET.1", "14 PRINT 1",
                      "15 END"}));
}

TEST(ScriptCompiler, TwoNameAssignmentStoresResultSlot2InTheSecondName)
{
    // The first result is stored straight from the stack after the call; only the second is
    // fetched from its slot.
    EXPECT_EQ(Compiled("s, d = _sumanddiff(5, 3)"),
              (TLines{"0 PUSHVAR _sumanddiff", "1 PUSHVAR .LN. 5", "2 PUSHVAR .LN. 3", "3 CALLNATIVE",
                      "4 STORE s", "5 PUSHVAR .USERFUNCRET.2", "6 STORE d", "7 END"}));
}

TEST(ScriptCompiler, InputWithPromptMarksThePromptSlotByItsComplement)
{
    // The complement of a slot number is negative, so INPUT can tell a prompt from a variable to
    // fill without a second opcode.
    EXPECT_EQ(Compiled("input \"Name\", n$\ninput x"),
              (TLines{"0 INPUT ~.LS. Name", "1 INPUT n$", "2 INPUT x", "3 END"}));
}

TEST(ScriptCompiler, ASubroutinesSlotFollowsItsParametersAndLocalsStayInside)
{
    TScriptRunner runner;
    ASSERT_TRUE(
        runner.Script.Compile("x = 1\nsub f(a, b)\nfor i = 1 to 2\nnext\ndim t(2)\ny = a\nendsub", nullptr));
    const TVariableHeap& heap = runner.Script.Heap;
    // The subroutine's slot holds its parameter count, 2, and the parameters sit directly below it
    // in order, a at f - 2 and b at f - 1. The FOR counter and the DIM array become locals with
    // @f, but y, merely assigned, is a global. IndexOf gives 0 for a name that is not there.
    const int32_t f = heap.IndexOf(u"f");
    EXPECT_EQ(heap.Items[static_cast<size_t>(f)].Tag, vtSubroutine);
    EXPECT_EQ(heap.Items[static_cast<size_t>(f)].Value, 2);
    EXPECT_EQ(heap.Name(f - 1), u"b@f");
    EXPECT_EQ(heap.Name(f - 2), u"a@f");
    EXPECT_NE(heap.IndexOf(u"i@f"), 0);
    EXPECT_NE(heap.IndexOf(u"t@f"), 0);
    EXPECT_EQ(heap.IndexOf(u"y@f"), 0);
    EXPECT_NE(heap.IndexOf(u"y"), 0);
}

TEST(ScriptCompiler, ANameUsedBeforeItsSubIsTheSubroutine)
{
    TScriptRunner runner;
    EXPECT_EQ(runner.Run("x = 1\nCount = 5\nsub count\nprint \"in\"\nendsub\ncount"), "");
    EXPECT_EQ(runner.Error, "Syntax error:  - Line 2");
    EXPECT_EQ(runner.Script.Heap.Name(runner.Script.Heap.IndexOf(u"count")), u"count");
    EXPECT_NE(runner.Script.Heap.IndexOf(u".DELETED."), 0);
}

struct TCompileError
{
    const char* Source;
    const char* Error;
};

TEST(ScriptCompiler, ErrorsNameTheirLine)
{
    const TCompileError cases[] = {
        {"x = 1 y = 2", "Syntax error: y - Line 1"},
        {"x = 1\n\nprint 1 +", "Value expected:  - Line 3"},
        {"x = 1: end: y = 2 z", "Syntax error: z - Line 1"},
        {"x = 1 ^ 2 ^ 3", "Syntax error:  - Line 1"},
        {"x = 1 < 2 < 3", "Syntax error:  - Line 1"},
        {"test.quick = 5", "Syntax error:  - Line 1"},
        {"test.quick 5", "Syntax error: 5 - Line 1"},
        {"else", "ELSE without IF - Line 1"},
        {"endif", "ENDIF without IF - Line 1"},
        {"while 1\nnext", "NEXT without FOR - Line 2"},
        {"endwhile", "ENDWHILE without WHILE - Line 1"},
        {"x = 1\nbreak", "BREAK/EXIT without a loop - Line 2"},
        {"continue", "CONTINUE without a loop - Line 1"},
        {"endsub", "End of subroutine without subroutine - Line 1"},
        {"sub f\nx = 1", "Subroutine not closed - Line 3"},
        {"if 1 then\nx = 1", "Loop or If-Then not closed - Line 3"},
        {"while 1\nsub f\nendsub\nendwhile", "Subroutine inside block - Line 2"},
        {"sub f\nsub g\nendsub\nendsub", "Subroutine inside subroutine - Line 2"},
        {"print ,1", "Print syntax - Line 1"},
        {"print 1,,2", "Print syntax - Line 1"},
        {"input", "INPUT syntax - Line 1"},
        {"input \"x\"", "INPUT syntax - Line 1"},
        {"input \"x\", 5", "INPUT syntax - Line 1"},
        {"x(1), y = 2", "Tuple does not support arrays - Line 1"},
        {"x, y", "Unknown function: y - Line 1"},
        {"image.foo(1)", "Unknown function: image.foo - Line 1"},
        {"dim", "Variable expected after DIM - Line 1"},
        {"dim x", "\" ( \" expected - Line 1"},
        {"x = (1", "\" ) \" expected - Line 1"},
        {"x = {1", "\" } \" expected - Line 1"},
        {"x = \"ab\"[1", "\" ] \" expected - Line 1"},
        {"x = \"ab\"{1", "\" } \" expected - Line 1"},
        {"for i 1", "\" = \" expected - Line 1"},
        {"for", "Variable expected after FOR - Line 1"},
        {"for i = 1 3", "TO expected after FOR - Line 1"},
        {"goto", "GOTO/GOSUB: Label expected - Line 1"},
        {"goto nowhere", "Unknown label: nowhere - Line 1"},
        {"if 1 print 1", "THEN expected after IF - Line 1"},
        {"print \"abc", "String not closed - Line 1"},
        {"print )", "Value expected:  - Line 1"},
        {"dim a(3)\nx = a(1", "Function or Array syntax error - Line 2"},
        {"sub f\nf\nendsub", "Recursive subroutine: f - Line 2"},
        {"sub f\nx = F(1)\nendsub", "Recursive subroutine: F - Line 2"},
        {"sub 5\nendsub", "Invalid name for subroutine - Line 1"},
        {"sub f(a b)\nendsub", "Subroutine parameters syntax error - Line 1"},
        {"10 x = 1\n10 y = 2", "Duplicated label: 10 - Line 2"},
        {"sub f\nendsub\nsub F\nendsub", "Duplicated subroutine: @F - Line 3"},
        {"x = 1 ' fine\ny = 2 ?", "Syntax error: ? - Line 2"},
        {"x = 1e", "Value expected:  - Line 1"},
        {"y = 1\n1e", "Syntax error: 1e - Line 2"},
    };
    for (const TCompileError& c : cases) {
        TScriptRunner runner;
        EXPECT_FALSE(runner.Script.Compile(c.Source, nullptr)) << c.Source;
        EXPECT_EQ(runner.Script.GetErrorText(), c.Error) << c.Source;
        EXPECT_EQ(runner.Script.GetState(), ssStopped);
    }
}

TEST(ScriptCompiler, LimitsOfBlocksLabelsAndNesting)
{
    TScriptRunner runner;
    std::string nested;
    for (int i = 0; i < 21; ++i)
        nested += "while 1\n";
    EXPECT_FALSE(runner.Script.Compile(nested, nullptr));
    EXPECT_EQ(runner.Script.GetErrorText(), "Too many nested blocks - Line 21");
    EXPECT_EQ(runner.Script.GetErrorLine(), 21);

    std::string labels;
    for (int i = 1; i <= 1001; ++i)
        labels += "l" + std::to_string(i) + ":\n";
    EXPECT_FALSE(runner.Script.Compile(labels, nullptr));
    EXPECT_EQ(runner.Script.GetErrorText(), "Too many labels - Line 1001");

    // Nesting is refused before the compiler's recursion runs deep.
    for (const char* opener : {"(", "-", "not ", "{"}) {
        // Each opener nests by another kind of expression. Without a limit, 100000 levels could
        // exhaust the stack and end the whole test program instead of failing one check.
        std::string deep = "x = ";
        for (int i = 0; i < 100000; ++i)
            deep += opener;
        EXPECT_FALSE(runner.Script.Compile(deep + "1", nullptr)) << opener;
        EXPECT_EQ(runner.Script.GetErrorText(), "Expression too complex - Line 1") << opener;
    }
    // The limit must leave room for real scripts: 150 nested parentheses still compile.
    std::string fine = "x = ";
    for (int i = 0; i < 150; ++i)
        fine += "(";
    EXPECT_TRUE(runner.Script.Compile(fine + "1" + std::string(150, ')'), nullptr));
}

TEST(ScriptCompiler, LinesPastSixteenBitsAreReportedAsTheyAre)
{
    TScriptRunner runner;
    const std::string lead(69999, '\n');
    EXPECT_FALSE(runner.Script.Compile(lead + "print )", nullptr));
    EXPECT_EQ(runner.Script.GetErrorText(), "Value expected:  - Line 70000");
    EXPECT_EQ(runner.Run(lead + "print 1\nprint q"), "1");
    EXPECT_EQ(runner.Error, "Undefined variable: q - Line 70001");
}

TEST(ScriptCompiler, ASuccessfulCompilationStartsTheMachineWithoutErrorLine)
{
    TScriptRunner runner;
    // The failed compilation comes first so that there is an error for the next one to clear.
    // Lines count from 1, so -1 can stand for no error line.
    EXPECT_FALSE(runner.Script.Compile("print )", nullptr));
    EXPECT_EQ(runner.Script.GetErrorLine(), 1);
    EXPECT_TRUE(runner.Script.Compile("print 1", nullptr));
    EXPECT_EQ(runner.Script.GetErrorLine(), -1);
    EXPECT_EQ(runner.Script.GetErrorText(), "");
    EXPECT_EQ(runner.Script.GetState(), ssRunning);
    runner.Script.ErrorLine = 3;
    runner.Script.ClearErrorLine();
    EXPECT_EQ(runner.Script.GetErrorLine(), -1);
}

} // namespace
} // namespace ov::test
