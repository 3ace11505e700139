/*
 * Checks the formula language in three stages: TMthParser cuts a text into tokens, TMathCompiler
 * turns them into a list of steps, and running the steps gives a double. A caller compiles once,
 * sets inputs such as V, X or Plane as plain fields, calls Run and reads Result; inputs survive a
 * new Compile and steps can run again with other inputs. Compile errors come back as text, while a
 * failing Run only returns false. RunLanes works on a row of neighbouring pixels at once and must
 * agree with Run. Most values are compared exactly, so the tests also fix how results are rounded.
 */
#include "imaging/MathMachine.h"
#include "imaging/TMathCompiler.h"
#include "imaging/TMthParser.h"

#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace ov {
namespace {

// Division by zero and overflow give this value and do not make Run fail.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The value of Text for a pixel with v = 3 (and every other variable 0).
double Eval(const std::string& text)
{
    TMathCompiler c;
    EXPECT_TRUE(c.Compile(text)) << text << ": " << c.ErrorText();
    // The steps read V when they run, so it can be set after compiling.
    c.V = 3.0f;
    EXPECT_TRUE(c.Run()) << text;
    return c.Result();
}

// Expects the compile to fail; a text that compiles by mistake is reported here with the text
// itself.
std::string ErrorOf(const std::string& text)
{
    TMathCompiler c;
    EXPECT_FALSE(c.Compile(text)) << text;
    return c.ErrorText();
}

// ---- Tokens ----

TEST(FormulaTokens, KindsOfASequence)
{
    TMthParser p;
    // A name followed by blanks and "(" is one Call token, so no separate token for the
    // parenthesis follows. A comment token covers just its mark: after ";" the parser still
    // reports "//". At the end of the text, Next keeps giving End.
    p.Start("sqrt (v)*2.5e-1 <> x OR\r\nmod % [ ] ; //");
    const TMthToken expected[] = {TMthToken::Call,         TMthToken::Name,    TMthToken::Close,
                                  TMthToken::Times,        TMthToken::Number,  TMthToken::NotEqual,
                                  TMthToken::Name,         TMthToken::Or,      TMthToken::LineEnd,
                                  TMthToken::Modulo,       TMthToken::Modulo,  TMthToken::BracketOpen,
                                  TMthToken::BracketClose, TMthToken::Comment, TMthToken::Comment,
                                  TMthToken::End,          TMthToken::End};
    for (TMthToken kind : expected) {
        p.Next();
        EXPECT_EQ(p.Kind(), kind) << p.Text();
    }
}

TEST(FormulaTokens, NumbersAndNames)
{
    struct TCase
    {
        // A malformed number is invalid as a whole: "1.2.3" does not become 1.2 followed by .3.
        // Names may hold dots. Control characters such as \x01 and \x1f are skipped, but \x0b and
        // \x0c are not, and bytes outside ASCII are invalid. Word operators and "Rem" ignore case.
        const char* Text;
        TMthToken Kind;
        double Value;
    } cases[] = {
        {"1e5", TMthToken::Number, 1e5},      {"1e-5", TMthToken::Number, 1e-5},
        {".5", TMthToken::Number, 0.5},       {"2E+4", TMthToken::Number, 2e4},
        {"1.2.3", TMthToken::Invalid, 0},     {"1ex", TMthToken::Invalid, 0},
        {"1e", TMthToken::Invalid, 0},        {"a.b", TMthToken::Name, 0},
        {"_x1", TMthToken::Name, 0},          {"\x0b", TMthToken::Invalid, 0},
        {"\x0c", TMthToken::Invalid, 0},      {"\xc3\xa9", TMthToken::Invalid, 0},
        {"\x01\x1f 7", TMthToken::Number, 7}, {"Rem", TMthToken::Comment, 0},
        {"AnD", TMthToken::And, 0},
    };
    for (const TCase& c : cases) {
        TMthParser p;
        p.Start(c.Text);
        p.Next();
        EXPECT_EQ(p.Kind(), c.Kind) << c.Text;
        // The 0 in the other rows only fills the field; a value has a meaning for numbers alone.
        if (c.Kind == TMthToken::Number) {
            EXPECT_EQ(p.Value(), c.Value) << c.Text;
        }
    }
}

TEST(FormulaTokens, CrLfIsOneLineEnd)
{
    TMthParser p;
    p.Start("\r\n\n\r");
    int lineEnds = 0;
    for (p.Next(); p.Kind() == TMthToken::LineEnd; p.Next())
        ++lineEnds;
    // "\r\n" counts once, then the lone "\n" and the lone "\r" once each.
    EXPECT_EQ(lineEnds, 3);
    EXPECT_EQ(p.Kind(), TMthToken::End);
}

// ---- Compiling ----

TEST(FormulaCompiler, StepsOfATimesTwo)
{
    TMathCompiler c;
    ASSERT_TRUE(c.Compile("v*2"));
    // Operands come before their operator: load v, push 2, multiply. A step without a routine
    // closes the list, so three operations make four steps. The size is asserted first because the
    // lines below index the list.
    ASSERT_EQ(c.Steps().size(), 4u);
    EXPECT_EQ(c.Steps()[0].Routine, FindStep("v@"));
    EXPECT_EQ(c.Steps()[1].Routine, FindStep("_push@"));
    EXPECT_EQ(c.Steps()[1].Value, 2.0);
    EXPECT_EQ(c.Steps()[2].Routine, FindStep("_mul@nn"));
    EXPECT_EQ(c.Steps()[3].Routine, nullptr);
}

// Powers group from the right, so 2^3^2 is 2^9 = 512, and a leading minus binds tighter than a
// power, so -2^2 is 4. Comparisons group from the left: 2 = 2 = 2 compares 1 with 2 and gives 0.
// NOT takes in a whole comparison, so NOT v > 3 means NOT (v > 3).
TEST(FormulaCompiler, TextsAndTheirValues)
{
    // v = 3 throughout.
    struct TCase
    {
        // At the outer level a stray ")", a comma, a colon, a comment mark or a line end finishes
        // the formula, and the rest is ignored. In the row with control characters the literal is
        // split before "2", because "\x0e2" would be read as one longer escape.
        const char* Text;
        double Value;
    } cases[] = {
        {"v*2", 6},
        {"V*2", 6},
        {"SQRT(v*12)", 6},
        {"sqrt (v*12)", 6},
        {"sqrt\t\b(v*12)", 6},
        {"2^3^2", 512},
        {"-2^2", 4},
        {"2^-2", 0.25},
        {"2*-3", -6},
        {"- -2", 2},
        {"10-2-3", 5},
        {"12/2/3", 2},
        {"v*2) + 9", 6},
        {"v*2, 9", 6},
        {"v*2 : 9", 6},
        {"v*2 ' text", 6},
        {"v*2 // text", 6},
        {"v // x", 3},
        {"v*2 REM text", 6},
        {"v*2 rem text", 6},
        {"v*2 ; text", 6},
        {"v*2\r\n+1", 6},
        {"v*2\r+1", 6},
        {"v*2\n+1", 6},
        {"\x01v\x1f*\x0e"
         "2",
         6},
        {"pi()", std::numbers::pi},
        {"v()", 3},
        {"1e5", 100000},
        {"1e-5", 0.00001},
        {".5", 0.5},
        {"NOT v > 3", 1},
        {"NOT v > 2", 0},
        {"not not v", 1},
        {"v > 1 AND v < 5 OR v = 9", 1},
        {"v > 4 AND v < 5 OR v = 3", 1},
        {"v > 4 and v < 5 or v = 9", 0},
        {"2 = 2 = 2", 0},
        {"1 = 1 = 1", 1},
        {"v >= 3", 1},
        {"v <= 2", 0},
        {"v <> 3", 0},
        {"v < 4", 1},
        {"7 MOD 3", 1.0000000000000004},
        {"7 mod 3", 1.0000000000000004},
        {"7 % 3", 1.0000000000000004},
        {"1 + 2 * 3 ^ 2", 19},
        {"min(1, 2) + max(1, 2) * 10", 21},
    };
    // The match is exact. 7 MOD 3 gives 1.0000000000000004 because it is the fraction of 7 / 3
    // times 3, and that fraction is already rounded; std::fmod would give 1.
    for (const TCase& c : cases)
        EXPECT_EQ(Eval(c.Text), c.Value) << c.Text;
}

TEST(FormulaCompiler, ErrorTexts)
{
    struct TCase
    {
        // A function is looked up by its name in lower case, "@" and one "n" for each argument,
        // and the message shows that key: SQRT(v, 2) asks for "sqrt@nn". A line end between a name
        // and "(" breaks the call, so "sqrt" is then looked up without arguments. There is no
        // unary plus, and NOT may not follow a comparison sign.
        const char* Text;
        const char* Error;
    } cases[] = {
        {"+2", "Numeric value expected"},
        {"(v", "\")\" expected"},
        {"(v, 2)", "\")\" expected"},
        {"sqrt(v, 2)", "Unknown function or wrong parameters: \"sqrt@nn\""},
        {"SQRT(v, 2)", "Unknown function or wrong parameters: \"sqrt@nn\""},
        {"sqrt(v", "Function Syntax"},
        {"sqrt(v:1)", "Function Syntax"},
        {"sqrt(", "Numeric value expected"},
        {"v v", "Arithmetic operator expected"},
        {"sqrt(v 2)", "Arithmetic operator expected"},
        {"1.2.3", "Numeric value expected"},
        {"1ex", "Numeric value expected"},
        {"a.b", "Unknown function or wrong parameters: \"a.b@\""},
        {"sqrt", "Unknown function or wrong parameters: \"sqrt@\""},
        {"sqrt\n(v)", "Unknown function or wrong parameters: \"sqrt@\""},
        {"sqrt\r\n(v)", "Unknown function or wrong parameters: \"sqrt@\""},
        {"v\x0b", "Arithmetic operator expected"},
        {"\x0cv", "Numeric value expected"},
        {"[v]", "Numeric value expected"},
        {"v[1]", "Arithmetic operator expected"},
        {"NOT", "Numeric value expected"},
        {"v = NOT 1", "Numeric value expected"},
        {"", "Numeric value expected"},
        {";v", "Numeric value expected"},
        {"v +", "Numeric value expected"},
        {"v x", "Arithmetic operator expected"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ErrorOf(c.Text), c.Error) << c.Text;
}

TEST(FormulaCompiler, FailedCompileLeavesNoSteps)
{
    TMathCompiler c;
    ASSERT_TRUE(c.Compile("v*2"));
    EXPECT_FALSE(c.Compile("v*"));
    // The steps of the earlier formula must be gone after a failure, or a later Run would quietly
    // work out the old text. The next successful compile clears the error in turn.
    EXPECT_TRUE(c.Steps().empty());
    ASSERT_TRUE(c.Compile("v+1"));
    EXPECT_EQ(c.ErrorText(), "");
}

TEST(FormulaCompiler, DeepNestingIsRefusedNotCrashed)
{
    // Parentheses, signs, NOT and right-grouping powers each nest in their own way, so each needs
    // the limit. Without it, 100000 levels of recursion could use up the call stack.
    const std::string parens(100000, '(');
    const std::string minus(100000, '-');
    const std::string nots = [] {
        std::string s;
        for (int i = 0; i < 100000; ++i)
            s += "NOT ";
        return s;
    }();
    std::string powers = "2";
    for (int i = 0; i < 100000; ++i)
        powers += "^1";
    for (const std::string& text : {parens + "1", minus + "1", nots + "1", powers})
        EXPECT_EQ(ErrorOf(text), "Formula nested too deeply");
}

TEST(FormulaCompiler, NestingUpToTheLimitCompilesOnAWorkerThread)
{
    // The top-level expression is one level; each "(" adds one.
    const int32_t n = TMathCompiler::kMaxNesting - 1;
    const std::string text = std::string(n, '(') + "v" + std::string(n, ')');
    bool compiled = false;
    double value = 0.0;
    // A worker thread may have a smaller stack than the main thread, so the deepest permitted
    // formula has to fit there too. The results are written to locals by reference and read only
    // after join.
    std::thread worker([&] {
        TMathCompiler c;
        compiled = c.Compile(text);
        c.V = 5.0f;
        c.Run();
        value = c.Result();
    });
    worker.join();
    EXPECT_TRUE(compiled);
    EXPECT_EQ(value, 5.0);
    // One more parenthesis makes one level too many, which shows that the text above sits exactly
    // at the limit.
    EXPECT_EQ(ErrorOf("(" + text + ")"), "Formula nested too deeply");
}

TEST(FormulaCompiler, StackGrowsWithTheExpression)
{
    // 40 values wait on the stack at the innermost 1: more than a fixed
    // stack of 32 would hold.
    std::string text = "1";
    for (int i = 0; i < 40; ++i)
        text = "1+(" + text + ")";
    EXPECT_EQ(Eval(text), 41.0);
    // Here function arguments wait as well as sums: at each level the two compared values and the
    // 1 before "+" stay on the stack, 3 * 40 = 120 values at the innermost 0.
    std::string args = "0";
    for (int i = 0; i < 40; ++i)
        args = "ifequal(1, 1, 1 + " + args + ", 0)";
    EXPECT_EQ(Eval(args), 40.0);
}

// ---- Evaluating ----

TEST(FormulaMachine, FunctionsAndOperators)
{
    struct TCase
    {
        // Some names mislead: sqr is the square root, and modulo(3, 4) is the length 5 of the
        // vector, not a remainder. int rounds down, so int(-0.5) is -1, while fix cuts towards
        // zero. round takes halves to the even number: 2.5 gives 2 and 3.5 gives 4. The remainder
        // of MOD has the sign of its left side, whatever the sign of the right.
        const char* Text;
        double Value;
    } cases[] = {
        {"int(-0.5)", -1},
        {"int(-2)", -2},
        {"int(2.7)", 2},
        {"fix(-0.5)", 0},
        {"fix(-2.7)", -2},
        {"frac(-2.25)", -0.25},
        {"sqr(16)", 4},
        {"round(-2.5)", -2},
        {"round(-3.5)", -4},
        {"round(2.5)", 2},
        {"round(3.5)", 4},
        {"if(0, 1, 2)", 2},
        {"if(0.001, 1, 2)", 1},
        {"ifequal(1, 1, 5, 6)", 5},
        {"ifhigher(1, 2, 5, 6)", 6},
        {"ifhigher(2, 1, 5, 6)", 5},
        {"clamp(7, 0, 5)", 5},
        {"clamp(-7, 0, 5)", 0},
        {"atan2(1, 0)", std::numbers::pi / 2},
        {"modulo(3, 4)", 5},
        {"(-8)^3", -512},
        {"0^0", 1},
        {"0^2", 0},
        {"2^10", 1024},
        {"2^64", 18446744073709551616.0},
        {"2^-1", 0.5},
        {"log2(8)", 2.9999999999999996},
        {"log10(100)", std::log(100.0) * (1.0 / std::numbers::ln10)},
        {"ln(exp(1))", 1},
        {"abs(-3)", 3},
        {"sgn(-3)", -1},
        {"sgn(0)", 0},
        {"sgn(2)", 1},
        {"degtorad(180)", std::numbers::pi},
        {"radtodeg(pi)", 180},
        {"asin(1)", std::numbers::pi / 2},
        {"acos(1)", 0},
        {"acos(-1)", std::numbers::pi},
        {"asinh(0)", 0},
        {"acosh(1)", 0},
        {"atanh(0)", 0},
        {"rnd(0)", 0},
        {"-7 MOD 3", (-7.0 / 3 - std::trunc(-7.0 / 3)) * 3},
        {"7 MOD -3", (7.0 / -3 - std::trunc(7.0 / -3)) * -3},
    };
    // Exact again: log2(8) has to be the double just below 3, so a more accurate logarithm would
    // fail here and change the results of formulas.
    for (const TCase& c : cases)
        EXPECT_EQ(Eval(c.Text), c.Value) << c.Text;
}

TEST(FormulaMachine, InfinitiesAndNaN)
{
    EXPECT_EQ(Eval("1/0"), kInf);
    EXPECT_EQ(Eval("0^-1"), kInf);
    EXPECT_EQ(Eval("atanh(1)"), kInf);
    EXPECT_EQ(Eval("atanh(-1)"), -kInf);
    EXPECT_EQ(Eval("ln(0)"), -kInf);
    // Eval also expects Run to succeed, so the logarithm or root of a negative number gives NaN
    // without an error.
    EXPECT_TRUE(std::isnan(Eval("ln(-1)")));
    EXPECT_TRUE(std::isnan(Eval("sqrt(-1)")));
    // NaN counts as true, is never equal, and is unequal.
    EXPECT_EQ(Eval("if(0/0, 1, 2)"), 1);
    EXPECT_EQ(Eval("ifequal(0/0, 0/0, 1, 2)"), 2);
    EXPECT_EQ(Eval("0/0 = 0/0"), 0);
    EXPECT_EQ(Eval("0/0 <> 0/0"), 1);
    EXPECT_EQ(Eval("0/0 AND 1"), 1);
    EXPECT_EQ(Eval("0 OR 0/0"), 1);
    EXPECT_EQ(Eval("NOT 0/0"), 0);
    // A large odd power of a negative base keeps its sign; beyond the whole
    // powers the exponential form gives NaN without an error.
    EXPECT_EQ(Eval("(-2)^2147483647"), -kInf);
    // The exponent is one above that and even, so a product of whole powers would give 1. NaN
    // shows that the other way of computing was taken.
    EXPECT_TRUE(std::isnan(Eval("(-1)^2147483648")));
}

TEST(FormulaMachine, HugeWholePowerIsPrompt)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Eval("2^2147483647"), kInf);
    // Products of 1 never reach infinity or 0, so stopping early at such a value could not shorten
    // this case.
    EXPECT_EQ(Eval("1^-2147483647"), 1.0);
    EXPECT_EQ(Eval("0.5^2147483647"), 0.0);
    // Squaring from 65 on: 3^65 is still exact to the last bit of a double
    // product chain's rounding, so compare with the library.
    EXPECT_DOUBLE_EQ(Eval("3^65"), std::pow(3.0, 65.0));
    // Two billion products in a chain take over a second for each of the
    // first three even on the fastest machines, 3.5 s or more in all;
    // squaring takes microseconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

TEST(FormulaMachine, NegativeBaseWithFractionalPowerFails)
{
    TMathCompiler c;
    ASSERT_TRUE(c.Compile("(-8)^(1/3)"));
    EXPECT_FALSE(c.Run());
    // With v = 1 the base is -4 and the run fails. With v = 9 it is 4, and the root 2 plus 1/0
    // gives infinity. The same steps run both times, so a failed run must leave nothing behind
    // that spoils the next one.
    ASSERT_TRUE(c.Compile("(v - 5)^0.5 + 1/0"));
    c.V = 1.0f;
    EXPECT_FALSE(c.Run());
    c.V = 9.0f;
    EXPECT_TRUE(c.Run());
    EXPECT_EQ(c.Result(), kInf);
}

TEST(FormulaMachine, RandomValuesScaleTheArgument)
{
    TMathCompiler c;
    ASSERT_TRUE(c.Compile("rnd(10)"));
    // The limits start at the wrong ends, so the first draw moves both. 200 even draws from 0 up
    // to 10 would practically never all fall within a span of 5, while a constant would fail the
    // last check.
    double lo = 10.0, hi = 0.0;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(c.Run());
        lo = std::min(lo, c.Result());
        hi = std::max(hi, c.Result());
    }
    EXPECT_GE(lo, 0.0);
    EXPECT_LT(hi, 10.0);
    EXPECT_GT(hi - lo, 5.0);
}

