#include "documents/TAVisu.h"

#include "base/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace ov {

namespace {

constexpr int32_t kLast = TAVisu::kLutEntries - 1;

bool IsEqualizeKind(int32_t kind)
{
    return kind == TAVisu::kCurveEqualize || kind == TAVisu::kCurveEqualizeGauss ||
           kind == TAVisu::kCurveEqualizeStrong || kind == TAVisu::kCurveEqualizeGaussStrong;
}

// The strength of a power or arc kind: 0 for kinds above 1004, else
// |kind| mod 32 capped at 20.
int32_t CurveStrength(int32_t kind)
{
    if (kind > TAVisu::kCurveEqualizeGaussStrong) return 0;
    const int64_t magnitude = std::llabs(static_cast<int64_t>(kind));
    return static_cast<int32_t>(std::min<int64_t>(magnitude % 32, 20));
}

uint8_t ByteOf(float v)
{
    return static_cast<uint8_t>(std::clamp(RoundClamped(v), 0, 255));
}

void BuildLinear(TAVisu& visu)
{
    for (int32_t i = 1; i < kLast; ++i) {
        visu.FloatLut[i] = static_cast<float>(i * 0.06227106227106227);
        // A shift, not a rounding of the float value: every byte value covers
        // exactly 16 entries.
        visu.ByteLut[i] = static_cast<uint8_t>(i >> 4);
    }
}

// 255 (i / 4095)^h with h = 2^(strength / 10): darkens the mid-tones.
void BuildPower(TAVisu& visu, int32_t strength)
{
    const double h = std::pow(2.0, strength / 10.0);
    const double lnLast = std::log(static_cast<double>(kLast));
    for (int32_t i = 1; i < kLast; ++i) {
        const float v = static_cast<float>(255.0 * std::exp(h * (std::log(static_cast<double>(i)) - lnLast)));
        visu.FloatLut[i] = v;
        visu.ByteLut[i] = ByteOf(v);
    }
}

// The arc of the unit circle between the angles 135 +- f degrees, read along
// its chord and scaled so that its ends are 0 and 255: brightens the
// mid-tones.
void BuildArc(TAVisu& visu, int32_t strength)
{
    constexpr double kDegree = std::numbers::pi / 180.0;
    const int32_t f = RoundClamped(2.2 * strength);
    const double a = (135 + f) * kDegree;
    const double b = (135 - f) * kDegree;
    const double cosA = std::cos(a);
    const double cosB = std::cos(b);
    const double sinA = std::sin(a);
    const double sinB = std::sin(b);
    for (int32_t i = 1; i < kLast; ++i) {
        const double g = cosA + (cosB - cosA) * i / kLast;
        const double s = std::clamp(std::sqrt(1.0 - g * g), sinA, sinB);
        const float v = static_cast<float>((s - sinA) / (sinB - sinA) * 255.0);
        visu.FloatLut[i] = v;
        visu.ByteLut[i] = ByteOf(v);
    }
}

} // namespace

TAVisu::TAVisu()
{
    ResetCurve(Curve);
}

void TAVisu::AssignTo(TAVisu& target) const
{
    if (&target == this) return;
    target.Black = Black;
    target.White = White;
    target.CurveKind = CurveKind;
    target.Curve = Curve;
    target.ByteLut = ByteLut;
    target.FloatLut = FloatLut;
}

void TAVisu::AssignPaletteTo(TAVisu& target) const
{
    Palette.AssignTo(target.Palette);
}

void TAVisu::BuildLut([[maybe_unused]] const TBWImage& plane, float black, float white, int32_t kind)
{
    Black = black;
    White = white;
    CurveKind = kind;
    ByteLut[0] = 0;
    ByteLut[kLast] = 255;
    FloatLut[0] = 0.0f;
    FloatLut[kLast] = 255.0f;

    if (kind == kCurveCustom) {
        BuildCurveLut(Curve, FloatLut.data(), ByteLut.data());
        return;
    }
    if (IsEqualizeKind(kind)) return;
    const int32_t strength = CurveStrength(kind);
    if (strength == 0)
        BuildLinear(*this);
    else if (kind > 0)
        BuildPower(*this, strength);
    else
        BuildArc(*this, strength);
}

} // namespace ov
