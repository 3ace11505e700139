#pragma once

#include <cstdint>
#include <span>

namespace ov {

class TAImage;
class TStarList;

// Sharpness and orientation of stars for focusing, guiding, image selection
// and scripts. With the scores and sub-pixel widths of TAImage and the
// position angles of TBWImage (StarSharpness.cpp).

// The mean absolute deviation of the middle 80 % of the grey values within
// 24 pixels (clamped to 1 .. size - 3) farther than Inner from the pixel;
// at least 0.001.
double RingMeanDeviation(const TAImage& image, int32_t column, int32_t row, int32_t inner);

// The median sharpness (TAImage::StarQuality of Kind, flag set) of the stars
// of FindMeasuredStars(10); 0 and false with fewer than 3 or more than 50
// stars. The stars go into Stars when it is given. True when Score is above 0.
bool MeanStarQuality(const TAImage& image, TStarList* stars, int32_t kind, double& score);

// The mean of position angles in degrees (-90..90). When more than half lie
// beyond 45 degrees the plain mean would cancel +88 against -88: then the
// mean of their sizes, with the sign the first 1001 angles vote for when
// Vote (a tie keeps it positive). 0 for none.
double MeanPositionAngle(std::span<const double> angles, bool vote);

} // namespace ov