TEST(FormulaMachine, PositionVariables)
{
    TMathCompiler c;
    // The centre is (size - 1) / 2, which is 2 for a size of 5. So xc, yc and r are all 0 at the
    // middle pixel.
    c.DimX = 5;
    c.DimY = 5;
    c.X = 2;
    c.Y = 2;
    for (const char* text : {"xc", "yc", "r"}) {
        ASSERT_TRUE(c.Compile(text));
        c.Run();
        EXPECT_EQ(c.Result(), 0.0) << text;
    }
    c.X = 0;
    c.Y = 0;
    ASSERT_TRUE(c.Compile("xc + yc * 10"));
    c.Run();
    // Both offsets are 0 - 2 = -2, and -2 + -2 * 10 = -22.
    EXPECT_EQ(c.Result(), -22.0);
    ASSERT_TRUE(c.Compile("a"));
    c.Run();
    // The angle is atan2(-2, -2), three eighths of a turn backwards. Angle and radius are rounded
    // to float, so the expected values need the cast.
    EXPECT_EQ(c.Result(), static_cast<float>(-3.0 * std::numbers::pi / 4.0));
    ASSERT_TRUE(c.Compile("r"));
    c.Run();
    EXPECT_EQ(c.Result(), static_cast<float>(std::sqrt(8.0)));

    c.DimX = 100;
    c.DimY = 7;
    ASSERT_TRUE(c.Compile("xc"));
    c.Run();
    // An even width has its centre between two pixels: 0 - 99 / 2 = -49.5.
    EXPECT_EQ(c.Result(), -49.5);
    c.X = 17;
    c.Y = 4;
    ASSERT_TRUE(c.Compile("x * 1000 + y * 100 + dimx * 10 + dimy"));
    c.Run();
    EXPECT_EQ(c.Result(), 17000 + 400 + 1000 + 7);
}

