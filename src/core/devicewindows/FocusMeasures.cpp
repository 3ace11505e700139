/*
 * Turns a frame into focus figures, and draws a synthetic Bahtinov pattern. FocusMeasure is the
 * entry: once the image is known to hold pixels, the method number selects a fitted star, a pixel
 * sum at the peak, the diffraction spikes or a spectrum line. The peak sum, the line sharpness and
 * PeakCentroid start from a brightest pixel and take their background from the ring about it. No
 * state is kept between calls, but method 5, the smoothing and the drawing functions change the
 * plane they are given.
 */
#include "devicewindows/FocusMeasures.h"

#include "base/NumericHelpers.h"
#include "base/image/LocalMeasures.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarItem.h"
#include "vcl/Rounding.h"
#include "vcl/TRect.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace ov {

namespace {

// The local background: the pixels between these boxes about a position.
constexpr int32_t kRingOuterBox = 13;
constexpr int32_t kRingInnerBox = 5;
// The first measurement of a star: aperture, gap and ring in pixels.
constexpr int32_t kFirstAperture = 5;
constexpr int32_t kStarGap = 2;
constexpr int32_t kStarRing = 5;
constexpr double kStarGain = 3.5;
constexpr double kMaxWidth = 9.9;
constexpr float kPatternCore = 65535.0f;
constexpr double kFadingStart = 10000.0;
constexpr double kFadingStep = 50.0;
constexpr int32_t kFadingPoints = 101;

// The limit comes before the scaling, so the result stays within two digits: 2.34 pixels give 23,
// and 15 pixels give 99.
int32_t Tenths(double width)
{
    return RoundClamped(10.0 * ClampReal(width, 0.0, kMaxWidth));
}

float FocusRingLevel(const TBWImage& plane, int32_t x, int32_t y)
{
    return PlaneRingLevelAt(plane, x, y, kRingOuterBox, kRingInnerBox);
}

// Methods 0 to 3: the star at the brightest 2 x 2 spot, measured twice, the
// second time with an aperture fitted to the first width.
void MeasureStar(const TAImage& image, int32_t method, TFocusMeasure& result)
{
    int32_t px = 0, py = 0;
    // The brightest spot only seeds the search; the first CalcStar with the fixed aperture then
    // supplies the centre and width that the second one starts from.
    image.Main->FindMax2x2(px, py);
    TStarItem star;
    star.Init(px, py, kFirstAperture, kStarGap, kStarRing, kStarNotGiven);
    image.CalcStar(star, true, true, true, false, 0.0, kStarGain);
    // The arguments are worked out from the first measurement before Init sets the star up again.
    // A width of 3.4 gives an aperture of RoundClamped(4.4) = 4.
    star.Init(RoundClamped(star.Xc), RoundClamped(star.Yc), RoundClamped(star.FWHM + 1.0), kStarGap,
              kStarRing, kStarNotGiven);
    image.CalcStar(star, true, true, true, false, 0.0, kStarGain);
    const double background = star.Background;
    double width1 = 0.0, width2 = 0.0;
    image.StarWidthsSubPixel(star.Xc, star.Yc, background, false, width1, width2);
    result.X = Tenths(width1);
    result.Y = Tenths(width2);
    // The method number goes on to StarQuality, which is all that tells methods 0 to 3 apart;
    // centre, background and widths are found the same way for the four.
    result.Value = RoundClamped(1000.0 * image.StarQuality(star.Xc, star.Yc, background, method, false));
}

// Method 4.
void MeasurePeakSum(const TAImage& image, TFocusMeasure& result)
{
    const TBWImage& plane = *image.Main;
    int32_t px = 0, py = 0;
    plane.FindMaxPixel(px, py);
    const double level = FocusRingLevel(plane, px, py);
    double horizontal = 0.0, vertical = 0.0;
    image.StarWidthsHV(px, py, level, horizontal, vertical);
    result.X = Tenths(horizontal);
    result.Y = Tenths(vertical);
    // The figure is a tenth of the sum, cut to a whole number. Up to 1000 it keeps steps of one;
    // above, 1234 becomes 1230 and 1235 becomes 1240.
    int32_t value = PeakSum(plane, px, py, level) / 10;
    // Large sums flicker in their last digit from frame to frame.
    if (value > 1000) value = (value + 5) / 10 * 10;
    result.Value = value;
}

} // namespace

