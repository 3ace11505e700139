#pragma once

#include "base/geometry/SmallGaussJordan.h"
#include "base/geometry/TPlateConstants.h"

namespace ov {

class TStarList;

// The normal equations of the plate constants about the tangent point (RA0,
// Dec0, degrees) from the astrometric references of Stars: the pixel
// positions against the standard coordinates of the catalogue positions. The
// solution rows are (a or d, b or e, an unused unknown fixed at 0, c or f),
// column 0 of Rhs for xi, column 1 for eta.
void PlateFitNormals(double ra0, double dec0, const TStarList& stars, TGaussMatrix4& matrix, TGaussRhs4& rhs);

// Fits the linear plate constants to the astrometric references (at least
// 3, not all on one line). The first tangent point is the first reference's
// catalogue position; two more rounds move it to the sky position of pixel
// (CX, CY), normally the image centre, and fit again. Constants is zeroed
// first; false when a round fails, Constants then holding the last round that
// succeeded.
bool FitPlateConstants(double cx, double cy, const TStarList& stars, TPlateConstants& constants);

} // namespace ov