TEST(FormulaMachine, PixelAndStatisticVariables)
{
    TMathCompiler c;
    c.V = 1;
    c.Vr = 2;
    c.Vg = 3;
    c.Vb = 4;
    c.M = 0.5f;
    c.V2 = 5;
    c.Vr2 = 6;
    c.Vg2 = 7;
    c.Vb2 = 8;
    // The fields stand in the order minimum, maximum, background, then lower and upper display
    // level. Every input has a value of its own, so a variable bound to a wrong field cannot pass.
    c.Stats = {10, 20, 30, 40, 50};
    c.Stats2 = {60, 70, 80, 90, 100};
    struct TCase
    {
        const char* Text;
        double Value;
    } cases[] = {
        {"v", 1},      {"vr", 2},     {"vg", 3},       {"vb", 4},        {"m", 0.5},
        {"v2", 5},     {"vr2", 6},    {"vg2", 7},      {"vb2", 8},       {"vmin", 10},
        {"vmax", 20},  {"vbkg", 30},  {"vismin", 40},  {"vismax", 50},   {"vmin2", 60},
        {"vmax2", 70}, {"vbkg2", 80}, {"vismin2", 90}, {"vismax2", 100},
    };
    for (const TCase& t : cases) {
        ASSERT_TRUE(c.Compile(t.Text));
        c.Run();
        EXPECT_EQ(c.Result(), t.Value) << t.Text;
    }
}

