#pragma once

#include "imaging/MathMachine.h"
#include "imaging/TMthParser.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// One step of a compiled formula: the routine, and the value the push step
// pushes. A step without routine ends the list.
struct TMathStep
{
    double Value = 0.0;
    TStepRoutine Routine = nullptr;
};

// The compiler of the per-pixel formula language and the machine that runs
// the compiled steps. Every thread of a formula run has its own (a copy of a
// compiled one serves): the variables and the stack belong to it.
//
//   TMathCompiler c;
//   if (!c.Compile("sqrt(v) * 10")) report(c.ErrorText());
//   c.V = 16.0f;
//   c.Run();            // false only for a negative base with a fractional power
//   double r = c.Result();   // 40
//
// The grammar, lowest precedence first: OR; AND; NOT; the comparisons = <> >
// >= < <=; + and -; *, / and MOD (%); ^ (grouping from the right); unary
// minus, which binds to the primary before "^" (-2^2 = 4); primaries: numbers,
// names, calls name(arguments) and parentheses. Other levels group from the
// left. A formula ends at the end of the text, a line end, a comment, or the
// first ":", "," or ")" that is not part of it; any other token after a
// complete operand is an error.
class TMathCompiler : public TMathMachine
{
public:
    // How deeply parentheses, calls, unary minus, NOT and "^" may nest.
    static constexpr int32_t kMaxNesting = 500;

    // Compiles Text into a new step list; false with ErrorText set (and no
    // usable steps) when it does not compile. The errors: "Arithmetic
    // operator expected", "Function Syntax", "\")\" expected", "Numeric value
    // expected", "Unknown function or wrong parameters: \"sig\"" and
    // "Formula nested too deeply".
    bool Compile(std::string_view text);
    const std::string& ErrorText() const { return error_; }
    // The steps of the last successful compile, the end step included.
    std::span<const TMathStep> Steps() const { return steps_; }

    // Evaluates the formula for the one pixel (X, Y) with the pixel values V
    // .. Vb2 and M; false after the evaluation error.
    bool Run();
    // The value of the last single-pixel run.
    double Result() const { return LaneResults()[0]; }

    // Evaluates the formula for N (1 .. kMathLanes) pixels of row Y from
    // column X0, their per-pixel values taken from Lanes; false after the
    // evaluation error in any lane. Nothing for N < 1.
    bool RunLanes(int32_t x0, int32_t n, const TMathLanes& lanes);
    // The results of the last run, one per lane.
    const double* LaneResults() const { return stack_.data(); }

private:
    // The grammar, one function per rule.
    void Expression();
    void OrTerm();
    void AndTerm();
    void NotTerm();
    void Comparison();
    void Sum();
    void Product();
    void Power();
    void Primary();
    void Call();

    void Emit(const std::string& signature, double value = 0.0);
    void Enter();
    void Leave() { --nesting_; }

    TMthParser parser_;
    std::vector<TMathStep> steps_;
    // Slot 0 always exists, so that Result reads a value before any run.
    std::vector<double> stack_ = std::vector<double>(kMathLanes, 0.0);
    std::string error_;
    int32_t nesting_ = 0;
    int32_t depth_ = 0;
    int32_t maxDepth_ = 0;
};

} // namespace ov
