#pragma once

#include <cstdint>
#include <string_view>

namespace ov {

class TAMask;
class TBWImage;

// The stack machine of the per-pixel formula language (the compiler is
// TMathCompiler). A compiled formula is a list of steps; each step is a routine
// with a value (used by the push step only) and a list ends with a step
// without routine.
//
// The machine evaluates up to kMathLanes neighbouring pixels of one row at
// once: every stack slot holds one double per lane, and a step does its work
// for all lanes in one loop. One pixel is a run of one lane. A step with k
// arguments takes the k top slots (the first argument deepest) and leaves its
// result in place of the first argument.
//
// Arithmetic is IEEE double without traps: 1/0 gives an infinity, ln(-1)
// NaN, and the run goes on. The one evaluation error is a negative number
// raised to a non-integral power: it sets Failed.

// Pixels evaluated together.
inline constexpr int32_t kMathLanes = 128;

// Five figures of an image that formulas read (vmin, vmax, vbkg, vismin,
// vismax, or the same of the second image).
struct TFormulaStats
{
    float Min = 0.0f;
    float Max = 0.0f;
    float Background = 0.0f;
    // Display black and white levels.
    float Black = 0.0f;
    float White = 0.0f;
};

// The per-pixel variables of a run: each points at one value per lane.
struct TMathLanes
{
    const float* V;
    const float* Vr;
    const float* Vg;
    const float* Vb;
    const float* M;
    const float* V2;
    const float* Vr2;
    const float* Vg2;
    const float* Vb2;
};

// The evaluation state: the language's variables and the stack. Every value
// starts at 0; the filters set what their formulas may read.
struct TMathMachine
{
    // ---- Variables that stay constant over a row ----
    int32_t Y = 0;
    // Size of the target: dimx, dimy; xc and yc count from its centre.
    int32_t DimX = 0;
    int32_t DimY = 0;
    // vmin .. vismax and vmin2 .. vismax2.
    TFormulaStats Stats;
    TFormulaStats Stats2;
    // Read by v(x, y) and m(x, y); either may be absent (reads give 0).
    const TBWImage* Plane = nullptr;
    const TAMask* Mask = nullptr;

    // ---- The pixel of a single-pixel run (TMathCompiler::Run) ----
    int32_t X = 0;
    float V = 0.0f, Vr = 0.0f, Vg = 0.0f, Vb = 0.0f, M = 0.0f;
    float V2 = 0.0f, Vr2 = 0.0f, Vg2 = 0.0f, Vb2 = 0.0f;

    // ---- Working state of a run, used by the steps ----
    // Lanes are the pixels X0 .. X0 + Lanes - 1 of row Y.
    int32_t X0 = 0;
    int32_t Lanes = 0;
    TMathLanes In{};
    // Slot k holds lanes Stack[k * kMathLanes ...]; Count slots are in use.
    double* Stack = nullptr;
    int32_t Count = 0;
    bool Failed = false;
    // r and a of the lanes, computed at their first use in a run.
    bool HaveR = false;
    bool HaveA = false;
    float R[kMathLanes] = {};
    float A[kMathLanes] = {};
};

using TStepRoutine = void (*)(TMathMachine& machine, double value);

// The routine of a signature: the lower-case name, "@" and one "n" per
// argument ("sqrt@n", "atan2@nn", "pi@", "v@nn"); operators have reserved
// names beginning with "_" ("_add@nn", "_neg@n", "_push@"). Case does not
// matter; null for an unknown signature and for any shorter than two
// characters.
TStepRoutine FindStep(std::string_view signature);

} // namespace ov
