/*
 * Builds the 4096-entry tables that turn a position between black and white into a display value
 * 0..255, as float and as byte. BuildLut stores the levels and the kind, sets the two end entries,
 * then hands over to one builder: custom curve, equalisation, linear, power or arc. The builders
 * defined here fill entries 1 to 4094 and rely on those ends. Equalisation alone reads the pixels,
 * so its table belongs to one plane and one pair of levels.
 */
#include "base/display/TAVisu.h"

#include "base/ArrayScans.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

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
    // Widened first, because the absolute value of the smallest int32_t does not fit into 32 bits.
    // Kind -37 gives 37 mod 32 = 5, kind 31 is capped at 20, and kind 32 gives 0, the linear
    // table.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(kind));
    return static_cast<int32_t>(std::min<int64_t>(magnitude % 32, 20));
}

uint8_t VisuByteOf(float v)
{
    return static_cast<uint8_t>(std::clamp(RoundClamped(v), 0, 255));
}

void BuildLinear(TAVisu& visu)
{
    for (int32_t i = 1; i < kLast; ++i) {
        // The factor is 255 / 4095. The two tables can differ: entry 4000 is 249.08 as a float and
        // 250 as a byte. TWideTable recognises the linear table by exactly the i >> 4 rule, so the
        // bytes must keep to it.
        visu.FloatLut[i] = static_cast<float>(i * 0.06227106227106227);
        // A shift, not a rounding of the float value: every byte value covers
        // exactly 16 entries.
        visu.ByteLut[i] = static_cast<uint8_t>(i >> 4);
    }
}

// 255 (i / 4095)^h with h = 2^(strength / 10): darkens the mid-tones.
void BuildPower(TAVisu& visu, int32_t strength)
{
    // Strength 10 gives h = 2: entry 2047 falls to about 64, where the linear table has 127.
    const double h = std::pow(2.0, strength / 10.0);
    const double lnLast = std::log(static_cast<double>(kLast));
    // Starting at 1 keeps the logarithm of 0 out.
    for (int32_t i = 1; i < kLast; ++i) {
        const float v = static_cast<float>(255.0 * std::exp(h * (std::log(static_cast<double>(i)) - lnLast)));
        visu.FloatLut[i] = v;
        visu.ByteLut[i] = VisuByteOf(v);
    }
}

// The arc of the unit circle between the angles 135 +- f degrees, read along
// its chord and scaled so that its ends are 0 and 255: brightens the
// mid-tones.
void BuildArc(TAVisu& visu, int32_t strength)
{
    constexpr double kDegree = std::numbers::pi / 180.0;
    // Strengths 1 to 20 give f = 2 to 44, so the two angles never coincide and sinB - sinA is not
    // 0. At strength 20 entry 2048 becomes about 219 instead of 128.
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
        visu.ByteLut[i] = VisuByteOf(v);
    }
}

constexpr int32_t kEqualizeSamples = 20000;

