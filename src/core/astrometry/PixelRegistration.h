#pragma once

#include <cstdint>

namespace ov {

class TBWImage;

// The registration functions that work on pixels beside the alignment by
// stars; the plane and image members are TBWImage::CorrelateBoxes,
// ShiftBilinearFrom, CopyScaledRegion, FillShiftBorders, FillZeroRowEnds,
// Weighted5x5 and TAImage::FillShiftBorders, FillZeroRowEnds and
// CrossGradientEnergy (PixelRegistration.cpp).

// The offset (DX, DY) of a feature inside the rectangle X1..X2 x Y1..Y2 of
// Other against the reference (a planet's edge or a dark lane): DY from the
// light centroids of the rectangle in both planes, DX from the darkest
// feature of a 7-row strip through each centroid. True when the offset is
// plausible: below 40 % of the rectangle's height and 45 % of its width.
bool PlaneRegionOffset(const TBWImage& reference, const TBWImage& other, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, double& dx, double& dy);

} // namespace ov
