/*
 * Instantiates the field table of TDebugOptions from the header's row list.
 */
#include "base/options/TDebugOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TDebugOptions, OV_DEBUG_OPTIONS_FIELDS)

} // namespace ov