// The standard normal quantile of P, by bisection on the distribution
// function: exact to the last bit that matters for a table of bytes.
double InverseNormalCDF(double p)
{
    double lo = -10.0;
    double hi = 10.0;
    for (int32_t i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (0.5 * std::erfc(-mid / std::numbers::sqrt2) < p)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

std::array<uint8_t, 1024> MakeGaussTable()
{
    std::array<uint8_t, 1024> table{};
    const double p3 = 0.5 * std::erfc(-3.0 / std::numbers::sqrt2);
    const double m3 = 1.0 - p3;
    for (int32_t i = 0; i < 1024; ++i) {
        const double x = InverseNormalCDF(m3 + (p3 - m3) * (i + 0.5) / 1024.0);
        // Quantiles from -3 to 3 map to -0.5 to 255.5, with the median at 127.5.
        table[i] = static_cast<uint8_t>(std::clamp(RoundClamped(127.5 + 128.0 / 3.0 * x), 0, 255));
    }
    // The table the program always showed is one unit brighter than the rule
    // at these two entries; equalised displays keep their look.
    table[1021] = 242;
    table[1023] = 252;
    return table;
}

} // namespace

const std::array<uint8_t, 1024>& DisplayGaussTable()
{
    // Built on first use, and once even when several threads call; the reference stays valid until
    // the program ends.
    static const std::array<uint8_t, 1024> table = MakeGaussTable();
    return table;
}

TAVisu::TAVisu()
{
    ResetCurve(Curve);
}

// The palette is left out; AssignPaletteTo copies it.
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

void TAVisu::BuildLut(const TBWImage& plane, float black, float white, int32_t kind)
{
    Black = black;
    White = white;
    CurveKind = kind;
    ByteLut[0] = 0;
    ByteLut[kLast] = 255;
    FloatLut[0] = 0.0f;
    FloatLut[kLast] = 255.0f;

    // Custom and equalised kinds must be sorted out before CurveStrength, which would read 1004 as
    // a power curve of strength 12.
    if (kind == kCurveCustom) {
        BuildCurveLut(Curve, FloatLut.data(), ByteLut.data());
        return;
    }
    if (IsEqualizeKind(kind)) {
        BuildEqualizeLut(plane, black, white,
                         kind == kCurveEqualizeGauss || kind == kCurveEqualizeGaussStrong,
                         kind == kCurveEqualizeStrong || kind == kCurveEqualizeGaussStrong);
        return;
    }
    const int32_t strength = CurveStrength(kind);
    if (strength == 0)
        BuildLinear(*this);
    else if (kind > 0)
        BuildPower(*this, strength);
    else
        BuildArc(*this, strength);
}

void TAVisu::BuildEqualizeLut(const TBWImage& plane, float black, float white, bool gauss, bool strongClip)
{
    std::vector<int32_t> sum(kLutEntries, 0);
    int32_t counted = 0;
    const int32_t count = plane.Data ? plane.Count : 0;
    const int32_t n = std::min(kEqualizeSamples, count);
    if (white > black && n > 0) {
        const double spacing = static_cast<double>(count) / n;
        const double scale = kLast / (static_cast<double>(white) - black);
        for (int32_t k = 0; k < n; ++k) {
            const float v = plane.Data[std::min(RoundClamped(spacing * k), count - 1)];
            // Written as a negation so that NaN, which fails both comparisons, is skipped too.
            if (!(v >= black && v <= white)) continue;
            ++sum[std::clamp(RoundClamped((v - static_cast<double>(black)) * scale), 0, kLast)];
            ++counted;
        }
    }

    // counted / 4095 is about the mean of a bin: 20000 counted samples give a limit of 488, or 15
    // for the strong kinds.
    const int32_t clip = RoundClamped(counted / static_cast<double>(kLast) * (strongClip ? 3 : 100));
    // Only the cut of the last bin that was cut is spread back.
    int32_t excess = 0;
    for (int32_t i = 0; i <= kLast; ++i) {
        if (sum[i] > clip) {
            excess = sum[i] - clip;
            sum[i] = clip;
        }
        // Each bin is cut before the total of its predecessors is added; the other order would cut
        // the totals instead.
        if (i > 0) sum[i] += sum[i - 1];
    }
    // The excess returns as a ramp, so the totals still never fall: with an excess of 200, entry
    // 2048 gains 100 and the last entry all 200.
    for (int32_t i = 0; i <= kLast; ++i)
        sum[i] += RoundClamped(i / static_cast<double>(kLast) * excess);
    const int32_t total = sum[kLast];
    // The total is 0 only when no sample was counted; returning keeps it from becoming a divisor.
    if (total == 0) return;

    const float toByte = static_cast<float>(255.0 / total);
    const float toGauss = static_cast<float>(1023.0 / total);
    const std::array<uint8_t, 1024>& gaussTable = DisplayGaussTable();
    for (int32_t i = 1; i < kLast; ++i) {
        float v = toByte * static_cast<float>(sum[i]);
        if (gauss) {
            const float g =
                gaussTable[std::clamp(RoundClamped(toGauss * static_cast<float>(sum[i])), 0, 1023)];
            v = strongClip ? 0.5f * v + 0.5f * g : g;
        }
        FloatLut[i] = v;
    }
    // Both passes span 0 to 4095 and so need the end values that BuildLut stored. The bytes are
    // made last, to follow the floats as these passes leave them.
    RampSteps(FloatLut.data(), 0, kLast);
    SmoothSingles3(FloatLut.data(), 1, 0, kLast);
    for (int32_t i = 1; i < kLast; ++i)
        ByteLut[i] = VisuByteOf(FloatLut[i]);
}

} // namespace ov