TEST(FormulaMachine, PlaneAndMaskAtPositions)
{
    TMathCompiler c;
    ASSERT_TRUE(c.Compile("v(1.5, 0) + m(0, 0)"));
    // No plane and no mask are set yet. Both reads must then give 0 instead of following a null
    // pointer.
    c.Run();
    EXPECT_EQ(c.Result(), 0.0);

    TBWImage plane;
    plane.SetSize(4, 3);
    for (int32_t i = 0; i < plane.Count; ++i)
        plane.Data[i] = static_cast<float>(i);
    TAMask mask;
    mask.SetSize(4, 3);
    // The compiler only borrows these addresses of local objects, so the objects must live as long
    // as steps that read them may run. The next Run uses them without a new compile.
    c.Plane = &plane;
    c.Mask = &mask;
    c.Run();
    // The mask has a size but no weights yet, so it adds 0 and the plane value is left alone.
    EXPECT_EQ(c.Result(), plane.GetBilinear(1.5f, 0.0f));
    mask.Allocate();
    mask.SetValue(0, 0, 1000);
    mask.SetValue(1, 0, 3000);
    ASSERT_TRUE(c.Compile("m(0.5, 0)"));
    c.Run();
    EXPECT_EQ(c.Result(), mask.GetBilinear(0.5f, 0.0f));
    // Halfway between 1000 and 3000. The result is in raw mask units, not scaled to 0 .. 1.
    EXPECT_EQ(c.Result(), 2000.0);
}

