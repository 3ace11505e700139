#include "imagefiles/PictureSamples.h"

#include "base/Rounding.h"
#include "base/TextHelpers.h"
#include "base/image/TAImage.h"
#include "imagefiles/FitsFiles.h"
#include "platform/Processor.h"

#include <algorithm>

namespace ov {

namespace {

constexpr double kLargest16 = 65535.0;

} // namespace

int32_t TPictureSamples::operator()(float v) const
{
    const double scaled = Exact ? v : std::clamp((v - Black) * Scale, 0.0, kLargest16);
    return RoundClamped(scaled);
}

TPictureSamples PictureSamplesOf(const TAImage& image)
{
    float low = 0.0f, high = 0.0f;
    bool first = true;
    for (TBWImage* plane : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
        if (plane == nullptr) continue;
        const TBWImage::TMinMax m = plane->GetMinMax(platform::UseSSE());
        low = first ? m.Min : std::min(low, m.Min);
        high = first ? m.Max : std::max(high, m.Max);
        first = false;
    }
    TPictureSamples samples;
    samples.Exact = !image.FloatData && low >= 0.0f && high <= kLargest16;
    samples.Bits = samples.Exact && high <= 255.0f ? 8 : 16;
    if (samples.Exact) return samples;

    double black = image.Visu.Black, white = image.Visu.White;
    if (!(white > black)) {
        black = low;
        white = high;
    }
    samples.Black = black;
    samples.Scale = white > black ? kLargest16 / (white - black) : 0.0;
    return samples;
}

void SetPictureHeader(TFitsStrings& header, const TPictureSamples& samples, int32_t width, int32_t height,
                      bool colour)
{
    header.SetImageFormat(width, height, samples.Bits, colour);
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
