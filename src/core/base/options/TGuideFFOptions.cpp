/*
 * Builds the field table behind TGuideFFOptions::Fields() from the header's row list.
 */
#include "base/options/TGuideFFOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TGuideFFOptions, OV_GUIDE_FF_OPTIONS_FIELDS)

} // namespace ov
