/*
 * Applies the field definition macro to the list kept in the header.
 */
#include "base/options/TTrichromyOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TTrichromyOptions, OV_TRICHROMY_OPTIONS_FIELDS)

} // namespace ov
