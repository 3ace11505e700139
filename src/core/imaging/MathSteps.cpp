/*
 * Supplies the steps of the formula stack machine and the lookup that finds one by signature.
 * FindStep searches a constant table whose entries are either loop templates wrapped around scalar
 * functions or hand-written steps. At run time a step gets the shared TMathMachine, finds its
 * arguments below Count through Slot, writes the result over the deepest one and adjusts Count.
 * Variable steps push lane values, row constants or statistics from the same machine. The steps
 * test neither stack depth nor lane count, so Stack, Lanes, the inputs and cleared flags must be
 * in place before a list runs.
 */
#include "imaging/MathMachine.h"

#include "base/Random.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"
#include "vcl/TextHelpers.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <string>

namespace ov {

namespace {

// Slots lie kMathLanes doubles apart however many lanes are in use, so slot 2 starts at element
// 256 even in a run of one lane.
double* Slot(TMathMachine& m, int32_t k)
{
    return m.Stack + static_cast<ptrdiff_t>(k) * kMathLanes;
}

// ---- Loop shapes: the stack effect of a step, written once ----

template <double (*F)(double)> void Unary(TMathMachine& m, double)
{
    // One argument is replaced by one result, so Count stays as it is.
    double* a = Slot(m, m.Count - 1);
    const int32_t n = m.Lanes;
    for (int32_t i = 0; i < n; ++i)
        a[i] = F(a[i]);
}

template <double (*F)(double, double)> void Binary(TMathMachine& m, double)
{
    // Count drops first, which makes the popped argument the slot at index Count. With Count 3 on
    // entry, a is slot 1 and b slot 2; b's values stay intact until the next push.
    --m.Count;
    double* a = Slot(m, m.Count - 1);
    const double* b = Slot(m, m.Count);
    const int32_t n = m.Lanes;
    for (int32_t i = 0; i < n; ++i)
        a[i] = F(a[i], b[i]);
}

template <double (*F)(double, double, double)> void Ternary(TMathMachine& m, double)
{
    // Two slots are popped. With Count 5 on entry it becomes 3, and a, b, c are slots 2, 3 and 4.
    m.Count -= 2;
    double* a = Slot(m, m.Count - 1);
    const double* b = Slot(m, m.Count);
    const double* c = Slot(m, m.Count + 1);
    const int32_t n = m.Lanes;
    for (int32_t i = 0; i < n; ++i)
        a[i] = F(a[i], b[i], c[i]);
}

template <double (*F)(double, double, double, double)> void Quaternary(TMathMachine& m, double)
{
    // Three slots are popped. With Count 4 on entry it becomes 1, and a to d are slots 0 to 3.
    m.Count -= 3;
    double* a = Slot(m, m.Count - 1);
    const double* b = Slot(m, m.Count);
    const double* c = Slot(m, m.Count + 1);
    const double* d = Slot(m, m.Count + 2);
    const int32_t n = m.Lanes;
    for (int32_t i = 0; i < n; ++i)
        a[i] = F(a[i], b[i], c[i], d[i]);
}

// A new slot on top, filled by Fill(slot, lanes).
template <class FillFn> void PushLanes(TMathMachine& m, FillFn fill)
{
    // The slot is taken at the old Count before the increment, so Stack needs room for one slot
    // more than are in use.
    double* a = Slot(m, m.Count++);
    fill(a, m.Lanes);
}

void PushConstant(TMathMachine& m, double value)
{
    PushLanes(m, [value](double* a, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            a[i] = value;
    });
}

// Values must hold at least Lanes floats; it is read without a test for null. Widening to double
// is exact.
void PushFloats(TMathMachine& m, const float* values)
{
    PushLanes(m, [values](double* a, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            a[i] = values[i];
    });
}

// ---- Functions of one argument ----

constexpr double kInvLn2 = 1.0 / std::numbers::ln2;
constexpr double kInvLn10 = 1.0 / std::numbers::ln10;

double FnAbs(double x)
{
    return std::fabs(x);
}
double FnLn(double x)
{
    return std::log(x);
}
double FnExp(double x)
{
    return std::exp(x);
}
// The logarithm is scaled by a rounded constant, so a result can miss a whole number in the last
// bits; formulas should not rely on exact equality here.
double FnLog2(double x)
{
    return std::log(x) * kInvLn2;
}
double FnLog10(double x)
{
    return std::log(x) * kInvLn10;
}
double FnSqrt(double x)
{
    return std::sqrt(x);
}
double FnSin(double x)
{
    return std::sin(x);
}
double FnCos(double x)
{
    return std::cos(x);
}
double FnTan(double x)
{
    return std::tan(x);
}
// The factored product keeps precision near x = 1 and -1, where 1 - x * x would cancel. At x = 1
// the root is 0 and atan2(1, 0) gives pi / 2; beyond 1 in magnitude the root is NaN, and so is the
// result.
double FnAsin(double x)
{
    return std::atan2(x, std::sqrt((x + 1.0) * (1.0 - x)));
}
// The same root as in FnAsin with the arguments swapped: x = -1 gives atan2(0, -1), which is pi.
double FnAcos(double x)
{
    return std::atan2(std::sqrt((x + 1.0) * (1.0 - x)), x);
}
double FnAtan(double x)
{
    return std::atan(x);
}
double FnSinh(double x)
{
    return std::sinh(x);
}
double FnCosh(double x)
{
    return std::cosh(x);
}
double FnTanh(double x)
{
    return std::tanh(x);
}
double FnAsinh(double x)
{
    return std::log(x + std::sqrt(x * x + 1.0));
}
// For x above 1 the root times x + 1 equals sqrt(x * x - 1) without squaring x, so a large x does
// not overflow there. For x = 2 it is sqrt(1 / 3) * 3 = 1.732, and ln 3.732 = 1.317. Below 1 the
// result is NaN.
double FnAcosh(double x)
{
    return std::log(x + std::sqrt((x - 1.0) / (x + 1.0)) * (x + 1.0));
}
// The end points return their infinities before the quotient can divide by zero or the logarithm
// take zero. Beyond them the quotient is negative and the result NaN.
double FnAtanh(double x)
{
    if (x == 1.0) return std::numeric_limits<double>::infinity();
    if (x == -1.0) return -std::numeric_limits<double>::infinity();
    return 0.5 * std::log((1.0 + x) / (1.0 - x));
}
// Cuts toward zero, so -2.5 gives -2, whereas FnInt goes down to -3.
double FnFix(double x)
{
    return std::trunc(x);
}
double FnInt(double x)
{
    return std::floor(x);
}
// The sign is kept: -2.75 gives -0.75. An infinite argument gives NaN, as infinity minus infinity.
double FnFrac(double x)
{
    return x - std::trunc(x);
}
double FnRound(double x)
{
    // The processor's mode: halves go to the even neighbour.
    return std::nearbyint(x);
}
// NaN fails both comparisons and gives 0.
double FnSgn(double x)
{
    if (x > 0.0) return 1.0;
    if (x < 0.0) return -1.0;
    return 0.0;
}
double FnDegToRad(double x)
{
    return x * 0.017453292519943295;
}
double FnRadToDeg(double x)
{
    return x * 57.29577951308232;
}

// The argument is scaled by a random number, a separate one for each lane, so a constant argument
// still varies from pixel to pixel.
void StepRnd(TMathMachine& m, double)
{
    double u[kMathLanes];
    RandomUniforms(u, m.Lanes);
    double* a = Slot(m, m.Count - 1);
    for (int32_t i = 0; i < m.Lanes; ++i)
        a[i] *= u[i];
}

// ---- Functions of several arguments ----
// Minimum and maximum keep the second argument unless the first is strictly
// smaller (larger), so a NaN first argument gives the second.

double FnAtan2(double y, double x)
{
    return std::atan2(y, x);
}
// The length of the vector (a, b), not a remainder: modulo(3, 4) is 5.
double FnModulo(double a, double b)
{
    return std::sqrt(a * a + b * b);
}
double FnMin(double a, double b)
{
    return a < b ? a : b;
}
double FnMax(double a, double b)
{
    return a > b ? a : b;
}
// Both a and b were evaluated before this step, so a failing power in the branch not taken still
// sets Failed. A NaN condition differs from 0 and selects a.
double FnIf(double c, double a, double b)
{
    return c != 0.0 ? a : b;
}
// The comparison is exact; a NaN on either side selects d.
double FnIfEqual(double a, double b, double c, double d)
{
    return a == b ? c : d;
}
double FnIfHigher(double a, double b, double c, double d)
{
    return a > b ? c : d;
}
// The upper limit is applied last and wins when the limits cross: clamp(5, 8, 3) goes to 8, then
// to 3. A NaN x becomes lo in the first step.
double FnClamp(double x, double lo, double hi)
{
    return FnMin(FnMax(x, lo), hi);
}

// The two positions are popped and one value is left even when there is no plane, so the stack
// effect does not depend on the machine's setup. Positions are narrowed to float for the bilinear
// read.
void StepPlaneAt(TMathMachine& m, double)
{
    --m.Count;
    double* a = Slot(m, m.Count - 1);
    const double* b = Slot(m, m.Count);
    const TBWImage* plane = m.Plane;
    for (int32_t i = 0; i < m.Lanes; ++i)
        a[i] =
            plane != nullptr ? plane->GetBilinear(static_cast<float>(a[i]), static_cast<float>(b[i])) : 0.0;
}

// Same stack effect as StepPlaneAt, with the mask as the source.
void StepMaskAt(TMathMachine& m, double)
{
    --m.Count;
    double* a = Slot(m, m.Count - 1);
    const double* b = Slot(m, m.Count);
    const TAMask* mask = m.Mask;
    for (int32_t i = 0; i < m.Lanes; ++i)
        a[i] = mask != nullptr ? mask->GetBilinear(static_cast<float>(a[i]), static_cast<float>(b[i])) : 0.0;
}

// ---- Operators ----

double OpAdd(double a, double b)
{
    return a + b;
}
double OpSub(double a, double b)
{
    return a - b;
}
double OpMul(double a, double b)
{
    return a * b;
}
double OpDiv(double a, double b)
{
    return a / b;
}
// The remainder with the sign of a / b, in floating point: 7 MOD 3 is
// 1.0000000000000004.
double OpMod(double a, double b)
{
    // Here 7 / 3 leaves the fraction 0.3333333333333335, and times 3 that is 1.0000000000000004.
    // Multiplying by b turns the sign of the quotient into the sign of a: -7 MOD 3 is about -1 and
    // 7 MOD -3 about 1. With b = 0 the result is NaN.
    return FnFrac(a / b) * b;
}
// Subtracting from zero turns 0 into +0, where a unary minus would give -0; a later division by it
// therefore keeps the sign of its numerator.
double OpNeg(double a)
{
    return 0.0 - a;
}
// Comparisons yield 1.0 or 0.0, so their results can be used in arithmetic. Equality is exact, and
// NaN equals nothing, itself included.
double OpEqual(double a, double b)
{
    return a == b ? 1.0 : 0.0;
}
double OpNotEqual(double a, double b)
{
    return a != b ? 1.0 : 0.0;
}
double OpGreater(double a, double b)
{
    return a > b ? 1.0 : 0.0;
}
double OpGreaterEqual(double a, double b)
{
    return a >= b ? 1.0 : 0.0;
}
double OpLower(double a, double b)
{
    return a < b ? 1.0 : 0.0;
}
double OpLowerEqual(double a, double b)
{
    return a <= b ? 1.0 : 0.0;
}
// Any value other than 0 counts as true, NaN too. Both operands are already on the stack, so
// nothing is skipped when the first is false.
double OpAnd(double a, double b)
{
    return a != 0.0 && b != 0.0 ? 1.0 : 0.0;
}
double OpOr(double a, double b)
{
    return a != 0.0 || b != 0.0 ? 1.0 : 0.0;
}
double OpNot(double a)
{
    return a == 0.0 ? 1.0 : 0.0;
}

// A ^ K for a whole K >= 1. Small exponents multiply K times; larger ones
// square, so that 2 ^ 2147483647 costs 31 steps instead of two billion.
double WholePower(double a, int64_t k)
{
    constexpr int64_t kLastProduct = 64;
    if (k <= kLastProduct) {
        double r = 1.0;
        for (int64_t i = 0; i < k; ++i)
            r *= a;
        return r;
    }
    double r = 1.0;
    double f = a;
    // Walks the bits of k from the lowest, f holding a to the power 1, 2, 4 and so on. For k = 100
    // = 64 + 32 + 4 the result collects a^4, a^32 and a^64. The squaring after the top bit may
    // overflow, but r no longer uses it.
    while (k > 0) {
        if (k & 1) r *= f;
        f *= f;
        k >>= 1;
    }
    return r;
}

// False for a negative base with a finite exponent that is not whole.
bool PowerOf(double a, double b, double& r)
{
    constexpr double kLargestWhole = 2147483647.0;
    // Tested before anything else, so 0 ^ 0 and NaN ^ 0 are 1.
    if (b == 0.0) {
        r = 1.0;
        return true;
    }
    // Avoids the logarithm of 0. A zero base with a negative exponent goes on: 0 ^ -2 becomes 1 /
    // 0, an infinity.
    if (a == 0.0 && b > 0.0) {
        r = 0.0;
        return true;
    }
    // An infinite exponent also passes as whole, and the limit in the next test keeps it away from
    // the integer cast.
    const bool whole = b == std::trunc(b);
    if (whole && std::fabs(b) <= kLargestWhole) {
        // The power is taken for the magnitude of b and inverted for a negative exponent: 2 ^ -3
        // gives 8, then 0.125. Since b is whole and not 0, the exponent passed is at least 1.
        const double p = WholePower(a, static_cast<int64_t>(std::fabs(b)));
        r = b > 0.0 ? p : 1.0 / p;
        return true;
    }
    if (a < 0.0 && !whole && std::isfinite(b)) {
        r = std::numeric_limits<double>::quiet_NaN();
        return false;
    }
    // A negative base with a whole exponent beyond the limit, or an infinite one, arrives here
    // too: it gives NaN through the logarithm but counts as success.
    r = std::exp(b * std::log(a));
    return true;
}

void StepPow(TMathMachine& m, double)
{
    --m.Count;
    double* a = Slot(m, m.Count - 1);
    const double* b = Slot(m, m.Count);
    bool ok = true;
    // The base is passed by value, so writing the result into the same element is fine. The &= has
    // no short circuit: every lane is computed even after one has failed.
    for (int32_t i = 0; i < m.Lanes; ++i)
        ok &= PowerOf(a[i], b[i], a[i]);
    // Only ever set here, so a failure in an earlier step of the run is not lost; it must be
    // cleared before a new run.
    if (!ok) m.Failed = true;
}

// ---- Constants and variables ----

double CenterOffset(int32_t i, int32_t dim)
{
    // The centre lies between two pixels for an even size: with dim = 4 the offsets are -1.5,
    // -0.5, 0.5 and 1.5. The result is rounded to single precision and widened again, for xc, yc,
    // r and a alike.
    return static_cast<float>(i - (dim - 1) / 2.0);
}

void StepPush(TMathMachine& m, double value)
{
    PushConstant(m, value);
}
void StepPi(TMathMachine& m, double)
{
    PushConstant(m, std::numbers::pi);
}
// This and the following variable steps copy from the lane pointers in In, which must be set for
// each variable the formula names.
void StepV(TMathMachine& m, double)
{
    PushFloats(m, m.In.V);
}
void StepVr(TMathMachine& m, double)
{
    PushFloats(m, m.In.Vr);
}
void StepVg(TMathMachine& m, double)
{
    PushFloats(m, m.In.Vg);
}
void StepVb(TMathMachine& m, double)
{
    PushFloats(m, m.In.Vb);
}
void StepV2(TMathMachine& m, double)
{
    PushFloats(m, m.In.V2);
}
void StepVr2(TMathMachine& m, double)
{
    PushFloats(m, m.In.Vr2);
}
void StepVg2(TMathMachine& m, double)
{
    PushFloats(m, m.In.Vg2);
}
void StepVb2(TMathMachine& m, double)
{
    PushFloats(m, m.In.Vb2);
}
void StepM(TMathMachine& m, double)
{
    PushFloats(m, m.In.M);
}
void StepX(TMathMachine& m, double)
{
    const int32_t x0 = m.X0;
    PushLanes(m, [x0](double* a, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            a[i] = x0 + i;
    });
}
void StepY(TMathMachine& m, double)
{
    PushConstant(m, m.Y);
}
void StepXc(TMathMachine& m, double)
{
    const int32_t x0 = m.X0;
    const int32_t dim = m.DimX;
    PushLanes(m, [x0, dim](double* a, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            a[i] = CenterOffset(x0 + i, dim);
    });
}
// A run stays within one row, so a single offset serves all lanes.
void StepYc(TMathMachine& m, double)
{
    PushConstant(m, CenterOffset(m.Y, m.DimY));
}
// The distances are kept in R for further uses in the same run. They depend on X0, Y, Lanes and
// the target size, so HaveR must be cleared when any of these changes. At pixel (0, 0) of a 4 x 3
// target the offsets are -1.5 and -1, and r is about 1.803.
void StepR(TMathMachine& m, double)
{
    if (!m.HaveR) {
        const double yc = CenterOffset(m.Y, m.DimY);
        for (int32_t i = 0; i < m.Lanes; ++i) {
            const double xc = CenterOffset(m.X0 + i, m.DimX);
            m.R[i] = static_cast<float>(std::sqrt(xc * xc + yc * yc));
        }
        m.HaveR = true;
    }
    PushFloats(m, m.R);
}
// Angles in radians from atan2(yc, xc), cached like R but under a flag of their own. The centre
// pixel of a target with odd sides gives 0.
void StepA(TMathMachine& m, double)
{
    if (!m.HaveA) {
        const double yc = CenterOffset(m.Y, m.DimY);
        for (int32_t i = 0; i < m.Lanes; ++i)
            m.A[i] = static_cast<float>(std::atan2(yc, CenterOffset(m.X0 + i, m.DimX)));
        m.HaveA = true;
    }
    PushFloats(m, m.A);
}
void StepDimX(TMathMachine& m, double)
{
    PushConstant(m, m.DimX);
}
void StepDimY(TMathMachine& m, double)
{
    PushConstant(m, m.DimY);
}
// The statistics are read when the step runs, so a compiled list can serve another image once
// Stats and Stats2 are replaced.
void StepVMin(TMathMachine& m, double)
{
    PushConstant(m, m.Stats.Min);
}
void StepVMax(TMathMachine& m, double)
{
    PushConstant(m, m.Stats.Max);
}
void StepVBkg(TMathMachine& m, double)
{
    PushConstant(m, m.Stats.Background);
}
void StepVisMin(TMathMachine& m, double)
{
    PushConstant(m, m.Stats.Black);
}
void StepVisMax(TMathMachine& m, double)
{
    PushConstant(m, m.Stats.White);
}
void StepVMin2(TMathMachine& m, double)
{
    PushConstant(m, m.Stats2.Min);
}
void StepVMax2(TMathMachine& m, double)
{
    PushConstant(m, m.Stats2.Max);
}
void StepVBkg2(TMathMachine& m, double)
{
    PushConstant(m, m.Stats2.Background);
}
void StepVisMin2(TMathMachine& m, double)
{
    PushConstant(m, m.Stats2.Black);
}
void StepVisMax2(TMathMachine& m, double)
{
    PushConstant(m, m.Stats2.White);
}

// Signature is a view and owns no text; the table's string literals live as long as the program.
struct TStepEntry
{
    std::string_view Signature;
    TStepRoutine Routine;
};

// Keys must be lower case, since FindStep folds only the text it is given. The number of n after
// "@" must match the slots the routine pops: "v@" pushes a lane variable, while "v@nn" takes two
// positions.
constexpr TStepEntry kMathSteps[] = {
    // Functions of one argument.
    {"abs@n", &Unary<FnAbs>},
    {"ln@n", &Unary<FnLn>},
    {"exp@n", &Unary<FnExp>},
    {"log2@n", &Unary<FnLog2>},
    {"log10@n", &Unary<FnLog10>},
    {"sqrt@n", &Unary<FnSqrt>},
    {"sqr@n", &Unary<FnSqrt>},
    {"sin@n", &Unary<FnSin>},
    {"cos@n", &Unary<FnCos>},
    {"tan@n", &Unary<FnTan>},
    {"asin@n", &Unary<FnAsin>},
    {"acos@n", &Unary<FnAcos>},
    {"atan@n", &Unary<FnAtan>},
    {"sinh@n", &Unary<FnSinh>},
    {"cosh@n", &Unary<FnCosh>},
    {"tanh@n", &Unary<FnTanh>},
    {"asinh@n", &Unary<FnAsinh>},
    {"acosh@n", &Unary<FnAcosh>},
    {"atanh@n", &Unary<FnAtanh>},
    {"fix@n", &Unary<FnFix>},
    {"int@n", &Unary<FnInt>},
    {"frac@n", &Unary<FnFrac>},
    {"round@n", &Unary<FnRound>},
    {"sgn@n", &Unary<FnSgn>},
    {"rnd@n", &StepRnd},
    {"degtorad@n", &Unary<FnDegToRad>},
    {"radtodeg@n", &Unary<FnRadToDeg>},
    // Constants and variables.
    {"pi@", &StepPi},
    {"v@", &StepV},
    {"vr@", &StepVr},
    {"vg@", &StepVg},
    {"vb@", &StepVb},
    {"v2@", &StepV2},
    {"vr2@", &StepVr2},
    {"vg2@", &StepVg2},
    {"vb2@", &StepVb2},
    {"m@", &StepM},
    {"x@", &StepX},
    {"y@", &StepY},
    {"xc@", &StepXc},
    {"yc@", &StepYc},
    {"r@", &StepR},
    {"a@", &StepA},
    {"dimx@", &StepDimX},
    {"dimy@", &StepDimY},
    {"vmin@", &StepVMin},
    {"vmax@", &StepVMax},
    {"vbkg@", &StepVBkg},
    {"vismin@", &StepVisMin},
    {"vismax@", &StepVisMax},
    {"vmin2@", &StepVMin2},
    {"vmax2@", &StepVMax2},
    {"vbkg2@", &StepVBkg2},
    {"vismin2@", &StepVisMin2},
    {"vismax2@", &StepVisMax2},
    // Values of the plane and the mask at a position.
    {"v@nn", &StepPlaneAt},
    {"m@nn", &StepMaskAt},
    // Functions of several arguments.
    {"atan2@nn", &Binary<FnAtan2>},
    {"modulo@nn", &Binary<FnModulo>},
    {"min@nn", &Binary<FnMin>},
    {"max@nn", &Binary<FnMax>},
    {"if@nnn", &Ternary<FnIf>},
    {"ifequal@nnnn", &Quaternary<FnIfEqual>},
    {"ifhigher@nnnn", &Quaternary<FnIfHigher>},
    {"clamp@nnn", &Ternary<FnClamp>},
    // Operators.
    {"_push@", &StepPush},
    {"_add@nn", &Binary<OpAdd>},
    {"_sub@nn", &Binary<OpSub>},
    {"_mul@nn", &Binary<OpMul>},
    {"_div@nn", &Binary<OpDiv>},
    {"_mod@nn", &Binary<OpMod>},
    {"_pow@nn", &StepPow},
    {"_neg@n", &Unary<OpNeg>},
    {"_equal@nn", &Binary<OpEqual>},
    {"_notequal@nn", &Binary<OpNotEqual>},
    {"_greater@nn", &Binary<OpGreater>},
    {"_greaterequal@nn", &Binary<OpGreaterEqual>},
    {"_lower@nn", &Binary<OpLower>},
    {"_lowerequal@nn", &Binary<OpLowerEqual>},
    {"_and@nn", &Binary<OpAnd>},
    {"_or@nn", &Binary<OpOr>},
    {"_not@n", &Unary<OpNot>},
};
// Adding or removing an entry means changing this count as well.
static_assert(std::size(kMathSteps) == 82);

} // namespace

// Each call makes a lower-case copy and scans the table from the start, so a signature is best
// resolved once and the returned pointer kept.
TStepRoutine FindStep(std::string_view signature)
{
    if (signature.size() < 2) return nullptr;
    const std::string key = LowerCaseAscii(signature);
    for (const TStepEntry& e : kMathSteps)
        if (e.Signature == key) return e.Routine;
    return nullptr;
}

} // namespace ov
