/*
 * Runs the blur passes on plain floats and returns their kernel table; with N = 1, loops that step
 * by N leave no remainder.
 */
#include "imaging/GaussLanes.h"

#include "base/image/RepairLanes.h"
#include "base/image/TBWImage.h"

namespace ov::gauss {

namespace {

// One line at a time: the reference form of the passes.
struct TLanes1
{
    using T = float;
    static constexpr int N = 1;
    static T Load(const float* p) { return *p; }
    static T LoadU(const float* p) { return *p; }
    static void Store(float* p, T v) { *p = v; }
    static void StoreU(float* p, T v) { *p = v; }
    static T Set(float v) { return v; }
    static T Add(T a, T b) { return a + b; }
    static T Mul(T a, T b) { return a * b; }
    static void Transpose(T (&)[1]) {}
    static void Interleave4(T e0, T e1, T e2, T e3, float* out)
    {
        out[0] = e0;
        out[1] = e1;
        out[2] = e2;
        out[3] = e3;
    }
    template <bool Round> static T Repair(T v) { return RepairValue<Round>(v); }
    // Equal values give a, so of +0 and -0 the earlier one stays; TRepairing adds +0 to its final
    // extremes, which hides the difference.
    static T Min(T a, T b) { return b < a ? b : a; }
    static T Max(T a, T b) { return b > a ? b : a; }
    static float Lowest(T v) { return v; }
    static float Highest(T v) { return v; }
};

} // namespace

} // namespace ov::gauss

#include "imaging/GaussLines.h"

namespace ov::gauss {

// The table is a local static in Kernels(), so each call returns the same object.
const TLaneKernels& ScalarLaneKernels()
{
    return TGaussLines<TLanes1>::Kernels();
}

} // namespace ov::gauss
