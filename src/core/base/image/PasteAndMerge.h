#pragma once

#include <cstdint>

namespace ov {

class TBWImage;
class TSyncCounter;

// Two-image pixel operations: pasting a region or a whole picture into an
// image, blending two images by a factor, and the "Merge" of two images
// through a pixel operator. The image forms (TAImage::PasteRegion,
// PasteWithMode, BlendImages, MergeFilter) apply the plane forms below to the
// main plane and, for colour, to red and blue, taking a mono partner's main
// plane for all three.

// The merge operators by their history codes.
inline constexpr int32_t kMergeAdd = 61;
inline constexpr int32_t kMergeSubtract = 62;
inline constexpr int32_t kMergeMultiply = 63;
inline constexpr int32_t kMergeDivide = 64;
inline constexpr int32_t kMergeMinimum = 65;
inline constexpr int32_t kMergeMaximum = 66;
inline constexpr int32_t kMergeDistance = 67;
inline constexpr int32_t kMergeAverage = 68;

// The paste modes, as the paste dialog lists them.
inline constexpr int32_t kPasteReplace = 0;
inline constexpr int32_t kPasteAdd = 1;
inline constexpr int32_t kPasteSubtract = 2;
inline constexpr int32_t kPasteMinimum = 3;
inline constexpr int32_t kPasteMaximum = 4;

// The kinds of the operand steps of a merge: each image passes two steps
// before the operator.
inline constexpr int32_t kStepAdd = 0;
inline constexpr int32_t kStepSubtract = 1;
inline constexpr int32_t kStepMultiply = 2;
inline constexpr int32_t kStepDivide = 3;

// Src's pixel (k, i) goes to Dest (X0 + Ox + k, Y0 + Oy + i) where that lies
// inside the rectangle X0..X1 x Y0..Y1, clipped to Dest; through Src's
// active mask it is mixed with what Dest held (weight value / 65535). Then
// where Dest's image has a selection the result is mixed with Before (a copy
// of Dest before the paste) by that mask.
void PastePlaneRegion(TBWImage& dest, const TBWImage& before, const TBWImage& src, int32_t ox, int32_t oy,
                      int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// 1 / X, or 1 for X = 0.
double InverseOrOne(double x);

// One plane's share of a merge.
struct TMergeJob
{
    TBWImage* Dest = nullptr;
    const TBWImage* A = nullptr;
    const TBWImage* B = nullptr;
    int32_t Op = kMergeAdd;
    // Each step adds its constant when its flag is set, else multiplies by it.
    bool AddA1 = true;
    bool AddA2 = true;
    bool AddB1 = true;
    bool AddB2 = true;
    double CA1 = 0.0;
    double CA2 = 0.0;
    double CB1 = 0.0;
    double CB2 = 0.0;
    // B's mean after its steps for Multiply and Divide, else 1; never 0.
    double Norm = 1.0;
    TSyncCounter* Counter = nullptr;
};

// The worker: takes rows from the job's counter until they run out (over
// the smaller width and height of A and B, and Dest's) and writes Dest =
// operator(steps(A), steps(B)) in double precision.
void MergeFilterRows(const TMergeJob& job);

// Dest = operator(A after its two steps, B after its two), row by row over
// the parallel-for; a Divide by a pixel 0 gives t * Norm.
void MergeFilterBW(TBWImage& dest, const TBWImage& a, const TBWImage& b, int32_t op, bool addA1, bool addA2,
                   bool addB1, bool addB2, double ca1, double ca2, double cb1, double cb2);

} // namespace ov
