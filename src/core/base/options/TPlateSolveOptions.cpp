/*
 * Supplies the plate-solving field table and judges a solution by star count and error.
 */
#include "base/options/TPlateSolveOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TPlateSolveOptions, OV_PLATE_SOLVE_OPTIONS_FIELDS)

bool TPlateSolveOptions::MinStarsAcceptable(int32_t count, double errorPercent)
{
    return (count >= 5 && count <= 7) || (count == 4 && errorPercent < 2.5);
}

} // namespace ov
