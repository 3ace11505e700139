/*
 * Checks the general-purpose script functions, from texts, numbers and waits to dialogs, files,
 * the output pane and running programs, together with the C++ helpers behind some of them. Most
 * tests run a script in a runner and compare what it printed and the error it ended with; tables
 * of such runs go through ExpectProgramRuns. Dialog answers are queued in the runner's Ui before a
 * run and the recorded boxes are read afterwards. Waits are measured on the runner's Clock. File
 * tests also compare raw bytes, since text read back would hide a wrong encoding.
 */
#include "ScriptHarness.h"

#include "core/platform/TempFolder.h"
#include "script/BuiltinRegistry.h"
#include "script/GenericSupport.h"
#include "script/ScriptCommandLine.h"
#include "script/ScriptTextLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

namespace ov::test {
namespace generic_functions_test {

// A runner with the program's own built-in functions.
class TProgramRunner : public TScriptRunner
{
public:
    // Selects the built-ins before a script can run, so each test starts from the program's own
    // functions.
    TProgramRunner() { SetScriptBuiltins(nullptr); }
};

void ExpectProgramRuns(std::initializer_list<TRunCase> cases)
{
    // Each case gets a new runner, so variables, output and errors do not carry over to the next.
    // The source is added to a failure message because the cases share these two checks.
    for (const TRunCase& c : cases) {
        TProgramRunner runner;
        EXPECT_EQ(runner.Run(c.Source), c.Output) << c.Source;
        EXPECT_EQ(runner.Error, c.Error) << c.Source;
    }
}

TEST(GenericFunctions, Strings)
{
    // Some rules behind the values: "chr$" keeps 16 bits, so 65 + 65536 is "A" again, and drops
    // fractions. "replace" goes from left to right without overlap, so "aaa" becomes "ba", and an
    // empty search text changes nothing. "hex$" pads to pairs of digits and shows -1 as 32 bits.
    // Positions count from 1; "instr" with start 0 finds nothing, while "instrrev" from 5 finds
    // the "c" at 3. "val" reads the longest number at the start of the text and gives 0 if there
    // is none.
    ExpectProgramRuns({
        {"print lcase$(\"AbC\") + ucase(\"xY1\")", "abcXY1", ""},
        {"print \"[\" + ltrim$(\"  a \") + \"][\" + rtrim(\" a  \") + \"]\"", "[a ][ a]", ""},
        {"print chr$(65 + 65536) + chr(66.9)", "AB", ""},
        {"print strdup(3, \"ab\") + \"|\" + strdup(0, \"ab\") + \"|\"", "ababab||", ""},
        {"print replace(\"aaa\", \"aa\", \"b\") + replace(\"abc\", \"\", \"x\")", "baabc", ""},
        {"print hex$(255) + \" \" + hex(5) + \" \" + hex$(-1) + \" \" + hex$(0)", "FF 05 FFFFFFFF 00", ""},
        {"print str$(1/3)", "0.3333333333", ""},
        {"print str$(1e20) + \" \" + str(0.00001) + \" \" + str$(0.0001) + \" \" + str$(123456)",
         "1E020 1E-005 0.0001 123456", ""},
        {"print str$(0.000015) + \" \" + str$(\"text\")", "1.5E-005 text", ""},
        {"print ltab$(\"ab\", 4) + \"|\" + rtab(\"ab\", 4) + \"|\" + ltab$(\"abc\", 1)", "ab  |  ab|abc", ""},
        {"print left$(\"abc\", 5) + right$(\"abc\", 5) + left(\"abc\", 0) + right(\"abc\", -1)", "abcabc",
         ""},
        {"print mid$(\"abcdef\", 0, 2) + \"|\" + mid(\"abc\", 4, 1) + \"|\" + mid$(\"abc\", 2, -1) + \"|\"",
         "ab|||", ""},
        {"print mid$(\"abcdef\", 3, 100)", "cdef", ""},
        {"print format$(1234.5, \"#,##0.00\") + \" \" + format(-2, \"0.0;(0.0)\")", "1,234.50 (2.0)", ""},
        {"print instr(\"abcabc\", \"c\"); instr(4, \"abcabc\", \"c\"); instr(0, \"abc\", \"c\"); "
         "instr(\"abc\", \"\")",
         "3 6 0 0", ""},
        {"print instrrev(\"abcabc\", \"c\"); instrrev(\"abcabc\", \"c\", 5); instrrev(\"abc\", \"x\")",
         "6 3 0", ""},
        {"print asc(\"A\"); asc(\"\"); len(\"h\" + chr$(233) + \"llo\")", "65 0 5", ""},
        {"print val(\"12abc\"); val(\"abc\"); val(\"  -1.5e2x\"); val(\"1e\"); val(\".5\"); val(\"+.\")",
         "12 0 -150 1 0.5 0", ""},
        {"print left$(1, 2)", "", "Wrong function parameters - Line 1"},
        {"print instr(1, 2, 3)", "", "Wrong function parameters - Line 1"},
    });
}

TEST(GenericFunctions, LinesFollowTheBreakRule)
{
    // An empty text is one line. CR LF is a single break, and an LF straight after another LF
    // opens no further line, so that text counts 2; two CRs are two breaks and give 3.
    ExpectProgramRuns({
        {"print count(\"\"); count(\"a\" + chr$(13) + chr$(10) + \"b\"); count(\"a\" + chr$(10) + chr$(10) + "
         "\"b\")",
         "1 2 2", ""},
        {"print count(\"a\" + chr$(13) + chr$(13) + \"b\"); count(\"a\" + crlf$)", "3 2", ""},
    });
    // The break at the end opens a third, empty line.
    EXPECT_EQ(ScriptTextLineCount(u"a\r\nb\r\n"), 3);
    EXPECT_EQ(ScriptTextLine(u"a\r\nb", 2), u"b");
    // Lines are numbered from 1; a number past the last line, or 0, gives an empty text and no
    // error.
    EXPECT_EQ(ScriptTextLine(u"a\r\nb", 3), u"");
    EXPECT_EQ(ScriptTextLine(u"a\r\nb", 0), u"");
}

TEST(GenericFunctions, Mathematics)
{
    // Values that may surprise: "modulo(3, 4)" is the length of the vector, the root of 9 + 16,
    // not a remainder. "round" takes halves to the even neighbour, 2.5 to 2 and 3.5 to 4, and a
    // negative number of decimals counts as none. "clamp" with its limits swapped ends at the last
    // one, 0. Truth values are numbers to the type tests: "isnumber(true)" holds, and 1 passes
    // "isboolean" where 2 does not. Arrays start at 1. For "rnd" only the range can be checked.
    ExpectProgramRuns({
        // The floor for every value: a negative whole number stays as it is.
        {"print int(-2); int(-2.5); int(2.7); int(0)", "-2 -3 2 0", ""},
        {"print fix(-2.5); frac(-2.5); frac(2.25); abs(-3); sgn(-0.1); sgn(0)", "-2 -0.5 0.25 3 -1 0", ""},
        {"print round(2.5); round(3.5); round(-2.5); round(1.23456, 2)", "2 4 -2 1.23", ""},
        {"print round(1.234567890123, 12); round(1.25, -3); round(1e20)", "1.23456789 1 1E020", ""},
        {"print modulo(3, 4); atan2(1, 0) * 2 = pi; clamp(5, 10, 0); clamp(-1, 0, 10); clamp(3, 0, 10)",
         "5 True 0 0 3", ""},
        {"print sqr(16); exp(0); ln(1); log2(8); log10(1000); radtodeg(pi) = 180; degtorad(180) = pi()",
         "4 1 0 3 3 True True", ""},
        {"x = rnd : y = rnd(10) : print x >= 0 and x < 1; y >= 0 and y < 10", "True True", ""},
        {"print isnumber(true); isnumber(\"1\"); isstring(\"a\"); isboolean(1); isboolean(2); "
         "isboolean(false)",
         "True False True True False True", ""},
        {"dim a(3) : print isarray(a); isarray(1); lbound(a); ubound(a)", "True False 1 3", ""},
        {"s, d = _sumanddiff(5, 3) : print s; d", "8 2", ""},
        {"print sin(\"x\")", "", "Wrong function parameters - Line 1"},
    });
}

TEST(GenericFunctions, ConversionsClampAndTruncate)
{
    // Fractions are cut towards zero, so -2.9 gives -2 where a floor would give -3.
    EXPECT_EQ(ScriptToInt(2.9), 2);
    EXPECT_EQ(ScriptToInt(-2.9), -2);
    EXPECT_EQ(ScriptToInt(1e30), 2000000000);
    EXPECT_EQ(ScriptToInt(-1e30), -2000000000);
    // A NaN compares false with both limits, so clamping alone would not catch it; it must come
    // out as 0.
    EXPECT_EQ(ScriptToInt(std::nan("")), 0);
    // 12 is held at the upper limit 9 and -3 at the lower limit 0; the half in 2.5 goes to 2.
    EXPECT_EQ(ScriptClampRound(12, 0, 9), 9);
    EXPECT_EQ(ScriptClampRound(2.5, 0, 9), 2);
    EXPECT_EQ(ScriptClampRound(-3, 0, 9), 0);
}

// The focuser's conversions keep what 32 bits hold, where ScriptToInt cuts
// at 2,000,000,000; nothing outside them is converted undefined.
TEST(GenericFunctions, FocuserConversionsKeepThe32BitRange)
{
    // The rows around the limits matter most: 2147483647.9 rounds to 2147483648, which no int32_t
    // holds, so both functions must stop at 2147483647. Inside the range they differ: -99.9 is cut
    // to -99 but rounded to -100, and 3.5 gives 3 and 4. Halves round to the even neighbour, so
    // 2.5 gives 2 in both.
    const struct
    {
        double X;
        int32_t Trunc;
        int32_t Round;
    } cases[] = {
        {2147483000.0, 2147483000, 2147483000},
        {-2147483000.0, -2147483000, -2147483000},
        {2147483647.0, 2147483647, 2147483647},
        {2147483647.9, 2147483647, 2147483647},
        {-2147483648.9, -2147483648, -2147483648},
        {5e9, 2147483647, 2147483647},
        {-5e9, -2147483648, -2147483648},
        {1e300, 2147483647, 2147483647},
        {-std::numeric_limits<double>::infinity(), -2147483648, -2147483648},
        {std::nan(""), 0, 0},
        {2.5, 2, 2},
        {3.5, 3, 4},
        {-99.9, -99, -100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScriptTruncInt32(c.X), c.Trunc) << c.X;
        EXPECT_EQ(ScriptRoundInt32(c.X), c.Round) << c.X;
    }
}

TEST(GenericFunctions, QuickFunctionsKeepTheSliceGoing)
{
    // The lookup result is used without a null test, so each name here must be one the registry
    // knows.
    for (const char* name : {"abs", "sqr", "round", "int", "asc", "len", "val", "count"})
        EXPECT_TRUE(ScriptBuiltins().FindBasic(name)->Row->KeepRunning) << name;
    // These must leave the flag clear. Not all of them wait or touch files: "left$" and "str$" are
    // plain text functions.
    for (const char* name : {"left$", "opentext$", "message", "wait", "str$"})
        EXPECT_FALSE(ScriptBuiltins().FindBasic(name)->Row->KeepRunning) << name;
}

TEST(GenericFunctions, WaitSleepsShortWaitsAndSuspendsLongOnes)
{
    TProgramRunner runner;
    const uint64_t start = runner.Clock.TickCount64();
    runner.Run("wait(0.3)\nprint 1");
    EXPECT_EQ(runner.Error, "");
    // The 0.3 s pass on the runner's clock inside the run, so the script also finishes.
    EXPECT_EQ(runner.Clock.TickCount64() - start, 300u);
    EXPECT_EQ(runner.Script.GetState(), ssStopped);

    runner.Run("pause(5)\nprint 1");
    // The longer pause leaves the run with the script suspended and its second line still to come;
    // 5 s is stored as a deadline 5000 ms ahead.
    EXPECT_EQ(runner.Script.GetState(), ssTimedWait);
    EXPECT_DOUBLE_EQ(runner.Script.Executer.Deadline, static_cast<double>(runner.Clock.TickCount64()) + 5000);

    // None of these suspends the script: zero, a negative time and the very long 2e9 s all let it
    // run to its end.
    for (const char* source : {"wait(-1)", "wait(0)", "wait(2e9)"}) {
        runner.Run(source);
        EXPECT_EQ(runner.Script.GetState(), ssStopped) << source;
    }
    runner.Run("wait(3e6)");
    // 3e6 s would be 3e9 ms, so the deadline is held at 2e9 ms ahead.
    EXPECT_DOUBLE_EQ(runner.Script.Executer.Deadline, static_cast<double>(runner.Clock.TickCount64()) + 2e9);
}

TEST(GenericFunctions, BoxesAndInput)
{
    TProgramRunner runner;
    // Used in order: "message" takes the first answer, and "askdialog" turns the cancel into
    // False.
    runner.Ui.Answers = {vcl::IDOK, vcl::IDCANCEL};
    // "42" comes back as a number, so adding 1 prints 43. The last entry is a cancelled box, which
    // "inputstring" returns as an empty text.
    runner.Ui.InputAnswers = {std::string("42"), std::string("Vega"), std::nullopt};
    EXPECT_EQ(runner.Run("message(\"hi\")\nprint askdialog(\"sure?\")\nprint inputnumber(\"n\") + 1\n"
                         "print inputstring(\"star\")\nprint \"[\" + inputstring(\"again\") + \"]\""),
              "False\n43\nVega\n[]");
    EXPECT_EQ(runner.Error, "");
    ASSERT_EQ(runner.Ui.Boxes.size(), 2u);
    EXPECT_EQ(runner.Ui.Boxes[0].Caption, "Script");
    // Flags packs icon, buttons and other bits into one number; the mask picks out the part to
    // compare.
    EXPECT_EQ(runner.Ui.Boxes[0].Flags & vcl::MB_ICONMASK, vcl::MB_ICONINFORMATION);
    EXPECT_EQ(runner.Ui.Boxes[1].Flags & vcl::MB_TYPEMASK, vcl::MB_OKCANCEL);
    EXPECT_EQ(runner.Ui.InputBoxes[0].Caption, "INPUT (number)");
    EXPECT_EQ(runner.Ui.InputBoxes[1].Caption, "INPUT (string)");

    // "inputnumber" needs the whole text to be a number. "12abc" is an error here, although "val"
    // would read 12 from it.
    for (const char* answer : {"12abc", ""}) {
        runner.Ui.InputAnswers = {std::string(answer)};
        runner.Run("x = inputnumber(\"n\")");
        EXPECT_EQ(runner.Error, "Wrong function parameters - Line 1") << answer;
    }
}

TEST(GenericFunctions, TextFilesAndFolders)
{
    platform::test::TTempFolder folder;
    const std::string dir = folder.Path() + "/";
    // The first three bytes are the UTF-8 mark and must not count as text, which leaves two
    // characters. In latin.txt the single byte E9 is not valid UTF-8, yet that file must also read
    // as two characters.
    folder.Write("bom.txt", "\xEF\xBB\xBFZ\xC3\xA9");
    folder.Write("latin.txt", "a\xE9");
    folder.Write(".hidden.fit", "");
    folder.Write("m31.FIT", "");
    std::filesystem::create_directory(dir + "sub");
    std::filesystem::create_directory(dir + ".cache");

    TProgramRunner runner;
    // The script works through the folder in order, so later lines rely on earlier ones: "u.txt"
    // must be copied before it can be deleted, and its second deletion gives False. "createdir"
    // gives False for a folder already there, and "fileexists" is False for a folder. "*.fit"
    // finds two files, as it ignores letter case and takes in the hidden one, while "finddir$"
    // gives "sub" and not ".cache". An empty folder name finds nothing.
    EXPECT_EQ(
        runner.Run("d = \"" + dir +
                   "\"\n"
                   "savetext$(\"one\", d + \"t.txt\")\n"
                   "appendtext(\"+two\", d + \"t.txt\")\n"
                   "appendtext$(\"new\", d + \"n.txt\")\n"
                   "print opentext$(d + \"t.txt\"); opentext(d + \"n.txt\")\n"
                   "print len(opentext$(d + \"bom.txt\")); len(opentext$(d + \"latin.txt\"))\n"
                   "print filepostfix(\"a.fit\", \"_1\") + \" \" + filepostfix(\"a\", \"_1\")\n"
                   "print fileprefix(\"C:\\x\\a.fit\", \"d_\")\n"
                   "print fileexists(d + \"t.txt\"); fileexists(d + \"sub\"); fileexists(d + \"none\")\n"
                   "print copyfile(d + \"t.txt\", d + \"u.txt\"); copyfile(d + \"none\", d + \"v.txt\")\n"
                   "print deletefile(d + \"u.txt\"); deletefile(d + \"u.txt\"); createdir(d + \"sub\")\n"
                   "f = findfilesarray(d, \"*.fit\") : print ubound(f)\n"
                   "print finddir$(d, \"*\")\n"
                   "print ubound(findfilesarray(\"\", \"*\")); len(findfile$(\"\", \"*\"))"),
        "one+two new\n2 2\na_1.fit a_1\nC:\\x\\d_a.fit\nTrue False False\nTrue False\nTrue False False\n2\n"
        "sub\n0 0");
    EXPECT_EQ(platform::test::ReadBytes(dir + "t.txt"), "one+two");

    // Missing, and marked as UTF-32 (which no reader takes) in both byte
    // orders: the failure says which, where a file that is there once read
    // as "Cannot open file".
    folder.Write("utf32le.txt", std::string("\xFF\xFE\0\0a\0\0\0", 8));
    // The length is passed because the zero bytes would end a plain C string. The little-endian
    // file needs care in the reader: its mark begins with FF FE, which is also the whole UTF-16
    // mark.
    folder.Write("utf32be.txt", std::string("\0\0\xFE\xFF\0\0\0a", 8));
    const struct
    {
        const char* Name;
        const char* Error;
    } failures[] = {{"none.txt", "Cannot open file - Line 1"},
                    {"sub", "Cannot open file - Line 1"},
                    {"utf32le.txt", "Cannot read the encoding of the file - Line 1"},
                    {"utf32be.txt", "Cannot read the encoding of the file - Line 1"}};
    // One runner serves all four files, so each run must replace the error of the run before.
    for (const auto& failure : failures) {
        runner.Run("print opentext$(\"" + dir + failure.Name + "\")");
        EXPECT_EQ(runner.Error, failure.Error) << failure.Name;
    }
    // The folder in this path does not exist, and saving must fail instead of creating it.
    runner.Run("savetext(\"x\", \"" + dir + "missing/x.txt\")");
    EXPECT_EQ(runner.Error, "Cannot save file - Line 1");
    runner.Run("playsound(\"" + dir + "none.wav\")");
    EXPECT_EQ(runner.Error, "PlaySound()  file not found - Line 1");
}

// A text appended to a file goes on in the encoding the file's mark names,
// so that opentext reads the whole back; UTF-16 files once got UTF-8 bytes
// that read back as other characters ("xyz" as two CJK signs and U+FFFD).
TEST(GenericFunctions, AppendTextKeepsTheEncodingOfTheFile)
{
    platform::test::TTempFolder folder;
    const std::string dir = folder.Path() + "/";
    // The appended text is "x", U+00E9 and U+1F52D. In UTF-8 the last two take the bytes C3 A9 and
    // F0 9F 94 AD; in UTF-16 they are E9 and the surrogate pair D83D DD2D, stored in the byte
    // order of the file. The UTF-16 results are 14 bytes: 2 for the mark, 4 for "ab", 2 for "x", 2
    // for E9 and 4 for the pair. Lengths are given because the texts contain zero bytes.
    const struct
    {
        const char* Name;
        std::string Before;
        std::string After;
    } cases[] = {
        {"plain.txt", "ab", "abx\xC3\xA9\xF0\x9F\x94\xAD"},
        {"utf8bom.txt",
         "\xEF\xBB\xBF"
         "ab",
         "\xEF\xBB\xBF"
         "abx\xC3\xA9\xF0\x9F\x94\xAD"},
        {"utf16le.txt",
         std::string("\xFF\xFE"
                     "a\0b\0",
                     6),
         std::string("\xFF\xFE"
                     "a\0b\0x\0\xE9\0\x3D\xD8\x2D\xDD",
                     14)},
        {"utf16be.txt", std::string("\xFE\xFF\0a\0b", 6),
         std::string("\xFE\xFF\0a\0b\0x\0\xE9\xD8\x3D\xDD\x2D", 14)},
    };
    for (const auto& c : cases) {
        const std::string path = folder.Write(c.Name, c.Before);
        TProgramRunner runner;
        EXPECT_EQ(runner.Run("appendtext(\"x\xC3\xA9\xF0\x9F\x94\xAD\", \"" + path +
                             "\")\n"
                             "print opentext$(\"" +
                             path + "\")"),
                  "abx\xC3\xA9\xF0\x9F\x94\xAD")
            << c.Name;
        EXPECT_EQ(runner.Error, "") << c.Name;
        // Compares the bytes as well, because reading the text back does not show which encoding
        // was written or whether a second mark slipped in.
        EXPECT_EQ(platform::test::ReadBytes(path), c.After) << c.Name;
    }
    // The pane's text goes on the same way.
    const std::string path = folder.Write("pane.txt", std::string("\xFF\xFE"
                                                                  "a\0",
                                                                  4));
    TProgramRunner runner;
    // The semicolon after the print holds back the line break, so the pane contains "z" alone and
    // the file grows by just two bytes.
    runner.Run("print \"z\";\noutput.append(\"" + path + "\")");
    EXPECT_EQ(runner.Error, "");
    EXPECT_EQ(platform::test::ReadBytes(path), std::string("\xFF\xFE"
                                                           "a\0z\0",
                                                           6));
}

TEST(GenericFunctions, OutputPaneFunctions)
{
    platform::test::TTempFolder folder;
    TProgramRunner runner;
    // The pane joins lines with CR LF, which makes its text four characters long: "a", CR, LF,
    // "b". The runner's result shows the same break as a single newline.
    EXPECT_EQ(runner.Run("print \"a\"\nprint \"b\"\noutput.save(\"" + folder.Path() +
                         "/o.txt\")\n"
                         "output.copy\nprint len(output.text)"),
              "a\nb\n4");
    EXPECT_EQ(platform::test::ReadBytes(folder.Path() + "/o.txt"), "a\r\nb");
    EXPECT_EQ(runner.Ui.ClipboardText(), "a\r\nb");
}

TEST(GenericFunctions, TimeAndDateTexts)
{
    TProgramRunner runner;
    // 2451545.0 is noon UT on 2000-01-01; the zone of the test machine shifts it.
    const std::string text = runner.Run("print time$(2451545.25)\nprint date$(2451545)\nprint len(time$)");
    // The fixed length is 8 + 1 + 10 + 1 + 1 = 21. It is asserted because the substr calls below
    // rely on these positions.
    ASSERT_EQ(text.size(), std::string("hh mm ss\nyyyy mm dd\n8").size()) << text;
    EXPECT_EQ(text.substr(2, 1) + text.substr(5, 1), "  ");
    // The time and its newline fill positions 0 to 8, so the year starts at 9. Either side of the
    // new year is accepted, depending on the zone.
    EXPECT_EQ(text.substr(9, 4), text.substr(9, 2) == "19" ? "1999" : "2000");
}

TEST(GenericFunctions, PermissionsRefuseWithTheSwitchThatAllows)
{
    TProgramRunner runner;
    // The permissions are global and handed out by reference. They are put back at the end because
    // other tests, such as the next one, need "system.execute" to be allowed.
    const uint32_t saved = ScriptPermissions();
    ScriptPermissions() = 0;
    runner.Run("system.execute(\"true\")");
    EXPECT_EQ(runner.Error, "Not permitted: system.execute (--allow-exec) - Line 1");
    ScriptPermissions() = saved;
}

TEST(GenericFunctions, ExecutedProgramGetsQuotedArgumentsWhole)
{
    platform::test::TTempFolder folder;
    // The name holds a space and a semicolon. Split at the space, the command would create a file
    // "a" instead, which the last check rules out.
    const std::string target = folder.Path() + "/a b;c.txt";
    TProgramRunner runner;
    runner.Run("q = chr$(34)\nsystem.execute(\"touch \" + q + \"" + target + "\" + q)");
    EXPECT_EQ(runner.Error, "");
    // The file may appear only after Run has returned, so the test looks for it up to 3000 times,
    // 10 ms apart, about 30 s in all. It stops as soon as the file exists.
    for (int i = 0; i < 3000 && !std::filesystem::exists(target); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/a"));
}

TEST(GenericFunctions, CommandLineSplitting)
{
    // The splitting rules, case by case: a run of blanks separates once; quotes keep blanks and
    // semicolons inside an argument and are themselves dropped; a doubled quote inside quotes
    // stands for one quote; an empty pair of quotes is an argument of its own; a backslash is an
    // ordinary character; and a line of blanks gives no arguments at all, not one empty one.
    const struct
    {
        const char* Line;
        std::vector<std::string> Argv;
    } cases[] = {
        {"prog a  b", {"prog", "a", "b"}},
        {"\"C:/my data/x;y.fit\" -q", {"C:/my data/x;y.fit", "-q"}},
        {"say \"he said \"\"hi\"\"\"", {"say", "he said \"hi\""}},
        {"p \"\" x", {"p", "", "x"}},
        {"p a\\b", {"p", "a\\b"}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitScriptCommandLine(c.Line), c.Argv) << c.Line;
}

} // namespace generic_functions_test
} // namespace ov::test
