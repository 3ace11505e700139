/*
 * Checks the script language by what a program prints and the error it stops with. Most cases are
 * table rows for ExpectRuns, holding the source, the expected output lines and the expected error,
 * where an empty error means that the script ends normally. Cases that change the machine between
 * compiling and running, answer input boxes or act during a built-in use a TScriptRunner directly.
 * The device flag, the message hook and the UI services are shared by the whole program, so a test
 * that changes them has to put them back.
 */
#include "ScriptHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace ov::test {
namespace {

TEST(ScriptLanguage, Branches)
{
    // Line numbers in errors count from 1. Labels ignore case, as "goto Done" finds "done:", and a
    // number at the start of a line serves as a label too. The END before each subroutine keeps
    // the main program from running on into it.
    ExpectRuns({
        {"x = 1\nif x = 1 then print \"a\" else print \"b\"\nif x = 2 then print \"c\" else print \"d\"",
         "a\nd", ""},
        {"x = 2\nif x = 1 then\nprint 1\nelse\nprint 2\nend if\nprint 3", "2\n3", ""},
        {"x = 1\nif x = 1 then 100\nprint \"no\"\n100 print \"yes\"", "yes", ""},
        {"if 1 then print 1", "", "Boolean expression expected - Line 1"},
        {"goto Done\nprint 1\ndone:\nprint 2", "2", ""},
        // A label on the last line leads to the final END.
        {"goto last\nprint 1\nlast:", "", ""},
        {"gosub sub1\nprint \"back\"\nend\nsub1:\nprint \"in\"\nreturn", "in\nback", ""},
        {"call 20\nprint \"back\"\nend\n20 print \"in\": return", "in\nback", ""},
        {"x = 1\nreturn", "", "RETURN without subroutine - Line 2"},
    });
}

TEST(ScriptLanguage, Loops)
{
    // After a loop the variable holds the first value that failed the test: 4 for 1 to 3, and 1.25
    // for 0 to 1 in steps of 0.25. A range that is empty from the start skips the body and leaves
    // the start value, 5. EXIT leaves only the inner loop, so the outer one still prints its
    // second line.
    ExpectRuns({
        {"for i = 3 to 1 step -1\nprint i\nnext", "3\n2\n1", ""},
        {"for i = 5 to 1\nprint i\nnext\nprint i", "5", ""},
        {"for i = 1 to 3: next: print i", "4", ""},
        {"for i = 1 to 2\nprint i\nnext i", "1\n2", ""},
        {"for i = 0 to 1 step 0.25\nnext\nprint i", "1.25", ""},
        {"for i = 1 to 5\nif i mod 2 = 0 then continue\nprint i\nnext", "1\n3\n5", ""},
        {"x = 0\nwhile x < 10\nx = x + 1\nif x = 3 then break\nendwhile\nprint x", "3", ""},
        {"for i = 1 to 2\nfor j = 1 to 3\nif j = 2 then exit\nprint i; j\nnext\nnext", "1 1\n2 1", ""},
        {"for i = true to 3\nnext", "", "Wrong types for subtraction - Line 1"},
        {"for i = 1 to \"a\"\nnext", "", "For/Next requires a numeric range - Line 1"},
    });
}

TEST(ScriptLanguage, Subroutines)
{
    // Parentheses may be left out when there are no arguments, and names ignore case: f and F()
    // run the same subroutine, raising x from 1 to 3. A list on the left takes several results in
    // order. Using a subroutine that returns nothing as a value is an error on the caller's line.
    ExpectRuns({
        {"function f(a, b)\nreturn a * b\nendfunction\nprint f(2, 3)", "6", ""},
        {"function f(a)\nreturn a * 2\nendfunction\nprint f(f(3))", "12", ""},
        {"function f\nreturn 1, 2\nendfunction\na, b = f\nprint a; b", "1 2", ""},
        {"sub f\nendsub\nx = 1\nprint f", "", "No result from subroutine - Line 4"},
        // The wrong number of arguments is reported on the caller's line.
        {"sub f(a, b)\nprint a\nendsub\nx = 1\nf(1)", "",
         "Subroutine call with wrong number of parameters - Line 5"},
        {"sub f(a)\nprint a\nendsub\nf(1, 2)", "",
         "Subroutine call with wrong number of parameters - Line 4"},
        // Names that are neither parameters nor FOR or DIM variables are global.
        {"x = 1\nsub f\nx = x + 1\nendsub\nf\nF()\nprint x", "3", ""},
        // A subroutine's FOR leaves the caller's variable of that name alone.
        {"sub f\nfor i = 1 to 3\nnext\nendsub\nfor i = 1 to 2\nf\nprint i\nnext", "1\n2", ""},
        {"sub inner(n)\nprint n\nendsub\nsub outer(n)\ninner(n + 1)\nendsub\nouter(1)", "2", ""},
        {"sub f\nprint \"f\"\nendsub\nprint \"main\"", "main", ""},
        // DIM with "=" gives a subroutine a local of its own.
        {"x = 1\nsub f\ndim x = 5\nprint x\nendsub\nf\nprint x", "5\n1", ""},
    });
}

TEST(ScriptLanguage, BuiltInCalls)
{
    // test.sig gives a code for the argument types and then their count. Each type is a base-4
    // digit, 1 for a number, 2 for a string and 3 for an array, with the first argument highest:
    // ({1}, "s", 2) gives 3 * 16 + 2 * 4 + 1 = 57. Sixteen arguments are accepted and seventeen
    // refused. test.state(0) ends the script after the first print without an error.
    ExpectRuns({
        {"s, d = _sumanddiff(5, 3)\nprint s; d", "8 2", ""},
        {"a, b = test.quick()\nprint a", "", "No result from subroutine - Line 1"},
        {"print TEST.QUICK(); Test.Quick", "1 1", ""},
        {"print test.join(\"a\", 1, \"b\", true)", "a1bTrue", ""},
        {"print test.join$(\"x\")", "x", ""},
        {"a, b = test.sig(1, \"a\")\nprint a; b", "6 2", ""},
        {"a, b = test.sig(\"a\", 1)\nprint a; b", "9 2", ""},
        {"a, b = test.sig(1, 2, 3, 4, 5)\nprint a; b", "341 5", ""},
        {"a, b = test.sig({1}, \"s\", 2)\nprint a; b", "57 3", ""},
        // An undefined argument has code 0, like no argument: ArgCount tells.
        {"a, b = test.sig(test.none())\nprint a; b", "0 1", ""},
        {"a, b = test.sig()\nprint a; b", "0 0", ""},
        {"a, b = test.sig(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)\nprint b", "16", ""},
        {"x = 1\na = test.sig(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)", "",
         "EXEC: function variable expected - Line 2"},
        {"print test.fail(\"Cannot open file\")", "", "Cannot open file - Line 1"},
        {"print test.refuse()", "", "Wrong function parameters - Line 1"},
        {"print test.quick(1)", "", "Wrong function parameters - Line 1"},
        {"x = 1\ntest.throw", "", "Atlas not opened - Line 2"},
        {"print 1\ntest.state(0)\nprint 2", "1", ""},
        {"x = test.none()\nprint x", "", "Undefined variable: x - Line 2"},
        {"print jd(); TargetList.Count(); telescope.list.count", "2451545 7 7", ""},
        {"x = test.array(3)\nx(2) = 9\nprint x", "{ 1 9 3 }", ""},
        // One-letter names never resolve.
        {"j = 5\nprint j", "5", ""},
    });
}

TEST(ScriptLanguage, GuardsRefuseWithTheirDevicesText)
{
    TScriptRunner runner;
    gTestDeviceConnected = false;
    runner.Run("print test.device()");
    EXPECT_EQ(runner.Error, "Camera is not connected - Line 1");
    gTestDeviceConnected = true;
    EXPECT_EQ(runner.Run("print test.device()"), "1");
    EXPECT_EQ(runner.Error, "");
    // The flag is global and outlives this test, so it goes back to disconnected.
    gTestDeviceConnected = false;
}

TEST(ScriptLanguage, AFunctionValueWithoutRoutineIsRefused)
{
    TScriptRunner runner;
    // Only compiles: this puts the built-in's entry on the heap, where its routine can be removed
    // before the first instruction runs.
    ASSERT_TRUE(runner.Script.Compile("x = test.quick()", nullptr));
    runner.Script.Heap.GetItem(runner.Script.Heap.IndexOf(u"test.quick")).Routine = nullptr;
    // Runs the program already compiled. Passing the source to Run again would compile it anew and
    // lose the change.
    runner.Continue();
    EXPECT_EQ(runner.Error, "EXEC: function address is null - Line 1");
}

TEST(ScriptLanguage, InputAsksAndStoresTheAnswer)
{
    TScriptRunner runner;
    // Answers are used in order. A name ending in $ keeps "12" as text, while a variable not yet
    // set takes its type from the answer: 12.5 is a number, abc a string, and " 7 " is a number in
    // spite of its spaces.
    runner.Ui.InputAnswers = {std::string("12"), std::string("12.5"), std::string("abc"), std::string(" 7 ")};
    EXPECT_EQ(runner.Run("input a$\ninput x\ninput s\ninput n\nprint a$ + \"!\"; x + 1; s; n * 2"),
              "12! 13.5 abc 14");
    using Call = vcl::TRecordingUiServices::TInputBoxCall;
    EXPECT_EQ(runner.Ui.InputBoxes,
              (std::vector<Call>{
                  {"INPUT", "a$ ?", ""}, {"INPUT", "x ?", ""}, {"INPUT", "s ?", ""}, {"INPUT", "n ?", ""}}));

    // The record of boxes grows from one script to the next, so it is emptied before the second
    // comparison.
    runner.Ui.InputBoxes.clear();
    runner.Ui.InputAnswers = {std::string("M 31"), std::string("5")};
    // With two items, the first is the prompt and is not asked for. As p holds a number and not a
    // text, the box falls back to the name of the variable, "q ?".
    EXPECT_EQ(runner.Run("input \"Target\", t$\np = 5\ninput p, q\nprint t$; q"), "M 31 5");
    EXPECT_EQ(runner.Ui.InputBoxes, (std::vector<Call>{{"INPUT", "Target", ""}, {"INPUT", "q ?", ""}}));

    // A number variable given letters becomes 0 and fails.
    runner.Ui.InputAnswers = {std::string("abc")};
    EXPECT_EQ(runner.Run("x = 1\ninput x"), "");
    EXPECT_EQ(runner.Error, "INPUT: number expected - Line 2");
    bool found = false;
    EXPECT_EQ(runner.Script.GetVariableText("x", found), "0.000000");
    // A cancelled box gives an empty text; a string stays a string.
    runner.Ui.InputAnswers = {std::nullopt, std::string("42")};
    // s2 already holds a string, so the answer 42 stays text and joins with "!".
    EXPECT_EQ(runner.Run("input s\ns2 = \"a\"\ninput s2\nprint \"[\" + s + \"]\"; s2 + \"!\""), "[] 42!");
    EXPECT_EQ(runner.Error, "");
}

// A built-in with a dialog lets the window process messages: a Stop there
// stays, and a run started there owns the machine when the call returns.
TEST(ScriptLanguage, TheWindowMayStopOrRestartTheScriptWhileABuiltInShowsADialog)
{
    TScriptRunner runner;
    // The hook runs inside test.pump. The Stop must still hold when the built-in returns, so the
    // second print is not reached.
    gPumpMessages = [&] { runner.Script.Stop(); };
    EXPECT_EQ(runner.Run("print 1\ntest.pump\nprint 2"), "1");
    EXPECT_EQ(runner.Script.GetState(), ssStopped);

    // The hook replaces the program while the old one is still inside its call. The three
    // assignments place that call beyond the start of the new program, so carrying on from the old
    // position would lose "9".
    gPumpMessages = [&] {
        runner.Script.Stop();
        runner.Output.Lines.push_back("restarted");
        ASSERT_TRUE(runner.Script.Compile("print 9\nprint 10", &runner.Output));
    };
    EXPECT_EQ(runner.Run("x = 1\nx = 2\nx = 3\ntest.pump\nprint 2"), "restarted\n9\n10");
    EXPECT_EQ(runner.Error, "");
    // The hook refers to the local runner and must not outlive it.
    gPumpMessages = nullptr;
}

// The same for the input box: a script stopped while it asks takes no answer.
class TStoppingUi : public vcl::TRecordingUiServices
{
public:
    std::function<void()> DuringInput;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultText) override
    {
        // Runs before the answer is fetched, so the script is already stopped when the box returns
        // its text.
        if (DuringInput) DuringInput();
        return TRecordingUiServices::InputBox(caption, prompt, defaultText);
    }
};

