/*
 * Keeps a few curve points on a grid of 1/999, converts them to and from text, and turns them into
 * the float and byte display tables. Edits that set coordinates end in RoundCurve, and parsed text
 * lands on the grid directly, so the text form loses no precision. Count decides which points are
 * drawn; coordinates beyond it stay stored so that an added point can take them up again.
 * BuildCurveLut draws the segments as fractions 0..1, smooths them and only then scales to 255,
 * because the mirroring in the smoothing relies on end values of 0 and 1.
 */
#include "base/display/TCurvePoints.h"

#include "vcl/Rounding.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kSteps = 4096;
constexpr int32_t kLastStep = kSteps - 1;
// Counted in kernel taps, not table entries: SmoothCurveTable spaces the taps by its spread, so at
// 20 entries per tap the kernel reaches 3000 entries to each side.
constexpr int32_t kKernelRadius = 150;
// 0.001 rounds to 1/999 rather than 0, so a point placed by CurveSetPoint is not written as
// 000000, which CurveFromText takes as the end of the list.
constexpr float kLeastCoordinate = 0.001f;
constexpr float kGreatestCoordinate = 0.999f;

// The points of CurveFromGammaKind for kinds 20, 15, 10, ..., -20; entry 4 is
// the straight line of kind 0.
constexpr float kGammaX[] = {0.682f, 0.564f, 0.421f, 0.499f, 0.5f, 0.437f, 0.375f, 0.235f, 0.111f};
constexpr float kGammaY[] = {0.033f, 0.053f, 0.079f, 0.32f, 0.5f, 0.585f, 0.657f, 0.708f, 0.708f};
constexpr int32_t kGammaLast = 8;
constexpr int32_t kStrongestGamma = 20;

// Three ASCII digits as a number; -1 otherwise.
int32_t ThreeDigits(std::string_view text)
{
    if (text.size() != 3) return -1;
    int32_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

void AppendThreeDigits(std::string& out, int32_t n)
{
    // Above 999 the first character would no longer be a digit; small numbers are padded, 7
    // becoming 007.
    n = std::clamp(n, 0, 999);
    out += static_cast<char>('0' + n / 100);
    out += static_cast<char>('0' + n / 10 % 10);
    out += static_cast<char>('0' + n % 10);
}

bool PointInUse(const TCurvePoints& curve, int32_t i)
{
    // Both tests are needed: a removed point keeps its old X, so Count has to exclude it, while a
    // negative X marks an empty slot.
    return i < curve.Count && curve.X[i] >= 0.0f;
}

// Writes T[index] along the straight line from (X0, Y0) to (X1, Y1), one
// entry per 1/4096 of X, starting at index Round(X0 * 4096).
void CurveSegment(float* t, double x0, double y0, double x1, double y1)
{
    x0 = std::clamp(x0, 0.0, 1.0);
    y0 = std::clamp(y0, 0.0, 1.0);
    x1 = std::clamp(x1, 0.0, 1.0);
    y1 = std::clamp(y1, 0.0, 1.0);
    // A vertical or backward step would divide by zero or run the wrong way. With this least width
    // the loop runs once and stores y0 alone.
    if (x1 < x0 + 0.000001) x1 = x0 + 0.000001;
    const double slope = (y1 - y0) / (x1 - x0);
    // An x0 of 299/999 is 1225.93 steps and starts at 1226; the walk to x1 = 1 then ends at index
    // 4096, which is why the float table needs a spare entry.
    int32_t index = RoundClamped(x0 * kSteps);
    // X stays within 0..1, so the index never passes kSteps.
    for (double x = x0; x <= x1 && index <= kSteps; x += 1.0 / kSteps, ++index)
        t[index] = static_cast<float>(y0 + slope * (x - x0));
}

// K[j] = exp(-j^2 / 3200), normalised so that K[0] + 2 (K[1] + ... + K[150]) = 1.
std::array<double, kKernelRadius + 1> MakeCurveKernel()
{
    std::array<double, kKernelRadius + 1> k{};
    double sum = 0.0;
    for (int32_t j = 0; j <= kKernelRadius; ++j) {
        const double v = std::exp(-static_cast<double>(j) * j / 3200.0);
        k[j] = v < 0.000001 ? 0.0 : v;
        // A tap beyond the centre is applied on both sides, so it counts twice; with a total of 1
        // a flat stretch away from the ends keeps its height.
        sum += j == 0 ? k[j] : 2.0 * k[j];
    }
    for (double& v : k)
        v /= sum;
    return k;
}

// T continued beyond its ends: an odd mirror about (0, 0) below and about
// (4095.5, 1) above, so a curve keeps its slope across the ends.
double CurveValueAt(const float* t, int32_t m)
{
    // Entry -5 reads as -T[5] and entry 4096 as 2 - T[4095]; the limits keep the mirrored index
    // inside the table.
    if (m < 0) return -t[std::min(-m, kLastStep)];
    if (m > kLastStep) return 2.0 - t[std::max(2 * kSteps - 1 - m, 0)];
    return t[m];
}

// Gaussian smoothing whose spread is widest in the middle of the table and
// narrowest at its ends, so the curve keeps its end points.
void SmoothCurveTable(float* t, double strength)
{
    static const std::array<double, kKernelRadius + 1> kernel = MakeCurveKernel();
    std::vector<float> smoothed(kSteps);
    for (int32_t i = 0; i < kSteps; ++i) {
        // U is 1 at entry 0 and 0 at entry 2048, so with strength 1 the taps lie 3.33 entries
        // apart at the start and 20 apart in the middle.
        const double u = std::fabs(0.5 - static_cast<double>(i) / kSteps) * 2.0;
        const double spread = strength * 20.0 * (1.0 - u * u + 0.2) / 1.2;
        double sum = t[i] * kernel[0];
        for (int32_t j = 1; j <= kKernelRadius; ++j) {
            const double d = spread * j;
            sum += (CurveValueAt(t, RoundClamped(i - d)) + CurveValueAt(t, RoundClamped(i + d))) * kernel[j];
        }
        // Results go to a separate buffer because later entries still need the unsmoothed values
        // of their neighbours.
        smoothed[i] = static_cast<float>(sum);
    }
    std::copy(smoothed.begin(), smoothed.end(), t);
}

} // namespace

