/*
 * Turns a formula into a flat list of steps in postfix order and runs that list over a group of
 * pixels. Compile walks the grammar by recursive descent: the rule functions emit the steps of the
 * operands before the operator, so a step finds its arguments on the stack. A rule starts with the
 * parser on its first token and leaves it on the token after the rule; Primary and Call stop on
 * their last token instead, and Power moves on. Emit tracks the deepest stack the steps will
 * reach, from which Compile sizes the buffer that RunLanes works in.
 */
#include "imaging/TMathCompiler.h"

#include "vcl/TextHelpers.h"

#include <algorithm>

namespace ov {

namespace {

// A compile error on its way out of the recursive descent.
struct TCompileError
{
    std::string Text;
};

[[noreturn]] void Fail(std::string text)
{
    throw TCompileError{std::move(text)};
}

// The arguments a step takes: the "n"s after the "@".
int32_t ArgumentCount(std::string_view signature)
{
    // The count starts behind the "@" because names contain "n" too: "_notequal@nn" takes two
    // arguments, not three.
    const size_t at = signature.find('@');
    return static_cast<int32_t>(
        std::count(signature.begin() + static_cast<ptrdiff_t>(at) + 1, signature.end(), 'n'));
}

// Tells which tokens may follow a complete expression. The caller decides whether the one found
// fits: Primary insists on ")", Call on a comma or ")", and Compile takes any of them.
bool EndsFormula(TMthToken t)
{
    switch (t) {
    case TMthToken::End:
    case TMthToken::Colon:
    case TMthToken::Comma:
    case TMthToken::LineEnd:
    case TMthToken::Comment:
    case TMthToken::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TMathCompiler::Compile(std::string_view text)
{
    steps_.clear();
    error_.clear();
    // An error throws past the pending Leave calls, so the count may be above 0 after a failed
    // compile.
    nesting_ = 0;
    depth_ = 0;
    maxDepth_ = 0;
    try {
        parser_.Start(text);
        parser_.Next();
        Expression();
        // The step without routine is what stops the loop in RunLanes.
        steps_.push_back(TMathStep{});
    } catch (const TCompileError& e) {
        steps_.clear();
        error_ = e.Text;
        return false;
    }
    // One slot holds kMathLanes values. "sqrt(v) * 10" pushes v (depth 1), replaces it by its root
    // (1), pushes 10 (2) and multiplies (1), so it gets two slots.
    stack_.assign(static_cast<size_t>(std::max(maxDepth_, 1)) * kMathLanes, 0.0);
    return true;
}

void TMathCompiler::Enter()
{
    // Formulas come from scripts too: a text of a hundred thousand "(" must
    // give an error, not exhaust the thread's stack.
    if (++nesting_ > kMaxNesting) Fail("Formula nested too deeply");
}

// Looks up name and argument count together, so a wrong number of arguments fails like an unknown
// name. A step replaces its arguments by one result: "_push@" changes the depth by +1, "_neg@n" by
// 0, "_add@nn" by -1.
void TMathCompiler::Emit(const std::string& signature, double value)
{
    const TStepRoutine routine = FindStep(signature);
    if (routine == nullptr) Fail("Unknown function or wrong parameters: \"" + signature + "\"");
    steps_.push_back(TMathStep{value, routine});
    depth_ += 1 - ArgumentCount(signature);
    maxDepth_ = std::max(maxDepth_, depth_);
}

// expression: or-term, then the end of the formula.
void TMathCompiler::Expression()
{
    // The outermost expression counts as a level too, so 499 nested parentheses compile and 500 do
    // not.
    Enter();
    OrTerm();
    if (!EndsFormula(parser_.Kind())) Fail("Arithmetic operator expected");
    Leave();
}

// or-term: and-term { OR and-term }
void TMathCompiler::OrTerm()
{
    AndTerm();
    while (parser_.Kind() == TMthToken::Or) {
        parser_.Next();
        AndTerm();
        Emit("_or@nn");
    }
}

// and-term: not-term { AND not-term }
void TMathCompiler::AndTerm()
{
    NotTerm();
    while (parser_.Kind() == TMthToken::And) {
        parser_.Next();
        NotTerm();
        Emit("_and@nn");
    }
}

// not-term: NOT not-term | comparison
void TMathCompiler::NotTerm()
{
    // NOT covers a whole comparison: "not a = b" negates the result of a = b.
    if (parser_.Kind() != TMthToken::Not) {
        Comparison();
        return;
    }
    Enter();
    parser_.Next();
    NotTerm();
    Emit("_not@n");
    Leave();
}

// comparison: sum { (= | <> | > | >= | < | <=) sum }
void TMathCompiler::Comparison()
{
    Sum();
    for (;;) {
        const char* op = nullptr;
        switch (parser_.Kind()) {
        case TMthToken::Equal:
            op = "_equal@nn";
            break;
        case TMthToken::NotEqual:
            op = "_notequal@nn";
            break;
        case TMthToken::Greater:
            op = "_greater@nn";
            break;
        case TMthToken::GreaterEqual:
            op = "_greaterequal@nn";
            break;
        case TMthToken::Lower:
            op = "_lower@nn";
            break;
        case TMthToken::LowerEqual:
            op = "_lowerequal@nn";
            break;
        default:
            return;
        }
        parser_.Next();
        Sum();
        Emit(op);
    }
}

// sum: product { (+ | -) product }
void TMathCompiler::Sum()
{
    Product();
    for (;;) {
        const TMthToken t = parser_.Kind();
        if (t != TMthToken::Plus && t != TMthToken::Minus) return;
        parser_.Next();
        Product();
        Emit(t == TMthToken::Plus ? "_add@nn" : "_sub@nn");
    }
}

// product: power { (* | / | MOD) power }
void TMathCompiler::Product()
{
    Power();
    for (;;) {
        const TMthToken t = parser_.Kind();
        if (t != TMthToken::Times && t != TMthToken::Divide && t != TMthToken::Modulo) return;
        parser_.Next();
        Power();
        Emit(t == TMthToken::Times ? "_mul@nn" : t == TMthToken::Divide ? "_div@nn" : "_mod@nn");
    }
}

// power: primary [ ^ power ]
void TMathCompiler::Power()
{
    Primary();
    parser_.Next();
    if (parser_.Kind() != TMthToken::Power) return;
    Enter();
    parser_.Next();
    // The recursion takes the whole right side before the step is emitted: 2^3^2 gives 2^9 = 512.
    Power();
    Emit("_pow@nn");
    Leave();
}

// primary: call | name | - primary | number | ( expression )
// Leaves the parser on the primary's last token.
void TMathCompiler::Primary()
{
    switch (parser_.Kind()) {
    case TMthToken::Call:
        Call();
        return;
    case TMthToken::Name:
        Emit(LowerCaseAscii(parser_.Text()) + "@");
        return;
    case TMthToken::Minus:
        Enter();
        parser_.Next();
        Primary();
        Emit("_neg@n");
        Leave();
        return;
    case TMthToken::Number:
        Emit("_push@", parser_.Value());
        return;
    case TMthToken::Open:
        parser_.Next();
        Expression();
        if (parser_.Kind() != TMthToken::Close) Fail("\")\" expected");
        return;
    default:
        Fail("Numeric value expected");
    }
}

// call: name( [ expression { , expression } ] )
void TMathCompiler::Call()
{
    // The signature grows by an "n" per argument: "f(a, b)" is looked up as "f@nn", "f()" as "f@".
    // After a comma an expression must follow, so "f(a,)" fails in Primary.
    std::string signature = LowerCaseAscii(parser_.Text()) + "@";
    parser_.Next();
    if (parser_.Kind() != TMthToken::Close) {
        for (;;) {
            signature += 'n';
            Expression();
            if (parser_.Kind() == TMthToken::Comma) {
                parser_.Next();
                continue;
            }
            if (parser_.Kind() == TMthToken::Close) break;
            Fail("Function Syntax");
        }
    }
    Emit(signature);
}

bool TMathCompiler::Run()
{
    // The machine's own fields serve as arrays of one value, so a single pixel runs through the
    // same steps as a row.
    const TMathLanes pixel{&V, &Vr, &Vg, &Vb, &M, &V2, &Vr2, &Vg2, &Vb2};
    return RunLanes(X, 1, pixel);
}

bool TMathCompiler::RunLanes(int32_t x0, int32_t n, const TMathLanes& lanes)
{
    if (n <= 0) return true;
    X0 = x0;
    // Pixels beyond kMathLanes are not computed; the caller splits longer rows.
    Lanes = std::min(n, kMathLanes);
    In = lanes;
    // Set anew for each run: Compile may move the buffer, and in a copied compiler the copied
    // pointer would still lead to the original's.
    Stack = stack_.data();
    Count = 0;
    // With no steps, as after a failed compile, the results are therefore 0.
    std::fill(Stack, Stack + Lanes, 0.0);
    Failed = false;
    HaveR = false;
    HaveA = false;
    if (steps_.empty()) return true;
    for (const TMathStep* s = steps_.data(); s->Routine != nullptr; ++s)
        s->Routine(*this, s->Value);
    return !Failed;
}

} // namespace ov
