#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// Isophotes: contour lines at the levels Low, Low + Step, ... up to High,
// drawn where the 3 x 3 mean of the image crosses a level between two
// neighbours, on a black image. The isophote dialog and the replay of the
// recorded operation "Isophotes" call it; its area tool selects a value range.

// The main plane of Image becomes the isophotes of Source's main plane (or of
// its own without Source), for colour copied into red and blue: the contours
// of the green plane on all three. Nothing when Source differs in size or the
// step is not a positive number.
void IsoPhotesFilter(TAImage& image, const TAImage* source, double low, double high, float step, bool white);

// Dest = 0, except where the 3 x 3 means A and B of the left and right (then
// the lower and upper) neighbours differ, the pixel's own mean lies strictly
// between them and so does the level nearest their mean (which lies within
// Low - Step / 10 .. High + Step / 10): there the level, or 65535 with White.
// Every pixel, no mask. Nothing when the planes differ in size or the step is
// not a positive number.
void IsoPhotesFilterBW(TBWImage& dest, const TBWImage& source, double low, double high, float step,
                       bool white);

// Every pixel of Image's main plane whose Source main value lies in Low ..
// High keeps it (or becomes High with KeepHigh), every other becomes 0; for
// colour the main plane is then copied into red and blue. Count and Sum: the
// pixels kept and the sum of their values. Count and Sum 0 and nothing else
// when the images differ in size.
void IsoPhotesRangeSelect(TAImage& image, const TAImage& source, double low, double high, bool keepHigh,
                          int32_t& count, double& sum);

} // namespace ov
