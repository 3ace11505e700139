#pragma once

#include "imagefiles/FitsSamples.h"

#include <cstdint>

namespace ov {

// Rows of 8-bit picture samples into the float rows of a plane.

// N pixels of blue, green and red bytes side by side into three rows; true
// when some pixel is not grey (its three bytes differ). Streamed stores are
// taken where the rows are aligned for them, and are complete on return.
bool BgrRowToPlanes(const uint8_t* bgr, int32_t n, float* blue, float* green, float* red,
                    TSampleStores stores = TSampleStores::Cached);

} // namespace ov
