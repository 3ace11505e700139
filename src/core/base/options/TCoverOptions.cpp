/*
 * Instantiates the field table of TCoverOptions from the header's row list.
 */
#include "base/options/TCoverOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TCoverOptions, OV_COVER_OPTIONS_FIELDS)

} // namespace ov