TFocusMeasure FocusMeasure(TAImage& image, int32_t method, double bahtinovOffset)
{
    TFocusMeasure result;
    // An image without pixels returns the defaults, Value 0 and both widths 10, just as an unknown
    // method number does.
    if (!image.Main || image.Main->Data == nullptr) return result;
    switch (method) {
    case 0:
    case 1:
    case 2:
    case 3:
        MeasureStar(image, method, result);
        break;
    case 4:
        MeasurePeakSum(image, result);
        break;
    case 5:
        // With an offset of -0.5 to 0.5 the radius factor runs from 0.1 to 1.1. The call also
        // fills the six spike ends in the result.
        result.Value = RoundClamped(
            1000.0 * image.Main->AnalyzeDiffractionSpikes(kBahtinovRadiusFactor + bahtinovOffset,
                                                          result.SpikeX.data(), result.SpikeY.data()));
        break;
    case 6:
        result.Value = RoundClamped(SpectrumLinePeak(*image.Main));
        break;
    case 7:
        result.Value = SpectrumLineSharpness(*image.Main);
        break;
    default:
        break;
    }
    return result;
}

TFocusMeasure FocusMeasure(TAImage& image, double bahtinovOffset)
{
    return FocusMeasure(image, GlobalOptions.Focuser.MethodIndex, bahtinovOffset);
}

// Raising pixels to the level first means that a dark one adds nothing instead of taking light
// away. With level 100 and the pixels 500, 300, 200, 150, 120 and four of 90, the five largest sum
// to 1270, and 1270 - 500 gives 770.
int32_t PeakSum(const TBWImage& plane, double x, double y, double level)
{
    const int32_t cx = RoundClamped(x);
    const int32_t cy = RoundClamped(y);
    std::array<double, 9> values;
    size_t n = 0;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            values[n++] = std::max<double>(plane.GetPixel(cx + dx, cy + dy), level);
    // Only the first five places need to be in order; the other four values are not read again.
    std::partial_sort(values.begin(), values.begin() + 5, values.end(), std::greater<>());
    double sum = 0.0;
    for (size_t i = 0; i < 5; ++i)
        sum += values[i];
    return std::max(0, RoundClamped(sum - 5.0 * level));
}

void MiddleRowPeak(const TBWImage& plane, double& peak, int32_t& column)
{
    // Both results are set before the check, so a plane without data yields peak 0 at column 0.
    peak = 0.0;
    column = 0;
    if (plane.Data == nullptr) return;
    const float* row = plane.PixelPtr(0, plane.Height / 2);
    // Of several equal maxima the leftmost is taken.
    const float* best = std::max_element(row, row + plane.Width);
    peak = *best;
    column = static_cast<int32_t>(best - row);
}

double SpectrumLinePeak(const TBWImage& plane)
{
    double peak = 0.0;
    int32_t column = 0;
    MiddleRowPeak(plane, peak, column);
    if (plane.Data == nullptr) return 0.0;
    const int32_t middle = plane.Height / 2;
    // Averaging with the brighter neighbour steadies the figure when the line falls between two
    // columns: a peak of 900 beside 500 and 700 gives 800.
    const double neighbour =
        std::max(plane.GetPixelClamped(column - 1, middle), plane.GetPixelClamped(column + 1, middle));
    return (peak + neighbour) / 2.0;
}

int32_t SpectrumLineSharpness(const TBWImage& plane)
{
    double peak = 0.0;
    int32_t column = 0;
    MiddleRowPeak(plane, peak, column);
    if (plane.Data == nullptr) return 0;
    const int32_t middle = plane.Height / 2;
    const double level = FocusRingLevel(plane, column, middle);
    // The centroid gives the line's position to a fraction of a pixel, so the samples below follow
    // the line and not the pixel grid. The level serves only this step; the samples keep their
    // background.
    const TBWImage::TCentroid centre =
        plane.CentroidInRect(TRect{column - 2, middle - 1, column + 2, middle + 1}, level);
    std::array<double, 6> samples;
    double sum = 0.0;
    for (size_t k = 0; k < samples.size(); ++k) {
        // The samples lie at -2.5, -1.5, -0.5, 0.5, 1.5 and 2.5 pixels from the centre, so numbers
        // 2 and 3 are the pair on either side of it.
        const double x = centre.X - 2.5 + static_cast<double>(k);
        samples[k] = plane.GetBilinearClamped(static_cast<float>(x), static_cast<float>(middle));
        sum += samples[k];
    }
    // The 0.1 keeps an all-zero row from dividing by zero. If the middle pair holds half the
    // light, the result is (0.5 - 0.25) * 3000 = 750; a share of a quarter or less gives 0.
    const double ratio = std::fabs(samples[2] + samples[3]) / std::fabs(sum + 0.1);
    return ClampRound((ratio - 0.25) * 3000.0, 0.0, 3000.0);
}

