/*
 * Converts a raw colour-filter frame into an image, either at full size or with each 2 x 2 cell
 * binned into one pixel. The output must be sized for the code beforehand, by SetDemosaicSize or
 * NewDemosaicDocument, because Demosaic compares sizes to choose its path. DemosaicImage wraps the
 * conversion: hot pixels are treated on the mosaic first, then come white balance and saturation
 * on the result.
 */
#include "imaging/Demosaic.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "documents/uAstroDoc.h"
#include "imaging/HotPixelFilter.h"
#include "imaging/HueSaturation.h"
#include "imaging/WhiteBalance.h"
#include "platform/Processor.h"
#include "vcl/EOrvetica.h"

namespace ov {

namespace {

// The tints that the single-channel codes give the red and blue planes of a
// colour output (the dialog's half-size preview).
constexpr float kTintDown = 0.7f;
// The reciprocal of kTintDown.
constexpr float kTintUp = 1.42857146f;
constexpr float kThird = 0.333333343f;

} // namespace

bool DemosaicIsBinned(int32_t code)
{
    return code < kDemosaicBilinear || code > kDemosaicFourGradients;
}

void ScaleForBinnedDemosaic(TAImage& image)
{
    // One binned pixel spans two sensor pixels in each direction.
    image.Header.ScalePixelSize(2.0);
    // Binned pixel j covers pixels 2j and 2j + 1: its centre lies at 2j + 0.5.
    image.RescaleWcs(0.5, 0.5, 0.5, 0.5);
}

bool DemosaicIsColor(int32_t code)
{
    return code < kDemosaicGreen || code > kDemosaicGrey;
}

TBayerPattern TBayerPattern::FromIndex(int32_t index)
{
    switch (index) {
    case 0:
        return {1, 1};
    case 1:
        return {0, 0};
    case 2:
        return {0, 1};
    default:
        return {1, 0};
    }
}

void TAImage::SetDemosaicSize(int32_t frameWidth, int32_t frameHeight, int32_t code)
{
    // The integer division drops an odd last column or row: 4657 x 3521 becomes 2328 x 1760.
    const int32_t d = DemosaicIsBinned(code) ? 2 : 1;
    Resize(frameWidth / d, frameHeight / d, DemosaicIsColor(code));
}

std::unique_ptr<TAstroDocument> TBWImage::NewDemosaicDocument(int32_t code) const
{
    const int32_t d = DemosaicIsBinned(code) ? 2 : 1;
    return TAstroDocument::CreateBlank(Width / d, Height / d, DemosaicIsColor(code), true);
}

void TAImage::Demosaic(const TBWImage& frame, int32_t pattern, int32_t code, bool xtrans)
{
    if (xtrans) {
        DemosaicXTrans(frame, pattern, code);
        return;
    }
    if (!DemosaicIsBinned(code)) {
        // The full-size codes need an output of exactly the frame's size. For any other size the
        // code is replaced by plain binning, so a half-size preview still gets a picture.
        if (Main->SameSize(frame)) {
            GRGBSynth1x1(*this, frame, pattern, code);
            return;
        }
        code = kDemosaicBinning;
    }
    Demosaic2x2(frame, pattern, code);
}

void TAImage::Demosaic2x2(const TBWImage& frame, int32_t pattern, int32_t code)
{
    const int32_t w = Width(), h = Height();
    // A frame too small for the output leaves the image as it was, without an error.
    if (frame.Width < 2 * w || frame.Height < 2 * h) return;
    const TBayerPattern p = TBayerPattern::FromIndex(pattern);
    const bool color = IsColor();
    for (int32_t i = 0; i < h; ++i) {
        // The two frame rows of the cells, the red one first.
        const float* redRow = frame.PixelPtr(0, 2 * i + p.RedRow);
        const float* blueRow = frame.PixelPtr(0, 2 * i + 1 - p.RedRow);
        float* main = Main->PixelPtr(0, i);
        float* red = color ? Red->PixelPtr(0, i) : nullptr;
        float* blue = color ? Blue->PixelPtr(0, i) : nullptr;
        for (int32_t j = 0; j < w; ++j) {
            const int32_t x = 2 * j;
            // With RedRow 0 and RedColumn 1, red is at column 2j + 1 of the upper row, blue at 2j
            // of the lower, and the greens on the other diagonal are averaged.
            const float r = redRow[x + p.RedColumn];
            const float b = blueRow[x + 1 - p.RedColumn];
            const float g = (redRow[x + 1 - p.RedColumn] + blueRow[x + p.RedColumn]) * 0.5f;
            // The main plane carries green by default; the single-channel codes below replace it
            // or tint the other two planes.
            float m = g, rr = r, bb = b;
            switch (code) {
            case kDemosaicGreen:
                rr = bb = kTintDown * g;
                break;
            case kDemosaicRed:
                m = r;
                rr = r * kTintUp;
                bb = r;
                break;
            case kDemosaicBlue:
                m = b;
                rr = b;
                bb = b * kTintUp;
                break;
            case kDemosaicGrey:
                // Red 30, green 60 and blue 90 give 60 in each plane.
                m = rr = bb = (r + g + b) * kThird;
                break;
            default:
                break;
            }
            main[j] = m;
            if (color) {
                red[j] = rr;
                blue[j] = bb;
            }
        }
    }
}

void DemosaicImage(TAImage& output, TBWImage& frame, int32_t pattern, int32_t code, float saturation,
                   float hotPixels, int32_t wbMode, int32_t biasMode, bool xtrans)
{
    // Done before interpolation, which would spread a hot pixel into its neighbours.
    if (hotPixels > 0.0f && !xtrans) {
        const std::unique_ptr<TBWImage> copy = frame.Clone();
        if (!copy) throw EOrvetica("Out of memory");
        HotPixelBayerFilterBW(frame, *copy, hotPixels, platform::UseSSE());
    }
    output.Demosaic(frame, pattern, code, xtrans);
    // Balancing colours has no use for a single channel, so both modes are overridden whatever the
    // caller passed.
    if (code >= kDemosaicGreen) {
        wbMode = kWhiteBalanceNone;
        biasMode = kBiasNone;
    }
    TWhiteBalance wb;
    wb.Reset();
    output.WhiteBalance(&output, wbMode, biasMode, wb);
    // Saturation arrives in percent, so 50 is passed on as 0.5; zero or less skips the step.
    if (saturation > 0.0f) SaturateFilterAdaptive(output, output, saturation / 100.0f, 0.8f, 0.8f);
}

} // namespace ov