TEST(FormulaMachine, LanesEqualSinglePixels)
{
    TMathCompiler c;
    // The formula mixes inputs that differ from lane to lane, such as v, x and the radius, with y,
    // which is shared by the whole batch. ifhigher must choose for each lane by its own x.
    ASSERT_TRUE(c.Compile("v * xc - r + a * 3 + ifhigher(x, 60, vr, vb) + y"));
    c.DimX = 301;
    c.DimY = 9;
    c.Y = 6;
    std::vector<float> v(kMathLanes), vr(kMathLanes), vb(kMathLanes), zero(kMathLanes);
    for (int32_t i = 0; i < kMathLanes; ++i) {
        v[i] = 0.25f * i;
        vr[i] = 100.0f + i;
        vb[i] = -1.0f * i;
    }
    const int32_t x0 = 7;
    // The inputs that the formula does not use share one buffer of zeros. Each pointer has to
    // offer as many values as there are lanes.
    ASSERT_TRUE(c.RunLanes(x0, kMathLanes,
                           {v.data(), vr.data(), zero.data(), vb.data(), zero.data(), zero.data(),
                            zero.data(), zero.data(), zero.data()}));
    // The results are copied before the single runs, since those work on the same object.
    const std::vector<double> lanes(c.LaneResults(), c.LaneResults() + kMathLanes);
    for (int32_t i = 0; i < kMathLanes; ++i) {
        // Lane i stands for column x0 + i, so lane 0 is column 7 here.
        c.X = x0 + i;
        c.V = v[i];
        c.Vr = vr[i];
        c.Vb = vb[i];
        ASSERT_TRUE(c.Run());
        EXPECT_EQ(c.Result(), lanes[i]) << "lane " << i;
    }
}

