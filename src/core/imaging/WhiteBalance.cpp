/*
 * Finds a bias and a scale for each colour channel from samples of a reference image and applies
 * them to the planes. TAImage::WhiteBalance draws the samples, then sets the biases, then the
 * scales; that order matters because scales are computed from levels with the bias already
 * subtracted. The results stay in the caller's TWhiteBalance, which also supplies the values in
 * the user modes. Green is the fixed channel: its computed scale is 1 and the others are matched
 * to it. EqualizeBackground is independent of this and only shifts planes.
 */
#include "imaging/WhiteBalance.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ov {

namespace {

// Size of each channel's sample buffer, and so the upper limit of TChannelSamples::N.
constexpr int32_t kBalanceSamples = 30000;

// Rounded to a whole number unless the data are real numbers.
float LevelOf(double v, bool floatData)
{
    const float f = static_cast<float>(v);
    return floatData ? f : RoundSingleSafe(f);
}

// The element at the fraction F of the first N of a sorted list.
float ElementAt(std::span<const float> list, int32_t n, double f)
{
    // Needs n of at least 1 and an ascending list. For n = 1000, a fraction of 0.98 picks index
    // 980.
    return list[static_cast<size_t>(std::clamp(TruncSafe(f * n), 0, n - 1))];
}

// Both ends are included, so last must not be below first.
double MeanOf(std::span<const float> list, int32_t first, int32_t last)
{
    double sum = 0.0;
    for (int32_t i = first; i <= last; ++i)
        sum += list[static_cast<size_t>(i)];
    return sum / (last - first + 1);
}

// The weighted pass of the adaptive estimate: pixels whose balanced colour
// is nearly grey weigh up to 125 times more than strongly coloured ones.
void AdaptiveLevels(const TChannelSamples& s, const TWhiteBalance& wb, double& levelR, double& levelG,
                    double& levelB)
{
    double sumW = 0.0, sumR = 0.0, sumG = 0.0, sumB = 0.0;
    for (int32_t i = 0; i < s.N; ++i) {
        const size_t k = static_cast<size_t>(i);
        const float r = s.R[k], g = s.G[k], b = s.B[k];
        float rb = (r - wb.BiasR) * wb.ScaleR;
        float gb = (g - wb.BiasG) * wb.ScaleG;
        float bb = (b - wb.BiasB) * wb.ScaleB;
        const float m = std::min({rb, gb, bb});
        // Lifts the triple until its smallest value is 0, so (-2, 5, 3) becomes (0, 7, 5). The
        // luminance weights below add up to 1, so y rises by the same amount and the distances
        // from y do not change.
        if (m < 0.0f) {
            rb -= m;
            gb -= m;
            bb -= m;
        }
        const float y = 0.59f * gb + 0.3f * rb + 0.11f * bb;
        // Grey (100, 100, 100) gives 100.01 / 0.01, capped to 5 and cubed to 125. Pure red (100,
        // 0, 0) has y = 30 and gives 30.01 / 100.01, about 0.3, cubed to 0.027. The 0.01 terms
        // prevent a zero divisor and keep every weight above 0.
        float w = (std::fabs(y) + 0.01f) / (std::fabs(bb - y) + std::fabs(rb - y) + 0.01f);
        w = std::min(w, 5.0f);
        w = w * w * w;
        sumW += w;
        // The sums take the raw values, not the balanced ones, so the caller still has to subtract
        // the bias.
        sumR += static_cast<double>(w) * r;
        sumG += static_cast<double>(w) * g;
        sumB += static_cast<double>(w) * b;
    }
    levelR = sumR / sumW;
    levelG = sumG / sumW;
    levelB = sumB / sumW;
}

} // namespace

void TWhiteBalance::SetScales(float r, float g, float b)
{
    ScaleR = r;
    ScaleG = g;
    ScaleB = b;
}

