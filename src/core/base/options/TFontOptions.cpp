/*
 * Builds the field table behind TFontOptions::Fields() from the header's row list.
 */
#include "base/options/TFontOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TFontOptions, OV_FONT_OPTIONS_FIELDS)

} // namespace ov