TEST(FormulaMachine, FindStepKnowsTheVocabulary)
{
    const char* signatures[] = {"abs@n",
                                "ln@n",
                                "exp@n",
                                "log2@n",
                                "log10@n",
                                "sqrt@n",
                                "sqr@n",
                                "sin@n",
                                "cos@n",
                                "tan@n",
                                "asin@n",
                                "acos@n",
                                "atan@n",
                                "sinh@n",
                                "cosh@n",
                                "tanh@n",
                                "asinh@n",
                                "acosh@n",
                                "atanh@n",
                                "fix@n",
                                "int@n",
                                "frac@n",
                                "round@n",
                                "sgn@n",
                                "rnd@n",
                                "degtorad@n",
                                "radtodeg@n",
                                "pi@",
                                "v@",
                                "vr@",
                                "vg@",
                                "vb@",
                                "v2@",
                                "vr2@",
                                "vg2@",
                                "vb2@",
                                "m@",
                                "x@",
                                "y@",
                                "xc@",
                                "yc@",
                                "r@",
                                "a@",
                                "dimx@",
                                "dimy@",
                                "vmin@",
                                "vmax@",
                                "vbkg@",
                                "vismin@",
                                "vismax@",
                                "vmin2@",
                                "vmax2@",
                                "vbkg2@",
                                "vismin2@",
                                "vismax2@",
                                "v@nn",
                                "m@nn",
                                "atan2@nn",
                                "modulo@nn",
                                "min@nn",
                                "max@nn",
                                "if@nnn",
                                "ifequal@nnnn",
                                "ifhigher@nnnn",
                                "clamp@nnn",
                                "_push@",
                                "_add@nn",
                                "_sub@nn",
                                "_mul@nn",
                                "_div@nn",
                                "_mod@nn",
                                "_pow@nn",
                                "_neg@n",
                                "_equal@nn",
                                "_notequal@nn",
                                "_greater@nn",
                                "_greaterequal@nn",
                                "_lower@nn",
                                "_lowerequal@nn",
                                "_and@nn",
                                "_or@nn",
                                "_not@n"};
    // The count makes anyone who changes the list above change this number too.
    EXPECT_EQ(std::size(signatures), 82u);
    for (const char* s : signatures)
        EXPECT_NE(FindStep(s), nullptr) << s;
    EXPECT_EQ(FindStep("SQRT@N"), FindStep("sqrt@n"));
    // Both names lead to the same routine, so there is no function that squares its argument.
    EXPECT_EQ(FindStep("sqr@n"), FindStep("sqrt@n"));
    // A lookup needs the full key: name, "@" and the right number of arguments. "mod@nn" fails
    // because operators carry a leading underscore, as in "_mod@nn".
    for (const char* s : {"sqrt@", "x", "", "@", "sqrt@nn", "pi@n", "v@n", "mod@nn"})
        EXPECT_EQ(FindStep(s), nullptr) << s;
}

} // namespace
} // namespace ov
