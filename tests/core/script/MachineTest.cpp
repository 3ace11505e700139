#include "ScriptHarness.h"

#include "script/TIBasicArray.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test {
namespace {

TEST(ScriptArrays, CopyOnWriteByOwner)
{
    ExpectRuns({
        {"dim a(3)\na(1) = 5\nprint a(1); a", "5 { 5 ? ? }", ""},
        // Writing through another holder copies; the owner writes in place.
        {"dim a(2)\na(1) = 1\nb = a\nb(1) = 9\nprint a(1); b(1)", "1 9", ""},
        {"dim a(2)\na(1) = 1\nb = a\na(1) = 9\nprint b(1)", "9", ""},
        // A parameter copies the array on its first write.
        {"sub f(p)\np(1) = 7\nprint p(1)\nendsub\ndim a(2)\na(1) = 1\nf(a)\nprint a(1)", "7\n1", ""},
        // DIM through another holder copies too, and leaves the owner as it was.
        {"dim a(2)\na(1) = 1\nb = a\ndim b(4)\nprint a; b", "{ 1 ? } { 1 ? ? ? }", ""},
        {"dim a(2)\na(1) = 3\ndim a(4)\nprint a", "{ 3 ? ? ? }", ""},
        // A tuple belongs to no variable: the first write copies it.
        {"t = {1, 2}\nu = t\nt(1) = 5\nprint t; u", "{ 5 2 } { 1 2 }", ""},
        {"x = {{1, 2}, 3}\nx = x(1)\nprint x", "{ 1 2 }", ""},
        {"a = {{1}, \"s\"}\nprint a(1); a(2)", "{ 1 } s", ""},
        {"dim a(1000001)\nprint a", "{ }", ""},
        {"dim a(3)\nprint a(4)", "", "Array index out of bounds: (4) - Line 2"},
        {"dim a(3)\nx = a(0)", "", "Array index out of bounds: (0) - Line 2"},
        {"dim a(3)\na(-5) = 1", "", "Array index out of bounds: (-5) - Line 2"},
        {"x = 1\ndim x(3)", "", "DIM: variable is assigned yet - Line 2"},
        {"dim x(\"a\")", "", "DIM size: numeric parameter expected - Line 1"},
        {"dim a(-1)", "", "Negative array size - Line 1"},
        {"dim a(2)\nprint a(\"x\")", "", "Numeric index required - Line 2"},
        {"dim a(2)\na(\"x\") = 1", "", "Numeric index required - Line 2"},
        {"x = 5\nprint x(1)", "", "Function or Array not found - Line 2"},
        {"x = 5\nx(1) = 2", "", "Function or Array not found - Line 2"},
    });
}

TEST(ScriptArrays, ALongChainOfNestedArraysIsFreedWithoutDeepRecursion)
{
    TScriptRunner runner;
    EXPECT_EQ(runner.Run("a = {1}\nfor i = 1 to 300000\na = {a}\nnext\nprint i", 1000000), "300001");
    // Compiling again resets the heap and frees the chain.
    EXPECT_TRUE(runner.Script.Compile("print 1", nullptr));
}

TEST(ScriptArrays, ArraysHoldingThemselvesAreFreed)
{
    TScriptRunner runner;
    const size_t before = LiveBasicArrays();
    EXPECT_EQ(runner.Run("a = {0}\na(1) = a\nb = {a}\na(1) = b\nprint a(1)"), "{ {} }");
    EXPECT_GT(LiveBasicArrays(), before);
    ASSERT_TRUE(runner.Script.Compile("print 1", nullptr));
    EXPECT_EQ(LiveBasicArrays(), before);

    // A run that makes cycles in a loop keeps them bounded, and what its
    // variables still hold survives the collections. (The first write copies
    // the tuple; the owner's second one closes the cycle.)
    EXPECT_EQ(
        runner.Run("k = {0}\nk(1) = k\nk(1) = k\nfor i = 1 to 20000\nc = {0}\nc(1) = c\nc(1) = c\nnext\n"
                   "print k(1)",
                   1000000),
        "{ {} }");
    EXPECT_LT(LiveBasicArrays(), before + 4000);
}

TEST(ScriptStrings, AppendingInALoopSharesNoTextWithEarlierValues)
{
    TScriptRunner runner;
    EXPECT_EQ(runner.Run("s = \"\"\nfor i = 1 to 1000\nt = s\ns = s + \"x\"\nnext\nprint s - 990; t - 991"),
              "xxxxxxxxxx xxxxxxxx");
    EXPECT_EQ(runner.Run("s = \"ab\"\nt = s\ns = s + s\nt = t + \"c\"\nprint s; t; s + s"),
              "abab abc abababab");
    EXPECT_EQ(runner.Run("s = \"abc\"\nt = s - 1\nt = t + \"x\"\nprint s; t"), "abc abx");
    EXPECT_EQ(runner.Run("s = \"x\"\nwhile 1 = 1\ns = s + s\nendwhile"), "");
    EXPECT_EQ(runner.Error, "String too long - Line 3");
}

// Straight code of N assignments: two instructions each.
std::string Assignments(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "x = 1\n";
    return text;
}

TEST(ScriptSlices, APureRunTakes500InstructionsASlice)
{
    TScriptRunner runner;
    ASSERT_TRUE(runner.Script.Compile(Assignments(300), nullptr));
    runner.Script.RunSlice();
    EXPECT_EQ(runner.Script.Executer.PC, 500);
    EXPECT_TRUE(runner.Script.IsRunning());
    runner.Script.RunSlice();
    EXPECT_EQ(runner.Script.GetState(), ssStopped);

    // A loop as well: 500 instructions, whatever the loop's length.
    ASSERT_TRUE(runner.Script.Compile("x = 0\nwhile true\nx = x + 1\nendwhile", nullptr));
    runner.Script.RunSlice();
    bool found = false;
    // 2 instructions before the loop, then 7 a pass: 498 / 7 = 71 passes.
    EXPECT_EQ(runner.Script.GetVariableText("x", found), "71.000000");
}

// The machine runs common sequences (the FOR test and the jump back to it, a
// variable with an arithmetic operator, a sum stored, two values pushed) as
// one word each; they count their words and fail as the words do alone.
TEST(ScriptSlices, SequencesRunAsOneCountEveryWordAndFailAsTheirWords)
{
    TScriptRunner runner;
    ASSERT_TRUE(
        runner.Script.Compile("s = 0\nfor i = 1 to 1000\ns = s + i mod 7\nnext\nprint s", &runner.Output));
    runner.Script.RunSlice();
    // 12 words before the loop, 11 a pass: 44 passes, then the jump back and
    // the test of the 45th fill the slice, which stops before its body.
    EXPECT_EQ(runner.Script.Executer.PC, 16);
    bool found = false;
    EXPECT_EQ(runner.Script.GetVariableText("i", found), "45.000000");
    EXPECT_EQ(runner.Script.GetVariableText("s", found), "129.000000");
    EXPECT_EQ(runner.Continue(), "3003");

    ExpectRuns({
        {"for i = 10 to 1 step -3\nprint i\nnext", "10\n7\n4\n1", ""},
        {"a = 2\nb = 5\nprint a - b; a * b; a / b; b mod a; a + b", "-3 10 0.4 1 7", ""},
        {"s$ = \"a\"\nt$ = \"b\"\ns$ = s$ + t$\nprint s$", "ab", ""},
        {"for i = 1 to \"a\"\nnext", "", "For/Next requires a numeric range - Line 1"},
        {"x = \"a\"\ny = x mod 2", "", "Wrong types for modulo - Line 2"},
        {"x = \"a\"\ny = 2 - x", "", "Wrong types for subtraction - Line 2"},
        {"y = 1 + z", "", "Undefined variable: z - Line 1"},
        {"y = z + 1", "", "Undefined variable: z - Line 1"},
        {"s = 1\ns = s + \"x\"", "", "Wrong types for addition - Line 2"},
    });
}

TEST(ScriptSlices, ShowingAndCallingEndTheSliceUnlessTheBuiltInKeepsRunning)
{
    struct TCase
    {
        std::string Source;
        int32_t Slices;
        int32_t Pc; // after them
    };
    const TCase cases[] = {
        {"print 1\n" + Assignments(300), 1, 2},
        {"cls\n" + Assignments(300), 1, 1},
        {"input x\n" + Assignments(300), 1, 1},
        {"x = test.sig()\n" + Assignments(300), 1, 2},
        {"x = test.quick()\n" + Assignments(300), 1, 500},
        {"dim a(2)\n" + Assignments(300), 1, 2},
        {"a = {1}\n" + Assignments(300), 1, 2},
        {"s = \"a\"{1}\n" + Assignments(300), 1, 3},
        // The first element write copies the tuple and ends the slice; the
        // owner's next write does not.
        {"a = {1}\na(1) = 2\na(1) = 3\n" + Assignments(300), 2, 6},
        {"a = {1}\na(1) = 2\na(1) = 3\n" + Assignments(300), 3, 506},
    };
    for (const TCase& c : cases) {
        TScriptRunner runner;
        ASSERT_TRUE(runner.Script.Compile(c.Source, nullptr)) << c.Source;
        for (int32_t i = 0; i < c.Slices; ++i)
            runner.Script.RunSlice();
        EXPECT_EQ(runner.Script.Executer.PC, c.Pc) << c.Source.substr(0, 30);
    }
}

class ScriptWaits : public ::testing::Test
{
protected:
    TScriptRunner runner_;
};

TEST_F(ScriptWaits, ALongWaitOutlastsTheWrapOfThe32BitClock)
{
    runner_.Clock.SetMs(0xFFFFFFFFu - 1000);
    EXPECT_EQ(runner_.Run("print 1\ntest.wait(2000000)\nprint 2"), "1");
    EXPECT_EQ(runner_.Script.GetState(), ssTimedWait);
    EXPECT_TRUE(runner_.Script.IsWaiting());
    EXPECT_FALSE(runner_.Script.WaitExpired());
    runner_.Clock.AdvanceMs(1600000000);
    EXPECT_FALSE(runner_.Script.WaitExpired());
    runner_.Script.Resume(ssTimedWait, false);
    EXPECT_EQ(runner_.Script.GetState(), ssTimedWait);
    runner_.Clock.AdvanceMs(399999999);
    EXPECT_FALSE(runner_.Script.WaitExpired());
    runner_.Clock.AdvanceMs(1);
    EXPECT_TRUE(runner_.Script.WaitExpired());
    runner_.Script.Resume(ssTimedWait, false);
    EXPECT_EQ(runner_.Continue(), "1\n2");
}

TEST_F(ScriptWaits, ResumeActsOnlyInItsStateAndForcedEndsATimedWaitAtOnce)
{
    runner_.Run("test.wait(5)\nprint 2");
    runner_.Script.Resume(5, true);
    EXPECT_EQ(runner_.Script.GetState(), ssTimedWait);
    runner_.Clock.AdvanceMs(4999);
    EXPECT_FALSE(runner_.Script.WaitExpired());
    runner_.Script.Resume(ssTimedWait, true);
    EXPECT_EQ(runner_.Script.GetState(), ssRunning);
    EXPECT_EQ(runner_.Continue(), "2");

    runner_.Run("test.state(5)\nprint 3");
    EXPECT_EQ(runner_.Script.GetState(), 5);
    EXPECT_FALSE(runner_.Script.WaitExpired());
    runner_.Script.Resume(ssTimedWait, true);
    EXPECT_EQ(runner_.Script.GetState(), 5);
    runner_.Script.Resume(5, false);
    EXPECT_EQ(runner_.Continue(), "3");
}

TEST_F(ScriptWaits, PauseAndStop)
{
    ASSERT_TRUE(runner_.Script.Compile(Assignments(600), nullptr));
    runner_.Script.Pause();
    EXPECT_EQ(runner_.Script.GetState(), ssPaused);
    EXPECT_TRUE(runner_.Script.IsWaiting());
    runner_.Script.RunSlice();
    EXPECT_EQ(runner_.Script.Executer.PC, 0);
    runner_.Script.Resume(ssPaused, false);
    EXPECT_TRUE(runner_.Script.IsRunning());
    runner_.Script.Stop();
    EXPECT_EQ(runner_.Script.GetState(), ssStopped);
    EXPECT_FALSE(runner_.Script.IsWaiting());
}

} // namespace
} // namespace ov::test
