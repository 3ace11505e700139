/*
 * Builds the field table behind TImageOptions::Fields() from the header's row list.
 */
#include "base/options/TImageOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TImageOptions, OV_IMAGE_OPTIONS_FIELDS)

} // namespace ov
