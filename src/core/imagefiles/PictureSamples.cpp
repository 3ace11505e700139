/*
 * Turns float pixel values into whole-number picture samples and keeps the header in step with
 * them. Both selectors measure the range across the planes, use the values unchanged where that
 * range allows, and otherwise set Black and Scale, which the call operator applies to each pixel.
 * SetPictureHeader needs the same samples object that converts the pixels, because its cards
 * describe that mapping.
 */
#include "imagefiles/PictureSamples.h"

#include "base/image/TAImage.h"
#include "imagefiles/FitsFiles.h"
#include "platform/Processor.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <algorithm>

namespace ov {

namespace {

constexpr double kLargest16 = 65535.0;

struct TRange
{
    float Low = 0.0f;
    float High = 0.0f;
};

TRange RangeOf(const TAImage& image)
{
    TRange range;
    bool first = true;
    // Absent planes are passed over; with none present the range stays 0 to 0.
    for (TBWImage* plane : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
        if (plane == nullptr) continue;
        const TBWImage::TMinMax m = plane->GetMinMax(platform::UseSSE());
        range.Low = first ? m.Min : std::min(range.Low, m.Min);
        range.High = first ? m.Max : std::max(range.High, m.Max);
        first = false;
    }
    return range;
}

TPictureSamples ExactSamplesOf(const TAImage& image, const TRange& range)
{
    TPictureSamples samples;
    // FloatData rules out exact samples even when the range fits; whole numbers from 0 to 300 are
    // exact but take 16 bits.
    samples.Exact = !image.FloatData && range.Low >= 0.0f && range.High <= kLargest16;
    samples.Bits = samples.Exact && range.High <= 255.0f ? 8 : 16;
    return samples;
}

} // namespace

int32_t TPictureSamples::operator()(float v) const
{
    const double scaled = Exact ? v : std::clamp((v - Black) * Scale, 0.0, kLargest16);
    return RoundClamped(scaled);
}

TPictureSamples ValueKeepingSamplesOf(const TAImage& image)
{
    const TRange range = RangeOf(image);
    TPictureSamples samples = ExactSamplesOf(image, range);
    if (samples.Exact) return samples;
    const double span = static_cast<double>(range.High) - range.Low;
    samples.KeepsValues = true;
    samples.Black = range.Low;
    // Whole numbers from -100 to 900 keep Scale 1, so 900 is stored as 1000; float data from 0 to
    // 0.5 get Scale 131070. A flat image also keeps 1, which avoids dividing by a zero span.
    samples.Scale = span > kLargest16 || (image.FloatData && span > 0.0) ? kLargest16 / span : 1.0;
    return samples;
}

void PictureScaleOf(std::string_view text, double& bzero, double& bscale)
{
    TFitsStrings header;
    header.SetMinimal();
    header.AddFromText(text);
    bool found = false;
    bzero = header.GetFloat("BZERO", found);
    bscale = header.GetFloat("BSCALE", found);
    // A zero BSCALE would collapse every sample to one value, so it counts as 1.
    if (!found || bscale == 0.0) bscale = 1.0;
}

TPictureSamples PictureSamplesOf(const TAImage& image)
{
    const TRange range = RangeOf(image);
    const float low = range.Low, high = range.High;
    TPictureSamples samples = ExactSamplesOf(image, range);
    if (samples.Exact) return samples;

    double black = image.Visu.Black, white = image.Visu.White;
    // Negated so that NaN levels, like equal or reversed ones, fall back to the range.
    if (!(white > black)) {
        black = low;
        white = high;
    }
    samples.Black = black;
    // A flat image gets Scale 0, so every pixel becomes sample 0.
    samples.Scale = white > black ? kLargest16 / (white - black) : 0.0;
    return samples;
}

void SetPictureHeader(TFitsStrings& header, const TPictureSamples& samples, int32_t width, int32_t height,
                      bool colour)
{
    header.SetImageFormat(width, height, samples.Bits, colour);
    if (samples.KeepsValues) {
        header.SetBZero(samples.Black);
        // Scale is samples per unit of value and BSCALE the reverse, hence the reciprocal.
        header.SetFloat("BSCALE", 1.0 / samples.Scale, true);
        return;
    }
    if (!samples.Exact && header.HasKey("AVISUMIN") && header.HasKey("AVISUMAX")) {
        header.SetFloat("AVISUMIN", 0.0, true);
        header.SetFloat("AVISUMAX", kLargest16, true);
    }
}

std::string PictureHeaderText(const TFitsStrings& header)
{
    std::string text;
    for (const std::string& line : header.Lines()) {
        text += TrimRightText(FitsAsciiCard(line));
        text += '\n';
    }
    return text;
}

} // namespace ov
