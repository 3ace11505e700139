#pragma once

#include "script/BuiltinRegistry.h"

namespace ov {

// The families of the image functions, one file each: documents, processing,
// stars, points, rectangle and mask, measures and astrometry, the image list
// and the batch counters.
extern const TBuiltinFamily kImageDocumentFunctions;
extern const TBuiltinFamily kImageProcessingFunctions;
extern const TBuiltinFamily kImageMarkupFunctions;
extern const TBuiltinFamily kImageMeasureFunctions;
extern const TBuiltinFamily kImageListFunctions;

} // namespace ov
