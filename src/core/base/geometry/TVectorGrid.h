#pragma once

#include "base/geometry/TD3Vector.h"

#include <cstdint>
#include <vector>

namespace ov {

// A band of sky directions around a great circle, on which the star chart
// lays a panoramic picture: 16 rows across the band, 121 columns every 3
// degrees of longitude over a full turn, stored row-major (index = row x 121
// + column). Empty until built.
class TVectorGrid
{
public:
    static constexpr int32_t kRows = 16;
    static constexpr int32_t kColumns = 121;

    std::vector<TD3Vector> vectors;
    int32_t Columns = 0;
    int32_t Rows = 0;

    // Fills the grid. Row j lies at the angle Width/15 (j - 7.5) from the
    // circle, the tangent of that angle shifted by Offset; column k at the
    // longitude Start + 3k degrees. The band is then turned into place by B
    // about Y and A about Z. All angles radians.
    void Build(double a, double b, double width, double offset, double start);
};

} // namespace ov
