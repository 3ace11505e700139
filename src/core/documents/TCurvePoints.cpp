#include "documents/TCurvePoints.h"

#include "base/Rounding.h"
#include "base/Utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kSteps = 4096;
constexpr int32_t kLast = kSteps - 1;
constexpr int32_t kKernelRadius = 150;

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
    n = std::clamp(n, 0, 999);
    out += static_cast<char>('0' + n / 100);
    out += static_cast<char>('0' + n / 10 % 10);
    out += static_cast<char>('0' + n % 10);
}

bool PointInUse(const TCurvePoints& curve, int32_t i)
{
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
    if (x1 < x0 + 0.000001) x1 = x0 + 0.000001;
    const double slope = (y1 - y0) / (x1 - x0);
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
    if (m < 0) return -t[std::min(-m, kLast)];
    if (m > kLast) return 2.0 - t[std::max(2 * kSteps - 1 - m, 0)];
    return t[m];
}

// Gaussian smoothing whose spread is widest in the middle of the table and
// narrowest at its ends, so the curve keeps its end points.
void SmoothCurveTable(float* t, double strength)
{
    static const std::array<double, kKernelRadius + 1> kernel = MakeCurveKernel();
    std::vector<float> smoothed(kSteps);
    for (int32_t i = 0; i < kSteps; ++i) {
        const double u = std::fabs(0.5 - static_cast<double>(i) / kSteps) * 2.0;
        const double spread = strength * 20.0 * (1.0 - u * u + 0.2) / 1.2;
        double sum = t[i] * kernel[0];
        for (int32_t j = 1; j <= kKernelRadius; ++j) {
            const double d = spread * j;
            sum += (CurveValueAt(t, RoundClamped(i - d)) + CurveValueAt(t, RoundClamped(i + d))) * kernel[j];
        }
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
        if (pair == "000000" || x < 0) return;
        curve.X[i] = static_cast<float>(x) / 999.0f;
        curve.Y[i] = static_cast<float>(y) / 999.0f;
        curve.Count = i + 1;
    }
}

void BuildCurveLut(const TCurvePoints& curve, float* floatTable, uint8_t* byteTable)
{
    float* t = floatTable;
    CurveSegment(t, 0.0, 0.0, curve.X[0], curve.Y[0]);
    int32_t last = 0;
    for (int32_t i = 1; i < TCurvePoints::kMaxPoints && PointInUse(curve, i); ++i) {
        CurveSegment(t, curve.X[i - 1], curve.Y[i - 1], curve.X[i], curve.Y[i]);
        last = i;
    }
    CurveSegment(t, curve.X[last], curve.Y[last], 1.0, 1.0);

    const double strength = last <= 1 ? 1.0 : last == 2 ? 0.6 : std::sqrt(0.6) * 0.6;
    SmoothCurveTable(t, strength);
    for (int32_t i = 0; i < kSteps; ++i) {
        t[i] = t[i] * 255.0f;
        // Points out of order can make the smoothed curve overshoot a little.
        byteTable[i] = static_cast<uint8_t>(std::clamp(RoundClamped(t[i]), 0, 255));
    }
}

} // namespace ov
