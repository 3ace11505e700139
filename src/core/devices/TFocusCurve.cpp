/*
 * Finds the sharpest focus between measured points. A run clears the curve, adds its points, gets
 * a fractional index from FocusCurveBest and turns it into a focuser position with
 * FocusCurvePositionAt. The search uses only the values and their order; positions enter in that
 * last step.
 */
#include "devices/TFocusCurve.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Three work entries a point, at most 30 points (the spare is not counted).
constexpr int32_t kWorkSize = 94;
// The work array is filled without a bounds check, so a larger kMaxPoints must stop the build
// here; now 90 entries are needed.
static_assert(3 * TFocusCurve::kMaxPoints <= kWorkSize);

int32_t SmoothingPasses(int32_t count)
{
    if (count < 7) return 10;
    if (count <= 8) return 18;
    if (count <= 10) return 22;
    return 26;
}

} // namespace

void ClearFocusCurve(TFocusCurve& curve)
{
    curve.Count = 0;
    curve.Values.fill(0.0);
    curve.Positions.fill(0.0);
}

void AddFocusPoint(TFocusCurve& curve, double position, double value)
{
    const int32_t index = std::clamp(curve.Count, 0, TFocusCurve::kMaxPoints);
    curve.Positions[static_cast<size_t>(index)] = position;
    curve.Values[static_cast<size_t>(index)] = value;
    if (curve.Count < TFocusCurve::kMaxPoints) ++curve.Count;
}

double FocusCurveBest(const TFocusCurve& curve)
{
    return FocusCurveBestIndex(curve, SmoothingPasses(curve.Count));
}

double FocusCurveBestIndex(const TFocusCurve& curve, int32_t passes)
{
    const int32_t n = std::clamp(curve.Count, 0, TFocusCurve::kMaxPoints);
    const double* v = curve.Values.data();
    // This also settles curves of no or one point, which give 0.
    if (FocusCurveIsFlat(v, n, 0.5)) return static_cast<double>(n / 2);
    const int32_t m = FocusCurveArgMax(v, n);
    // A peak at an end has no neighbour on one side to place it by. Past this line n is at least
    // 3.
    if (m == 0 || m == n - 1) return m;

    // Each point becomes three equal entries so the smoothing can place the
    // peak between measured positions.
    std::array<double, kWorkSize> work{};
    for (int32_t i = 0; i < n; ++i) {
        // The test reads the measured values, not repaired ones: 8, 2, 9 becomes 8, 8, 9. Taking
        // the lower neighbour keeps a repair from making a new maximum.
        double a = v[i];
        // A single low point between two higher ones is a bad measurement
        // (a passing cloud, a gust), not a second minimum of sharpness.
        if (i > 0 && i < n - 1 && v[i - 1] > a && v[i + 1] > a) a = MinFloat(v[i - 1], v[i + 1]);
        work[static_cast<size_t>(3 * i)] = a;
        work[static_cast<size_t>(3 * i + 1)] = a;
        work[static_cast<size_t>(3 * i + 2)] = a;
    }
    const int32_t count = 3 * n;
    for (int32_t pass = 0; pass < passes; ++pass) {
        // Holds the left neighbour as it was before this pass, since its entry is already
        // overwritten; using the new value would drag the peak sideways. The two end entries stay
        // fixed.
        double previous = work[0];
        for (int32_t k = 1; k < count - 1; ++k) {
            const double current = work[static_cast<size_t>(k)];
            work[static_cast<size_t>(k)] =
                (previous + current + work[static_cast<size_t>(k + 1)]) * (1.0 / 3.0);
            previous = current;
        }
    }

    const int32_t j = FocusCurveArgMax(work.data(), count);
    // Point i fills entries 3i to 3i + 2 with its centre at 3i + 1, so j = 7 gives 2.0. Entries
    // lie a third of an index apart, hence the division of the offset.
    double x = (j - 1) / 3.0;
    if (j > 0 && j < count - 1)
        x += SubSampleOffset(work[static_cast<size_t>(j - 1)], work[static_cast<size_t>(j)],
                             work[static_cast<size_t>(j + 1)]) /
             3.0;
    return std::clamp(x, 0.5, n - 1.5);
}

double FocusCurvePositionAt(const TFocusCurve& curve, double x)
{
    const int32_t n = std::clamp(curve.Count, 0, TFocusCurve::kMaxPoints);
    if (n == 0) return curve.Positions[0];
    return InterpolateCurve(curve.Positions.data(), n, x);
}

int32_t FocusCurveClampIndex(const TFocusCurve& curve, int32_t i)
{
    const int32_t upper = std::min(curve.Count, TFocusCurve::kMaxPoints) - 1;
    // The outer max serves the empty curve, where upper is -1.
    return std::max(std::min(std::max(i, 0), upper), 0);
}

double FocusCurveValue(const TFocusCurve& curve, int32_t i)
{
    return curve.Values[static_cast<size_t>(FocusCurveClampIndex(curve, i))];
}

double InterpolateCurve(const double* values, int32_t count, double x)
{
    if (count <= 0) return 0.0;
    // Stopping just short of the last index keeps i + 1 inside the array; with 5 entries, 3.999
    // already gives the last.
    if (x >= count - 1.001) return values[count - 1];
    if (!(x >= 0.0)) return values[0];
    const auto i = static_cast<int32_t>(x);
    const double f = x - i;
    return values[i] * (1.0 - f) + values[i + 1] * f;
}

int32_t FocusCurveArgMax(const double* values, int32_t count)
{
    if (count <= 0) return 0;
    int32_t index = 0;
    float maximum = static_cast<float>(values[0]);
    for (int32_t i = 1; i < count; ++i) {
        if (values[i] > static_cast<double>(maximum)) {
            maximum = static_cast<float>(values[i]);
            index = i;
        }
    }
    return index;
}

bool FocusCurveIsFlat(const double* values, int32_t count, double limit)
{
    // Only neighbours are compared, so a slow climb such as 0, 0.4, 0.8, 1.2 is flat at limit 0.5.
    for (int32_t i = 1; i < count; ++i)
        if (std::fabs(values[i] - values[i - 1]) > limit) return false;
    return true;
}

double SubSampleOffset(double a, double b, double c)
{
    const double left = b - a;
    const double right = b - c;
    // Smaller drop over larger: 6, 10, 8 has drops 4 and 2, a ratio near 0.5 and an offset near
    // +0.25, towards the higher neighbour. The 0.001 prevents division by zero when all three are
    // equal.
    const double ratio = left > right ? right / (left + 0.001) : left / (right + 0.001);
    const double d = (1.0 - ratio) * 0.5;
    return right > left ? -d : d;
}

double MinFloat(double a, double b)
{
    return a < b ? a : b;
}

} // namespace ov
