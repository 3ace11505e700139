/*
 * Supplies the numeric functions of the script language, together with tests of a value's type and
 * the bounds of an array. One-argument functions are plain double-to-double wrappers that FnUnary
 * adapts to the table's routine type; the others read their arguments from TFuncParams themselves.
 * Apart from the random generator, no state is kept between calls. Arguments outside a function's
 * domain are not checked here, so the results are those of the C++ math library, such as NaN or an
 * infinity.
 */
#include "script/GenericFamilies.h"
#include "script/GenericSupport.h"
#include "script/TIBasicArray.h"

#include <cmath>
#include <random>

namespace ov {

namespace {

// Rounds halves to even below 1e18; larger magnitudes are whole already, as
// far as a double can tell.
double ScriptRoundValue(double v)
{
    // nearbyint follows the current rounding mode, so halves go to even only in the default mode:
    // 2.5 gives 2 and 3.5 gives 4. NaN and the infinities fail the comparison and come back as
    // they are.
    return std::fabs(v) < 1e18 ? std::nearbyint(v) : v;
}

// The function is a template argument, so each use yields a separate plain routine that a table
// row can point to. The wrappers below exist because the std functions are overloaded, while F
// needs one exact signature.
template <double (*F)(double)> void FnUnary(TFuncParams& p)
{
    p.Result->SetNumber(F(p.Number(0)));
}

// NaN fails both comparisons and gives 0.
double ScriptSign(double x)
{
    return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}
double ScriptAbs(double x)
{
    return std::fabs(x);
}
double ScriptSqr(double x)
{
    return std::sqrt(x);
}
double ScriptExp(double x)
{
    return std::exp(x);
}
// The natural logarithm: 0 gives minus infinity, a negative number NaN.
double ScriptLn(double x)
{
    return std::log(x);
}
double ScriptLog2(double x)
{
    return std::log2(x);
}
double ScriptLog10(double x)
{
    return std::log10(x);
}
// Angles are in radians here and in the other trigonometric functions; scripts convert with
// degtorad and radtodeg.
double ScriptSin(double x)
{
    return std::sin(x);
}
double ScriptCos(double x)
{
    return std::cos(x);
}
double ScriptTan(double x)
{
    return std::tan(x);
}
double ScriptArcSin(double x)
{
    return std::asin(x);
}
double ScriptArcCos(double x)
{
    return std::acos(x);
}
double ScriptArcTan(double x)
{
    return std::atan(x);
}
double ScriptSinh(double x)
{
    return std::sinh(x);
}
double ScriptCosh(double x)
{
    return std::cosh(x);
}
double ScriptTanh(double x)
{
    return std::tanh(x);
}
double ScriptArcSinh(double x)
{
    return std::asinh(x);
}
double ScriptArcCosh(double x)
{
    return std::acosh(x);
}
double ScriptArcTanh(double x)
{
    return std::atanh(x);
}
// Cuts toward zero, so -2.7 gives -2 where ScriptInt gives -3.
double ScriptFix(double x)
{
    return std::trunc(x);
}
// The floor for every x: -2 stays -2 (truncating and then subtracting 1 from
// every negative value would give -3).
double ScriptInt(double x)
{
    return std::floor(x);
}
// The fraction keeps the sign of x: -2.75 gives -0.75, which matches ScriptFix and not ScriptInt.
double ScriptFrac(double x)
{
    return x - std::trunc(x);
}
// The factor is pi / 180; ScriptRadToDeg uses its reciprocal.
double ScriptDegToRad(double x)
{
    return x * 0.017453292519943295;
}
double ScriptRadToDeg(double x)
{
    return x * 57.29577951308232;
}

void FnScriptRound(TFuncParams& p)
{
    const double x = p.Number(0);
    if (p.ArgCount == 1) {
        p.Result->SetNumber(ScriptRoundValue(x));
        return;
    }
    // The number of decimals is held to 0..9, so a negative count rounds to whole numbers. For
    // 2.125 and 2 the scale is 100, 212.5 rounds to the even 212, and the result is 2.12.
    const double scale = std::pow(10.0, ScriptClampRound(p.Number(1), 0, 9));
    p.Result->SetNumber(ScriptRoundValue(x * scale) / scale);
}

void FnPi(TFuncParams& p)
{
    p.Result->SetNumber(3.141592653589793);
}

void FnArcTan2(TFuncParams& p)
{
    // The first argument is y and the second x, as in std::atan2, so 1 and 0 give pi / 2.
    p.Result->SetNumber(std::atan2(p.Number(0), p.Number(1)));
}

// The length of the vector (x, y), not a remainder: 3 and 4 give 5.
void FnScriptModulo(TFuncParams& p)
{
    const double x = p.Number(0), y = p.Number(1);
    p.Result->SetNumber(std::sqrt(x * x + y * y));
}

void FnScriptClamp(TFuncParams& p)
{
    const double x = p.Number(0), lo = p.Number(1), hi = p.Number(2);
    // The upper bound is tested first, so it wins when the bounds are crossed: 5 with bounds 10
    // and 0 gives 0. NaN passes through.
    p.Result->SetNumber(x > hi ? hi : (x < lo ? lo : x));
}

void FnRandom(TFuncParams& p)
{
    // Seeded once, on the first call; later calls continue the same sequence.
    static std::mt19937_64 generator{std::random_device{}()};
    const double r = std::uniform_real_distribution<double>(0.0, 1.0)(generator);
    // An argument scales the range, so 10 gives values from 0 up to but not including 10.
    p.Result->SetNumber(p.ArgCount == 1 ? r * p.Number(0) : r);
}

// Booleans count as numbers, so isnumber is true for them as well.
bool IsScriptNumeric(const TVariable& v)
{
    return v.Tag == vtNumber || v.Tag == vtBoolean;
}

void FnIsNumber(TFuncParams& p)
{
    SetBool(p, IsScriptNumeric(*p.Args[0]));
}

void FnIsString(TFuncParams& p)
{
    SetBool(p, p.Args[0]->Tag == vtString);
}

void FnIsArray(TFuncParams& p)
{
    SetBool(p, p.Args[0]->Tag == vtArray);
}

void FnIsBoolean(TFuncParams& p)
{
    // The numbers 0 and 1 also pass as booleans, while 2 does not. The tag is tested before Value
    // is read.
    SetBool(p, IsScriptNumeric(*p.Args[0]) && (p.Args[0]->Value == 0.0 || p.Args[0]->Value == 1.0));
}

// Script arrays count from 1, so the argument need not be looked at.
void FnLowerBound(TFuncParams& p)
{
    p.Result->SetNumber(1);
}

void FnUpperBound(TFuncParams& p)
{
    // An array value without storage gives 0, below the lower bound of 1, so a loop from lbound to
    // ubound does not run.
    p.Result->SetNumber(p.Args[0]->Arr ? p.Args[0]->Arr->Count() : 0);
}

constexpr bool kQuick = true;

// The argument patterns must agree with the routines: "n|nn" is why FnScriptRound tests ArgCount
// for one or two numbers, and "|n" lets FnRandom be called with none.
const TBuiltinRow kMathRows[] = {
    {"abs", FnUnary<ScriptAbs>, "n", nullptr, bcNone, kQuick},
    {"sgn", FnUnary<ScriptSign>, "n", nullptr, bcNone, kQuick},
    {"sqr", FnUnary<ScriptSqr>, "n", nullptr, bcNone, kQuick},
    {"exp", FnUnary<ScriptExp>, "n", nullptr, bcNone, kQuick},
    {"ln", FnUnary<ScriptLn>, "n", nullptr, bcNone, kQuick},
    {"log2", FnUnary<ScriptLog2>, "n", nullptr, bcNone, kQuick},
    {"log10", FnUnary<ScriptLog10>, "n", nullptr, bcNone, kQuick},
    {"sin", FnUnary<ScriptSin>, "n", nullptr, bcNone, kQuick},
    {"cos", FnUnary<ScriptCos>, "n", nullptr, bcNone, kQuick},
    {"tan", FnUnary<ScriptTan>, "n", nullptr, bcNone, kQuick},
    {"asin", FnUnary<ScriptArcSin>, "n", nullptr, bcNone, kQuick},
    {"acos", FnUnary<ScriptArcCos>, "n", nullptr, bcNone, kQuick},
    {"atan", FnUnary<ScriptArcTan>, "n", nullptr, bcNone, kQuick},
    {"sinh", FnUnary<ScriptSinh>, "n", nullptr, bcNone, kQuick},
    {"cosh", FnUnary<ScriptCosh>, "n", nullptr, bcNone, kQuick},
    {"tanh", FnUnary<ScriptTanh>, "n", nullptr, bcNone, kQuick},
    {"asinh", FnUnary<ScriptArcSinh>, "n", nullptr, bcNone, kQuick},
    {"acosh", FnUnary<ScriptArcCosh>, "n", nullptr, bcNone, kQuick},
    {"atanh", FnUnary<ScriptArcTanh>, "n", nullptr, bcNone, kQuick},
    {"fix", FnUnary<ScriptFix>, "n", nullptr, bcNone, kQuick},
    {"int", FnUnary<ScriptInt>, "n", nullptr, bcNone, kQuick},
    {"frac", FnUnary<ScriptFrac>, "n", nullptr, bcNone, kQuick},
    {"round", FnScriptRound, "n|nn", nullptr, bcNone, kQuick},
    {"degtorad", FnUnary<ScriptDegToRad>, "n", nullptr, bcNone, kQuick},
    {"radtodeg", FnUnary<ScriptRadToDeg>, "n", nullptr, bcNone, kQuick},
    {"pi", FnPi, "", nullptr, bcNone, kQuick},
    {"atan2", FnArcTan2, "nn", nullptr, bcNone, kQuick},
    {"modulo", FnScriptModulo, "nn", nullptr, bcNone, kQuick},
    {"clamp", FnScriptClamp, "nnn", nullptr, bcNone, kQuick},
    {"rnd", FnRandom, "|n", nullptr, bcNone, kQuick},
    {"isnumber", FnIsNumber, "x"},
    {"isstring", FnIsString, "x"},
    {"isarray", FnIsArray, "x"},
    {"isboolean", FnIsBoolean, "x"},
    {"lbound", FnLowerBound, "a"},
    {"ubound", FnUpperBound, "a"},
};

} // namespace

const TBuiltinFamily kGenericMathFunctions{"mathematics", bsGeneric, kMathRows};

} // namespace ov
