/*
 * Applies brightness and contrast to the planes of an image, reading from a source image. One
 * noise level is measured over the whole source and handed to each plane's balance, which finds
 * its own background, scales and shifts about it, and blends through the mask last. The
 * per-channel form runs the shared form once for each channel.
 */
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The colour-balance dialog's brightness and contrast per channel. Contrast
// turns each channel about its own sky background; brightness moves it in
// units of the image's noise, so one track-bar position means about the same
// visible step on any image.

namespace ov {

double TAImage::ChannelNoiseLevel()
{
    const TBWImage::TBackgroundNoise main = Main->BackgroundAndNoise();
    if (!IsColor()) return main.Noise;
    const TBWImage::TBackgroundNoise red = Red->BackgroundAndNoise();
    const TBWImage::TBackgroundNoise blue = Blue->BackgroundAndNoise();
    const double noise = std::max({main.Noise, red.Noise, blue.Noise});
    // Channel backgrounds that lie far apart raise the step: backgrounds of 100, 110 and 120 with
    // a noise of 8 give max(8, 1.5 * 20) = 30.
    const double spread = std::max({main.Background, red.Background, blue.Background}) -
                          std::min({main.Background, red.Background, blue.Background});
    return std::max(noise, 1.5 * spread);
}

void TBWImage::BalanceChannel(TBWImage& source, double noise, double brightness, double contrast)
{
    const double background = source.BackgroundAndNoise().Background;
    // The cubic makes the middle of the range fine and its ends coarse. Contrast 0 gives v = 1, 45
    // degrees and slope 1; contrast 1 gives 89 degrees and a slope of about 57. The clamp keeps
    // the angle below 90, where the tangent has no finite value.
    const double v = std::clamp((contrast + 3.0 * contrast * contrast * contrast) / 4.0 + 1.0, 0.0, 2.0);
    const double angle = 1.0 + 88.0 * v / 2.0;
    const double slope = std::tan(angle * std::numbers::pi / 180.0);
    // Brightness 0.5 moves the channel by (0.5 + 0.375) / 4, about 0.22 noise units; 1 moves it by
    // exactly one.
    const double shift = (brightness + 3.0 * brightness * brightness * brightness) / 4.0 * noise;
    ScaleOffsetFrom(source, slope, background, background + shift);
    MaskBlend(source);
}

void TAImage::BalanceChannels(TAImage& source, bool red, bool green, bool blue, double brightness,
                              double contrast)
{
    const double noise = source.ChannelNoiseLevel();
    if (green) Main->BalanceChannel(*source.Main, noise, brightness, contrast);
    if (!IsColor() || !source.IsColor()) return;
    if (red) Red->BalanceChannel(*source.Red, noise, brightness, contrast);
    if (blue) Blue->BalanceChannel(*source.Blue, noise, brightness, contrast);
}

void TAImage::BalanceAllChannels(TAImage& source, double brightnessR, double brightnessG, double brightnessB,
                                 double contrastR, double contrastG, double contrastB)
{
    // On a mono image only the green call changes pixels, since the main plane belongs to green.
    BalanceChannels(source, true, false, false, brightnessR, contrastR);
    BalanceChannels(source, false, true, false, brightnessG, contrastG);
    BalanceChannels(source, false, false, true, brightnessB, contrastB);
}

} // namespace ov
