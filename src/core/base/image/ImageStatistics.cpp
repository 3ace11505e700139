/*
 * Derives levels, extremes and spread for a whole image from its planes, with Main alone for a
 * mono image and GrayOf joining the three planes of a colour one. The estimates run plane by plane
 * and are then merged; the Update methods store the outcome in the image's fields. FloatData
 * decides whether results stay fractional or are rounded to whole levels. The two samplers at the
 * end read pixels directly and take a robust middle value, so single bright stars hardly move
 * them.
 */
#include "base/image/TAImage.h"

#include "base/image/PlaneStatistics.h"

#include "base/ArrayMedians.h"
#include "base/ArraySorts.h"
#include "platform/Processor.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kAbsLevelSamples = 1111;
// The box of the local background and the hole in its middle (half sides).
constexpr int32_t kLocalOuter = 15;
constexpr int32_t kLocalInner = 3;
// 31 * 31 - 7 * 7 = 912 values.
constexpr int32_t kLocalSamples =
    (2 * kLocalOuter + 1) * (2 * kLocalOuter + 1) - (2 * kLocalInner + 1) * (2 * kLocalInner + 1);

using TMinMaxPass = TBWImage::TMinMax (TBWImage::*)(bool vector);

// Minimum and Maximum of Image over all its planes, each plane's extremes
// taken by Pass (with the vector kernel when UseSSE).
void StoreMinMax(TAImage& image, TMinMaxPass pass)
{
    const bool vector = platform::UseSSE();
    TBWImage::TMinMax m = (image.Main.get()->*pass)(vector);
    if (image.IsColor()) {
        for (TBWImage* p : {image.Red.get(), image.Blue.get()}) {
            const TBWImage::TMinMax q = (p->*pass)(vector);
            m.Min = std::min(m.Min, q.Min);
            m.Max = std::max(m.Max, q.Max);
        }
    }
    image.Minimum = m.Min;
    image.Maximum = m.Max;
}

} // namespace

// Joins the plane backgrounds into one level and also sets the image's SymmetricNoise, which holds
// only when it holds for every plane in use. Red and blue are ignored for a mono image.
float CombineBackgrounds(TAImage& image, float main, float red, float blue)
{
    float background = main;
    bool symmetric = image.Main->SymmetricNoise;
    if (image.IsColor()) {
        background = static_cast<float>(TAImage::GrayOf(background, red, blue));
        symmetric = symmetric && image.Red->SymmetricNoise && image.Blue->SymmetricNoise;
    }
    image.SymmetricNoise = symmetric;
    return image.FloatData ? background : RoundSingleSafe(background);
}

float TAImage::EstimateBackground()
{
    const float main = Main->EstimateBackground();
    if (!IsColor()) return CombineBackgrounds(*this, main, 0.0f, 0.0f);
    // Red gets its own statement because C++ leaves the order of evaluating arguments open; this
    // way the planes are always estimated in the order main, red, blue.
    const float red = Red->EstimateBackground();
    return CombineBackgrounds(*this, main, red, Blue->EstimateBackground());
}

void TAImage::UpdateBackground()
{
    Background = EstimateBackground();
}

void TAImage::UpdateMinMax()
{
    StoreMinMax(*this, &TBWImage::GetMinMax);
}

void TAImage::UpdateMinMaxRounded()
{
    // Float images keep their exact extremes; the rounded pass serves integer data only.
    StoreMinMax(*this, FloatData ? &TBWImage::GetMinMax : &TBWImage::GetMinMaxRounded);
}

TBWImage::TSumStdDev TAImage::SumAndStdDev()
{
    const TBWImage::TSumStdDev g = Main->SumAndStdDev();
    if (!IsColor()) return g;
    const TBWImage::TSumStdDev r = Red->SumAndStdDev();
    const TBWImage::TSumStdDev b = Blue->SumAndStdDev();
    // The deviation is the weighted mix of the three plane deviations, not the deviation of a gray
    // image.
    return {GrayOf(g.Sum, r.Sum, b.Sum), GrayOf(g.StdDev, r.StdDev, b.StdDev)};
}

float TAImage::SampleAbsLevel() const
{
    std::array<float, kAbsLevelSamples> v;
    // Spreads the samples evenly: 1000000 pixels give a step of about 900.09. An image smaller
    // than the sample count repeats pixels, but the index stays below PixelCount. The image must
    // hold at least one pixel.
    const double step = (PixelCount() - 1) / static_cast<double>(kAbsLevelSamples);
    for (int32_t i = 0; i < kAbsLevelSamples; ++i) {
        const int32_t k = RoundClamped(step * i);
        float a = std::fabs(Main->Data[k]);
        if (IsColor()) a = static_cast<float>(GrayOf(a, std::fabs(Red->Data[k]), std::fabs(Blue->Data[k])));
        v[i] = FloatData ? a : RoundSingleSafe(a);
    }
    return 10.0f * QuickSelectMedian(v.data(), kAbsLevelSamples);
}

float TAImage::LocalBackground(int32_t x, int32_t y) const
{
    std::array<float, kLocalSamples> v;
    int32_t n = 0;
    for (int32_t dy = -kLocalOuter; dy <= kLocalOuter; ++dy) {
        for (int32_t dx = -kLocalOuter; dx <= kLocalOuter; ++dx) {
            if (std::abs(dx) <= kLocalInner && std::abs(dy) <= kLocalInner) continue;
            v[n++] = GetPixelGrayMirrored(x + dx, y + dy);
        }
    }
    // Sorting lets the mean below pick values by rank. With n = 912, c is 304 and the ranks 304 to
    // 608 are averaged, which are c + 1 = 305 values.
    SortSingles(v.data(), n);
    // The middle third: clear of the stars above and the defects below.
    const int32_t c = (n + 1) / 3;
    double s = 0.0;
    for (int32_t i = c; i <= 2 * c; ++i)
        s += v[i];
    return static_cast<float>(s / (c + 1));
}

} // namespace ov
