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
    return std::fabs(v) < 1e18 ? std::nearbyint(v) : v;
}

template <double (*F)(double)> void FnUnary(TFuncParams& p)
{
    p.Result->SetNumber(F(p.Number(0)));
}

double Sign(double x)
{
    return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}
double Abs(double x)
{
    return std::fabs(x);
}
double Sqr(double x)
{
    return std::sqrt(x);
}
double Exp(double x)
{
    return std::exp(x);
}
double Ln(double x)
{
    return std::log(x);
}
double Log2(double x)
{
    return std::log2(x);
}
double Log10(double x)
{
    return std::log10(x);
}
double Sin(double x)
{
    return std::sin(x);
}
double Cos(double x)
{
    return std::cos(x);
}
double Tan(double x)
{
    return std::tan(x);
}
double ArcSin(double x)
{
    return std::asin(x);
}
double ArcCos(double x)
{
    return std::acos(x);
}
double ArcTan(double x)
{
    return std::atan(x);
}
double Sinh(double x)
{
    return std::sinh(x);
}
double Cosh(double x)
{
    return std::cosh(x);
}
double Tanh(double x)
{
    return std::tanh(x);
}
double ArcSinh(double x)
{
    return std::asinh(x);
}
double ArcCosh(double x)
{
    return std::acosh(x);
}
double ArcTanh(double x)
{
    return std::atanh(x);
}
double Fix(double x)
{
    return std::trunc(x);
}
// The floor for every x: -2 stays -2 (truncating and then subtracting 1 from
// every negative value would give -3).
double Int(double x)
{
    return std::floor(x);
}
double Frac(double x)
{
    return x - std::trunc(x);
}
double DegToRad(double x)
{
    return x * 0.017453292519943295;
}
double RadToDeg(double x)
{
    return x * 57.29577951308232;
}

void FnRound(TFuncParams& p)
{
    const double x = p.Number(0);
    if (p.ArgCount == 1) {
        p.Result->SetNumber(ScriptRoundValue(x));
        return;
    }
    const double scale = std::pow(10.0, ScriptClampRound(p.Number(1), 0, 9));
    p.Result->SetNumber(ScriptRoundValue(x * scale) / scale);
}

void FnPi(TFuncParams& p)
{
    p.Result->SetNumber(3.141592653589793);
}

void FnArcTan2(TFuncParams& p)
{
    p.Result->SetNumber(std::atan2(p.Number(0), p.Number(1)));
}

void FnModulo(TFuncParams& p)
{
    const double x = p.Number(0), y = p.Number(1);
    p.Result->SetNumber(std::sqrt(x * x + y * y));
}

void FnClamp(TFuncParams& p)
{
    const double x = p.Number(0), lo = p.Number(1), hi = p.Number(2);
    p.Result->SetNumber(x > hi ? hi : (x < lo ? lo : x));
}

void FnRandom(TFuncParams& p)
{
    static std::mt19937_64 generator{std::random_device{}()};
    const double r = std::uniform_real_distribution<double>(0.0, 1.0)(generator);
    p.Result->SetNumber(p.ArgCount == 1 ? r * p.Number(0) : r);
}

bool IsNumeric(const TVariable& v)
{
    return v.Tag == vtNumber || v.Tag == vtBoolean;
}

void FnIsNumber(TFuncParams& p)
{
    SetBool(p, IsNumeric(*p.Args[0]));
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
    SetBool(p, IsNumeric(*p.Args[0]) && (p.Args[0]->Value == 0.0 || p.Args[0]->Value == 1.0));
}

void FnLowerBound(TFuncParams& p)
{
    p.Result->SetNumber(1);
}

void FnUpperBound(TFuncParams& p)
{
    p.Result->SetNumber(p.Args[0]->Arr ? p.Args[0]->Arr->Count() : 0);
}

constexpr bool kQuick = true;

const TBuiltinRow kMathRows[] = {
    {"abs", FnUnary<Abs>, "n", nullptr, bcNone, kQuick},
    {"sgn", FnUnary<Sign>, "n", nullptr, bcNone, kQuick},
    {"sqr", FnUnary<Sqr>, "n", nullptr, bcNone, kQuick},
    {"exp", FnUnary<Exp>, "n", nullptr, bcNone, kQuick},
    {"ln", FnUnary<Ln>, "n", nullptr, bcNone, kQuick},
    {"log2", FnUnary<Log2>, "n", nullptr, bcNone, kQuick},
    {"log10", FnUnary<Log10>, "n", nullptr, bcNone, kQuick},
    {"sin", FnUnary<Sin>, "n", nullptr, bcNone, kQuick},
    {"cos", FnUnary<Cos>, "n", nullptr, bcNone, kQuick},
    {"tan", FnUnary<Tan>, "n", nullptr, bcNone, kQuick},
    {"asin", FnUnary<ArcSin>, "n", nullptr, bcNone, kQuick},
    {"acos", FnUnary<ArcCos>, "n", nullptr, bcNone, kQuick},
    {"atan", FnUnary<ArcTan>, "n", nullptr, bcNone, kQuick},
    {"sinh", FnUnary<Sinh>, "n", nullptr, bcNone, kQuick},
    {"cosh", FnUnary<Cosh>, "n", nullptr, bcNone, kQuick},
    {"tanh", FnUnary<Tanh>, "n", nullptr, bcNone, kQuick},
    {"asinh", FnUnary<ArcSinh>, "n", nullptr, bcNone, kQuick},
    {"acosh", FnUnary<ArcCosh>, "n", nullptr, bcNone, kQuick},
    {"atanh", FnUnary<ArcTanh>, "n", nullptr, bcNone, kQuick},
    {"fix", FnUnary<Fix>, "n", nullptr, bcNone, kQuick},
    {"int", FnUnary<Int>, "n", nullptr, bcNone, kQuick},
    {"frac", FnUnary<Frac>, "n", nullptr, bcNone, kQuick},
    {"round", FnRound, "n|nn", nullptr, bcNone, kQuick},
    {"degtorad", FnUnary<DegToRad>, "n", nullptr, bcNone, kQuick},
    {"radtodeg", FnUnary<RadToDeg>, "n", nullptr, bcNone, kQuick},
    {"pi", FnPi, "", nullptr, bcNone, kQuick},
    {"atan2", FnArcTan2, "nn", nullptr, bcNone, kQuick},
    {"modulo", FnModulo, "nn", nullptr, bcNone, kQuick},
    {"clamp", FnClamp, "nnn", nullptr, bcNone, kQuick},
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
