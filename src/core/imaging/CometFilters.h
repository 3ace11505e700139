#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// Filters that bring out the structure of a comet's coma and tail around its
// nucleus (CX, CY). Each writes a destination image from a source image of
// the same size and colour state (the dialogs pass the saved undo image),
// main plane first, then red and blue; anything else changes nothing. No
// mask, no progress.
//
//   LarSekFilter(image, *undo, -1, -1, 2.0, 12.0, false);   // centre: brightest pixel
//   CometFilter(image, *undo, 512, 480, 300, 1.0, 3, true);   // divide by the ring medians

// Larson-Sekanina: every pixel becomes twice itself less two bilinear
// samples of the source, its offset from the centre pushed outwards by DR
// pixels and turned by -Theta and +Theta degrees; where a sample does not lie
// fully inside the source (its right cell column in 1 .. width - 1, its upper
// row in 1 .. height - 1) the border value (0, or -2 x the source's
// background with BlackBorder). Finally the result's own background is
// subtracted. A centre with both coordinates negative is the source's
// brightest pixel (TAImage::FindMaxPixel).
void LarSekFilter(TAImage& dest, TAImage& source, double cx, double cy, double dr, double theta,
                  bool blackBorder);
// The plane form; FourLane reads the samples in vector lanes, with the same
// values. The source plane's reading rules are set for the run and come back
// as they were. Nothing for planes of different sizes or one plane.
void LarSekFilterBW(TBWImage& dest, TBWImage& source, double cx, double cy, double dr, double theta,
                    bool blackBorder, bool fourLane);

// The comet model, removed inside the circle of radius R about the centre:
// Type 0 divides by 1/r, 1 by 1/r^E (E limited to 0.25 .. 4), 2 and 3 by the
// robust mean and the median of each ring of the source, 4 and 5 subtract
// those; any other type changes nothing. With Fade the model blends into
// the background towards the edge. A radius below 1 copies the source.
void CometFilter(TAImage& dest, TAImage& source, double cx, double cy, double r, double e, int32_t type,
                 bool fade);
// The power law: inside the circle (twice R with Fade) each pixel becomes
// (source - B) (r / R)^E + B, B the source's background; outside a copy.
void CometPowerFilterBW(TBWImage& dest, TBWImage& source, double cx, double cy, double r, double e,
                        bool fade);
// The ring profile, R limited to 5000: the level of ring i from up to 500
// samples on it (those of at least 0.001, reading 0 outside), a ring without
// any taking the level of the ring inside it; pixels inside the circle
// become source + B - level (Subtract) or source x B / level, the level read
// between the rings.
void CometProfileFilterBW(TBWImage& dest, TBWImage& source, double cx, double cy, double r, bool fade,
                          bool median, bool subtract);

} // namespace ov