void TWhiteBalance::SetBiases(float r, float g, float b)
{
    BiasR = r;
    BiasG = g;
    BiasB = b;
    // Offset is applied together with the biases, so biases should be changed through this method
    // and not by writing the fields alone.
    UpdateOffset();
}

void TWhiteBalance::Reset()
{
    SetScales(1.0f, 1.0f, 1.0f);
    SetBiases(0.0f, 0.0f, 0.0f);
}

// Estimates the dark end of an ascending list by extending the 20 % to 50 % spread downwards, but
// never below the 0.3 % element. With 100 at 20 % and 120 at 50 % the extension gives 81; if the
// 0.3 % element is 85, the result is 85.
float SampleLowLevel(std::span<const float> sorted, int32_t n)
{
    if (n < 5) return 0.0f;
    const float fn = static_cast<float>(n);
    const float q50 = sorted[static_cast<size_t>(static_cast<int32_t>(0.5f * fn))];
    const float q20 = sorted[static_cast<size_t>(static_cast<int32_t>(0.2f * fn))];
    const float q03 = sorted[static_cast<size_t>(static_cast<int32_t>(0.003f * fn))];
    return std::max(static_cast<float>(q20 - 0.95 * (q50 - q20)), q03);
}

void WhiteBalanceBias(const TChannelSamples& samples, TAImage& reference, int32_t mode, TWhiteBalance& wb)
{
    const bool floatData = reference.FloatData;
    const float lr = LevelOf(SampleLowLevel(samples.R, samples.N), floatData);
    const float lg = LevelOf(SampleLowLevel(samples.G, samples.N), floatData);
    const float lb = LevelOf(SampleLowLevel(samples.B, samples.N), floatData);
    switch (mode) {
    case kBiasRGB:
        wb.SetBiases(lr, lg, lb);
        break;
    case kBiasSkyBackground:
        // Measured on the reference planes themselves; the other modes use the samples or values
        // already in wb.
        wb.SetBiases(LevelOf(reference.RedPlane().EstimateBackground(), floatData),
                     LevelOf(reference.Main->EstimateBackground(), floatData),
                     LevelOf(reference.BluePlane().EstimateBackground(), floatData));
        break;
    case kBiasAverage: {
        const float mean = LevelOf((static_cast<double>(lr) + lg + lb) / 3.0, floatData);
        wb.SetBiases(mean, mean, mean);
        break;
    }
    case kBiasMinimum: {
        const float low = std::min({lr, lg, lb});
        wb.SetBiases(low, low, low);
        break;
    }
    case kBiasNone:
        wb.SetBiases(0.0f, 0.0f, 0.0f);
        break;
    case kBiasUser:
        // Looks like a no-op, but it refreshes Offset for biases the caller wrote directly into
        // the fields.
        wb.SetBiases(wb.BiasR, wb.BiasG, wb.BiasB);
        break;
    default:
        break;
    }
}

// The biases in wb must be final before this call. Fewer than 4 samples, or the user mode, leave
// the scales as they are; an unknown mode resets them to 1.
void WhiteBalanceScale(const TChannelSamples& samples, int32_t mode, TWhiteBalance& wb)
{
    const int32_t n = samples.N;
    if (n < 4) return;
    double lr = 0.0, lg = 0.0, lb = 0.0;
    switch (mode) {
    case kWhiteBalanceAverage: {
        // Leaves out the darkest 5 % and the brightest 1 %: for n = 1000 the mean runs from index
        // 50 to 990.
        const int32_t first = TruncSafe(0.05 * n), last = TruncSafe(0.99 * n);
        lr = MeanOf(samples.R, first, last);
        lg = MeanOf(samples.G, first, last);
        lb = MeanOf(samples.B, first, last);
        break;
    }
    case kWhiteBalanceAdaptive:
        // First of two passes: plain means give provisional scales, which AdaptiveLevels reads
        // from wb to judge how grey each triple is. The call after the switch replaces them.
        WhiteBalanceFromLevels(wb, static_cast<float>(MeanOf(samples.R, 0, n - 1) - wb.BiasR),
                               static_cast<float>(MeanOf(samples.G, 0, n - 1) - wb.BiasG),
                               static_cast<float>(MeanOf(samples.B, 0, n - 1) - wb.BiasB));
        AdaptiveLevels(samples, wb, lr, lg, lb);
        break;
    case kWhiteBalanceHistogram:
        lr = ElementAt(samples.R, n, 0.98);
        lg = ElementAt(samples.G, n, 0.98);
        lb = ElementAt(samples.B, n, 0.98);
        break;
    case kWhiteBalanceWhitePoint:
        lr = ElementAt(samples.R, n, 0.998);
        lg = ElementAt(samples.G, n, 0.998);
        lb = ElementAt(samples.B, n, 0.998);
        break;
    case kWhiteBalanceUser:
        return;
    default:
        wb.SetScales(1.0f, 1.0f, 1.0f);
        return;
    }
    WhiteBalanceFromLevels(wb, static_cast<float>(lr - wb.BiasR), static_cast<float>(lg - wb.BiasG),
                           static_cast<float>(lb - wb.BiasB));
}

