#pragma once

#include "imaging/FloatLanes.h"

#include <cstdint>

namespace ov {

// A row of W pixels run through Op::Run<L>(x), which handles the L::N pixels
// from x: four lanes at a time while whole blocks remain, then one. Both
// widths do the same float operations, so the result does not depend on
// where a row's blocks end.
template <class Op> void ForRowLanes(int32_t w, const Op& op)
{
    int32_t x = 0;
    for (; x + lanes::TFourLanes::N <= w; x += lanes::TFourLanes::N)
        op.template Run<lanes::TFourLanes>(x);
    for (; x < w; ++x)
        op.template Run<lanes::TOneLane>(x);
}

} // namespace ov
