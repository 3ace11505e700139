/*
 * Builds the mirrored edge copies for the window filters: Padded reads the row pointers ForSpans
 * has stored and returns pointers into one buffer, which the next call overwrites.
 */
#include "imaging/WindowRows.h"

#include <algorithm>

namespace ov {

TWindowRows::TWindowRows(int32_t halfWidth, int32_t halfHeight)
    : hx_(std::max(halfWidth, 0)), hy_(std::clamp(halfHeight, 0, (kMaxRows - 1) / 2)),
      pad_(static_cast<size_t>(2 * hy_ + 1) * (3 * hx_ + 1))
{
}

const float* const* TWindowRows::Padded(int32_t width, int32_t a, int32_t b)
{
    // At most 3 * HX values, as A .. B spans at most HX columns.
    const int32_t len = b - a + 1 + 2 * hx_;
    for (int32_t k = 0; k <= 2 * hy_; ++k) {
        float* line = pad_.data() + static_cast<size_t>(k) * (3 * hx_ + 1);
        for (int32_t i = 0; i < len; ++i)
            line[i] = lines_[k][TBWImage::MirrorCoord(a - hx_ + i, width)];
        rows_[k] = line + hx_;
    }
    return rows_.data();
}

} // namespace ov