void ResetCurve(TCurvePoints& curve)
{
    curve.Count = 1;
    curve.X[0] = 0.3f;
    curve.Y[0] = 0.65f;
    for (int32_t i = 1; i < TCurvePoints::kMaxPoints; ++i) {
        curve.X[i] = -1.0f;
        curve.Y[i] = 0.0f;
    }
    RoundCurve(curve);
}

void RoundCurve(TCurvePoints& curve)
{
    for (int32_t i = 0; i < TCurvePoints::kMaxPoints; ++i) {
        // 0.3 gives 299.7 and is stored as 300/999. The -1 of an empty slot comes back as -1, so
        // the marker survives rounding.
        curve.X[i] = static_cast<float>(RoundClamped(curve.X[i] * 999.0f)) / 999.0f;
        curve.Y[i] = static_cast<float>(RoundClamped(curve.Y[i] * 999.0f)) / 999.0f;
    }
}

std::string CurveToText(const TCurvePoints& curve)
{
    std::string text;
    text.reserve(TCurvePoints::kTextLength);
    for (int32_t i = 0; i < TCurvePoints::kMaxPoints; ++i) {
        if (!PointInUse(curve, i)) {
            text += "000000";
            continue;
        }
        AppendThreeDigits(text, RoundClamped(std::min(curve.X[i], 1.0f) * 999.0f));
        AppendThreeDigits(text, RoundClamped(std::clamp(curve.Y[i], 0.0f, 1.0f) * 999.0f));
    }
    return text;
}

void CurveFromText(TCurvePoints& curve, std::string_view text)
{
    ResetCurve(curve);
    if (Utf8Length(text) != static_cast<size_t>(TCurvePoints::kTextLength)) return;
    for (int32_t i = 0; i < TCurvePoints::kMaxPoints; ++i) {
        // Characters, not bytes, are counted (Utf8Copy counts from 1).
        const std::string_view pair = Utf8Copy(text, static_cast<size_t>(i) * 6 + 1, 6);
        const int32_t x = ThreeDigits(Utf8Copy(pair, 1, 3));
        const int32_t y = std::max(ThreeDigits(Utf8Copy(pair, 4, 3)), 0);
        // An X of 000 alone does not end the list: 000500 is a point at X = 0. Pairs read before
        // the end are kept.
        if (pair == "000000" || x < 0) return;
        curve.X[i] = static_cast<float>(x) / 999.0f;
        curve.Y[i] = static_cast<float>(y) / 999.0f;
        curve.Count = i + 1;
    }
}

