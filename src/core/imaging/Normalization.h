#pragma once

#include <cstdint>

namespace ov {

class TAImage;

// Matching the background and contrast of one image to another (the combine
// of several files, preprocessing, the two-image operations). Three modes,
// values outside 1 .. 3 taken as the nearer end:
//   1  offset: the difference of the backgrounds is added (factor 1)
//   2  scale: every pixel is multiplied by the ratio of the backgrounds
//   3  offset and scale: (pixel - own background) * (reference spread / own
//      spread) + reference background
//
//   const TNormalizationLevels ref = GetNormalizationLevels(first, mode);
//   for (TAImage* frame : others) NormalizeToLevels(*frame, mode, ref);

struct TNormalizationLevels
{
    // The background of mode 1 (TAImage::UpdateBackground).
    double Offset = 0.0;
    // Background and spread of the main plane (TBWImage::BackgroundAndNoise),
    // modes 2 and 3.
    double Background = 0.5;
    double Spread = 1.0;
};

// The levels the mode compares; mode 1 also stores the image's background.
TNormalizationLevels GetNormalizationLevels(TAImage& image, int32_t mode);

// Brings the image to the reference levels and returns the factor applied
// (1 for mode 1). In mode 2 an own background of 0, in mode 3 an own spread
// of 0, or a ratio that is not a finite positive number, leaves the image as
// it is (factor 1).
double NormalizeToLevels(TAImage& image, int32_t mode, const TNormalizationLevels& reference);

// NormalizeToLevels with the levels of Reference.
void NormalizeLike(TAImage& image, TAImage& reference, int32_t mode);

} // namespace ov
