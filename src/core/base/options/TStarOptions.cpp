/*
 * Applies the field definition macro to the list kept in the header.
 */
#include "base/options/TStarOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TStarOptions, OV_STAR_OPTIONS_FIELDS)

} // namespace ov
