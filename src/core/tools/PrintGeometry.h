#pragma once

#include "vcl/TRect.h"

#include <cstdint>
#include <string>

namespace ov {

// Where a bitmap lands on a page of PageWidth x PageHeight printer pixels at
// Scale percent: centred and as large as the scaled page allows, its aspect
// kept (integer arithmetic; the aspect compared by real division, the
// fitted side truncated).
TRect PrintBitmapRect(int32_t pageWidth, int32_t pageHeight, int32_t bitmapWidth, int32_t bitmapHeight,
                      int32_t scale);

// The scale edit's value: whole percent within 5..100, 100 when the text
// is no number.
int32_t PrintScaleFromText(const std::string& text);

} // namespace ov
