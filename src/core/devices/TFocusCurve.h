#pragma once

#include <array>
#include <cstdint>

namespace ov {

// The points an autofocus run measures, in the order it measured them:
// focuser position and focus value (larger is sharper). Index 30 is a spare
// that takes the 31st and every later point without counting it, so a run
// that goes on past 30 exposures never writes outside the record.
struct TFocusCurve
{
    static constexpr int32_t kMaxPoints = 30;

    int32_t Count = 0;
    std::array<double, kMaxPoints + 1> Values{};
    std::array<double, kMaxPoints + 1> Positions{};
};

void ClearFocusCurve(TFocusCurve& curve);
void AddFocusPoint(TFocusCurve& curve, double position, double value);

// The fractional index of the sharpest focus: FocusCurveBestIndex with more
// smoothing passes for longer curves (10 below 7 points, 18 for 7-8, 22 for
// 9-10, 26 from 11). A flat curve gives its middle index, a curve whose
// maximum is at an end gives that end, an interior peak lies between 0.5 and
// Count - 1.5.
double FocusCurveBest(const TFocusCurve& curve);
double FocusCurveBestIndex(const TFocusCurve& curve, int32_t passes);
// The focuser position at a fractional index (InterpolateCurve over the
// positions); the callers round it to a step.
double FocusCurvePositionAt(const TFocusCurve& curve, double x);
// The value at i, with i clamped to the measured points (0 without points).
double FocusCurveValue(const TFocusCurve& curve, int32_t i);
int32_t FocusCurveClampIndex(const TFocusCurve& curve, int32_t i);

// Linear interpolation in Values[0..Count-1]: the last entry from
// Count - 1.001 on, the first below 0 (and for NaN), 0 without entries.
double InterpolateCurve(const double* values, int32_t count, double x);
// The index of the largest of the first Count entries. The running maximum
// is held in single precision, so a later entry must beat it as rounded
// to float; ties keep the earlier index.
int32_t FocusCurveArgMax(const double* values, int32_t count);
// True when Count < 2 or no two neighbours differ by more than Limit.
bool FocusCurveIsFlat(const double* values, int32_t count, double limit);
// Where the peak at B really lies, from its neighbours A and C, in units of
// their spacing (-0.5 .. +0.5; positive towards C).
double SubSampleOffset(double a, double b, double c);
double MinFloat(double a, double b);

} // namespace ov