void SmoothColumns(TBWImage& plane)
{
    if (plane.Data == nullptr) return;
    // Row by row, so that every column runs its pass at once.
    for (int32_t y = 1; y < plane.Height; ++y) {
        // This row was already averaged in the previous turn, so light is carried on down the
        // column with halving weight.
        const float* before = plane.PixelPtr(0, y - 1);
        float* row = plane.PixelPtr(0, y);
        for (int32_t x = 0; x < plane.Width; ++x)
            row[x] = (row[x] + before[x]) * 0.5f;
    }
    // The upward pass works on the result of the downward one, so the order matters. A column 8,
    // 0, 0 becomes 8, 4, 2 on the way down and 5.5, 3, 2 on the way up.
    for (int32_t y = plane.Height - 2; y >= 0; --y) {
        const float* after = plane.PixelPtr(0, y + 1);
        float* row = plane.PixelPtr(0, y);
        for (int32_t x = 0; x < plane.Width; ++x)
            row[x] = (row[x] + after[x]) * 0.5f;
    }
}

void PeakCentroid(const TBWImage& plane, double& x, double& y)
{
    int32_t px = 0, py = 0;
    plane.FindMaxPixel(px, py);
    // The level is taken about the same peak, so the centroid is weighed against the local
    // background and not that of the whole frame.
    const double level = FocusRingLevel(plane, px, py);
    const TBWImage::TCentroid centre = plane.CentroidInRect(TRect{px - 2, py - 2, px + 2, py + 2}, level);
    x = centre.X;
    y = centre.Y;
}

void DrawFadingLine(TBWImage& plane, double x, double y, double angle)
{
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    for (int32_t i = 0; i < kFadingPoints; ++i) {
        // The value falls from 10000 at the centre to 5000 at the last point, 100 pixels out, so
        // the line ends abruptly and does not fade to zero.
        const auto value = static_cast<float>(kFadingStart - kFadingStep * i);
        const double dx = i * cosine;
        const double dy = i * sine;
        plane.SplatBilinear(static_cast<float>(x + dx), static_cast<float>(y + dy), value);
        plane.SplatBilinear(static_cast<float>(x - dx), static_cast<float>(y - dy), value);
    }
}

void DrawBahtinovTestPattern(TBWImage& plane, int32_t position)
{
    const double cx = 0.4 * plane.Width;
    const double cy = 0.4 * plane.Height;
    const int32_t px = RoundClamped(cx);
    const int32_t py = RoundClamped(cy);
    // The core comes before the lines because SetPixel replaces values while the lines add to
    // them; drawn last, it would wipe out their crossing.
    for (int32_t dy = -3; dy <= 3; ++dy)
        for (int32_t dx = -3; dx <= 3; ++dx)
            plane.SetPixel(px + dx, py + dy, kPatternCore);
    constexpr double kBase = 0.1;
    constexpr double kDegree = std::numbers::pi / 180.0;
    DrawFadingLine(plane, cx, cy, kBase);
    DrawFadingLine(plane, cx, cy, kBase + 40.0 * kDegree);
    // Position 11000 gives 1.0, which moves the middle line from 400 to 440 in a frame 1000 pixels
    // high. At 10000 the shift is 0 and the three lines cross in one point.
    const double defocus = ClampReal(position / 1000.0 - 10.0, -2.0, 2.0);
    DrawFadingLine(plane, cx, cy * (1.0 + 0.1 * defocus), kBase + 20.0 * kDegree);
}

} // namespace ov