void WhiteBalanceFromLevels(TWhiteBalance& wb, float levelR, float levelG, float levelB)
{
    // The floor avoids division by zero and keeps the scales from turning negative when a level
    // lies at or below its bias.
    levelR = std::max(levelR, 0.001f);
    levelG = std::max(levelG, 0.001f);
    levelB = std::max(levelB, 0.001f);
    // Levels of 800, 1200 and 1000 give scales of 1.5, 1 and 1.2.
    wb.SetScales(static_cast<float>(RoundToDecade(static_cast<double>(levelG) / levelR, -3)), 1.0f,
                 static_cast<float>(RoundToDecade(static_cast<double>(levelG) / levelB, -3)));
}

void TAImage::WhiteBalance(TAImage* reference, int32_t wbMode, int32_t biasMode, TWhiteBalance& wb)
{
    if (!IsColor()) return;
    TAImage& ref = reference != nullptr ? *reference : *this;
    std::vector<float> r(kBalanceSamples), g(kBalanceSamples), b(kBalanceSamples);
    const int32_t ng = ref.Main->SampleValues(g, true);
    const int32_t nr = ref.RedPlane().SampleValues(r, true);
    const int32_t nb = ref.BluePlane().SampleValues(b, true);
    // The smallest of the three counts is used, so that one index is valid in all three lists.
    const TChannelSamples samples{r, g, b, std::min({nr, ng, nb})};
    WhiteBalanceBias(samples, ref, biasMode, wb);
    WhiteBalanceScale(samples, wbMode, wb);
    // Without a reference the planes are rewritten in place; this works because sampling is
    // finished and each plane reads only its own counterpart.
    Main->ScaleOffsetFrom(*ref.Main, wb.ScaleG, wb.BiasG, wb.Offset);
    Red->ScaleOffsetFrom(ref.RedPlane(), wb.ScaleR, wb.BiasR, wb.Offset);
    Blue->ScaleOffsetFrom(ref.BluePlane(), wb.ScaleB, wb.BiasB, wb.Offset);
}

void TAImage::EqualizeBackground(int32_t reference)
{
    if (!IsColor()) return;
    const float bg = Main->EstimateBackground();
    const float br = Red->EstimateBackground();
    const float bb = Blue->EstimateBackground();
    float target = bg;
    // A negative reference selects the brightest background, 1 red, 2 blue and other values green.
    // Backgrounds of 150, 200 and 180 in red, green and blue with reference -1 raise red by 50 and
    // blue by 20.
    if (reference < 0)
        target = std::max({bg, br, bb});
    else if (reference == 1)
        target = br;
    else if (reference == 2)
        target = bb;
    Main->AddConstant(static_cast<double>(target) - bg);
    Red->AddConstant(static_cast<double>(target) - br);
    Blue->AddConstant(static_cast<double>(target) - bb);
}

} // namespace ov
