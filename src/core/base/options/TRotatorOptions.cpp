/*
 * Supplies the field table of the rotator settings from their row list.
 */
#include "base/options/TRotatorOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TRotatorOptions, OV_ROTATOR_OPTIONS_FIELDS)

} // namespace ov