void CurveFromGammaKind(TCurvePoints& curve, int32_t k)
{
    ResetCurve(curve);
    if (k >= kStrongestGamma) {
        curve.X[0] = kGammaX[0];
        curve.Y[0] = kGammaY[0];
    } else if (k <= -kStrongestGamma) {
        curve.X[0] = kGammaX[kGammaLast];
        curve.Y[0] = kGammaY[kGammaLast];
    } else {
        // Kind 12 gives t = 1.6, a blend of entries 1 and 2 by 0.6, about (0.478, 0.069). Kind -20
        // is handled above because a would be 8 and a + 1 would pass the arrays.
        const float t = static_cast<float>((kStrongestGamma - k) / 40.0 * kGammaLast);
        const auto a = static_cast<int32_t>(t);
        const float f = t - static_cast<float>(a);
        curve.X[0] = kGammaX[a] + (kGammaX[a + 1] - kGammaX[a]) * f;
        curve.Y[0] = kGammaY[a] + (kGammaY[a + 1] - kGammaY[a]) * f;
    }
    RoundCurve(curve);
}

void CurveAddPoint(TCurvePoints& curve)
{
    if (curve.Count >= TCurvePoints::kMaxPoints) return;
    if (curve.Count <= 0) {
        ResetCurve(curve);
        return;
    }
    const int32_t last = curve.Count - 1;
    const int32_t added = curve.Count++;
    // An empty slot has X = -1, but CurveSetPoint may have raised that X while Y stayed 0, so both
    // are tested. After the default point the halfway rule gives about (0.65, 0.825).
    if (curve.X[added] <= 0.0f || curve.Y[added] <= 0.0f) {
        curve.X[added] = (curve.X[last] + 1.0f) / 2.0f;
        curve.Y[added] = (curve.Y[last] + 1.0f) / 2.0f;
    }
    RoundCurve(curve);
}

void CurveRemovePoint(TCurvePoints& curve)
{
    if (curve.Count > 1) --curve.Count;
}

void CurveSetPoint(TCurvePoints& curve, int32_t i, float x, float y)
{
    if (i < 0 || i >= TCurvePoints::kMaxPoints) return;
    // Written so that a NaN from a caller becomes the least coordinate.
    x = x > kLeastCoordinate ? std::min(x, kGreatestCoordinate) : kLeastCoordinate;
    y = y > kLeastCoordinate ? std::min(y, kGreatestCoordinate) : kLeastCoordinate;
    curve.X[i] = x;
    curve.Y[i] = y;
    // Slots beyond Count are raised too, even from -1; they stay out of the curve because Count
    // does not change.
    for (int32_t j = i + 1; j < TCurvePoints::kMaxPoints; ++j)
        curve.X[j] = std::max(curve.X[j], x);
    for (int32_t j = 0; j < i; ++j)
        curve.X[j] = std::min(curve.X[j], x);
    RoundCurve(curve);
}

float CurvePointX(const TCurvePoints& curve, int32_t i)
{
    // Count is not consulted, so a removed point still reports the coordinates it keeps.
    return i >= 0 && i < TCurvePoints::kMaxPoints ? curve.X[i] : -1.0f;
}

float CurvePointY(const TCurvePoints& curve, int32_t i)
{
    return i >= 0 && i < TCurvePoints::kMaxPoints ? curve.Y[i] : 0.0f;
}

void BuildCurveLut(const TCurvePoints& curve, float* floatTable, uint8_t* byteTable)
{
    float* t = floatTable;
    // Point 0 is drawn whatever Count says; the later points must pass PointInUse.
    CurveSegment(t, 0.0, 0.0, curve.X[0], curve.Y[0]);
    int32_t last = 0;
    for (int32_t i = 1; i < TCurvePoints::kMaxPoints && PointInUse(curve, i); ++i) {
        CurveSegment(t, curve.X[i - 1], curve.Y[i - 1], curve.X[i], curve.Y[i]);
        last = i;
    }
    CurveSegment(t, curve.X[last], curve.Y[last], 1.0, 1.0);

    // More points mean less smoothing, so that close points are flattened less: full spread for
    // one or two, 0.6 of it for three, about 0.46 for four.
    const double strength = last <= 1 ? 1.0 : last == 2 ? 0.6 : std::sqrt(0.6) * 0.6;
    SmoothCurveTable(t, strength);
    for (int32_t i = 0; i < kSteps; ++i) {
        t[i] = t[i] * 255.0f;
        // Points out of order can make the smoothed curve overshoot a little.
        byteTable[i] = static_cast<uint8_t>(std::clamp(RoundClamped(t[i]), 0, 255));
    }
}

} // namespace ov
