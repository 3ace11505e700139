#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;
class TStarList;

// Star removal: every star of the list is painted over with the local sky,
// leaving a starless image. Pixels no star reaches keep Dest's values, so a
// caller that previews starts from a copy of the source.

// Without Source the image is processed in place. Size is the disc radius in
// percent of the star's width (50: the smaller of the FWHM and 1.2 x the
// stored aperture byte); Adaptive (size 0) measures each star's radius from
// the pixels that stand 2 sigma above its sky. Gradient paints a surface
// interpolated from 16 points around the star instead of the constant sky.
// Nothing for an empty list.
void RemoveStars(TAImage& dest, const TAImage* source, const TStarList& list, double size, bool adaptive,
                 bool gradient);

// One plane, star after star on the calling thread, read from Source; the
// stores are mixed by the mask weight where Dest has an active mask, then
// Dest is blended with Source through the mask. Size below 0.5 is adaptive.
// Nothing when the planes differ in size.
void RemoveStarsBW(TBWImage& dest, const TBWImage& source, const TStarList& list, double size, bool gradient);

} // namespace ov