TEST(ScriptLanguage, AScriptStoppedDuringInputTakesNoAnswer)
{
    TScriptRunner runner;
    TStoppingUi ui;
    // Takes the place of the runner's own services for this script.
    vcl::SetUiServices(&ui);
    ui.InputAnswers = {std::string("5")};
    ui.DuringInput = [&] { runner.Script.Stop(); };
    runner.Run("x = 1\ninput x\nprint x");
    bool found = false;
    // The box did return "5", yet x keeps the value it had before the question.
    EXPECT_EQ(runner.Script.GetVariableText("x", found), "1.000000");
    EXPECT_EQ(runner.Script.GetState(), ssStopped);
    // ui is declared after runner and so destroyed first; the shared pointer must leave it before
    // that.
    vcl::SetUiServices(&runner.Ui);
}

// A file that cannot be opened gives an empty string, not an error here; the test then fails on
// the output or values it expects.
std::string ReadSample(const char* name)
{
    std::ifstream in(std::string(ORVETICA_TEST_DATA) + "/script/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ScriptLanguage, SampleScriptsRun)
{
    TScriptRunner runner;
    EXPECT_EQ(runner.Run(ReadSample("control.bas")), "13               4\nvalue 12");
    EXPECT_EQ(runner.Error, "");
    runner.Ui.InputAnswers = {std::string("30"), std::string("Vega")};
    runner.Run(ReadSample("values.bas"));
    EXPECT_EQ(runner.Error, "");
    // The record has not been cleared since control.bas ran, so the two boxes are the total for
    // both samples.
    EXPECT_EQ(runner.Ui.InputBoxes.size(), 2u);
    EXPECT_EQ(runner.Script.Executer.PrintCount, 3);
    bool found = false;
    EXPECT_EQ(runner.Script.GetVariableText("copy", found), "{ 4 0.0005 {} }");
    EXPECT_EQ(runner.Script.GetVariableText("cat", found), "{ 255 0.0005 {} }");
    EXPECT_EQ(runner.Script.GetVariableText("name$", found), "Vega");
}

} // namespace
} // namespace ov::test
