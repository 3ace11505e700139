#pragma once

#include "base/geometry/SmallGaussJordan.h"

#include <cstdint>

namespace ov {

class TStarList;

// The photometric calibration from the photometric references of a star
// list: catalogue magnitude against the natural logarithm of measured flux.
// References without a positive flux were not measured and take no part.

// The normal equations of magnitude = A + B ln(flux) over the references with
// a positive flux (LineFitSums); returns the number of points. A single such
// reference is joined by itself one magnitude brighter (flux x 100^0.2,
// magnitude - 1), which fixes the slope at the standard -2.5 / ln 10.
// Nothing is written when there is no point.
int32_t StarListMagFitSums(const TStarList& stars, TGaussMatrix2& matrix, TGaussRhs2& rhs);

// Magnitude = A + B ln(flux) fitted to the references. False, with A and B
// 0, when the list holds no reference with a positive flux or the fluxes fix
// no line (all equal).
bool FitMagnitudeScale(const TStarList& stars, double& a, double& b);

// The standard slope -2.5 / ln 10 and the zero point that fits the
// references best with it: the mean of magnitude + 2.5 log10(flux).
// Magnitude = ZeroPoint + Slope ln(flux). False, with both 0, when no
// reference has a positive flux.
bool FitMagnitudeZeroPoint(const TStarList& stars, double& zeroPoint, double& slope);

} // namespace ov
